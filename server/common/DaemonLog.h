#pragma once
// Leveled logging to stderr, one line per message, safe from any thread.

#include <QString>

namespace Daemon {

enum TLogLevel { LL_Debug = 0, LL_Info = 1, LL_Warning = 2, LL_Error = 3 };

class DaemonLog {
public:
    static void SetLevel(TLogLevel level);
    static TLogLevel GetLevel();
    // "debug", "info", "warning", "error"; false for anything else.
    static bool ParseLevel(const QString& text, TLogLevel& level);
    // A prefix for every line, such as "server" or "station".
    static void SetTag(const QString& tag);

    static void Write(TLogLevel level, const QString& text);
    static void Debug(const QString& text) { Write(LL_Debug, text); }
    static void Info(const QString& text) { Write(LL_Info, text); }
    static void Warning(const QString& text) { Write(LL_Warning, text); }
    static void Error(const QString& text) { Write(LL_Error, text); }
};

} // namespace Daemon
