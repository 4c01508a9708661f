<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name></name>
    <message id="MSG_EN_BP_LORIMAR">
        <source>Docuvane Monitor</source>
        <translation>Docuvane Monitor</translation>
    </message>
    <message id="ERR_ZOL_INVALID_COMMAND_LINE">
        <source>The command line is not valid.</source>
        <translation>Die Befehlszeile ist ungültig. Starten Sie das Programm ohne Argumente oder mit /stationType:server, /stationType:proc oder /stationType:user als erstem Argument.</translation>
    </message>
    <message id="MSG_ZOL_CONFIRM_QUIT">
        <source>Do you want to quit?</source>
        <translation>Möchten Sie das Programm beenden?</translation>
    </message>
    <message id="MSG_ZOL_CONNECTION_LOST">
        <source>The connection to server %1 has been lost.</source>
        <translation>Die Verbindung zum Server %1 ist unterbrochen.
</translation>
    </message>
    <message id="MSG_ZOL_ST_TASK_ICON_TIP_USER">
        <source>Docuvane background tasks</source>
        <translation>Docuvane-Hintergrundaufgaben</translation>
    </message>
    <message id="MSG_ZOL_ST_TASK_ICON_TIP_PROCESSING">
        <source>Background tasks of station </source>
        <translation>Hintergrundaufgaben der Station </translation>
    </message>
    <message id="ERR_ZOL_CANT_CONNECT">
        <source>Cannot connect to the background task service. </source>
        <translation>Keine Verbindung zum Hintergrundaufgabendienst. </translation>
    </message>
    <message id="MSG_ZOL_END_ALL_RUNNING_TASKS">
        <source>Selected tasks are still running. Quitting cancels every active task and removes all tasks from the list. Do you want to quit?</source>
        <translation>Ausgewählte Aufgaben laufen noch. Beim Beenden werden alle aktiven Aufgaben abgebrochen und alle Aufgaben aus der Liste entfernt. Möchten Sie beenden?</translation>
    </message>
    <message id="MSG_ZOL_TASK_NAME_COL">
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message id="MSG_ZOL_TASK_START_TIME_COL">
        <source>Started</source>
        <translation>Gestartet</translation>
    </message>
    <message id="MSG_ZOL_TASK_PROGRESS_COL">
        <source>Progress</source>
        <translation>Fortschritt</translation>
    </message>
    <message id="MSG_ZOL_TASK_STATUS_COL">
        <source>Status</source>
        <translation>Status</translation>
    </message>
    <message id="MSG_ZOL_TASK_PRIORITY_COL">
        <source>Priority</source>
        <translation>Priorität</translation>
    </message>
    <message id="MSG_ZOL_TASK_STATION_NAME_COL">
        <source>Station</source>
        <translation>Station</translation>
    </message>
    <message id="MSG_ZOL_TASK_CREATOR_COL">
        <source>Created by</source>
        <translation>Erstellt von</translation>
    </message>
    <message id="MSG_ZOL_TASK_PROJECT_PATH_COL">
        <source>Project</source>
        <translation>Projekt</translation>
    </message>
    <message id="MSG_ZOL_TASK_BATCH_NAME_COL">
        <source>Batch</source>
        <translation>Stapel</translation>
    </message>
    <message id="MSG_ZOL_BUTTON_REMOVE_TASKS">
        <source>&amp;Remove</source>
        <translation>&amp;Entfernen</translation>
    </message>
    <message id="MSG_ZOL_BUTTON_SET_PRIORITY">
        <source>&amp;Priority...</source>
        <translation>&amp;Priorität...</translation>
    </message>
    <message id="MSG_ZOL_BUTTON_SHOW_LOG">
        <source>Show &amp;log</source>
        <translation>&amp;Protokoll</translation>
    </message>
    <message id="MSG_ZOL_BUTTON_QUIT">
        <source>&amp;Quit</source>
        <translation>&amp;Beenden</translation>
    </message>
    <message id="MSG_ZOL_SET_PRIORITY_TITLE">
        <source>Task priority</source>
        <translation>Aufgabenpriorität</translation>
    </message>
    <message id="MSG_ZOL_SET_PRIORITY_LABEL">
        <source>&amp;Priority of the selected tasks:</source>
        <translation>&amp;Priorität der ausgewählten Aufgaben:</translation>
    </message>
    <message id="MSG_ZOL_MENU_TASK">
        <source>&amp;Task</source>
        <translation>&amp;Aufgabe</translation>
    </message>
    <message id="MSG_ZOL_MENU_SET_PRIORITY">
        <source>P&amp;riority...</source>
        <translation>P&amp;riorität...</translation>
    </message>
    <message id="MSG_ZOL_MENU_COPY_ROWS">
        <source>&amp;Copy</source>
        <translation>&amp;Kopieren</translation>
    </message>
</context>
</TS>
