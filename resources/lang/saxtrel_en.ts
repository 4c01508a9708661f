<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name></name>
    <message id="MSG_EN_BP_LORIMAR">
        <source>Docuvane Monitor</source>
        <translation>Docuvane Monitor</translation>
    </message>
    <message id="ERR_ZOL_INVALID_COMMAND_LINE">
        <source>The command line is not valid.</source>
        <translation>The command line is not valid. Start the program without arguments or with /stationType:server, /stationType:proc or /stationType:user as its first argument.</translation>
    </message>
    <message id="MSG_ZOL_CONFIRM_QUIT">
        <source>Do you want to quit?</source>
        <translation>Do you want to quit?</translation>
    </message>
    <message id="MSG_ZOL_CONNECTION_LOST">
        <source>The connection to server %1 has been lost.</source>
        <translation>The connection to server %1 has been lost.
</translation>
    </message>
    <message id="MSG_ZOL_ADD_SERVER_TITLE">
        <source>Connect to Server</source>
        <translation>Connect to Server</translation>
    </message>
    <message id="MSG_ZOL_ADD_SERVER_COMMENT">
        <source>Enter the address of the processing server:</source>
        <translation>Enter the address of the processing server:</translation>
    </message>
    <message id="MSG_ZOL_CONNECT_STATION_TITLE">
        <source>Connect to Processing Station</source>
        <translation>Connect to Processing Station</translation>
    </message>
    <message id="MSG_ZOL_CONNECT_STATION_COMMENT">
        <source>Enter the address of the processing station:</source>
        <translation>Enter the address of the processing station:</translation>
    </message>
    <message id="MSG_ZOL_CANT_CONNECT_TO_SERVER">
        <source>Cannot connect to the processing server %1.
</source>
        <translation>Cannot connect to the processing server %1.
</translation>
    </message>
    <message id="MSG_ZOL_LOCALHOST">
        <source>This computer</source>
        <translation>This computer</translation>
    </message>
    <message id="MSG_ZOL_TEST_PROJECT_NAME_PATTERN">
        <source>%1 (test project)</source>
        <translation>%1 (test project)</translation>
    </message>
    <message id="MSG_ZOL_STOP_SERVER_CONFIRMATION">
        <source>Stop the processing server now? Running tasks are cancelled.</source>
        <translation>Stop the processing server now? Running tasks are cancelled.</translation>
    </message>
    <message id="MSG_ZOL_SOFT_STOP_SERVER_CONFIRMATION">
        <source>Stop the processing server? Running tasks finish first.</source>
        <translation>Stop the processing server? Running tasks finish first.</translation>
    </message>
    <message id="MSG_ZOL_LOCAL_APP_SERVER">
        <source>This address names the server's own computer. Stations on other computers cannot reach an application server there. Use it anyway?</source>
        <translation>This address names the server's own computer. Stations on other computers cannot reach an application server there. Use it anyway?</translation>
    </message>
    <message id="MSG_ZOL_CHANGE_APPL_SERVER_CONFIRMATION">
        <source>The processing server is running. Change its application server now?</source>
        <translation>The processing server is running. Change its application server now?</translation>
    </message>
    <message id="MSG_ZOL_STARTED">
        <source>Started</source>
        <translation>Started</translation>
    </message>
    <message id="MSG_ZOL_STOPPED">
        <source>Stopped</source>
        <translation>Stopped</translation>
    </message>
    <message id="MSG_ZOL_STOPPING">
        <source>Stopping</source>
        <translation>Stopping</translation>
    </message>
    <message id="MSG_ZOL_RESTARTING">
        <source>Restarting</source>
        <translation>Restarting</translation>
    </message>
    <message id="MSG_ZOL_STARTING">
        <source>Starting</source>
        <translation>Starting</translation>
    </message>
    <message id="MSG_ZOL_YES">
        <source>Yes</source>
        <translation>Yes</translation>
    </message>
    <message id="MSG_ZOL_NO">
        <source>No</source>
        <translation>No</translation>
    </message>
    <message id="MSG_ZOL_UNDEFINED_EXEC_NUMBER">
        <source>Not set</source>
        <translation>Not set</translation>
    </message>
    <message id="MSG_ZOL_PRIORITY5_BELOW_NORMAL">
        <source>Below normal</source>
        <translation>Below normal</translation>
    </message>
    <message id="MSG_ZOL_PRIORITY5_NORMAL">
        <source>Normal</source>
        <translation>Normal</translation>
    </message>
    <message id="MSG_ZOL_PRIORITY5_ABOVE_NORMAL">
        <source>Above normal</source>
        <translation>Above normal</translation>
    </message>
    <message id="MSG_ZOL_CANNOT_START_STATION">
        <source>Cannot start the station %1.
