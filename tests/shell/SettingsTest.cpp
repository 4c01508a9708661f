/*
 * Checks that each setting reads and writes the right store, section and name, falls back to its
 * default, and caches only where it should. The helpers go around the settings classes and touch
 * the ini files directly through QSettings, while SetupTest::WriteInChild makes the change from
 * another process. Cached monitor settings keep their value until ResetCache, whereas plain CSetup
 * objects and the background task flags follow the store on each read. The stores are shared by
 * all tests, so the fixture clears them before each one.
 */
#include "AppSettings.h"
#include "MonitorSettings.h"
#include "SetupTestSupport.h"

#include <QSettings>

#include <gtest/gtest.h>

using namespace KObj;

namespace {

// The store as another program sees it.
QString RawValue(int setupType, const QString& section, const QString& name)
{
    QSettings raw(GetSetupLocation(setupType), QSettings::IniFormat);
    // QSettings separates groups with a slash, so the backslashes of a section are converted:
    // "Shell\Options" with "LogErrors" becomes "Shell/Options/LogErrors". A missing key reads as
    // an empty string.
    return raw.value(QString(section).replace(u'\\', u'/') + u'/' + name).toString();
}

void WriteRaw(int setupType, const QString& section, const QString& name, const QString& value)
{
    QSettings raw(GetSetupLocation(setupType), QSettings::IniFormat);
    raw.setValue(QString(section).replace(u'\\', u'/') + u'/' + name, value);
    // Writes the value to the file before returning, so that whoever reads next finds it.
    raw.sync();
}

// Removing the key, unlike writing the default into it, brings back the state in which the setting
// has no stored value.
void RemoveRaw(int setupType, const QString& section, const QString& name)
{
    QSettings raw(GetSetupLocation(setupType), QSettings::IniFormat);
    raw.remove(QString(section).replace(u'\\', u'/') + u'/' + name);
    raw.sync();
}

struct BoolSetting {
    // A pointer to member lets one loop go through all the settings of a MonitorSettings object.
    CCacheSetup<bool> MonitorSettings::*member;
    const char* section;
    const char* name;
    bool defaultValue;
};

// Must agree with the keys and defaults in MonitorSettings. Only leaveTaskIfLogContainsInfo
// defaults to false.
const BoolSetting monitorSettings[] = {
    {&MonitorSettings::logErrorMessages, "ServerMonitor", "LogErrorMessages", true},
    {&MonitorSettings::logWarningMessages, "ServerMonitor", "LogWarningMessages", true},
    {&MonitorSettings::logInfoMessages, "ServerMonitor", "LogInfoMessages", true},
    {&MonitorSettings::removeCompletedTasksFromList, "ServerMonitor", "RemoveCompletedTasksFromList", true},
    {&MonitorSettings::leaveTaskIfLogContainsErrors, "ServerMonitor", "LeaveTaskIfLogContainsErrors", true},
    {&MonitorSettings::leaveTaskIfLogContainsWarnings, "ServerMonitor", "LeaveTaskIfLogContainsWarnings", true},
    {&MonitorSettings::leaveTaskIfLogContainsInfo, "ServerMonitor", "LeaveTaskIfLogContainsInfo", false},
    {&MonitorSettings::logErrors, "Shell\\Options", "LogErrors", true},
    {&MonitorSettings::logWarnings, "Shell\\Options", "LogWarnings", true},
    {&MonitorSettings::logInfo, "Shell\\Options", "LogInfo", true},
};

class Settings : public ::testing::Test {
protected:
    // Every test starts from empty stores.
    void SetUp() override { SetupTest::ClearStores(); }
};

} // namespace

