/*
 * Checks text export and the path helpers against real files in temporary folders. Contents are
 * compared byte for byte, and folder listings include hidden files so that a forgotten temporary
 * shows up. One test lowers the file size limit of the whole process and must put it back. Another
 * starts this executable again with a switch that makes it export in a loop, then compares the
 * clean-up after a killed writer with that beside a live one.
 */
#include "KException.h"
#include "KFile.h"
#include "SetupTestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>

#include <sys/resource.h>

using namespace KObj;

namespace {

// An unreadable file gives a marker instead of an empty array, so a missing file cannot pass where
// an empty one is expected.
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

} // namespace

TEST(FileWriteText, WritesUtf8LinesAndReplacesTheWholeFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("export.txt"));
    CFile::WriteText(path, QStringList{QStringLiteral("Name\tStatus"), QStringLiteral("Größe\t✓"), QString()});
    // Every list entry gets a line break, the last included, so the empty third entry adds the
    // second of the two final breaks. The literal is split after \x9F because a hex escape would
    // take the following e as another digit.
    EXPECT_EQ(ReadAll(path), QByteArray("Name\tStatus\nGr\xC3\xB6\xC3\x9F"
                                        "e\t\xE2\x9C\x93\n\n"));

    CFile::WriteText(path, QStringLiteral("short"));
    EXPECT_EQ(ReadAll(path), QByteArray("short"));
    CFile::WriteText(path, QStringList());
    EXPECT_EQ(ReadAll(path), QByteArray());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"export.txt"}) << "no temporary left";
}

TEST(FileWriteText, FailureNamesThePathAndKeepsTheOldFile)
{
    QTemporaryDir dir;
    const QString missingFolder = dir.filePath(QStringLiteral("no/such/folder/x.txt"));
    try {
        CFile::WriteText(missingFolder, QStringLiteral("x"));
        FAIL() << "no exception";
    } catch (const CException& e) {
        EXPECT_TRUE(e.GetText().contains(QDir::toNativeSeparators(missingFolder))) << e.what();
        // The message must be more than ten characters longer than the path, so one that only
        // repeats the path fails.
        EXPECT_GT(e.GetText().size(), QDir::toNativeSeparators(missingFolder).size() + 10) << "carries a reason";
    }

    EXPECT_THROW(CFile::WriteText(QString(), QStringLiteral("x")), CException);
    EXPECT_THROW(CFile::WriteText(dir.path(), QStringLiteral("x")), CException); // a folder

    // A write that fails half-way (the file size limit of the process):
    // the existing file stays as it was and no temporary is left behind.
    const QString path = dir.filePath(QStringLiteral("keep.txt"));
    CFile::WriteText(path, QStringLiteral("original"));
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // SIGXFSZ ends the process by default. Ignored, it lets the oversized write fail with an error
    // that can become the exception.
    auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit drops; the hard limit stays, so the process may raise it again
    // afterwards.
    rlimit small = saved;
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    bool thrown = false;
    try {
        CFile::WriteText(path, QString(100000, u'x'));
    } catch (const CException& e) {
        thrown = e.GetText().contains(QDir::toNativeSeparators(path));
    }
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_TRUE(thrown);
    EXPECT_EQ(ReadAll(path), QByteArray("original"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"keep.txt"});
}

TEST(Path, DriveAndFolderAndMerge)
{
    struct Case {
        const char* path;
        const char* folder;
        const char* name;
    } cases[] = {
        {"/opt/ravelin/bin/ravelin", "/opt/ravelin/bin/", "ravelin"},
        {"/ravelin", "/", "ravelin"},
        {"ravelin", "", "ravelin"},
        {"/opt/dir/", "/opt/dir/", ""},
        {"", "", ""},
    };
    // Folder and name joined give the path back: the folder keeps its final slash, and "/opt/dir/"
    // is all folder with an empty name.
    for (const Case& c : cases) {
        EXPECT_EQ(GetDriveAndFolder(QString::fromLatin1(c.path)), QString::fromLatin1(c.folder)) << c.path;
        EXPECT_EQ(GetFileNamePart(QString::fromLatin1(c.path)), QString::fromLatin1(c.name)) << c.path;
    }
    // Exactly one slash joins the parts, whichever side brings it; an empty folder adds none, so
    // the name stays relative.
    EXPECT_EQ(MergePath(QStringLiteral("/opt/bin/"), QStringLiteral("a.chm")), QStringLiteral("/opt/bin/a.chm"));
    EXPECT_EQ(MergePath(QStringLiteral("/opt/bin"), QStringLiteral("a.chm")), QStringLiteral("/opt/bin/a.chm"));
    EXPECT_EQ(MergePath(QStringLiteral("/opt/bin/"), QStringLiteral("/a.chm")), QStringLiteral("/opt/bin/a.chm"));
    EXPECT_EQ(MergePath(QString(), QStringLiteral("a.chm")), QStringLiteral("a.chm"));
}

namespace {

QStringList Names(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

} // namespace

TEST(FileWriteText, TheNextStartRemovesWhatAKilledWriteLeftAndNothingElse)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("export.txt"));
    const QString notes = QFileInfo(GetSetupLocation(ST_User)).absolutePath() + QStringLiteral("/pending-writes");
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(SetupTest::ExportLoopSwitch), path});
    ASSERT_TRUE(child.waitForStarted(5000));
    QElapsedTimer waited;
    waited.start();
    // A file in the notes folder is the sign that a write is under way, which is the moment to
    // kill the child.
    while (Names(notes).isEmpty() && waited.elapsed() < 10000)
        QThread::msleep(5);
    ASSERT_FALSE(Names(notes).isEmpty()) << "the export never started";
    ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
    // Waiting also reaps the child; until then the killed process would still hold its process id.
    ASSERT_TRUE(child.waitForFinished(5000));

    // What QSaveFile leaves when killed between naming its new file and
    // renaming it, beside names that are not its pattern or not its file.
    const QStringList kept = {QStringLiteral("export.txt"), QStringLiteral("export.txt.Ab12"),
                              QStringLiteral("export.txt.ke-p99"), QStringLiteral("other.txt.Ab12Cd"),
                              QStringLiteral("export.txt.Ab12Cd.x")};
    // Only the last name, export.txt plus a dot and six letters or digits, is to go. The others
    // have four characters, a hyphen, another base name or a further suffix.
    for (const QString& name : kept + QStringList{QStringLiteral("export.txt.Qa1b2C")}) {
        QFile file(dir.filePath(name));
        // Append creates a missing file without emptying an export.txt that the child has already
        // finished.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Append));
    }
    QStringList sorted = kept;
    sorted.sort();

    CFile::RemoveLeftoversOfKilledWrites(); // what the next start runs
    EXPECT_EQ(Names(dir.path()), sorted);
    EXPECT_EQ(Names(notes), QStringList());

    // A write whose process still runs is left alone.
    QProcess running;
    running.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(SetupTest::ExportLoopSwitch), path});
    ASSERT_TRUE(running.waitForStarted(5000));
    waited.restart();
    while (Names(notes).isEmpty() && waited.elapsed() < 10000)
        QThread::msleep(5);
    // The name fits the pattern removed above, so only the running writer can account for its
    // survival.
    QFile planted(dir.filePath(QStringLiteral("export.txt.Zz9Zz9")));
    ASSERT_TRUE(planted.open(QIODevice::WriteOnly));
    planted.close();
    CFile::RemoveLeftoversOfKilledWrites();
    EXPECT_TRUE(planted.exists());
    EXPECT_FALSE(Names(notes).isEmpty());
    running.kill();
    running.waitForFinished(5000);
}
