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
</context>
</TS>