TEST_F(Settings, MonitorSettingsReadTheirPerUserValuesAndDefaults)
{
    MonitorSettings settings;
    for (const BoolSetting& s : monitorSettings)
        EXPECT_EQ((settings.*s.member).Get(), s.defaultValue) << s.name;
    // Each member reads its own value: flip every one in the store.
    for (const BoolSetting& s : monitorSettings)
        WriteRaw(ST_User, QString::fromLatin1(s.section), QString::fromLatin1(s.name), UnicodeStr(!s.defaultValue));
    // The first loop has already filled the caches with the defaults; without the reset the
    // flipped values would not be seen.
    settings.ResetCache();
    for (const BoolSetting& s : monitorSettings) {
        EXPECT_EQ((settings.*s.member).Get(), !s.defaultValue) << s.name;
        EXPECT_EQ((settings.*s.member).GetSetupType(), ST_User) << s.name;
    }
}

// Each text is paired with the opposite default: "yes" where the default is false, "no" where it
// is true. A parser that understood these words would therefore fail both checks.
TEST_F(Settings, TextThatIsNotABooleanReadsAsTheDefault)
{
    WriteRaw(ST_User, QStringLiteral("ServerMonitor"), QStringLiteral("LeaveTaskIfLogContainsInfo"),
             QStringLiteral("yes"));
    WriteRaw(ST_User, QStringLiteral("ServerMonitor"), QStringLiteral("RemoveCompletedTasksFromList"),
             QStringLiteral("no"));
    MonitorSettings settings;
    EXPECT_FALSE(settings.leaveTaskIfLogContainsInfo.Get());
    EXPECT_TRUE(settings.removeCompletedTasksFromList.Get());
}

TEST_F(Settings, SetThenGetDoesNotReadTheStore)
{
    MonitorSettings settings;
    settings.leaveTaskIfLogContainsInfo.Set(true);
    // Set writes through to the store at once; it does not only fill the cache.
    EXPECT_EQ(RawValue(ST_User, QStringLiteral("ServerMonitor"), QStringLiteral("LeaveTaskIfLogContainsInfo")),
              UnicodeStr(true));
    // The store now says false while the object still holds true, so the following read shows
    // which of the two is used.
    ASSERT_TRUE(SetupTest::WriteInChild(ST_User, QStringLiteral("ServerMonitor"),
                                        QStringLiteral("LeaveTaskIfLogContainsInfo"), UnicodeStr(false)));
    EXPECT_TRUE(settings.leaveTaskIfLogContainsInfo.Get());
}

TEST_F(Settings, AnotherProcessIsSeenAfterResetCache)
{
    MonitorSettings settings;
    // Reads the same key without a cache. It proves that the child's write has arrived, so the old
    // value seen in the cached setting can only come from its cache.
    const CSetup<bool> uncached(QStringLiteral("ServerMonitor"), QStringLiteral("RemoveCompletedTasksFromList"),
                                ST_User, true);
    // This read fills the cache and has to come before the child's write.
    EXPECT_TRUE(settings.removeCompletedTasksFromList.Get());
    ASSERT_TRUE(SetupTest::WriteInChild(ST_User, QStringLiteral("ServerMonitor"),
                                        QStringLiteral("RemoveCompletedTasksFromList"), UnicodeStr(false)));
    EXPECT_FALSE(uncached.Get());
    EXPECT_TRUE(settings.removeCompletedTasksFromList.Get());
    settings.ResetCache();
    EXPECT_FALSE(settings.removeCompletedTasksFromList.Get());
}

