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
    <message id="MSG_ZOL_SETTINGS_FILE_SET_ASIDE">
        <source>The settings file %1 could not be read. It has been copied to %2; the console goes on with the settings it could read and the defaults for the rest.</source>
        <translation>Die Einstellungsdatei %1 konnte nicht gelesen werden. Sie wurde nach %2 kopiert; die Konsole arbeitet mit den lesbaren Einstellungen und für den Rest mit den Standardwerten weiter.</translation>
    </message>
    <message id="ERR_ZOL_SETTINGS_FILE_NOT_SET_ASIDE">
        <source>The settings file %1 could not be read, and no copy of it could be made (%2). It is left as it is, and the settings are not saved.</source>
        <translation>Die Einstellungsdatei %1 konnte nicht gelesen werden, und es ließ sich keine Kopie davon anlegen (%2). Sie bleibt unverändert, und die Einstellungen werden nicht gespeichert.</translation>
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
    <message id="MSG_ZOL_ACC_MAIN_TOOLBAR">
        <source>Main toolbar</source>
        <translation>Hauptsymbolleiste</translation>
    </message>
    <message id="MSG_ZOL_ACC_SERVER_TOOLBAR">
        <source>Server toolbar</source>
        <translation>Symbolleiste Server</translation>
    </message>
    <message id="MSG_ZOL_ACC_STATION_TOOLBAR">
        <source>Station toolbar</source>
        <translation>Symbolleiste Stationen</translation>
    </message>
    <message id="MSG_ZOL_ACC_TASK_TOOLBAR">
        <source>Task toolbar</source>
        <translation>Symbolleiste Aufgaben</translation>
    </message>
    <message id="MSG_ZOL_ACC_PRIORITY">
        <source>Task priority</source>
        <translation>Aufgabenpriorität</translation>
    </message>
    <message id="MSG_ZOL_ACC_MONITOR_TREE">
        <source>Servers and their objects</source>
        <translation>Server und ihre Objekte</translation>
    </message>
    <message id="MSG_ZOL_ACC_SERVER_LIST">
        <source>Server</source>
        <translation>Server</translation>
    </message>
    <message id="MSG_ZOL_ACC_SERVERS_LIST">
        <source>Servers</source>
        <translation>Server</translation>
    </message>
    <message id="MSG_ZOL_ACC_STATIONS_LIST">
        <source>Stations</source>
        <translation>Stationen</translation>
    </message>
    <message id="MSG_ZOL_ACC_TASKS_LIST">
        <source>Tasks</source>
        <translation>Aufgaben</translation>
    </message>
    <message id="MSG_ZOL_ACC_HOT_FOLDERS_LIST">
        <source>Hot folders</source>
        <translation>Überwachte Ordner</translation>
    </message>
    <message id="MSG_ZOL_ACC_TASK_LOG_LIST">
        <source>Log entries</source>
        <translation>Protokolleinträge</translation>
    </message>
    <message id="MSG_ZOL_CONNECT_HINT">
        <source>No server is connected.

Choose %1 → %2 (%3) and enter the address of a processing server, for example 127.0.0.1:47100.</source>
        <translation>Es ist kein Server verbunden.

Wählen Sie %1 → %2 (%3) und geben Sie die Adresse eines Verarbeitungsservers ein, zum Beispiel 127.0.0.1:47100.</translation>
    </message>
    <message id="MSG_ZOL_STATUS_SERVER">
        <source>Connected to %1 (%2)</source>
        <translation>Verbunden mit %1 (%2)</translation>
    </message>
    <message id="MSG_ZOL_STATUS_TASKS">
        <source>%1 running, %2 failed</source>
        <translation>%1 laufen, %2 fehlgeschlagen</translation>
    </message>
    <message id="MSG_ZOL_STATUS_REFRESHED">
        <source>last refresh %1</source>
        <translation>zuletzt aktualisiert %1</translation>
    </message>
    <message id="MSG_ZOL_STATUS_REFRESH_FAILED">
        <source>refresh at %1 failed: %2</source>
        <translation>Aktualisierung um %1 fehlgeschlagen: %2</translation>
    </message>
    <message id="MSG_ZOL_CAUSE_NAME_NOT_FOUND">
        <source>Name not found</source>
        <translation>Name nicht gefunden</translation>
    </message>
    <message id="MSG_ZOL_CAUSE_REFUSED">
        <source>Connection refused</source>
        <translation>Verbindung abgelehnt</translation>
    </message>
    <message id="MSG_ZOL_CAUSE_NO_ANSWER">
        <source>No answer within the deadline</source>
        <translation>Keine Antwort innerhalb der Frist</translation>
    </message>
    <message id="MSG_ZOL_CAUSE_TLS_UNTRUSTED">
        <source>TLS: untrusted certificate</source>
        <translation>TLS: nicht vertrauenswürdiges Zertifikat</translation>
    </message>
    <message id="MSG_ZOL_CAUSE_TLS_NAME_MISMATCH">
        <source>TLS: the certificate does not match the name</source>
        <translation>TLS: Das Zertifikat passt nicht zum Namen</translation>
    </message>
    <message id="MSG_ZOL_CAUSE_TLS_CLIENT_CERT">
        <source>TLS: a client certificate is required</source>
        <translation>TLS: Ein Client-Zertifikat ist erforderlich</translation>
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
    <message id="MSG_ZOL_COMMAND_LINE_SYNTAX">
        <source>Usage: ravelin [/stationType:server|proc|user]</source>
        <translation>Aufruf: ravelin [/stationType:server|proc|user]
  (ohne Argument)       die Überwachungskonsole eines Verarbeitungsservers
  /stationType:server   ebenso
  /stationType:proc     der Hintergrund-Taskmanager einer Verarbeitungsstation (fragt nach ihrer Adresse)
  /stationType:user     der Hintergrund-Taskmanager dieses Computers, im Infobereich
Der Schalter wird auch als -stationType:MODUS, -stationType=MODUS und --stationType=MODUS angenommen.
  --help, -h, /?        diesen Text anzeigen
  --version             die Version anzeigen
Die Optionen des Toolkits (-style NAME, -platform NAME, ...) werden an jeder Stelle angenommen.</translation>
    </message>
</context>
</TS>
