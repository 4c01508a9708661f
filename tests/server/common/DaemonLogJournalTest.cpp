// The log as the journal reads it: a priority on every line when stderr is
// the journal's stream, and gRPC's own messages at our levels.

#include "DaemonLog.h"

#include <grpc/grpc.h>
#include <grpc/support/log.h>

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Daemon;

namespace {

// stderr into a file for the test's length.
class CapturedStderr {
public:
    explicit CapturedStderr(const QString& path)
    {
        std::fflush(stderr);
        saved = dup(STDERR_FILENO);
        const int fd = open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        dup2(fd, STDERR_FILENO);
        close(fd);
    }
    ~CapturedStderr()
    {
        std::fflush(stderr);
        dup2(saved, STDERR_FILENO);
        close(saved);
    }

private:
    int saved = -1;
};

QByteArray StreamOfStderr()
{
    struct stat info {};
    fstat(STDERR_FILENO, &info);
    return QByteArray::number(static_cast<qulonglong>(info.st_dev)) + ':' +
           QByteArray::number(static_cast<qulonglong>(info.st_ino));
}

} // namespace

TEST(DaemonLogJournalTest, LinesCarryTheirPriorityOnlyWhenStderrIsTheJournal)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("stderr"));
    const TLogLevel level = DaemonLog::GetLevel();
    {
        CapturedStderr captured(path);
        qputenv("JOURNAL_STREAM", "1:1");
        EXPECT_FALSE(DaemonLog::StderrIsJournal()); // another stream: a terminal or a file
        qputenv("JOURNAL_STREAM", StreamOfStderr());
        EXPECT_TRUE(DaemonLog::StderrIsJournal());
        qunsetenv("JOURNAL_STREAM");
        EXPECT_FALSE(DaemonLog::StderrIsJournal());

        DaemonLog::SetJournal(true);
        DaemonLog::SetLevel(LL_Debug);
        DaemonLog::Error(QStringLiteral("disk full"));
        DaemonLog::Warning(QStringLiteral("slow"));
        DaemonLog::Info(QStringLiteral("listening"));
        DaemonLog::Debug(QStringLiteral("detail"));
        grpc_init(); // as every daemon has, through its server or channels
        DaemonLog::CaptureGrpcLog();
        DaemonLog::SetLevel(LL_Info);
        gpr_log(GPR_ERROR, "handshake failed");
        DaemonLog::SetGrpcErrorsReported(true);
        gpr_log(GPR_ERROR, "bind failed"); // reported by the caller in its own words
        DaemonLog::SetGrpcErrorsReported(false);
        DaemonLog::SetJournal(false);
        DaemonLog::Info(QStringLiteral("on a terminal"));
        grpc_shutdown();
    }
    DaemonLog::SetLevel(level);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    ASSERT_GE(lines.size(), 6) << file.fileName().toStdString();
    EXPECT_EQ(lines[0], "<3>disk full");
    EXPECT_EQ(lines[1], "<4>slow");
    EXPECT_EQ(lines[2], "<6>listening");
    EXPECT_EQ(lines[3], "<7>detail");
    EXPECT_EQ(lines[4], "<4>gRPC: handshake failed");
    // Off the journal: time, tag and level in words again.
    EXPECT_TRUE(lines[5].endsWith(" info: on a terminal")) << lines[5].constData();
    EXPECT_FALSE(lines[5].startsWith('<'));
}
