#pragma once
// Counts the writes of one file by watching its folder with inotify: each
// replacement of the file (a new file renamed or linked into its place, the
// way settings files are written) counts once.

#include <QFileInfo>
#include <QString>

#include <sys/inotify.h>
#include <unistd.h>

#include <cstring>

namespace SetupTest {

class FileWriteCounter {
public:
    explicit FileWriteCounter(const QString& path) : name(QFileInfo(path).fileName().toUtf8())
    {
        fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (fd >= 0)
            watch = inotify_add_watch(fd, QFileInfo(path).absolutePath().toUtf8().constData(), IN_CREATE | IN_MOVED_TO);
    }
    ~FileWriteCounter()
    {
        if (fd >= 0)
            close(fd);
    }
    FileWriteCounter(const FileWriteCounter&) = delete;
    FileWriteCounter& operator=(const FileWriteCounter&) = delete;

    bool IsWatching() const { return fd >= 0 && watch >= 0; }

    // The writes seen since the last call.
    int Take()
    {
        int writes = 0;
        alignas(inotify_event) char buffer[16384];
        for (;;) {
            const ssize_t got = read(fd, buffer, sizeof buffer);
            if (got <= 0)
                break;
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if (event->len > 0 && std::strcmp(event->name, name.constData()) == 0)
                    ++writes;
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        return writes;
    }

private:
    QByteArray name;
    int fd = -1;
    int watch = -1;
};

} // namespace SetupTest
