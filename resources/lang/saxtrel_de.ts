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
</context>
</TS>