TEST_F(Settings, BackgroundTaskFlagsFollowTheStoreOnEveryRead)
{
    struct Case {
        const char* section;
        const char* name;
        uint32 bit;
        bool defaultValue;
    } cases[] = {
        {"Saxtrel", "AlwaysShowTrayIcon", TLF_AlwaysShowTrayIcon, false},
        {"Saxtrel\\BalloonShowing", "OnStart", TLF_BalloonOnStart, true},
        {"Saxtrel\\BalloonShowing", "OnFinish", TLF_BalloonOnFinish, true},
        {"Saxtrel\\BalloonShowing", "OnError", TLF_BalloonOnError, true},
        {"Saxtrel", "RemoveCompletedTasks", TLF_RemoveCompleted, true},
        {"Shell\\Options", "LeaveOnErrors", TLF_KeepIfErrors, true},
        {"Shell\\Options", "LeaveOnWarnings", TLF_KeepIfWarnings, true},
        {"Shell\\Options", "LeaveOnInfo", TLF_KeepIfInfo, false},
    };
    // One object serves all the reads below and is never reset, so any caching inside it would
    // make the later comparisons fail.
    const BackgroundTaskSettings settings;
    uint32 defaults = 0;
    for (const Case& c : cases)
        defaults |= c.defaultValue ? c.bit : 0;
    EXPECT_EQ(settings.GetTaskListFlags(), defaults);
    // Pins the flag values themselves: six rows default to true, and 0x7E has exactly six bits
    // set, bits 1 to 6.
    EXPECT_EQ(defaults, 0x7Eu);
    for (const Case& c : cases) {
        const QString section = QString::fromLatin1(c.section), name = QString::fromLatin1(c.name);
        WriteRaw(ST_User, section, name, UnicodeStr(!c.defaultValue));
        // Exactly one bit may change: it is cleared from 0x7E for a setting that defaults to true
        // and added for one that defaults to false. A key wired to the wrong flag shows up here.
        EXPECT_EQ(settings.GetTaskListFlags(), defaults ^ c.bit) << c.name;
        // Puts the default back for the next row; otherwise the flips would add up and more than
        // one bit would differ.
        RemoveRaw(ST_User, section, name);
    }
    ASSERT_TRUE(SetupTest::WriteInChild(ST_User, QStringLiteral("Saxtrel\\BalloonShowing"), QStringLiteral("OnStart"),
                                        UnicodeStr(false)));
    // The same rule holds for a change made by another process: only the start balloon's bit goes
    // away.
    EXPECT_EQ(settings.GetTaskListFlags(), defaults & ~uint32(TLF_BalloonOnStart));
}

TEST_F(Settings, OtherSettingsKeepTheirStoresAndDefaults)
{
    struct Case {
        // Only the location is compared through this type; the typed defaults are checked one by
        // one after the loop.
        CSetupBase setting;
        int store;
        const char* section;
        const char* name;
    } cases[] = {
        {AppSettings::UserInterfaceLanguage(), ST_User, "Korvo Objects", "InterfaceLanguage"},
        {AppSettings::InstallationInterfaceLanguage(), ST_Installation, "Korvo Objects", "InterfaceLanguage"},
        {AppSettings::InstallationStationType(), ST_Installation, "InstallationInfo", "StationType"},
        {AppSettings::RememberedServer(), ST_User, "ServerMonitor\\ServerList", "0"},
        {AppSettings::LastAddedServer(), ST_User, "ServerMonitor\\ServerList", "LastAddedServer"},
        {AppSettings::ServerMonitorLayout(), ST_User, "ServerMonitor", "ServerMonitorLayout"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.setting.GetSetupType(), c.store) << c.name;
        EXPECT_EQ(c.setting.GetSection(), QString::fromLatin1(c.section)) << c.name;
        EXPECT_EQ(c.setting.GetName(), QString::fromLatin1(c.name)) << c.name;
    }
    // The two language settings share section and name but not store or default: -1 for the user,
    // 0 for the installation.
    EXPECT_EQ(AppSettings::UserInterfaceLanguage().Get(), -1);
    EXPECT_EQ(AppSettings::InstallationInterfaceLanguage().Get(), 0);
    EXPECT_EQ(AppSettings::InstallationStationType().Get(), QString());
    EXPECT_EQ(AppSettings::RememberedServer().Get(), QString());

    // Each call to the accessor may give a new object, so the value is checked in the store
    // itself, under the key "0" of the server list.
    AppSettings::RememberedServer().Set(QStringLiteral("dvserver:7100"));
    EXPECT_EQ(RawValue(ST_User, QStringLiteral("ServerMonitor\\ServerList"), QStringLiteral("0")),
              QStringLiteral("dvserver:7100"));
}
