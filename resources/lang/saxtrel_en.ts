<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name></name>
    <message id="MSG_EN_BP_LORIMAR">
        <source>Docuvane Monitor</source>
        <translation>Docuvane Monitor</translation>
    </message>
    <message id="MSG_ZOL_BUTTON_OK">
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message id="MSG_ZOL_BUTTON_CANCEL">
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message id="MSG_ZOL_CONNECT_LOCAL_COMPUTER">
        <source>&amp;Local computer</source>
        <translation>&amp;Local computer</translation>
    </message>
    <message id="MSG_ZOL_CONNECT_OTHER_COMPUTER">
        <source>&amp;Another computer:</source>
        <translation>&amp;Another computer:</translation>
    </message>
    <message id="MSG_ZOL_CONNECT_ADDRESS_HINT">
        <source>Host name or address, optionally with :port</source>
        <translation>Host name or address, optionally with :port</translation>
    </message>
    <message id="MSG_ZOL_SETTINGS_TITLE">
        <source>Monitor Settings</source>
        <translation>Monitor Settings</translation>
    </message>
    <message id="MSG_ZOL_SETTINGS_LOG_GROUP">
        <source>Show these task log messages</source>
        <translation>Show these task log messages</translation>
    </message>
    <message id="MSG_ZOL_SETTINGS_LOG_ERRORS">
        <source>&amp;Errors</source>
        <translation>&amp;Errors</translation>
    </message>
    <message id="MSG_ZOL_SETTINGS_LOG_WARNINGS">
        <source>&amp;Warnings</source>
        <translation>&amp;Warnings</translation>
    </message>
    <message id="MSG_ZOL_SETTINGS_LOG_INFO">
        <source>&amp;Information</source>
        <translation>&amp;Information</translation>
    </message>
    <message id="MSG_ZOL_SETTINGS_REMOVE_COMPLETED">
        <source>&amp;Remove completed tasks from the task lists</source>
        <translation>&amp;Remove completed tasks from the task lists</translation>
    </message>
    <message id="MSG_ZOL_SETTINGS_LEAVE_LABEL">
        <source>but keep a completed task when its log contains:</source>
        <translation>but keep a completed task when its log contains:</translation>
    </message>
    <message id="MSG_ZOL_SETTINGS_LEAVE_ERRORS">
        <source>err&amp;ors</source>
        <translation>err&amp;ors</translation>
    </message>
    <message id="MSG_ZOL_SETTINGS_LEAVE_WARNINGS">
        <source>w&amp;arnings</source>
        <translation>w&amp;arnings</translation>
    </message>
    <message id="MSG_ZOL_SETTINGS_LEAVE_INFO">
        <source>i&amp;nformation messages</source>
        <translation>i&amp;nformation messages</translation>
    </message>
    <message id="MSG_ZOL_ADD_STATION_TITLE">
        <source>Add Station</source>
        <translation>Add Station</translation>
    </message>
    <message id="MSG_ZOL_ADD_STATION_COMMENT">
        <source>Name or address of the processing station:</source>
        <translation>Name or address of the processing station:</translation>
    </message>
    <message id="MSG_ZOL_ADD_STATIONS_TITLE">
        <source>Add Stations</source>
        <translation>Add Stations</translation>
    </message>
    <message id="MSG_ZOL_BROWSE_COMPUTERS">
        <source>&amp;Browse...</source>
        <translation>&amp;Browse...</translation>
    </message>
    <message id="MSG_ZOL_ADD_STATION_NAME">
        <source>&amp;Add...</source>
        <translation>&amp;Add...</translation>
    </message>
    <message id="MSG_ZOL_REMOVE_STATION_NAMES">
        <source>&amp;Remove</source>
        <translation>&amp;Remove</translation>
    </message>
    <message id="MSG_ZOL_BROWSE_COMPUTERS_TITLE">
        <source>Choose Computers</source>
        <translation>Choose Computers</translation>
    </message>
    <message id="MSG_ZOL_ADD_STATIONS_PROMPT">
        <source>Select a computer to add as a processing station:</source>
        <translation>Select a computer to add as a processing station:</translation>
    </message>
    <message id="MSG_ZOL_ADD_STATIONS_CAPTION">
        <source>&amp;Add</source>
        <translation>&amp;Add</translation>
    </message>
    <message id="MSG_ZOL_CLOSE_CAPTION">
        <source>&amp;Close</source>
        <translation>&amp;Close</translation>
    </message>
    <message id="MSG_ZOL_STATION_ALREADY_EXISTS">
        <source>The station %1 is already in the list.</source>
        <translation>The station %1 is already in the list.</translation>
    </message>
    <message id="MSG_ZOL_CANT_ADD_STATION_FROM_BROWSE">
        <source>The selected computer cannot be added as a station.</source>
        <translation>The selected computer cannot be added as a station.</translation>
    </message>
    <message id="MSG_ZOL_CHANGE_APPL_SERVER_TITLE">
        <source>Change Application Server</source>
        <translation>Change Application Server</translation>
    </message>
    <message id="MSG_ZOL_CHANGE_APPL_SERVER_COMMENT">
        <source>Address of the application server (http:// or https://), or empty for none:</source>
        <translation>Address of the application server (http:// or https://), or empty for none:</translation>
    </message>
    <message id="MSG_GADRA_INVALID_VALUE">
        <source>Enter a whole number.</source>
        <translation>Enter a whole number.</translation>
    </message>
    <message id="MSG_GADRA_NEED_NOT_EMPTY_TEXT">
        <source>This field must not be empty.</source>
        <translation>This field must not be empty.</translation>
    </message>
    <message id="MSG_GADRA_VALUE_OUT_OF_RANGE">
        <source>Enter a value from %1 to %2.</source>
        <translation>Enter a value from %1 to %2.</translation>
    </message>
    <message id="MSG_GADRA_UNKNOWN_EXCEPTION">
        <source>An unknown error occurred.</source>
        <translation>An unknown error occurred.</translation>
    </message>
    <message id="MSG_GADRA_HELP_FILE_MISSING">
        <source>The help file %1 was not found.</source>
        <translation>The help file %1 was not found.</translation>
    </message>
    <message id="MSG_GADRA_HELP_VIEWER_FAILED">
        <source>No program could open the help file %1.</source>
        <translation type="vanished">No program could open the help file %1.</translation>
    </message>
    <message id="ERR_ZOL_INVALID_COMMAND_LINE">
        <source>The command line is not valid. Start the program without arguments or with /stationType:server, /stationType:proc or /stationType:user as its first argument.</source>
        <translation>The command line is not valid. Start the program without arguments or with /stationType:server, /stationType:proc or /stationType:user as its first argument.</translation>
    </message>
    <message id="MSG_ZOL_CONFIRM_QUIT">
        <source>Do you want to quit?</source>
        <translation>Do you want to quit?</translation>
    </message>
    <message id="MSG_ZOL_CONNECTION_LOST">
        <source>The connection to server %1 has been lost.
</source>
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
        <source>This address names the server&apos;s own computer. Stations on other computers cannot reach an application server there. Use it anyway?</source>
        <translation>This address names the server&apos;s own computer. Stations on other computers cannot reach an application server there. Use it anyway?</translation>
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
        <translation type="vanished">Task %1 has been canceled.</translation>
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
    <message id="MSG_ZOL_CUSTOMIZE_COLUMNS_TITLE">
        <source>Customize Columns</source>
        <translation>Customize Columns</translation>
    </message>
    <message id="MSG_ZOL_CUSTOMIZE_MOVE_UP">
        <source>Move &amp;Up</source>
        <translation>Move &amp;Up</translation>
    </message>
    <message id="MSG_ZOL_CUSTOMIZE_MOVE_DOWN">
        <source>Move &amp;Down</source>
        <translation>Move &amp;Down</translation>
    </message>
    <message id="MSG_ZOL_CUSTOMIZE_SHOW">
        <source>&amp;Show</source>
        <translation>&amp;Show</translation>
    </message>
    <message id="MSG_ZOL_CUSTOMIZE_HIDE">
        <source>&amp;Hide</source>
        <translation>&amp;Hide</translation>
    </message>
    <message id="MSG_ZOL_CUSTOMIZE_RESET">
        <source>&amp;Reset</source>
        <translation>&amp;Reset</translation>
    </message>
    <message id="MSG_ZOL_CUSTOMIZE_WIDTH">
        <source>&amp;Width (pixels):</source>
        <translation>&amp;Width (pixels):</translation>
    </message>
    <message id="MSG_ZOL_CUSTOMIZE_LIST_TIP">
        <source>Checked columns are shown, in this order.</source>
        <translation>Checked columns are shown, in this order.</translation>
    </message>
    <message id="MSG_ZOL_MENU_RESET_SORT">
        <source>&amp;Reset Sort Order</source>
        <translation>&amp;Reset Sort Order</translation>
    </message>
    <message id="MSG_ZOL_FRAME_MONITOR_TITLE">
        <source>Docuvane Server Monitor</source>
        <translation>Docuvane Server Monitor</translation>
    </message>
    <message id="MSG_ZOL_READY">
        <source>Ready</source>
        <translation>Ready</translation>
    </message>
    <message id="MSG_ZOL_ACTIONS_MENU_TITLE">
        <source>&amp;Actions</source>
        <translation>&amp;Actions</translation>
    </message>
    <message id="MSG_ZOL_STATIONS_COL_MAX_EXEC_NUM">
        <source>Executors</source>
        <translation>Executors</translation>
    </message>
    <message id="MSG_ZOL_VELTRIX_SERVERS">
        <source>Processing Servers</source>
        <translation>Processing Servers</translation>
    </message>
    <message id="MSG_ZOL_HOT_FOLDERS">
        <source>Hot Folders</source>
        <translation>Hot Folders</translation>
    </message>
    <message id="MSG_ZOL_STATIONS">
        <source>Stations</source>
        <translation>Stations</translation>
    </message>
    <message id="MSG_ZOL_TASKS">
        <source>Tasks</source>
        <translation>Tasks</translation>
    </message>
    <message id="MSG_ZOL_MENU_CONSOLE">
        <source>&amp;Console</source>
        <translation>&amp;Console</translation>
    </message>
    <message id="MSG_ZOL_MENU_ADD_SERVER">
        <source>&amp;Connect to Server...</source>
        <translation>&amp;Connect to Server...</translation>
    </message>
    <message id="MSG_ZOL_MENU_REMOVE_SERVER">
        <source>&amp;Remove Server</source>
        <translation>&amp;Remove Server</translation>
    </message>
    <message id="MSG_ZOL_MENU_BACK">
        <source>&amp;Back</source>
        <translation>&amp;Back</translation>
    </message>
    <message id="MSG_ZOL_MENU_FORWARD">
        <source>For&amp;ward</source>
        <translation>For&amp;ward</translation>
    </message>
    <message id="MSG_ZOL_MENU_UP">
        <source>&amp;Up One Level</source>
        <translation>&amp;Up One Level</translation>
    </message>
    <message id="MSG_ZOL_MENU_TOGGLE_TREE">
        <source>Show or Hide the &amp;Tree</source>
        <translation>Show or Hide the &amp;Tree</translation>
    </message>
    <message id="MSG_ZOL_MENU_REFRESH">
        <source>Re&amp;fresh</source>
        <translation>Re&amp;fresh</translation>
    </message>
    <message id="MSG_ZOL_MENU_SELECT_ALL">
        <source>Select &amp;All</source>
        <translation>Select &amp;All</translation>
    </message>
    <message id="MSG_ZOL_MENU_EXPORT_LIST">
        <source>&amp;Export List...</source>
        <translation>&amp;Export List...</translation>
    </message>
    <message id="MSG_ZOL_MENU_MONITOR_SETTINGS">
        <source>&amp;Settings...</source>
        <translation>&amp;Settings...</translation>
    </message>
    <message id="MSG_ZOL_MENU_HELP">
        <source>&amp;Help</source>
        <translation>&amp;Help</translation>
    </message>
    <message id="MSG_ZOL_MENU_EXIT">
        <source>E&amp;xit</source>
        <translation>E&amp;xit</translation>
    </message>
    <message id="MSG_ZOL_MENU_START_SERVER">
        <source>&amp;Start Server</source>
        <translation>&amp;Start Server</translation>
    </message>
    <message id="MSG_ZOL_MENU_SOFT_STOP_SERVER">
        <source>S&amp;oft Stop Server</source>
        <translation>S&amp;oft Stop Server</translation>
    </message>
    <message id="MSG_ZOL_MENU_STOP_SERVER">
        <source>Sto&amp;p Server</source>
        <translation>Sto&amp;p Server</translation>
    </message>
    <message id="MSG_ZOL_MENU_CHANGE_APP_SERVER">
        <source>Change &amp;Application Server...</source>
        <translation>Change &amp;Application Server...</translation>
    </message>
    <message id="MSG_ZOL_MENU_PROPERTIES">
        <source>Propert&amp;ies...</source>
        <translation>Propert&amp;ies...</translation>
    </message>
    <message id="MSG_ZOL_MENU_ADD_STATIONS">
        <source>A&amp;dd Stations...</source>
        <translation>A&amp;dd Stations...</translation>
    </message>
    <message id="MSG_ZOL_MENU_REMOVE_STATIONS">
        <source>&amp;Remove Stations</source>
        <translation>&amp;Remove Stations</translation>
    </message>
    <message id="MSG_ZOL_MENU_START_STATIONS">
        <source>&amp;Start Stations</source>
        <translation>&amp;Start Stations</translation>
    </message>
    <message id="MSG_ZOL_MENU_SOFT_STOP_STATIONS">
        <source>S&amp;oft Stop Stations</source>
        <translation>S&amp;oft Stop Stations</translation>
    </message>
    <message id="MSG_ZOL_MENU_STOP_STATIONS">
        <source>Sto&amp;p Stations</source>
        <translation>Sto&amp;p Stations</translation>
    </message>
    <message id="MSG_ZOL_MENU_AUTO_START">
        <source>Start Au&amp;tomatically</source>
        <translation>Start Au&amp;tomatically</translation>
    </message>
    <message id="MSG_ZOL_MENU_PRIORITY_HIGH">
        <source>&amp;High Priority</source>
        <translation>&amp;High Priority</translation>
    </message>
    <message id="MSG_ZOL_MENU_PRIORITY_NORMAL">
        <source>&amp;Normal Priority</source>
        <translation>&amp;Normal Priority</translation>
    </message>
    <message id="MSG_ZOL_MENU_PRIORITY_LOW">
        <source>&amp;Low Priority</source>
        <translation>&amp;Low Priority</translation>
    </message>
    <message id="MSG_ZOL_MENU_REMOVE_TASKS">
        <source>&amp;Remove Tasks</source>
        <translation>&amp;Remove Tasks</translation>
    </message>
    <message id="MSG_ZOL_MENU_SHOW_TASK_LOG">
        <source>Show Task L&amp;og...</source>
        <translation>Show Task L&amp;og...</translation>
    </message>
    <message id="MSG_ZOL_MENU_ENABLE_HOT_FOLDERS">
        <source>E&amp;nable Hot Folders</source>
        <translation>E&amp;nable Hot Folders</translation>
    </message>
    <message id="MSG_ZOL_MENU_DISABLE_HOT_FOLDERS">
        <source>&amp;Disable Hot Folders</source>
        <translation>&amp;Disable Hot Folders</translation>
    </message>
    <message id="MSG_ZOL_TIP_BACK">
        <source>Back</source>
        <translation>Back</translation>
    </message>
    <message id="MSG_ZOL_TIP_FORWARD">
        <source>Forward</source>
        <translation>Forward</translation>
    </message>
    <message id="MSG_ZOL_TIP_UP">
        <source>Up one level</source>
        <translation>Up one level</translation>
    </message>
    <message id="MSG_ZOL_TIP_TOGGLE_TREE">
        <source>Show or hide the tree</source>
        <translation>Show or hide the tree</translation>
    </message>
    <message id="MSG_ZOL_TIP_PROPERTIES">
        <source>Properties</source>
        <translation>Properties</translation>
    </message>
    <message id="MSG_ZOL_TIP_REFRESH">
        <source>Refresh</source>
        <translation>Refresh</translation>
    </message>
    <message id="MSG_ZOL_TIP_EXPORT_LIST">
        <source>Export the list to a text file</source>
        <translation>Export the list to a text file</translation>
    </message>
    <message id="MSG_ZOL_TIP_HELP">
        <source>Help</source>
        <translation>Help</translation>
    </message>
    <message id="MSG_ZOL_TIP_ADD_SERVER">
        <source>Connect to a processing server</source>
        <translation>Connect to a processing server</translation>
    </message>
    <message id="MSG_ZOL_TIP_REMOVE_SERVER">
        <source>Remove the server from the console</source>
        <translation>Remove the server from the console</translation>
    </message>
    <message id="MSG_ZOL_TIP_START_SERVER">
        <source>Start the server</source>
        <translation>Start the server</translation>
    </message>
    <message id="MSG_ZOL_TIP_SOFT_STOP_SERVER">
        <source>Soft stop: running tasks finish first</source>
        <translation>Soft stop: running tasks finish first</translation>
    </message>
    <message id="MSG_ZOL_TIP_STOP_SERVER">
        <source>Stop the server now</source>
        <translation>Stop the server now</translation>
    </message>
    <message id="MSG_ZOL_TIP_CHANGE_APP_SERVER">
        <source>Change the application server</source>
        <translation>Change the application server</translation>
    </message>
    <message id="MSG_ZOL_TIP_ADD_STATIONS">
        <source>Add stations</source>
        <translation>Add stations</translation>
    </message>
    <message id="MSG_ZOL_TIP_REMOVE_STATIONS">
        <source>Remove the selected stations</source>
        <translation>Remove the selected stations</translation>
    </message>
    <message id="MSG_ZOL_TIP_START_STATIONS">
        <source>Start the selected stations</source>
        <translation>Start the selected stations</translation>
    </message>
    <message id="MSG_ZOL_TIP_SOFT_STOP_STATIONS">
        <source>Soft stop the selected stations</source>
        <translation>Soft stop the selected stations</translation>
    </message>
    <message id="MSG_ZOL_TIP_STOP_STATIONS">
        <source>Stop the selected stations now</source>
        <translation>Stop the selected stations now</translation>
    </message>
    <message id="MSG_ZOL_TIP_AUTO_START">
        <source>Start the station automatically</source>
        <translation>Start the station automatically</translation>
    </message>
    <message id="MSG_ZOL_TIP_PRIORITY_HIGH">
        <source>High priority</source>
        <translation>High priority</translation>
    </message>
    <message id="MSG_ZOL_TIP_PRIORITY_NORMAL">
        <source>Normal priority</source>
        <translation>Normal priority</translation>
    </message>
    <message id="MSG_ZOL_TIP_PRIORITY_LOW">
        <source>Low priority</source>
        <translation>Low priority</translation>
    </message>
    <message id="MSG_ZOL_TIP_REMOVE_TASKS">
        <source>Remove or cancel the selected tasks</source>
        <translation>Remove or cancel the selected tasks</translation>
    </message>
    <message id="MSG_ZOL_TIP_SHOW_TASK_LOG">
        <source>Show the task&apos;s log</source>
        <translation>Show the task&apos;s log</translation>
    </message>
    <message id="MSG_ZOL_STATIONS_COL_NAME">
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message id="MSG_ZOL_STATIONS_COL_STATUS">
        <source>Status</source>
        <translation>Status</translation>
    </message>
    <message id="MSG_ZOL_STATIONS_COL_LOCATION">
        <source>Location</source>
        <translation>Location</translation>
    </message>
    <message id="MSG_ZOL_STATIONS_COL_START_AUTO">
        <source>Auto start</source>
        <translation>Auto start</translation>
    </message>
    <message id="MSG_ZOL_STATIONS_COL_ALLOWED_EXEC_NUM">
        <source>Allowed executors</source>
        <translation>Allowed executors</translation>
    </message>
    <message id="MSG_ZOL_STATIONS_COL_EXEC_PRIORITY">
        <source>Priority</source>
        <translation>Priority</translation>
    </message>
    <message id="MSG_ZOL_REMOVE_STATIONS_CONFIRMATION">
        <source>Remove the selected stations from the server?</source>
        <translation>Remove the selected stations from the server?</translation>
    </message>
    <message id="MSG_ZOL_TASKS_COL_NAME">
        <source>Task</source>
        <translation>Task</translation>
    </message>
    <message id="MSG_ZOL_TASKS_COL_START_TIME">
        <source>Started</source>
        <translation>Started</translation>
    </message>
    <message id="MSG_ZOL_TASKS_COL_FINISH_TIME">
        <source>Finished</source>
        <translation>Finished</translation>
    </message>
    <message id="MSG_ZOL_TASKS_COL_PROGRESS">
        <source>Progress</source>
        <translation>Progress</translation>
    </message>
    <message id="MSG_ZOL_TASKS_COL_STATUS">
        <source>Status</source>
        <translation>Status</translation>
    </message>
    <message id="MSG_ZOL_TASKS_COL_PRIORITY">
        <source>Priority</source>
        <translation>Priority</translation>
    </message>
    <message id="MSG_ZOL_TASKS_COL_STATION_NAME">
        <source>Station</source>
        <translation>Station</translation>
    </message>
    <message id="MSG_ZOL_TASKS_COL_CREATOR">
        <source>Created by</source>
        <translation>Created by</translation>
    </message>
    <message id="MSG_ZOL_TASKS_COL_PROJECT_PATH">
        <source>Project</source>
        <translation>Project</translation>
    </message>
    <message id="MSG_ZOL_TASKS_COL_BATCH_NAME">
        <source>Batch</source>
        <translation>Batch</translation>
    </message>
    <message id="MSG_ZOL_HOT_FOLDER_COL_PROJ">
        <source>Project</source>
        <translation>Project</translation>
    </message>
    <message id="MSG_ZOL_SERVER_LIST_COL_NAME">
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message id="MSG_ZOL_SERVER_LIST_COL_STATUS">
        <source>Status</source>
        <translation>Status</translation>
    </message>
    <message id="MSG_ZOL_SERVER_LIST_COL_LOCATION">
        <source>Location</source>
        <translation>Location</translation>
    </message>
    <message id="MSG_ZOL_SERVER_LIST_COL_DESCRIPTION">
        <source>Description</source>
        <translation>Description</translation>
    </message>
    <message id="MSG_ZOL_NAME">
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message id="MSG_ZOL_CONNECTED">
        <source>Connected</source>
        <translation>Connected</translation>
    </message>
    <message id="MSG_ZOL_CANT_CONNECT">
        <source>Cannot connect to the station</source>
        <translation>Cannot connect to the station</translation>
    </message>
    <message id="MSG_ZOL_STATION_PROPERTIES_TITLE">
        <source>Station Properties</source>
        <translation>Station Properties</translation>
    </message>
    <message id="MSG_ZOL_SP_NAME">
        <source>Name:</source>
        <translation>Name:</translation>
    </message>
    <message id="MSG_ZOL_SP_LOCATION">
        <source>Location:</source>
        <translation>Location:</translation>
    </message>
    <message id="MSG_ZOL_SP_CONNECTION">
        <source>Connection:</source>
        <translation>Connection:</translation>
    </message>
    <message id="MSG_ZOL_SP_MAX_EXECUTORS">
        <source>Maximum executors:</source>
        <translation>Maximum executors:</translation>
    </message>
    <message id="MSG_ZOL_SP_ALLOWED_EXECUTORS">
        <source>Allowed executors:</source>
        <translation>Allowed executors:</translation>
    </message>
    <message id="MSG_ZOL_SP_PRIORITY">
        <source>Priority:</source>
        <translation>Priority:</translation>
    </message>
    <message id="MSG_ZOL_SP_NUMERIC_OPTION">
        <source>Numeric option:</source>
        <translation>Numeric option:</translation>
    </message>
    <message id="MSG_ZOL_SP_AUTO_START">
        <source>Start automatically</source>
        <translation>Start automatically</translation>
    </message>
    <message id="MSG_ZOL_SP_TASK_TYPES">
        <source>Allowed task types</source>
        <translation>Allowed task types</translation>
    </message>
    <message id="MSG_ZOL_SP_TASKS_INPUT">
        <source>Input (types 0 to 2)</source>
        <translation>Input (types 0 to 2)</translation>
    </message>
    <message id="MSG_ZOL_SP_TASKS_PROCESS">
        <source>Processing (types 3 to 5)</source>
        <translation>Processing (types 3 to 5)</translation>
    </message>
    <message id="MSG_ZOL_SP_TASKS_OUTPUT">
        <source>Output (types 6 and 7)</source>
        <translation>Output (types 6 and 7)</translation>
    </message>
    <message id="MSG_ZOL_SP_TASKS_CHECK">
        <source>Verification (type 13)</source>
        <translation>Verification (type 13)</translation>
    </message>
    <message id="MSG_ZOL_SP_TASKS_OTHER">
        <source>Other (types 8 to 12 and 14)</source>
        <translation>Other (types 8 to 12 and 14)</translation>
    </message>
    <message id="MSG_ZOL_SERVER_PROPERTIES_TITLE">
        <source>Server Properties</source>
        <translation>Server Properties</translation>
    </message>
    <message id="MSG_ZOL_SRV_NAME">
        <source>Name:</source>
        <translation>Name:</translation>
    </message>
    <message id="MSG_ZOL_SRV_LOCATION">
        <source>Location:</source>
        <translation>Location:</translation>
    </message>
    <message id="MSG_ZOL_SRV_APP_SERVER">
        <source>Application server:</source>
        <translation>Application server:</translation>
    </message>
    <message id="MSG_ZOL_SRV_DESCRIPTION">
        <source>Description:</source>
        <translation>Description:</translation>
    </message>
    <message id="MSG_ZOL_INVALID_APP_SERVER">
        <source>The application server&apos;s address must begin with http:// or https://.</source>
        <translation>The application server&apos;s address must begin with http:// or https://.</translation>
    </message>
    <message id="MSG_ZOL_BUTTON_CLOSE">
        <source>Close</source>
        <translation>Close</translation>
    </message>
    <message id="MSG_ZOL_TASK_LOG_TITLE">
        <source>Task Log</source>
        <translation>Task Log</translation>
    </message>
    <message id="MSG_ZOL_TASK_LOG_SHOW_ERRORS">
        <source>&amp;Errors</source>
        <translation>&amp;Errors</translation>
    </message>
    <message id="MSG_ZOL_TASK_LOG_SHOW_WARNINGS">
        <source>&amp;Warnings</source>
        <translation>&amp;Warnings</translation>
    </message>
    <message id="MSG_ZOL_TASK_LOG_SHOW_INFO">
        <source>&amp;Information</source>
        <translation>&amp;Information</translation>
    </message>
    <message id="MSG_ZOL_TASK_LOG_PAGE">
        <source>Page</source>
        <translation>Page</translation>
    </message>
    <message id="MSG_ZOL_TASK_LOG_OF">
        <source>of</source>
        <translation>of</translation>
    </message>
    <message id="MSG_ZOL_TASK_LOG_SEARCH">
        <source>&amp;Search:</source>
        <translation>&amp;Search:</translation>
    </message>
    <message id="MSG_ZOL_TASK_LOG_FIND_NEXT">
        <source>&amp;Find Next</source>
        <translation>&amp;Find Next</translation>
    </message>
    <message id="MSG_ZOL_TASK_LOG_SEARCH_DOWN">
        <source>&amp;Down</source>
        <translation>&amp;Down</translation>
    </message>
    <message id="MSG_ZOL_TASK_LOG_EXPORT">
        <source>E&amp;xport...</source>
        <translation>E&amp;xport...</translation>
    </message>
    <message id="MSG_ZOL_TASK_LOG_LIST_COL_TIME">
        <source>Time</source>
        <translation>Time</translation>
    </message>
    <message id="MSG_ZOL_TASK_LOG_LIST_COL_TEXT">
        <source>Message</source>
        <translation>Message</translation>
    </message>
    <message id="MSG_ZOL_ERROR">
        <source>Error</source>
        <translation>Error</translation>
    </message>
    <message id="MSG_ZOL_WARNING">
        <source>Warning</source>
        <translation>Warning</translation>
    </message>
    <message id="MSG_ZOL_INFO">
        <source>Information</source>
        <translation>Information</translation>
    </message>
    <message id="MSG_ZOL_ICON_EXPORT_LOG">
        <source>Kind</source>
        <translation>Kind</translation>
    </message>
    <message id="MSG_ZOL_END_OF_LOG_REACHED">
        <source>The end of the log has been reached. Continue from the beginning?</source>
        <translation>The end of the log has been reached. Continue from the beginning?</translation>
    </message>
    <message id="MSG_ZOL_BEG_OF_LOG_REACHED">
        <source>The beginning of the log has been reached. Continue from the end?</source>
        <translation>The beginning of the log has been reached. Continue from the end?</translation>
    </message>
    <message id="MSG_ZOL_MENU_LOG">
        <source>Log</source>
        <translation>Log</translation>
    </message>
    <message id="MSG_ZOL_MENU_LOG_COPY">
        <source>&amp;Copy</source>
        <translation>&amp;Copy</translation>
    </message>
    <message id="MSG_ZOL_MENU_NEXT_ERROR">
        <source>Next &amp;Error</source>
        <translation>Next &amp;Error</translation>
    </message>
    <message id="MSG_ZOL_MENU_PREV_ERROR">
        <source>Previous E&amp;rror</source>
        <translation>Previous E&amp;rror</translation>
    </message>
    <message id="MSG_ZOL_MENU_NEXT_WARNING">
        <source>Next &amp;Warning</source>
        <translation>Next &amp;Warning</translation>
    </message>
    <message id="MSG_ZOL_MENU_PREV_WARNING">
        <source>Previous W&amp;arning</source>
        <translation>Previous W&amp;arning</translation>
    </message>
    <message id="MSG_ZOL_MENU_REFRESH_LOG">
        <source>Re&amp;fresh</source>
        <translation>Re&amp;fresh</translation>
    </message>
    <message id="MSG_GADRA_HELP_FILE_UNREADABLE">
        <source>The help file %1 could not be read: %2</source>
        <translation>The help file %1 could not be read: %2</translation>
    </message>
    <message id="MSG_GADRA_HELP_TITLE">
        <source>%1 Help</source>
        <translation>%1 Help</translation>
    </message>
    <message id="MSG_GADRA_HELP_CONTENTS">
        <source>Contents</source>
        <translation>Contents</translation>
    </message>
    <message id="MSG_GADRA_HELP_INDEX">
        <source>Index</source>
        <translation>Index</translation>
    </message>
    <message id="MSG_GADRA_HELP_LOOK_FOR">
        <source>Look for a keyword</source>
        <translation>Look for a keyword</translation>
    </message>
    <message id="MSG_GADRA_HELP_BACK">
        <source>Back</source>
        <translation>Back</translation>
    </message>
    <message id="MSG_GADRA_HELP_FORWARD">
        <source>Forward</source>
        <translation>Forward</translation>
    </message>
    <message id="MSG_GADRA_HELP_HOME">
        <source>Start page</source>
        <translation>Start page</translation>
    </message>
    <message id="MSG_ZOL_COMMAND_LINE_SYNTAX">
        <source>Usage: ravelin [/stationType:server|proc|user]
  (no argument)         the monitor console of a processing server
  /stationType:server   the same
  /stationType:proc     the background task manager of a processing station (asks for its address)
  /stationType:user     the background task manager of this computer, in the notification area
The switch is also accepted as -stationType:MODE, -stationType=MODE and --stationType=MODE.
  --help, -h, /?        show this text
  --version             show the version
The toolkit&apos;s own options (-style NAME, -platform NAME, ...) are accepted anywhere.</source>
        <translation>Usage: ravelin [/stationType:server|proc|user]
  (no argument)         the monitor console of a processing server
  /stationType:server   the same
  /stationType:proc     the background task manager of a processing station (asks for its address)
  /stationType:user     the background task manager of this computer, in the notification area
The switch is also accepted as -stationType:MODE, -stationType=MODE and --stationType=MODE.
  --help, -h, /?        show this text
  --version             show the version
The toolkit&apos;s own options (-style NAME, -platform NAME, ...) are accepted anywhere.</translation>
    </message>
    <message id="MSG_ZOL_SETTINGS_FILE_SET_ASIDE">
        <source>The settings file %1 could not be read. It has been copied to %2; the console goes on with the settings it could read and the defaults for the rest.</source>
        <translation>The settings file %1 could not be read. It has been copied to %2; the console goes on with the settings it could read and the defaults for the rest.</translation>
    </message>
    <message id="ERR_ZOL_SETTINGS_FILE_NOT_SET_ASIDE">
        <source>The settings file %1 could not be read, and no copy of it could be made (%2). It is left as it is, and the settings are not saved.</source>
        <translation>The settings file %1 could not be read, and no copy of it could be made (%2). It is left as it is, and the settings are not saved.</translation>
    </message>
    <message id="MSG_ZOL_ACC_MAIN_TOOLBAR">
        <source>Main toolbar</source>
        <translation>Main toolbar</translation>
    </message>
    <message id="MSG_ZOL_ACC_SERVER_TOOLBAR">
        <source>Server toolbar</source>
        <translation>Server toolbar</translation>
    </message>
    <message id="MSG_ZOL_ACC_STATION_TOOLBAR">
        <source>Station toolbar</source>
        <translation>Station toolbar</translation>
    </message>
    <message id="MSG_ZOL_ACC_TASK_TOOLBAR">
        <source>Task toolbar</source>
        <translation>Task toolbar</translation>
    </message>
    <message id="MSG_ZOL_ACC_PRIORITY">
        <source>Task priority</source>
        <translation>Task priority</translation>
    </message>
    <message id="MSG_ZOL_ACC_MONITOR_TREE">
        <source>Servers and their objects</source>
        <translation>Servers and their objects</translation>
    </message>
    <message id="MSG_ZOL_ACC_SERVER_LIST">
        <source>Server</source>
        <translation>Server</translation>
    </message>
    <message id="MSG_ZOL_ACC_SERVERS_LIST">
        <source>Servers</source>
        <translation>Servers</translation>
    </message>
    <message id="MSG_ZOL_ACC_STATIONS_LIST">
        <source>Stations</source>
        <translation>Stations</translation>
    </message>
    <message id="MSG_ZOL_ACC_TASKS_LIST">
        <source>Tasks</source>
        <translation>Tasks</translation>
    </message>
    <message id="MSG_ZOL_ACC_HOT_FOLDERS_LIST">
        <source>Hot folders</source>
        <translation>Hot folders</translation>
    </message>
    <message id="MSG_ZOL_ACC_TASK_LOG_LIST">
        <source>Log entries</source>
        <translation>Log entries</translation>
    </message>
    <message id="MSG_ZOL_CONNECT_HINT">
        <source>No server is connected.

Choose %1 → %2 (%3) and enter the address of a processing server, for example 127.0.0.1:47100.</source>
        <translation>No server is connected.

Choose %1 → %2 (%3) and enter the address of a processing server, for example 127.0.0.1:47100.</translation>
    </message>
    <message id="MSG_ZOL_STATUS_SERVER">
        <source>Connected to %1 (%2)</source>
        <translation>Connected to %1 (%2)</translation>
    </message>
    <message id="MSG_ZOL_STATUS_TASKS">
        <source>%1 running, %2 failed</source>
        <translation>%1 running, %2 failed</translation>
    </message>
    <message id="MSG_ZOL_STATUS_REFRESHED">
        <source>last refresh %1</source>
        <translation>last refresh %1</translation>
    </message>
    <message id="MSG_ZOL_STATUS_WAITING">
        <source>Waiting for %1 to answer...</source>
        <translation>Waiting for %1 to answer...</translation>
    </message>
    <message id="MSG_ZOL_STATUS_WAITING_ANY">
        <source>Waiting for an answer...</source>
        <translation>Waiting for an answer...</translation>
    </message>
    <message id="MSG_ZOL_STATUS_REFRESH_FAILED">
        <source>refresh at %1 failed: %2</source>
        <translation>refresh at %1 failed: %2</translation>
    </message>
    <message id="MSG_ZOL_CAUSE_NAME_NOT_FOUND">
        <source>Name not found</source>
        <translation>Name not found</translation>
    </message>
    <message id="MSG_ZOL_CAUSE_REFUSED">
        <source>Connection refused</source>
        <translation>Connection refused</translation>
    </message>
    <message id="MSG_ZOL_CAUSE_NO_ANSWER">
        <source>No answer within the deadline</source>
        <translation>No answer within the deadline</translation>
    </message>
    <message id="MSG_ZOL_CAUSE_TLS_UNTRUSTED">
        <source>TLS: untrusted certificate</source>
        <translation>TLS: untrusted certificate</translation>
    </message>
    <message id="MSG_ZOL_CAUSE_TLS_NAME_MISMATCH">
        <source>TLS: the certificate does not match the name</source>
        <translation>TLS: the certificate does not match the name</translation>
    </message>
    <message id="MSG_ZOL_CAUSE_TLS_CLIENT_CERT">
        <source>TLS: a client certificate is required</source>
        <translation>TLS: a client certificate is required</translation>
    </message>
    <message id="MSG_ZOL_ST_TASK_ICON_TIP_USER">
        <source>Docuvane background tasks</source>
        <translation>Docuvane background tasks</translation>
    </message>
    <message id="MSG_ZOL_ST_TASK_ICON_TIP_PROCESSING">
        <source>Background tasks of station </source>
        <translation>Background tasks of station </translation>
    </message>
    <message id="ERR_ZOL_CANT_CONNECT">
        <source>Cannot connect to the background task service. </source>
        <translation>Cannot connect to the background task service. </translation>
    </message>
    <message id="MSG_ZOL_END_ALL_RUNNING_TASKS">
        <source>Selected tasks are still running. Quitting cancels every active task and removes all tasks from the list. Do you want to quit?</source>
        <translation>Selected tasks are still running. Quitting cancels every active task and removes all tasks from the list. Do you want to quit?</translation>
    </message>
    <message id="MSG_ZOL_TASK_NAME_COL">
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message id="MSG_ZOL_TASK_START_TIME_COL">
        <source>Started</source>
        <translation>Started</translation>
    </message>
    <message id="MSG_ZOL_TASK_PROGRESS_COL">
        <source>Progress</source>
        <translation>Progress</translation>
    </message>
    <message id="MSG_ZOL_TASK_STATUS_COL">
        <source>Status</source>
        <translation>Status</translation>
    </message>
    <message id="MSG_ZOL_TASK_PRIORITY_COL">
        <source>Priority</source>
        <translation>Priority</translation>
    </message>
    <message id="MSG_ZOL_TASK_STATION_NAME_COL">
        <source>Station</source>
        <translation>Station</translation>
    </message>
    <message id="MSG_ZOL_TASK_CREATOR_COL">
        <source>Created by</source>
        <translation>Created by</translation>
    </message>
    <message id="MSG_ZOL_TASK_PROJECT_PATH_COL">
        <source>Project</source>
        <translation>Project</translation>
    </message>
    <message id="MSG_ZOL_TASK_BATCH_NAME_COL">
        <source>Batch</source>
        <translation>Batch</translation>
    </message>
    <message id="MSG_ZOL_BUTTON_REMOVE_TASKS">
        <source>&amp;Remove</source>
        <translation>&amp;Remove</translation>
    </message>
    <message id="MSG_ZOL_BUTTON_SET_PRIORITY">
        <source>&amp;Priority...</source>
        <translation>&amp;Priority...</translation>
    </message>
    <message id="MSG_ZOL_BUTTON_SHOW_LOG">
        <source>Show &amp;log</source>
        <translation>Show &amp;log</translation>
    </message>
    <message id="MSG_ZOL_BUTTON_QUIT">
        <source>&amp;Quit</source>
        <translation>&amp;Quit</translation>
    </message>
    <message id="MSG_ZOL_SET_PRIORITY_TITLE">
        <source>Task priority</source>
        <translation>Task priority</translation>
    </message>
    <message id="MSG_ZOL_SET_PRIORITY_LABEL">
        <source>&amp;Priority of the selected tasks:</source>
        <translation>&amp;Priority of the selected tasks:</translation>
    </message>
    <message id="MSG_ZOL_MENU_TASK">
        <source>&amp;Task</source>
        <translation>&amp;Task</translation>
    </message>
    <message id="MSG_ZOL_MENU_SET_PRIORITY">
        <source>&amp;Priority...</source>
        <translation>&amp;Priority...</translation>
    </message>
    <message id="MSG_ZOL_MENU_COPY_ROWS">
        <source>&amp;Copy</source>
        <translation>&amp;Copy</translation>
    </message>
    <message id="MSG_ZOL_MENU_COPY">
        <source>Cop&amp;y</source>
        <translation>Cop&amp;y</translation>
    </message>
    <message id="MSG_ZOL_MENU_EXECUTE_TASK_COMMAND">
        <source>Run Task &amp;Command</source>
        <translation>Run Task &amp;Command</translation>
    </message>
    <message id="MSG_ZOL_CSV_FILES">
        <source>CSV files for spreadsheets</source>
        <translation>CSV files for spreadsheets</translation>
    </message>
    <message id="MSG_ZOL_FILTER_PLACEHOLDER">
        <source>Filter</source>
        <translation>Filter</translation>
    </message>
    <message id="MSG_ZOL_ACC_LIST_FILTER">
        <source>List filter</source>
        <translation>List filter</translation>
    </message>
    <message id="MSG_ZOL_FILTER_COUNT">
        <source>%1 of %2 shown</source>
        <translation>%1 of %2 shown</translation>
    </message>
    <message id="MSG_ZOL_NETWORK_STATION">
        <source>%1 — %2</source>
        <translation>%1 — %2</translation>
    </message>
    <message id="MSG_ZOL_NETWORK_BROWSE_FAILED">
        <source>Stations on the network could not be looked for (the Avahi daemon does not answer: %1). This computer&apos;s names and the list of computers from the settings are shown.</source>
        <translation>Stations on the network could not be looked for (the Avahi daemon does not answer: %1). This computer&apos;s names and the list of computers from the settings are shown.</translation>
    </message>
    <message id="MSG_ZOL_TASK_LOG_TITLE_OF_TASK">
        <source>Task Log - %1</source>
        <translation>Task Log - %1</translation>
    </message>
    <message id="MSG_ZOL_NO_DNS_SD_SERVICE">
        <source>no DNS-SD service is running on this computer</source>
        <translation>no DNS-SD service is running on this computer</translation>
    </message>
    <message id="MSG_ZOL_MENU_TRAY">
        <source>Tray icon</source>
        <translation>Tray icon</translation>
    </message>
    <message id="MSG_ZOL_MENU_TRAY_SHOW">
        <source>&amp;Show</source>
        <translation>&amp;Show</translation>
    </message>
    <message id="MSG_ZOL_MENU_TRAY_HIDE">
        <source>&amp;Hide</source>
        <translation>&amp;Hide</translation>
    </message>
    <message id="MSG_ZOL_MENU_TRAY_QUIT">
        <source>&amp;Quit</source>
        <translation>&amp;Quit</translation>
    </message>
</context>
</TS>
