#include "KException.h"
#include "KFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace KObj;

namespace {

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
        EXPECT_GT(e.GetText().size(), QDir::toNativeSeparators(missingFolder).size() + 10) << "carries a reason";
    }

    EXPECT_THROW(CFile::WriteText(QString(), QStringLiteral("x")), CException);
    EXPECT_THROW(CFile::WriteText(dir.path(), QStringLiteral("x")), CException); // a folder

    // A read-only folder: the existing file stays as it was.
    const QString locked = dir.filePath(QStringLiteral("locked"));
    ASSERT_TRUE(QDir().mkpath(locked));
    const QString path = locked + QStringLiteral("/keep.txt");
    CFile::WriteText(path, QStringLiteral("original"));
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    if (QFile(locked + QStringLiteral("/probe")).open(QIODevice::WriteOnly)) {
        QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        GTEST_SKIP() << "running with rights that ignore folder permissions";
    }
    EXPECT_THROW(CFile::WriteText(path, QStringLiteral("replacement")), CException);
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(ReadAll(path), QByteArray("original"));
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
    for (const Case& c : cases) {
        EXPECT_EQ(GetDriveAndFolder(QString::fromLatin1(c.path)), QString::fromLatin1(c.folder)) << c.path;
        EXPECT_EQ(GetFileNamePart(QString::fromLatin1(c.path)), QString::fromLatin1(c.name)) << c.path;
    }
    EXPECT_EQ(MergePath(QStringLiteral("/opt/bin/"), QStringLiteral("a.chm")), QStringLiteral("/opt/bin/a.chm"));
    EXPECT_EQ(MergePath(QStringLiteral("/opt/bin"), QStringLiteral("a.chm")), QStringLiteral("/opt/bin/a.chm"));
    EXPECT_EQ(MergePath(QStringLiteral("/opt/bin/"), QStringLiteral("/a.chm")), QStringLiteral("/opt/bin/a.chm"));
    EXPECT_EQ(MergePath(QString(), QStringLiteral("a.chm")), QStringLiteral("a.chm"));
}
