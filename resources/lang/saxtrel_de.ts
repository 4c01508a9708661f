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
        <source>The command line is not valid. Start the program without arguments or with /stationType:server, /stationType:proc or /stationType:user as its first argument.</source>
        <translation>Die Befehlszeile ist ungültig. Starten Sie das Programm ohne Argumente oder mit /stationType:server, /stationType:proc oder /stationType:user als erstem Argument.</translation>
    </message>
    <message id="MSG_ZOL_CONFIRM_QUIT">
        <source>Do you want to quit?</source>
        <translation>Möchten Sie das Programm beenden?</translation>
    </message>
    <message id="MSG_ZOL_CONNECTION_LOST">
        <source>The connection to server %1 has been lost.
</source>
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
        <source>Look for a keyword</source>
        <translation>Stichwort suchen</translation>
    </message>
    <message id="MSG_GADRA_HELP_BACK">
        <source>Back</source>
        <translation>Zurück</translation>
    </message>
    <message id="MSG_GADRA_HELP_FORWARD">
        <source>Forward</source>
        <translation>Vorwärts</translation>
    </message>
    <message id="MSG_GADRA_HELP_HOME">
        <source>Start page</source>
        <translation>Startseite</translation>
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
        <translation>Aufruf: ravelin [/stationType:server|proc|user]
  (ohne Argument)       die Überwachungskonsole eines Verarbeitungsservers
  /stationType:server   ebenso
  /stationType:proc     der Hintergrundaufgaben-Manager einer Verarbeitungsstation (fragt nach ihrer Adresse)
  /stationType:user     der Hintergrundaufgaben-Manager dieses Computers, im Infobereich
Der Schalter wird auch als -stationType:MODUS, -stationType=MODUS und --stationType=MODUS angenommen.
  --help, -h, /?        diesen Text anzeigen
  --version             die Version anzeigen
