#include "ConnectionGuard.h"

#include "DaemonLog.h"

#include <QString>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace Daemon {

namespace {

std::atomic<bool> armed{false};
// Held open so that a connection can still be taken off the queue and closed
// when every descriptor is in use; otherwise it would wait there for ever.
std::atomic<int> spareFd{-1};
std::atomic<long> refusedSinceLog{0};
std::atomic<long long> lastLogMillis{0};
constexpr long long RefusalLogMillis = 10000;

long long NowMillis()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

rlim_t SoftLimit()
{
    rlimit limit{};
    return getrlimit(RLIMIT_NOFILE, &limit) == 0 ? limit.rlim_cur : RLIM_INFINITY;
}

// One line at most every ten seconds, however fast connections come.
void NoteRefused(const char* why)
{
    ++refusedSinceLog;
    const long long now = NowMillis();
    long long last = lastLogMillis.load();
    if (last != 0 && now - last < RefusalLogMillis)
        return;
    if (!lastLogMillis.compare_exchange_strong(last, now))
        return;
    const long count = refusedSinceLog.exchange(0);
    DaemonLog::Warning(QStringLiteral("Refused %1 connection(s): %2 (descriptor limit %3); connections are "
                                      "accepted again as soon as others close")
                           .arg(count)
                           .arg(QLatin1String(why))
                           .arg(static_cast<qulonglong>(SoftLimit())));
}

int RawAccept(int fd, sockaddr* address, socklen_t* length, int flags)
{
    return static_cast<int>(syscall(SYS_accept4, fd, address, length, flags));
}

} // namespace

long ConnectionGuard::Ceiling(rlim_t limit)
{
    if (limit == RLIM_INFINITY || limit > (1u << 30))
        return 1L << 30;
    const long whole = static_cast<long>(limit);
    const long reserve = std::max(64L, whole / 8);
    return std::max(whole - reserve, 16L);
}

rlim_t ConnectionGuard::Install()
{
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        if (setrlimit(RLIMIT_NOFILE, &limit) != 0)
            getrlimit(RLIMIT_NOFILE, &limit);
    }
    if (spareFd.load() < 0)
        spareFd = open("/dev/null", O_RDONLY | O_CLOEXEC);
    armed = true;
    return limit.rlim_cur;
}

} // namespace Daemon

// gRPC's listener calls accept4 until it says EAGAIN and treats anything else
// but EINTR and ECONNABORTED as the end of the listener. Every connection
// beyond the ceiling, and every one that found no descriptor, is taken off the
// queue and closed, and the listener hears EAGAIN.
extern "C" int accept4(int fd, sockaddr* address, socklen_t* length, int flags)
{
    using namespace Daemon;
    for (;;) {
        const int connection = RawAccept(fd, address, length, flags);
        if (!armed.load())
            return connection;
        if (connection >= 0) {
            if (connection < ConnectionGuard::Ceiling(SoftLimit()))
                return connection;
            close(connection);
            NoteRefused("too many descriptors in use");
            continue;
        }
        if (errno != EMFILE && errno != ENFILE && errno != ENOBUFS && errno != ENOMEM)
            return connection;
        const int spare = spareFd.exchange(-1);
        if (spare < 0) {
            // Nothing to make room with: the listener waits for the next connection.
            NoteRefused("no descriptor left");
            errno = EAGAIN;
            return -1;
        }
        close(spare);
        const int dropped = RawAccept(fd, nullptr, nullptr, SOCK_CLOEXEC);
        const int acceptErrno = errno;
        if (dropped >= 0)
            close(dropped);
        spareFd = open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (dropped < 0) {
            errno = acceptErrno == EAGAIN || acceptErrno == EWOULDBLOCK ? EAGAIN : acceptErrno;
            if (errno != EAGAIN && errno != EINTR && errno != ECONNABORTED)
                errno = EAGAIN;
            return -1;
        }
        NoteRefused("no descriptor left");
    }
}
