/*
 * Filters, escapes and writes the daemon's log lines to stderr. The level and the two switches are
 * atomics, so Write can drop a message below the level without taking a lock; the mutex covers the
 * tag and the output itself. gRPC's messages enter through a callback and then take the same path
 * as the daemon's own.
 */
#include "DaemonLog.h"

#include "OutsideText.h"

#include <grpc/support/log.h>

#include <QDateTime>

#include <atomic>
#include <cstdio>
#include <mutex>

#include <sys/stat.h>
#include <unistd.h>

namespace Daemon {

namespace {

std::atomic<int> currentLevel{LL_Info};
std::atomic<bool> toJournal{false};
std::atomic<bool> grpcErrorsReported{false};
// Guards the tag and keeps a line and its flush together when several threads write.
std::mutex writeMutex;
// Callers hold writeMutex while they use the reference.
QString& Tag()
{
    static QString tag = QStringLiteral("docuvaned");
    return tag;
}

const char* LevelText(TLogLevel level)
{
    switch (level) {
    case LL_Debug:
        return "debug";
    case LL_Info:
        return "info";
    case LL_Warning:
        return "warning";
    default:
        return "error";
    }
}

// syslog priorities: debug 7, info 6, warning 4, error 3.
int JournalPriority(TLogLevel level)
{
    // Indexed by TLogLevel, so the order must follow the enum: LL_Warning is 2 and gives 4.
    static const int priorities[] = {7, 6, 4, 3};
    return priorities[level];
}

void FromGrpc(gpr_log_func_args* args)
{
    const TLogLevel level =
        args->severity == GPR_LOG_SEVERITY_ERROR && !grpcErrorsReported.load() ? LL_Warning : LL_Debug;
    DaemonLog::Write(level, QStringLiteral("gRPC: %1").arg(QString::fromUtf8(args->message)));
}

} // namespace

void DaemonLog::CaptureGrpcLog()
{
    gpr_set_log_function(FromGrpc);
}

void DaemonLog::SetGrpcErrorsReported(bool reported)
{
    grpcErrorsReported = reported;
}

void DaemonLog::SetJournal(bool journal)
{
    toJournal = journal;
}

bool DaemonLog::StderrIsJournal()
{
    // "device:inode" of the journal's stream, as systemd passes it.
    const QStringList parts = qEnvironmentVariable("JOURNAL_STREAM").split(QLatin1Char(':'));
    struct stat info {};
    // An unset variable splits into one empty part, so the size test alone answers false.
    if (parts.size() != 2 || fstat(STDERR_FILENO, &info) != 0)
        return false;
    // Both numbers must match, because stderr may have been redirected after the variable was
    // inherited.
    return parts[0].toULongLong() == static_cast<qulonglong>(info.st_dev) &&
           parts[1].toULongLong() == static_cast<qulonglong>(info.st_ino);
}

void DaemonLog::SetLevel(TLogLevel level)
{
    currentLevel = level;
}

TLogLevel DaemonLog::GetLevel()
{
    return static_cast<TLogLevel>(currentLevel.load());
}

bool DaemonLog::ParseLevel(const QString& text, TLogLevel& level)
{
    static const char* const names[] = {"debug", "info", "warning", "error"};
    // The index is the enum value, so the names must stay in the order of TLogLevel. Without a
    // match the caller's level is left as it was.
    for (int i = 0; i < 4; ++i) {
        if (text.compare(QLatin1String(names[i]), Qt::CaseInsensitive) == 0) {
            level = static_cast<TLogLevel>(i);
            return true;
        }
    }
    return false;
}

QString DaemonLog::LevelName(TLogLevel level)
{
    return QLatin1String(LevelText(level));
}

void DaemonLog::SetTag(const QString& tag)
{
    std::lock_guard lock(writeMutex);
    Tag() = tag;
}

void DaemonLog::Write(TLogLevel level, const QString& text)
{
    if (level < currentLevel.load())
        return;
    // Escaping turns a newline into visible text, so one call gives one line; it runs before the
    // lock to keep the locked part short.
    const QByteArray message = OutsideText::Escaped(text).toUtf8();
    if (toJournal.load()) {
        // The journal keeps the time, the process and the unit itself.
        std::lock_guard lock(writeMutex);
        std::fprintf(stderr, "<%d>%s\n", JournalPriority(level), message.constData());
        std::fflush(stderr);
        return;
    }
    const QByteArray time = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toUtf8();
    std::lock_guard lock(writeMutex);
    const QByteArray tag = Tag().toUtf8();
    std::fprintf(stderr, "%s %s[%lld] %s: %s\n", time.constData(), tag.constData(), static_cast<long long>(getpid()),
                 LevelText(level), message.constData());
    std::fflush(stderr);
}

} // namespace Daemon