Die Optionen des Toolkits (-style NAME, -platform NAME, ...) werden an jeder Stelle angenommen.</translation>
    </message>
    <message id="MSG_ZOL_BUTTON_OK">
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message id="MSG_ZOL_BUTTON_CANCEL">
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message id="MSG_ZOL_CONNECT_LOCAL_COMPUTER">
        <source>&amp;Local computer</source>
        <translation>&amp;Lokaler Computer</translation>
    </message>
    <message id="MSG_ZOL_CONNECT_OTHER_COMPUTER">
        <source>&amp;Another computer:</source>
        <translation>&amp;Anderer Computer:</translation>
    </message>
    <message id="MSG_ZOL_CONNECT_ADDRESS_HINT">
        <source>Host name or address, optionally with :port</source>
        <translation>Hostname oder Adresse, optional mit :Port</translation>
    </message>
    <message id="MSG_ZOL_SETTINGS_TITLE">
        <source>Monitor Settings</source>
        <translation>Monitor-Einstellungen</translation>
    </message>
    <message id="MSG_ZOL_SETTINGS_LOG_GROUP">
        <source>Show these task log messages</source>
        <translation>Diese Meldungen des Aufgabenprotokolls anzeigen</translation>
    </message>
    <message id="MSG_ZOL_SETTINGS_LOG_ERRORS">
        <source>&amp;Errors</source>
        <translation>&amp;Fehler</translation>
    </message>
    <message id="MSG_ZOL_SETTINGS_LOG_WARNINGS">
        <source>&amp;Warnings</source>
        <translation>&amp;Warnungen</translation>
    </message>
    <message id="MSG_ZOL_SETTINGS_LOG_INFO">
        <source>&amp;Information</source>
        <translation>&amp;Informationen</translation>
    </message>
    <message id="MSG_ZOL_SETTINGS_REMOVE_COMPLETED">
        <source>&amp;Remove completed tasks from the task lists</source>
        <translation>&amp;Abgeschlossene Aufgaben aus den Aufgabenlisten entfernen</translation>
    </message>
    <message id="MSG_ZOL_SETTINGS_LEAVE_LABEL">
        <source>but keep a completed task when its log contains:</source>
        <translation>aber behalten, wenn ihr Protokoll Folgendes enthält:</translation>
    </message>
    <message id="MSG_ZOL_SETTINGS_LEAVE_ERRORS">
        <source>err&amp;ors</source>
        <translation>F&amp;ehler</translation>
    </message>
    <message id="MSG_ZOL_SETTINGS_LEAVE_WARNINGS">
        <source>w&amp;arnings</source>
        <translation>Warnu&amp;ngen</translation>
    </message>
    <message id="MSG_ZOL_SETTINGS_LEAVE_INFO">
        <source>i&amp;nformation messages</source>
        <translation>Inf&amp;ormationsmeldungen</translation>
    </message>
    <message id="MSG_ZOL_ADD_STATION_TITLE">
        <source>Add Station</source>
        <translation>Station hinzufügen</translation>
    </message>
    <message id="MSG_ZOL_ADD_STATION_COMMENT">
        <source>Name or address of the processing station:</source>
        <translation>Name oder Adresse der Verarbeitungsstation:</translation>
    </message>
    <message id="MSG_ZOL_ADD_STATIONS_TITLE">
        <source>Add Stations</source>
        <translation>Stationen hinzufügen</translation>
    </message>
    <message id="MSG_ZOL_BROWSE_COMPUTERS">
        <source>&amp;Browse...</source>
        <translation>&amp;Durchsuchen...</translation>
    </message>
    <message id="MSG_ZOL_ADD_STATION_NAME">
        <source>&amp;Add...</source>
        <translation>&amp;Hinzufügen...</translation>
    </message>
    <message id="MSG_ZOL_REMOVE_STATION_NAMES">
        <source>&amp;Remove</source>
        <translation>&amp;Entfernen</translation>
    </message>
    <message id="MSG_ZOL_BROWSE_COMPUTERS_TITLE">
        <source>Choose Computers</source>
        <translation>Computer auswählen</translation>
    </message>
    <message id="MSG_ZOL_ADD_STATIONS_PROMPT">
        <source>Select a computer to add as a processing station:</source>
        <translation>Wählen Sie einen Computer, den Sie als Verarbeitungsstation hinzufügen möchten:</translation>
    </message>
    <message id="MSG_ZOL_ADD_STATIONS_CAPTION">
        <source>&amp;Add</source>
        <translation>&amp;Hinzufügen</translation>
    </message>
    <message id="MSG_ZOL_CLOSE_CAPTION">
        <source>&amp;Close</source>
        <translation>&amp;Schließen</translation>
    </message>
    <message id="MSG_ZOL_STATION_ALREADY_EXISTS">
        <source>The station %1 is already in the list.</source>
        <translation>Die Station %1 ist bereits in der Liste.</translation>
    </message>
    <message id="MSG_ZOL_CANT_ADD_STATION_FROM_BROWSE">
        <source>The selected computer cannot be added as a station.</source>
        <translation>Der ausgewählte Computer kann nicht als Station hinzugefügt werden.</translation>
    </message>
    <message id="MSG_ZOL_CHANGE_APPL_SERVER_TITLE">
        <source>Change Application Server</source>
        <translation>Anwendungsserver ändern</translation>
    </message>
    <message id="MSG_ZOL_CHANGE_APPL_SERVER_COMMENT">
        <source>Address of the application server (http:// or https://), or empty for none:</source>
        <translation>Adresse des Anwendungsservers (http:// oder https://), leer für keinen:</translation>
    </message>
    <message id="MSG_GADRA_INVALID_VALUE">
        <source>Enter a whole number.</source>
        <translation>Geben Sie eine ganze Zahl ein.</translation>
    </message>
    <message id="MSG_GADRA_NEED_NOT_EMPTY_TEXT">
        <source>This field must not be empty.</source>
        <translation>Dieses Feld darf nicht leer sein.</translation>
    </message>
    <message id="MSG_GADRA_VALUE_OUT_OF_RANGE">
        <source>Enter a value from %1 to %2.</source>
        <translation>Geben Sie einen Wert von %1 bis %2 ein.</translation>
    </message>
    <message id="MSG_GADRA_UNKNOWN_EXCEPTION">
        <source>An unknown error occurred.</source>
        <translation>Ein unbekannter Fehler ist aufgetreten.</translation>
    </message>
    <message id="MSG_GADRA_HELP_FILE_MISSING">
        <source>The help file %1 was not found.</source>
        <translation>Die Hilfedatei %1 wurde nicht gefunden.</translation>
    </message>
    <message id="MSG_GADRA_HELP_VIEWER_FAILED">
        <source>No program could open the help file %1.</source>
        <translation type="vanished">Kein Programm konnte die Hilfedatei %1 öffnen.</translation>
    </message>
    <message id="MSG_ZOL_ADD_SERVER_TITLE">
        <source>Connect to Server</source>
        <translation>Mit Server verbinden</translation>
    </message>
    <message id="MSG_ZOL_ADD_SERVER_COMMENT">
        <source>Enter the address of the processing server:</source>
        <translation>Geben Sie die Adresse des Verarbeitungsservers ein:</translation>
    </message>
    <message id="MSG_ZOL_CONNECT_STATION_TITLE">
        <source>Connect to Processing Station</source>
        <translation>Mit Verarbeitungsstation verbinden</translation>
    </message>
    <message id="MSG_ZOL_CONNECT_STATION_COMMENT">
        <source>Enter the address of the processing station:</source>
        <translation>Geben Sie die Adresse der Verarbeitungsstation ein:</translation>
    </message>
    <message id="MSG_ZOL_CANT_CONNECT_TO_SERVER">
        <source>Cannot connect to the processing server %1.
</source>
        <translation>Keine Verbindung zum Verarbeitungsserver %1 möglich.
</translation>
    </message>
    <message id="MSG_ZOL_LOCALHOST">
        <source>This computer</source>
        <translation>Dieser Computer</translation>
    </message>
    <message id="MSG_ZOL_TEST_PROJECT_NAME_PATTERN">
        <source>%1 (test project)</source>
        <translation>%1 (Testprojekt)</translation>
    </message>
    <message id="MSG_ZOL_STOP_SERVER_CONFIRMATION">
        <source>Stop the processing server now? Running tasks are cancelled.</source>
        <translation>Den Verarbeitungsserver jetzt sofort beenden? Laufende Aufgaben werden abgebrochen.</translation>
    </message>
    <message id="MSG_ZOL_SOFT_STOP_SERVER_CONFIRMATION">
        <source>Stop the processing server? Running tasks finish first.</source>
        <translation>Den Verarbeitungsserver geordnet beenden? Laufende Aufgaben werden zuerst abgeschlossen.</translation>
    </message>
    <message id="MSG_ZOL_LOCAL_APP_SERVER">
        <source>This address names the server&apos;s own computer. Stations on other computers cannot reach an application server there. Use it anyway?</source>
        <translation>Diese Adresse bezeichnet den Computer des Servers selbst. Stationen auf anderen Computern können dort keinen Anwendungsserver erreichen. Möchten Sie sie trotzdem verwenden?</translation>
    </message>
    <message id="MSG_ZOL_CHANGE_APPL_SERVER_CONFIRMATION">
        <source>The processing server is running. Change its application server now?</source>
        <translation>Der Verarbeitungsserver läuft. Möchten Sie seinen Anwendungsserver jetzt ändern?</translation>
    </message>
    <message id="MSG_ZOL_STARTED">
        <source>Started</source>
        <translation>Gestartet</translation>
    </message>
    <message id="MSG_ZOL_STOPPED">
        <source>Stopped</source>
        <translation>Beendet</translation>
    </message>
    <message id="MSG_ZOL_STOPPING">
        <source>Stopping</source>
        <translation>Wird beendet</translation>
    </message>
    <message id="MSG_ZOL_RESTARTING">
        <source>Restarting</source>
        <translation>Wird neu gestartet</translation>
    </message>
    <message id="MSG_ZOL_STARTING">
        <source>Starting</source>
        <translation>Wird gestartet</translation>
    </message>
    <message id="MSG_ZOL_YES">
        <source>Yes</source>
        <translation>Ja</translation>
    </message>
    <message id="MSG_ZOL_NO">
        <source>No</source>
        <translation>Nein</translation>
    </message>
    <message id="MSG_ZOL_UNDEFINED_EXEC_NUMBER">
        <source>Not set</source>
        <translation>Nicht festgelegt</translation>
    </message>
    <message id="MSG_ZOL_PRIORITY5_BELOW_NORMAL">
        <source>Below normal</source>
        <translation>Niedriger als normal</translation>
    </message>
    <message id="MSG_ZOL_PRIORITY5_NORMAL">
        <source>Normal</source>
        <translation>Normal</translation>
    </message>
    <message id="MSG_ZOL_PRIORITY5_ABOVE_NORMAL">
        <source>Above normal</source>
        <translation>Höher als normal</translation>
    </message>
    <message id="MSG_ZOL_CANNOT_START_STATION">
        <source>Cannot start the station %1.
%2</source>
        <translation>Die Station %1 kann nicht gestartet werden.
%2</translation>
    </message>
    <message id="MSG_ZOL_STOP_STATIONS_CONFIRMATION">
        <source>Stop the selected stations?</source>
        <translation>Die ausgewählten Stationen beenden?</translation>
    </message>
    <message id="MSG_ZOL_DISABLE_AUTO_START">
        <source>Do not start them automatically any more</source>
        <translation>Nicht mehr automatisch starten</translation>
    </message>
    <message id="MSG_ZOL_STOP_STATION_ERROR">
        <source>Cannot stop the station %1.
%2</source>
        <translation>Die Station %1 kann nicht beendet werden.
%2</translation>
    </message>
    <message id="ERR_ZOL_STATION_HAS_NO_ALLOWED_TASKS">
        <source>These settings leave %1 station(s) without any allowed task type: %2.%3</source>
        <translation>Mit diesen Einstellungen bleiben %1 Station(en) ohne zulässigen Aufgabentyp: %2.%3</translation>
    </message>
    <message id="MSG_ZOL_STATUS_SUSPENDED">
        <source>Suspended</source>
        <translation>Angehalten</translation>
    </message>
    <message id="MSG_ZOL_STATUS_PENDING">
        <source>Pending</source>
        <translation>Wartend</translation>
    </message>
    <message id="MSG_ZOL_STATUS_RUNNING">
        <source>Running</source>
        <translation>Läuft</translation>
    </message>
    <message id="MSG_ZOL_STATUS_SUCCEEDED">
        <source>Succeeded</source>
        <translation>Erfolgreich</translation>
    </message>
    <message id="MSG_ZOL_STATUS_FAILED">
        <source>Failed</source>
        <translation>Fehlgeschlagen</translation>
    </message>
    <message id="MSG_ZOL_STATUS_CANCELED">
        <source>Canceled</source>
        <translation>Abgebrochen</translation>
    </message>
    <message id="MSG_ZOL_PRIORITY_HIGH">
        <source>High</source>
        <translation>Hoch</translation>
    </message>
    <message id="MSG_ZOL_PRIORITY_NORMAL">
        <source>Normal</source>
        <translation>Normal</translation>
    </message>
    <message id="MSG_ZOL_PRIORITY_LOW">
        <source>Low</source>
        <translation>Niedrig</translation>
    </message>
    <message id="MSG_ZOL_PERCENTAGE">
        <source>%1% (%2 of %3)</source>
        <translation>%1 % (%2 von %3)</translation>
    </message>
    <message id="MSG_ZOL_BALLOON_TASK_STARTED">
        <source>Task %1 has started.</source>
        <translation>Die Aufgabe %1 wurde gestartet.</translation>
    </message>
    <message id="MSG_ZOL_BALLOON_TASK_STOPPED">
        <source>Task %1 has finished.</source>
        <translation>Die Aufgabe %1 ist abgeschlossen.</translation>
    </message>
    <message id="MSG_ZOL_BALLOON_TASK_STOPPED_WITH_WARNINGS">
        <source>Task %1 has finished with warnings.</source>
        <translation>Die Aufgabe %1 ist mit Warnungen abgeschlossen.</translation>
    </message>
    <message id="MSG_ZOL_BALLOON_TASK_STOPPED_WITH_ERRORS">
        <source>Task %1 has finished with errors.</source>
        <translation>Die Aufgabe %1 ist mit Fehlern abgeschlossen.</translation>
    </message>
    <message id="MSG_ZOL_BALLOON_TASK_FAILED">
        <source>Task %1 has failed.</source>
        <translation>Die Aufgabe %1 ist fehlgeschlagen.</translation>
    </message>
    <message id="MSG_ZOL_BALLOON_TASK_CANCELED">
        <source>Task %1 has been canceled.</source>
        <translation type="vanished">Die Aufgabe %1 wurde abgebrochen.</translation>
    </message>
    <message id="MSG_ZOL_TEXT_FILES">
        <source>Text files</source>
        <translation>Textdateien</translation>
    </message>
    <message id="MSG_ZOL_MENU_COLUMNS">
        <source>Columns</source>
        <translation>Spalten</translation>
    </message>
    <message id="MSG_ZOL_MENU_CUSTOMIZE_COLUMNS">
        <source>&amp;Customize Columns...</source>
        <translation>Spalten an&amp;passen...</translation>
    </message>
    <message id="MSG_ZOL_CUSTOMIZE_COLUMNS_TITLE">
        <source>Customize Columns</source>
        <translation>Spalten anpassen</translation>
    </message>
    <message id="MSG_ZOL_CUSTOMIZE_MOVE_UP">
        <source>Move &amp;Up</source>
        <translation>Nach &amp;oben</translation>
    </message>
    <message id="MSG_ZOL_CUSTOMIZE_MOVE_DOWN">
        <source>Move &amp;Down</source>
        <translation>Nach &amp;unten</translation>
    </message>
    <message id="MSG_ZOL_CUSTOMIZE_SHOW">
        <source>&amp;Show</source>
        <translation>&amp;Einblenden</translation>
    </message>
    <message id="MSG_ZOL_CUSTOMIZE_HIDE">
        <source>&amp;Hide</source>
        <translation>&amp;Ausblenden</translation>
    </message>
    <message id="MSG_ZOL_CUSTOMIZE_RESET">
        <source>&amp;Reset</source>
        <translation>&amp;Zurücksetzen</translation>
    </message>
    <message id="MSG_ZOL_CUSTOMIZE_WIDTH">
        <source>&amp;Width (pixels):</source>
        <translation>&amp;Breite (Pixel):</translation>
    </message>
    <message id="MSG_ZOL_CUSTOMIZE_LIST_TIP">
        <source>Checked columns are shown, in this order.</source>
        <translation>Markierte Spalten werden in dieser Reihenfolge angezeigt.</translation>
    </message>
    <message id="MSG_ZOL_MENU_RESET_SORT">
        <source>&amp;Reset Sort Order</source>
        <translation>&amp;Sortierung zurücksetzen</translation>
    </message>
    <message id="MSG_ZOL_FRAME_MONITOR_TITLE">
        <source>Docuvane Server Monitor</source>
        <translation>Docuvane Server-Monitor</translation>
    </message>
    <message id="MSG_ZOL_READY">
        <source>Ready</source>
        <translation>Bereit</translation>
    </message>
    <message id="MSG_ZOL_ACTIONS_MENU_TITLE">
        <source>&amp;Actions</source>
        <translation>&amp;Aktionen</translation>
    </message>
    <message id="MSG_ZOL_STATIONS_COL_MAX_EXEC_NUM">
        <source>Executors</source>
        <translation>Ausführungseinheiten</translation>
    </message>
    <message id="MSG_ZOL_VELTRIX_SERVERS">
        <source>Processing Servers</source>
        <translation>Verarbeitungsserver</translation>
    </message>
    <message id="MSG_ZOL_HOT_FOLDERS">
        <source>Hot Folders</source>
        <translation>Überwachte Ordner</translation>
    </message>
    <message id="MSG_ZOL_STATIONS">
        <source>Stations</source>
        <translation>Stationen</translation>
    </message>
    <message id="MSG_ZOL_TASKS">
        <source>Tasks</source>
        <translation>Aufgaben</translation>
    </message>
    <message id="MSG_ZOL_MENU_CONSOLE">
        <source>&amp;Console</source>
        <translation>&amp;Konsole</translation>
    </message>
    <message id="MSG_ZOL_MENU_ADD_SERVER">
        <source>&amp;Connect to Server...</source>
        <translation>Mit Server &amp;verbinden...</translation>
    </message>
    <message id="MSG_ZOL_MENU_REMOVE_SERVER">
        <source>&amp;Remove Server</source>
        <translation>Server &amp;entfernen</translation>
    </message>
    <message id="MSG_ZOL_MENU_BACK">
        <source>&amp;Back</source>
        <translation>&amp;Zurück</translation>
    </message>
    <message id="MSG_ZOL_MENU_FORWARD">
        <source>For&amp;ward</source>
        <translation>Vor&amp;wärts</translation>
    </message>
    <message id="MSG_ZOL_MENU_UP">
        <source>&amp;Up One Level</source>
        <translation>Eine Ebene nach &amp;oben</translation>
    </message>
    <message id="MSG_ZOL_MENU_TOGGLE_TREE">
        <source>Show or Hide the &amp;Tree</source>
        <translation>Baum ein- oder ausblende&amp;n</translation>
    </message>
    <message id="MSG_ZOL_MENU_REFRESH">
        <source>Re&amp;fresh</source>
        <translation>&amp;Aktualisieren</translation>
    </message>
    <message id="MSG_ZOL_MENU_SELECT_ALL">
        <source>Select &amp;All</source>
        <translation>Alles a&amp;uswählen</translation>
    </message>
    <message id="MSG_ZOL_MENU_EXPORT_LIST">
        <source>&amp;Export List...</source>
        <translation>Liste e&amp;xportieren...</translation>
    </message>
    <message id="MSG_ZOL_MENU_MONITOR_SETTINGS">
        <source>&amp;Settings...</source>
        <translation>Ein&amp;stellungen...</translation>
    </message>
    <message id="MSG_ZOL_MENU_HELP">
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
    <message id="MSG_ZOL_MENU_EXIT">
        <source>E&amp;xit</source>
        <translation>&amp;Beenden</translation>
    </message>
    <message id="MSG_ZOL_MENU_START_SERVER">
        <source>&amp;Start Server</source>
        <translation>Server &amp;starten</translation>
    </message>
    <message id="MSG_ZOL_MENU_SOFT_STOP_SERVER">
        <source>S&amp;oft Stop Server</source>
        <translation>Server &amp;geordnet beenden</translation>
    </message>
    <message id="MSG_ZOL_MENU_STOP_SERVER">
        <source>Sto&amp;p Server</source>
        <translation>Server so&amp;fort beenden</translation>
    </message>
    <message id="MSG_ZOL_MENU_CHANGE_APP_SERVER">
        <source>Change &amp;Application Server...</source>
        <translation>A&amp;nwendungsserver ändern...</translation>
    </message>
    <message id="MSG_ZOL_MENU_PROPERTIES">
        <source>Propert&amp;ies...</source>
        <translation>E&amp;igenschaften...</translation>
    </message>
    <message id="MSG_ZOL_MENU_ADD_STATIONS">
        <source>A&amp;dd Stations...</source>
        <translation>Stationen &amp;hinzufügen...</translation>
    </message>
    <message id="MSG_ZOL_MENU_REMOVE_STATIONS">
        <source>&amp;Remove Stations</source>
        <translation>Stationen &amp;entfernen</translation>
    </message>
    <message id="MSG_ZOL_MENU_START_STATIONS">
        <source>&amp;Start Stations</source>
        <translation>Stationen &amp;starten</translation>
    </message>
    <message id="MSG_ZOL_MENU_SOFT_STOP_STATIONS">
        <source>S&amp;oft Stop Stations</source>
        <translation>Stationen &amp;geordnet beenden</translation>
    </message>
    <message id="MSG_ZOL_MENU_STOP_STATIONS">
        <source>Sto&amp;p Stations</source>
        <translation>Stationen so&amp;fort beenden</translation>
    </message>
    <message id="MSG_ZOL_MENU_AUTO_START">
        <source>Start Au&amp;tomatically</source>
        <translation>Au&amp;tomatisch starten</translation>
    </message>
    <message id="MSG_ZOL_MENU_PRIORITY_HIGH">
        <source>&amp;High Priority</source>
        <translation>&amp;Hohe Priorität</translation>
    </message>
    <message id="MSG_ZOL_MENU_PRIORITY_NORMAL">
        <source>&amp;Normal Priority</source>
        <translation>&amp;Normale Priorität</translation>
    </message>
    <message id="MSG_ZOL_MENU_PRIORITY_LOW">
        <source>&amp;Low Priority</source>
        <translation>N&amp;iedrige Priorität</translation>
    </message>
    <message id="MSG_ZOL_MENU_REMOVE_TASKS">
        <source>&amp;Remove Tasks</source>
        <translation>Aufgaben &amp;entfernen</translation>
    </message>
    <message id="MSG_ZOL_MENU_SHOW_TASK_LOG">
        <source>Show Task L&amp;og...</source>
        <translation>Aufgaben&amp;protokoll anzeigen...</translation>
    </message>
    <message id="MSG_ZOL_MENU_ENABLE_HOT_FOLDERS">
        <source>E&amp;nable Hot Folders</source>
        <translation>Überwachte Ordner akti&amp;vieren</translation>
    </message>
    <message id="MSG_ZOL_MENU_DISABLE_HOT_FOLDERS">
        <source>&amp;Disable Hot Folders</source>
        <translation>Überwachte Ordner &amp;deaktivieren</translation>
    </message>
    <message id="MSG_ZOL_TIP_BACK">
        <source>Back</source>
        <translation>Zurück</translation>
    </message>
    <message id="MSG_ZOL_TIP_FORWARD">
        <source>Forward</source>
        <translation>Vorwärts</translation>
    </message>
    <message id="MSG_ZOL_TIP_UP">
        <source>Up one level</source>
        <translation>Eine Ebene nach oben</translation>
    </message>
    <message id="MSG_ZOL_TIP_TOGGLE_TREE">
        <source>Show or hide the tree</source>
        <translation>Baum ein- oder ausblenden</translation>
    </message>
    <message id="MSG_ZOL_TIP_PROPERTIES">
        <source>Properties</source>
        <translation>Eigenschaften</translation>
    </message>
    <message id="MSG_ZOL_TIP_REFRESH">
        <source>Refresh</source>
        <translation>Aktualisieren</translation>
    </message>
    <message id="MSG_ZOL_TIP_EXPORT_LIST">
        <source>Export the list to a text file</source>
        <translation>Die Liste in eine Textdatei exportieren</translation>
    </message>
    <message id="MSG_ZOL_TIP_HELP">
        <source>Help</source>
        <translation>Hilfe</translation>
    </message>
    <message id="MSG_ZOL_TIP_ADD_SERVER">
        <source>Connect to a processing server</source>
        <translation>Mit einem Verarbeitungsserver verbinden</translation>
    </message>
    <message id="MSG_ZOL_TIP_REMOVE_SERVER">
        <source>Remove the server from the console</source>
        <translation>Den Server aus der Konsole entfernen</translation>
    </message>
    <message id="MSG_ZOL_TIP_START_SERVER">
        <source>Start the server</source>
        <translation>Den Server starten</translation>
    </message>
    <message id="MSG_ZOL_TIP_SOFT_STOP_SERVER">
        <source>Soft stop: running tasks finish first</source>
        <translation>Geordnet beenden: laufende Aufgaben werden zuerst abgeschlossen</translation>
    </message>
    <message id="MSG_ZOL_TIP_STOP_SERVER">
        <source>Stop the server now</source>
        <translation>Den Server sofort beenden</translation>
    </message>
    <message id="MSG_ZOL_TIP_CHANGE_APP_SERVER">
        <source>Change the application server</source>
        <translation>Den Anwendungsserver ändern</translation>
    </message>
    <message id="MSG_ZOL_TIP_ADD_STATIONS">
        <source>Add stations</source>
        <translation>Stationen hinzufügen</translation>
    </message>
    <message id="MSG_ZOL_TIP_REMOVE_STATIONS">
        <source>Remove the selected stations</source>
        <translation>Die ausgewählten Stationen entfernen</translation>
    </message>
    <message id="MSG_ZOL_TIP_START_STATIONS">
        <source>Start the selected stations</source>
        <translation>Die ausgewählten Stationen starten</translation>
    </message>
    <message id="MSG_ZOL_TIP_SOFT_STOP_STATIONS">
        <source>Soft stop the selected stations</source>
        <translation>Die ausgewählten Stationen geordnet beenden</translation>
    </message>
    <message id="MSG_ZOL_TIP_STOP_STATIONS">
        <source>Stop the selected stations now</source>
        <translation>Die ausgewählten Stationen sofort beenden</translation>
    </message>
    <message id="MSG_ZOL_TIP_AUTO_START">
        <source>Start the station automatically</source>
        <translation>Die Station automatisch starten</translation>
    </message>
    <message id="MSG_ZOL_TIP_PRIORITY_HIGH">
        <source>High priority</source>
        <translation>Hohe Priorität</translation>
    </message>
    <message id="MSG_ZOL_TIP_PRIORITY_NORMAL">
        <source>Normal priority</source>
        <translation>Normale Priorität</translation>
    </message>
    <message id="MSG_ZOL_TIP_PRIORITY_LOW">
        <source>Low priority</source>
        <translation>Niedrige Priorität</translation>
    </message>
    <message id="MSG_ZOL_TIP_REMOVE_TASKS">
        <source>Remove or cancel the selected tasks</source>
        <translation>Die ausgewählten Aufgaben entfernen oder abbrechen</translation>
    </message>
    <message id="MSG_ZOL_TIP_SHOW_TASK_LOG">
        <source>Show the task&apos;s log</source>
        <translation>Das Protokoll der Aufgabe anzeigen</translation>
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
        <translation>Standort</translation>
    </message>
    <message id="MSG_ZOL_STATIONS_COL_START_AUTO">
        <source>Auto start</source>
        <translation>Autostart</translation>
    </message>
    <message id="MSG_ZOL_STATIONS_COL_ALLOWED_EXEC_NUM">
        <source>Allowed executors</source>
        <translation>Zulässige Ausführungseinheiten</translation>
    </message>
    <message id="MSG_ZOL_STATIONS_COL_EXEC_PRIORITY">
        <source>Priority</source>
        <translation>Priorität</translation>
    </message>
    <message id="MSG_ZOL_REMOVE_STATIONS_CONFIRMATION">
        <source>Remove the selected stations from the server?</source>
        <translation>Die ausgewählten Stationen vom Server entfernen?</translation>
    </message>
    <message id="MSG_ZOL_TASKS_COL_NAME">
        <source>Task</source>
        <translation>Aufgabe</translation>
    </message>
    <message id="MSG_ZOL_TASKS_COL_START_TIME">
        <source>Started</source>
        <translation>Gestartet</translation>
    </message>
    <message id="MSG_ZOL_TASKS_COL_FINISH_TIME">
        <source>Finished</source>
        <translation>Beendet</translation>
    </message>
    <message id="MSG_ZOL_TASKS_COL_PROGRESS">
        <source>Progress</source>
        <translation>Fortschritt</translation>
    </message>
    <message id="MSG_ZOL_TASKS_COL_STATUS">
        <source>Status</source>
        <translation>Status</translation>
    </message>
    <message id="MSG_ZOL_TASKS_COL_PRIORITY">
        <source>Priority</source>
        <translation>Priorität</translation>
    </message>
    <message id="MSG_ZOL_TASKS_COL_STATION_NAME">
        <source>Station</source>
        <translation>Station</translation>
    </message>
    <message id="MSG_ZOL_TASKS_COL_CREATOR">
        <source>Created by</source>
        <translation>Erstellt von</translation>
    </message>
    <message id="MSG_ZOL_TASKS_COL_PROJECT_PATH">
        <source>Project</source>
        <translation>Projekt</translation>
    </message>
    <message id="MSG_ZOL_TASKS_COL_BATCH_NAME">
        <source>Batch</source>
        <translation>Stapel</translation>
    </message>
    <message id="MSG_ZOL_HOT_FOLDER_COL_PROJ">
        <source>Project</source>
        <translation>Projekt</translation>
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
        <translation>Standort</translation>
    </message>
    <message id="MSG_ZOL_SERVER_LIST_COL_DESCRIPTION">
        <source>Description</source>
        <translation>Beschreibung</translation>
    </message>
    <message id="MSG_ZOL_NAME">
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message id="MSG_ZOL_CONNECTED">
        <source>Connected</source>
        <translation>Verbunden</translation>
    </message>
    <message id="MSG_ZOL_CANT_CONNECT">
        <source>Cannot connect to the station</source>
        <translation>Keine Verbindung zur Station möglich</translation>
    </message>
    <message id="MSG_ZOL_STATION_PROPERTIES_TITLE">
        <source>Station Properties</source>
        <translation>Eigenschaften der Station</translation>
    </message>
    <message id="MSG_ZOL_SP_NAME">
        <source>Name:</source>
        <translation>Name:</translation>
    </message>
    <message id="MSG_ZOL_SP_LOCATION">
        <source>Location:</source>
        <translation>Standort:</translation>
    </message>
    <message id="MSG_ZOL_SP_CONNECTION">
        <source>Connection:</source>
        <translation>Verbindung:</translation>
    </message>
    <message id="MSG_ZOL_SP_MAX_EXECUTORS">
        <source>Maximum executors:</source>
        <translation>Maximale Ausführungseinheiten:</translation>
    </message>
    <message id="MSG_ZOL_SP_ALLOWED_EXECUTORS">
        <source>Allowed executors:</source>
        <translation>Zulässige Ausführungseinheiten:</translation>
    </message>
    <message id="MSG_ZOL_SP_PRIORITY">
        <source>Priority:</source>
        <translation>Priorität:</translation>
    </message>
    <message id="MSG_ZOL_SP_NUMERIC_OPTION">
        <source>Numeric option:</source>
        <translation>Numerische Option:</translation>
    </message>
    <message id="MSG_ZOL_SP_AUTO_START">
        <source>Start automatically</source>
        <translation>Automatisch starten</translation>
    </message>
    <message id="MSG_ZOL_SP_TASK_TYPES">
        <source>Allowed task types</source>
        <translation>Zulässige Aufgabentypen</translation>
    </message>
    <message id="MSG_ZOL_SP_TASKS_INPUT">
        <source>Input (types 0 to 2)</source>
        <translation>Eingabe (Typen 0 bis 2)</translation>
    </message>
    <message id="MSG_ZOL_SP_TASKS_PROCESS">
        <source>Processing (types 3 to 5)</source>
        <translation>Verarbeitung (Typen 3 bis 5)</translation>
    </message>
    <message id="MSG_ZOL_SP_TASKS_OUTPUT">
        <source>Output (types 6 and 7)</source>
        <translation>Ausgabe (Typen 6 und 7)</translation>
    </message>
    <message id="MSG_ZOL_SP_TASKS_CHECK">
        <source>Verification (type 13)</source>
        <translation>Prüfung (Typ 13)</translation>
    </message>
    <message id="MSG_ZOL_SP_TASKS_OTHER">
        <source>Other (types 8 to 12 and 14)</source>
        <translation>Sonstige (Typen 8 bis 12 und 14)</translation>
    </message>
    <message id="MSG_ZOL_SERVER_PROPERTIES_TITLE">
        <source>Server Properties</source>
        <translation>Eigenschaften des Servers</translation>
    </message>
    <message id="MSG_ZOL_SRV_NAME">
        <source>Name:</source>
        <translation>Name:</translation>
    </message>
    <message id="MSG_ZOL_SRV_LOCATION">
        <source>Location:</source>
        <translation>Standort:</translation>
    </message>
    <message id="MSG_ZOL_SRV_APP_SERVER">
        <source>Application server:</source>
        <translation>Anwendungsserver:</translation>
    </message>
    <message id="MSG_ZOL_SRV_DESCRIPTION">
        <source>Description:</source>
        <translation>Beschreibung:</translation>
    </message>
    <message id="MSG_ZOL_INVALID_APP_SERVER">
        <source>The application server&apos;s address must begin with http:// or https://.</source>
        <translation>Die Adresse des Anwendungsservers muss mit http:// oder https:// beginnen.</translation>
    </message>
    <message id="MSG_ZOL_BUTTON_CLOSE">
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message id="MSG_ZOL_TASK_LOG_TITLE">
        <source>Task Log</source>
        <translation>Aufgabenprotokoll</translation>
    </message>
    <message id="MSG_ZOL_TASK_LOG_SHOW_ERRORS">
        <source>&amp;Errors</source>
        <translation>&amp;Fehler</translation>
    </message>
    <message id="MSG_ZOL_TASK_LOG_SHOW_WARNINGS">
        <source>&amp;Warnings</source>
        <translation>&amp;Warnungen</translation>
    </message>
    <message id="MSG_ZOL_TASK_LOG_SHOW_INFO">
        <source>&amp;Information</source>
        <translation>&amp;Informationen</translation>
    </message>
    <message id="MSG_ZOL_TASK_LOG_PAGE">
        <source>Page</source>
        <translation>Seite</translation>
    </message>
    <message id="MSG_ZOL_TASK_LOG_OF">
        <source>of</source>
        <translation>von</translation>
    </message>
    <message id="MSG_ZOL_TASK_LOG_SEARCH">
        <source>&amp;Search:</source>
        <translation>&amp;Suchen:</translation>
    </message>
    <message id="MSG_ZOL_TASK_LOG_FIND_NEXT">
        <source>&amp;Find Next</source>
        <translation>Weiters&amp;uchen</translation>
    </message>
    <message id="MSG_ZOL_TASK_LOG_SEARCH_DOWN">
        <source>&amp;Down</source>
        <translation>&amp;Abwärts</translation>
    </message>
    <message id="MSG_ZOL_TASK_LOG_EXPORT">
        <source>E&amp;xport...</source>
        <translation>E&amp;xportieren...</translation>
    </message>
    <message id="MSG_ZOL_TASK_LOG_LIST_COL_TIME">
        <source>Time</source>
        <translation>Zeit</translation>
    </message>
    <message id="MSG_ZOL_TASK_LOG_LIST_COL_TEXT">
        <source>Message</source>
        <translation>Meldung</translation>
    </message>
    <message id="MSG_ZOL_ERROR">
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message id="MSG_ZOL_WARNING">
        <source>Warning</source>
        <translation>Warnung</translation>
    </message>
    <message id="MSG_ZOL_INFO">
        <source>Information</source>
        <translation>Information</translation>
    </message>
    <message id="MSG_ZOL_ICON_EXPORT_LOG">
        <source>Kind</source>
        <translation>Art</translation>
    </message>
    <message id="MSG_ZOL_END_OF_LOG_REACHED">
        <source>The end of the log has been reached. Continue from the beginning?</source>
        <translation>Das Ende des Protokolls ist erreicht. Am Anfang fortsetzen?</translation>
    </message>
    <message id="MSG_ZOL_BEG_OF_LOG_REACHED">
        <source>The beginning of the log has been reached. Continue from the end?</source>
        <translation>Der Anfang des Protokolls ist erreicht. Am Ende fortsetzen?</translation>
    </message>
    <message id="MSG_ZOL_MENU_LOG">
        <source>Log</source>
        <translation>Protokoll</translation>
    </message>
    <message id="MSG_ZOL_MENU_LOG_COPY">
        <source>&amp;Copy</source>
        <translation>&amp;Kopieren</translation>
    </message>
    <message id="MSG_ZOL_MENU_NEXT_ERROR">
        <source>Next &amp;Error</source>
        <translation>&amp;Nächster Fehler</translation>
    </message>
    <message id="MSG_ZOL_MENU_PREV_ERROR">
        <source>Previous E&amp;rror</source>
        <translation>&amp;Vorheriger Fehler</translation>
    </message>
    <message id="MSG_ZOL_MENU_NEXT_WARNING">
        <source>Next &amp;Warning</source>
        <translation>Nächste &amp;Warnung</translation>
    </message>
    <message id="MSG_ZOL_MENU_PREV_WARNING">
        <source>Previous W&amp;arning</source>
        <translation>Vorherige W&amp;arnung</translation>
    </message>
    <message id="MSG_ZOL_MENU_REFRESH_LOG">
        <source>Re&amp;fresh</source>
        <translation>Aktualisie&amp;ren</translation>
    </message>
    <message id="MSG_ZOL_SETTINGS_FILE_SET_ASIDE">
        <source>The settings file %1 could not be read. It has been copied to %2; the console goes on with the settings it could read and the defaults for the rest.</source>
        <translation>Die Einstellungsdatei %1 konnte nicht gelesen werden. Sie wurde nach %2 kopiert; die Konsole arbeitet mit den lesbaren Einstellungen und für den Rest mit den Standardwerten weiter.</translation>
    </message>
    <message id="ERR_ZOL_SETTINGS_FILE_NOT_SET_ASIDE">
        <source>The settings file %1 could not be read, and no copy of it could be made (%2). It is left as it is, and the settings are not saved.</source>
        <translation>Die Einstellungsdatei %1 konnte nicht gelesen werden, und es ließ sich keine Kopie davon anlegen (%2). Sie bleibt unverändert, und die Einstellungen werden nicht gespeichert.</translation>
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
    <message id="MSG_ZOL_STATUS_WAITING">
        <source>Waiting for %1 to answer...</source>
        <translation>Warten auf die Antwort von %1...</translation>
    </message>
    <message id="MSG_ZOL_STATUS_WAITING_ANY">
        <source>Waiting for an answer...</source>
        <translation>Warten auf eine Antwort...</translation>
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
        <translation>Protoko&amp;ll anzeigen</translation>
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
        <source>&amp;Priority...</source>
        <translation>P&amp;riorität...</translation>
    </message>
    <message id="MSG_ZOL_MENU_COPY_ROWS">
        <source>&amp;Copy</source>
        <translation>&amp;Kopieren</translation>
    </message>
    <message id="MSG_ZOL_MENU_COPY">
        <source>Cop&amp;y</source>
        <translation>&amp;Kopieren</translation>
    </message>
    <message id="MSG_ZOL_MENU_EXECUTE_TASK_COMMAND">
        <source>Run Task &amp;Command</source>
        <translation>Aufgaben&amp;befehl ausführen</translation>
    </message>
    <message id="MSG_ZOL_CSV_FILES">
        <source>CSV files for spreadsheets</source>
        <translation>CSV-Dateien für Tabellenkalkulationen</translation>
    </message>
    <message id="MSG_ZOL_FILTER_PLACEHOLDER">
        <source>Filter</source>
        <translation>Filtern</translation>
    </message>
    <message id="MSG_ZOL_ACC_LIST_FILTER">
        <source>List filter</source>
        <translation>Listenfilter</translation>
    </message>
    <message id="MSG_ZOL_FILTER_COUNT">
        <source>%1 of %2 shown</source>
        <translation>%1 von %2 angezeigt</translation>
    </message>
    <message id="MSG_ZOL_NETWORK_STATION">
        <source>%1 — %2</source>
        <translation>%1 — %2</translation>
    </message>
    <message id="MSG_ZOL_NETWORK_BROWSE_FAILED">
        <source>Stations on the network could not be looked for (the Avahi daemon does not answer: %1). This computer&apos;s names and the list of computers from the settings are shown.</source>
        <translation>Stationen im Netzwerk konnten nicht gesucht werden (der Avahi-Dienst antwortet nicht: %1). Die Namen dieses Computers und die Computerliste aus den Einstellungen werden angezeigt.</translation>
    </message>
    <message id="MSG_ZOL_TASK_LOG_TITLE_OF_TASK">
        <source>Task Log - %1</source>
        <translation>Aufgabenprotokoll - %1</translation>
    </message>
    <message id="MSG_ZOL_NO_DNS_SD_SERVICE">
        <source>no DNS-SD service is running on this computer</source>
        <translation>auf diesem Computer läuft kein DNS-SD-Dienst</translation>
    </message>
    <message id="MSG_ZOL_MENU_TRAY">
        <source>Tray icon</source>
        <translation>Infobereichssymbol</translation>
    </message>
    <message id="MSG_ZOL_MENU_TRAY_SHOW">
        <source>&amp;Show</source>
        <translation>&amp;Anzeigen</translation>
    </message>
    <message id="MSG_ZOL_MENU_TRAY_HIDE">
        <source>&amp;Hide</source>
        <translation>&amp;Ausblenden</translation>
    </message>
    <message id="MSG_ZOL_MENU_TRAY_QUIT">
        <source>&amp;Quit</source>
        <translation>&amp;Beenden</translation>
    </message>
</context>
</TS>
