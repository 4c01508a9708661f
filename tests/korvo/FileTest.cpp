/*
 * Checks writing text files as a replacement of the whole file, and splitting and joining paths.
 * The write tests work in temporary folders and list them afterwards to show that nothing but the
 * target is left. The failure test lowers the file size limit of the whole process to break a
 * write off part-way, so it must restore the limit and the signal handler before it goes on.
 */
#include "KException.h"
#include "KFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

#include <sys/resource.h>

using namespace KObj;

namespace {

// An unopenable file gives a marker text, because an empty result would look like the empty file
// that one of the tests expects.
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
    // List elements end in a line feed, so the empty last one adds a bare line feed; the single
    // string below is written without any. The literal is split before the "e" because a hex
    // escape takes in as many hex digits as follow it.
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
        // The message must exceed the path by more than ten characters, so the path alone does not
        // pass as a reason.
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
    // Writing past the limit raises SIGXFSZ, which ends the process by default. When it is
    // ignored, the write call fails with an error that can become an exception.
    auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Only the soft limit is lowered; with the hard limit unchanged the process may raise it again
    // without privileges.
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    bool thrown = false;
    try {
        CFile::WriteText(path, QString(100000, u'x'));
    } catch (const CException& e) {
        thrown = e.GetText().contains(QDir::toNativeSeparators(path));
    }
    // Restored ahead of the expectations, because the limit would also apply to a log file that
    // the test output goes to.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_TRUE(thrown);
    EXPECT_EQ(ReadAll(path), QByteArray("original"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"keep.txt"});
}

// The folder part keeps its trailing separator, so folder plus name gives the path back:
// "/opt/dir/" splits into itself and an empty name.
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
    for (const Case& c : cases) {
        EXPECT_EQ(GetDriveAndFolder(QString::fromLatin1(c.path)), QString::fromLatin1(c.folder)) << c.path;
        EXPECT_EQ(GetFileNamePart(QString::fromLatin1(c.path)), QString::fromLatin1(c.name)) << c.path;
    }
    // One separator ends up between the parts whether the folder, the name or neither brings it;
    // an empty folder adds none.
    EXPECT_EQ(MergePath(QStringLiteral("/opt/bin/"), QStringLiteral("a.chm")), QStringLiteral("/opt/bin/a.chm"));
    EXPECT_EQ(MergePath(QStringLiteral("/opt/bin"), QStringLiteral("a.chm")), QStringLiteral("/opt/bin/a.chm"));
    EXPECT_EQ(MergePath(QStringLiteral("/opt/bin/"), QStringLiteral("/a.chm")), QStringLiteral("/opt/bin/a.chm"));
    EXPECT_EQ(MergePath(QString(), QStringLiteral("a.chm")), QStringLiteral("a.chm"));
}
