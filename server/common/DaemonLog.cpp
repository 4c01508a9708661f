#include "DaemonLog.h"

#include "OutsideText.h"

#include <QDateTime>

#include <atomic>
#include <cstdio>
#include <mutex>

#include <unistd.h>

namespace Daemon {

namespace {

std::atomic<int> currentLevel{LL_Info};
std::mutex writeMutex;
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

} // namespace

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
    for (int i = 0; i < 4; ++i) {
        if (text.compare(QLatin1String(names[i]), Qt::CaseInsensitive) == 0) {
            level = static_cast<TLogLevel>(i);
            return true;
        }
    }
    return false;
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
    const QByteArray time = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toUtf8();
    const QByteArray message = OutsideText::Escaped(text).toUtf8();
    std::lock_guard lock(writeMutex);
    const QByteArray tag = Tag().toUtf8();
    std::fprintf(stderr, "%s %s[%lld] %s: %s\n", time.constData(), tag.constData(), static_cast<long long>(getpid()),
                 LevelText(level), message.constData());
    std::fflush(stderr);
}

} // namespace Daemon