%2</source>
        <translation>Cannot start the station %1.
%2</translation>
    </message>
    <message id="MSG_ZOL_STOP_STATIONS_CONFIRMATION">
        <source>Stop the selected stations?</source>
        <translation>Stop the selected stations?</translation>
    </message>
    <message id="MSG_ZOL_DISABLE_AUTO_START">
        <source>Do not start them automatically any more</source>
        <translation>Do not start them automatically any more</translation>
    </message>
    <message id="MSG_ZOL_STOP_STATION_ERROR">
        <source>Cannot stop the station %1.
%2</source>
        <translation>Cannot stop the station %1.
%2</translation>
    </message>
    <message id="ERR_ZOL_STATION_HAS_NO_ALLOWED_TASKS">
        <source>These settings leave %1 station(s) without any allowed task type: %2.%3</source>
        <translation>These settings leave %1 station(s) without any allowed task type: %2.%3</translation>
    </message>
    <message id="MSG_ZOL_STATUS_SUSPENDED">
        <source>Suspended</source>
        <translation>Suspended</translation>
    </message>
    <message id="MSG_ZOL_STATUS_PENDING">
        <source>Pending</source>
        <translation>Pending</translation>
    </message>
    <message id="MSG_ZOL_STATUS_RUNNING">
        <source>Running</source>
        <translation>Running</translation>
    </message>
    <message id="MSG_ZOL_STATUS_SUCCEEDED">
        <source>Succeeded</source>
        <translation>Succeeded</translation>
    </message>
    <message id="MSG_ZOL_STATUS_FAILED">
        <source>Failed</source>
        <translation>Failed</translation>
    </message>
    <message id="MSG_ZOL_STATUS_CANCELED">
        <source>Canceled</source>
        <translation>Canceled</translation>
    </message>
    <message id="MSG_ZOL_PRIORITY_HIGH">
        <source>High</source>
        <translation>High</translation>
    </message>
    <message id="MSG_ZOL_PRIORITY_NORMAL">
        <source>Normal</source>
        <translation>Normal</translation>
    </message>
    <message id="MSG_ZOL_PRIORITY_LOW">
        <source>Low</source>
        <translation>Low</translation>
    </message>
    <message id="MSG_ZOL_PERCENTAGE">
        <source>%1% (%2 of %3)</source>
        <translation>%1% (%2 of %3)</translation>
    </message>
    <message id="MSG_ZOL_BALLOON_TASK_STARTED">
        <source>Task %1 has started.</source>
        <translation>Task %1 has started.</translation>
    </message>
    <message id="MSG_ZOL_BALLOON_TASK_STOPPED">
        <source>Task %1 has finished.</source>
        <translation>Task %1 has finished.</translation>
    </message>
    <message id="MSG_ZOL_BALLOON_TASK_STOPPED_WITH_WARNINGS">
        <source>Task %1 has finished with warnings.</source>
        <translation>Task %1 has finished with warnings.</translation>
    </message>
    <message id="MSG_ZOL_BALLOON_TASK_STOPPED_WITH_ERRORS">
        <source>Task %1 has finished with errors.</source>
        <translation>Task %1 has finished with errors.</translation>
    </message>
    <message id="MSG_ZOL_BALLOON_TASK_FAILED">
        <source>Task %1 has failed.</source>
        <translation>Task %1 has failed.</translation>
    </message>
    <message id="MSG_ZOL_BALLOON_TASK_CANCELED">
        <source>Task %1 has been canceled.</source>
        <translation>Task %1 has been canceled.</translation>
    </message>
    <message id="MSG_ZOL_TEXT_FILES">
        <source>Text files</source>
        <translation>Text files</translation>
    </message>
    <message id="MSG_ZOL_MENU_COLUMNS">
        <source>Columns</source>
        <translation>Columns</translation>
    </message>
    <message id="MSG_ZOL_MENU_CUSTOMIZE_COLUMNS">
        <source>&amp;Customize Columns...</source>
        <translation>&amp;Customize Columns...</translation>
    </message>
    <message id="MSG_ZOL_MENU_RESET_SORT">
        <source>&amp;Reset Sort Order</source>
        <translation>&amp;Reset Sort Order</translation>
    </message>
</context>
</TS>
