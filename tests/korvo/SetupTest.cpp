#include "KException.h"
#include "KSetup.h"
#include "SetupTestSupport.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QThread>

#include <gtest/gtest.h>

using namespace KObj;

namespace {

// Each test gets sections of its own under a fresh name, so that the tests
// of one process do not see each other's values.
class Setup : public ::testing::Test {
protected:
    void SetUp() override
    {
        section = QStringLiteral("Test\\%1")
                      .arg(QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    }
    // Writes behind the library's back, as an editor or another program would.
    static void WriteRaw(int setupType, const QString& key, const QString& value)
    {
        QSettings raw(GetSetupLocation(setupType), QSettings::IniFormat);
        raw.setValue(key, value);
        raw.sync();
        ASSERT_EQ(raw.status(), QSettings::NoError);
    }
    QString Key(const QString& name) const { return QString(section).replace(u'\\', u'/') + u'/' + name; }
    QString section;
};

} // namespace

TEST_F(Setup, MissingOrUnparsableValuesReadAsTheDefault)
{
    const CSetup<bool> flag(section, QStringLiteral("Flag"), ST_User, true);
    const CSetup<int32> number(section, QStringLiteral("Number"), ST_User, -1);
    const CSetup<CUnicodeString> text(section, QStringLiteral("Text"), ST_User, QStringLiteral("dflt"));
    EXPECT_TRUE(flag.Get());
    EXPECT_EQ(number.Get(), -1);
    EXPECT_EQ(text.Get(), QStringLiteral("dflt"));
    EXPECT_FALSE(flag.Exists());

    WriteRaw(ST_User, Key(QStringLiteral("Flag")), QStringLiteral("maybe"));
    WriteRaw(ST_User, Key(QStringLiteral("Number")), QStringLiteral("12abc"));
    EXPECT_TRUE(flag.Get());
    EXPECT_EQ(number.Get(), -1);

    WriteRaw(ST_User, Key(QStringLiteral("Flag")), QStringLiteral("false"));
    WriteRaw(ST_User, Key(QStringLiteral("Number")), QStringLiteral("1049"));
    EXPECT_FALSE(flag.Get());
    EXPECT_EQ(number.Get(), 1049);
}

TEST_F(Setup, ValuesRoundTripAsText)
{
    const CSetup<bool> flag(section, QStringLiteral("Flag"), ST_User, true);
    const CSetup<int32> number(section, QStringLiteral("Number"), ST_User, 0);
    const CSetup<CUnicodeString> text(section, QStringLiteral("Text"), ST_User, {});
    flag.Set(false);
    number.Set(-2147483647 - 1);
    const QString odd = QStringLiteral("a=b, c; [d] \\e\" ü %1 \n second line");
    text.Set(odd);
    EXPECT_FALSE(flag.Get());
    EXPECT_EQ(number.Get(), -2147483647 - 1);
    EXPECT_EQ(text.Get(), odd);

    QSettings raw(GetSetupLocation(ST_User), QSettings::IniFormat);
    EXPECT_EQ(raw.value(Key(QStringLiteral("Flag"))).toString(), UnicodeStr(false));
    EXPECT_EQ(raw.value(Key(QStringLiteral("Number"))).toString(), QStringLiteral("-2147483648"));

    text.Remove();
    EXPECT_FALSE(text.Exists());
    EXPECT_EQ(text.Get(), QString());
}

TEST_F(Setup, HandEditedFileIsReadAsText)
{
    CSetup<int32>(section, QStringLiteral("Seed"), ST_User, 0).Set(1); // creates the file
    const QString path = GetSetupLocation(ST_User);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::Append | QIODevice::Text));
    file.write("\n[HandEdited]\nAddress=host1, host2\nNumber= 42\nFlag=TRUE\n");
    file.close();
    EXPECT_EQ(CSetup<CUnicodeString>(QStringLiteral("HandEdited"), QStringLiteral("Address"), ST_User, {}).Get(),
              QStringLiteral("host1, host2"));
    EXPECT_EQ(CSetup<int32>(QStringLiteral("HandEdited"), QStringLiteral("Number"), ST_User, 0).Get(), 42);
    EXPECT_TRUE(CSetup<bool>(QStringLiteral("HandEdited"), QStringLiteral("Flag"), ST_User, false).Get());
}

