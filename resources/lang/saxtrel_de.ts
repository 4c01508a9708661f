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
    <message id="MSG_GADRA_HELP_FILE_UNREADABLE">
        <source>The help file %1 could not be read: %2</source>
        <translation>Die Hilfedatei %1 konnte nicht gelesen werden: %2</translation>
    </message>
    <message id="MSG_GADRA_HELP_TITLE">
        <source>%1 Help</source>
        <translation>Hilfe zu %1</translation>
    </message>
    <message id="MSG_GADRA_HELP_CONTENTS">
        <source>Contents</source>
        <translation>Inhalt</translation>
    </message>
    <message id="MSG_GADRA_HELP_INDEX">
        <source>Index</source>
        <translation>Index</translation>
    </message>
    <message id="MSG_GADRA_HELP_LOOK_FOR">
        <source>Look for</source>
        <translation>Stichwort suchen</translation>
    </message>
    <message id="MSG_GADRA_HELP_BACK">
        <source>Back</source>
        <translation>Zurück</translation>
    </message>
    <message id="MSG_GADRA_HELP_FORWARD">
        <source>Forward</source>
        <translation>Vor</translation>
    </message>
    <message id="MSG_GADRA_HELP_HOME">
        <source>Start page</source>
        <translation>Startseite</translation>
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
