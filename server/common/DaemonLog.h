#pragma once
// Leveled logging to stderr, one line per message, safe from any thread. When
// stderr is the journal the lines carry their priority ("<3>"), so that
// journalctl -p finds them; gRPC's own messages come through here too.

#include <QString>

namespace Daemon {

enum TLogLevel { LL_Debug = 0, LL_Info = 1, LL_Warning = 2, LL_Error = 3 };

class DaemonLog {
public:
    static void SetLevel(TLogLevel level);
    static TLogLevel GetLevel();
    // "debug", "info", "warning", "error"; false for anything else.
    static bool ParseLevel(const QString& text, TLogLevel& level);
    static QString LevelName(TLogLevel level);
    // A prefix for every line, such as "server" or "station".
    static void SetTag(const QString& tag);

    // Takes over gRPC's log: its errors become warnings, the rest debug lines.
    static void CaptureGrpcLog();
    // While set, gRPC's errors are debug lines too: the caller reports the
    // failure itself, in words of its own (a port in use, say).
    static void SetGrpcErrorsReported(bool reported);
    // The journal's "<N>" priority prefixes instead of time and tag: set when
    // JOURNAL_STREAM names stderr.
    static void SetJournal(bool journal);
    static bool StderrIsJournal();

    static void Write(TLogLevel level, const QString& text);
    static void Debug(const QString& text) { Write(LL_Debug, text); }
    static void Info(const QString& text) { Write(LL_Info, text); }
    static void Warning(const QString& text) { Write(LL_Warning, text); }
    static void Error(const QString& text) { Write(LL_Error, text); }
};

} // namespace Daemon