TEST_F(Setup, StoresAreSeparateFilesUnderTheXdgFolders)
{
    const QString user = GetSetupLocation(ST_User);
    const QString installation = GetSetupLocation(ST_Installation);
    EXPECT_EQ(user, qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/Veltrix/Docuvane/10.0.ini"));
    EXPECT_EQ(installation, qEnvironmentVariable("XDG_CONFIG_DIRS").section(u':', 0, 0) +
                                QStringLiteral("/Veltrix/Docuvane/10.0.ini"));
    EXPECT_EQ(GetSetupRoot(), QStringLiteral("Software\\Veltrix\\Docuvane\\10.0"));

    const CSetup<int32> perUser(section, QStringLiteral("Language"), ST_User, -1);
    const CSetup<int32> installationWide(section, QStringLiteral("Language"), ST_Installation, 0);
    installationWide.Set(1049);
    EXPECT_EQ(perUser.Get(), -1);
    EXPECT_EQ(installationWide.Get(), 1049);
    EXPECT_TRUE(QFile::exists(installation));
}

TEST_F(Setup, SubKeysOfASection)
{
    EXPECT_TRUE(GetSetupSubKeys(section).isEmpty());
    for (const char* sub : {"Column3", "Column1", "Column10"})
        CSetup<int32>(section + u'\\' + QLatin1String(sub), QStringLiteral("Tag"), ST_User, -1).Set(1);
    CSetup<int32>(section + QStringLiteral("\\Column1\\Deeper"), QStringLiteral("X"), ST_User, 0).Set(1);
    CSetup<int32>(section, QStringLiteral("NotAKey"), ST_User, 0).Set(1);

    QStringList keys = GetSetupSubKeys(section);
    keys.sort();
    EXPECT_EQ(keys, QStringList({"Column1", "Column10", "Column3"}));
    EXPECT_EQ(GetSetupSubKeys(section + QStringLiteral("\\Column1")), QStringList({"Deeper"}));
    EXPECT_TRUE(GetSetupSubKeys(section, ST_Installation).isEmpty());
    EXPECT_TRUE(GetSetupSubKeys(section + QStringLiteral("\\Missing")).isEmpty());
}

TEST_F(Setup, UncachedSeesAnotherProcessAtOnceCachedOnlyAfterInvalidate)
{
    const CSetup<bool> uncached(section, QStringLiteral("Flag"), ST_User, true);
    CCacheSetup<bool> cached(section, QStringLiteral("Flag"), ST_User, true);
    EXPECT_TRUE(uncached.Get());
    EXPECT_TRUE(cached.Get());

    ASSERT_TRUE(SetupTest::WriteInChild(ST_User, section, QStringLiteral("Flag"), UnicodeStr(false)));
    EXPECT_FALSE(uncached.Get());
    EXPECT_TRUE(cached.Get());
    cached.Invalidate();
    EXPECT_FALSE(cached.Get());

    // The same again, back the other way and in quick succession, so that a
    // file that keeps its size and time stamp is still read again.
    ASSERT_TRUE(SetupTest::WriteInChild(ST_User, section, QStringLiteral("Flag"), UnicodeStr(true)));
    EXPECT_TRUE(uncached.Get());
    EXPECT_FALSE(cached.Get());
    cached.Invalidate();
    EXPECT_TRUE(cached.Get());
}

TEST_F(Setup, CachedSetThenGetDoesNotReadTheStore)
{
    CCacheSetup<int32> cached(section, QStringLiteral("Number"), ST_User, 0);
    cached.Set(5);
    EXPECT_EQ(CSetup<int32>(section, QStringLiteral("Number"), ST_User, 0).Get(), 5);
    ASSERT_TRUE(SetupTest::WriteInChild(ST_User, section, QStringLiteral("Number"), QStringLiteral("6")));
    EXPECT_EQ(cached.Get(), 5);
    cached.Invalidate();
    EXPECT_EQ(cached.Get(), 6);
}

TEST_F(Setup, CachedSettingsShareOneLock)
{
    CCacheSetup<bool> cached(section, QStringLiteral("Flag"), ST_User, true);
    bool done = false;
    QThread* other = QThread::create([&] {
        cached.Invalidate();
        done = cached.Get();
    });
    {
        QMutexLocker lock(&GetCacheSetupSection());
        other->start();
        EXPECT_FALSE(other->wait(100)) << "the other thread got past the held lock";
    }
    EXPECT_TRUE(other->wait(10000));
    EXPECT_TRUE(done);
    delete other;
}

TEST_F(Setup, UnwritableStoreRaisesNamingIt)
{
    // A file in place of the folder of the installation store.
    const QString dirs = qEnvironmentVariable("XDG_CONFIG_DIRS");
    QDir().mkpath(dirs);
    const QString blocker = dirs + QStringLiteral("/blocked");
    QFile(blocker).open(QIODevice::WriteOnly);
    qputenv("XDG_CONFIG_DIRS", blocker.toLocal8Bit());
    const CSetup<int32> setting(section, QStringLiteral("Number"), ST_Installation, 0);
    try {
        setting.Set(1);
        ADD_FAILURE() << "no exception";
    } catch (const CException& e) {
        EXPECT_TRUE(e.GetText().contains(blocker)) << e.what();
    }
    qputenv("XDG_CONFIG_DIRS", dirs.toLocal8Bit());
    // The other store still works.
    const CSetup<int32> other(section, QStringLiteral("Number"), ST_User, 0);
    other.Set(2);
    EXPECT_EQ(other.Get(), 2);
}
