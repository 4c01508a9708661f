/*
 * Checks how the arguments of the program become a run mode or a help or version request, and how
 * a remoting protocol number is obtained from a registered settings object. Command lines go
 * through tables; the second one first strips the toolkit's options and hands the same remaining
 * list to both GetCommandLineRequest and ParseRunMode. The protocol tests register fake classes
 * under the name that GetRemotingProtocol looks up. That registration outlives a single test, so
 * the fixture sets it up and removes it around each one.
 */
#include "MonitorParser.h"
#include "KException.h"
#include "KFactory.h"
#include "Quellar.h"

#include <gtest/gtest.h>

using namespace KObj;

// The first argument is taken as the program name and only the second is judged, so "junk" after a
// valid option is ignored while a valid option after "/other:proc" does not help. With no second
// argument the mode is server. Case does not matter in the option or its value, but a trailing
// space in the value is an error.
TEST(ParseRunMode, TableOfCommandLines)
{
    struct Case {
        QStringList args;
        int mode; // -1: ERR_ZOL_INVALID_COMMAND_LINE
    } cases[] = {
        {{"ravelin"}, RM_Server},
        {{}, RM_Server},
        {{"ravelin", "/stationType:server"}, RM_Server},
        {{"ravelin", "/stationType:proc"}, RM_Proc},
        {{"ravelin", "/stationType:user"}, RM_User},
        {{"ravelin", "/stationType:PROC"}, RM_Proc},
        {{"ravelin", "/STATIONTYPE:proc"}, RM_Proc},
        {{"ravelin", "/StationType:User"}, RM_User},
        {{"ravelin", "-stationType:proc"}, RM_Proc},
        {{"ravelin", "-stationType=proc"}, RM_Proc},
        {{"ravelin", "--stationType=user"}, RM_User},
        {{"ravelin", "/stationType:server", "/stationType:proc", "junk"}, RM_Server},
        {{"ravelin", "/stationType:station"}, -1},
        {{"ravelin", "/stationType:"}, -1},
        {{"ravelin", "/stationType"}, -1},
        {{"ravelin", "/stationType:proc "}, -1},
        {{"ravelin", "/other:proc", "/stationType:proc"}, -1},
        {{"ravelin", "proc", "/stationType:proc"}, -1},
        {{"ravelin", "stationType:proc"}, -1},
        {{"ravelin", "/station:proc"}, -1},
        {{"ravelin", ""}, -1},
    };
    for (const Case& c : cases) {
        const QString line = c.args.join(u' ');
        try {
            EXPECT_EQ(ParseRunMode(c.args), c.mode) << line.toStdString();
        } catch (const CError& e) {
            // An exception is right only for rows marked -1; for the others this comparison fails
            // and prints the command line.
            EXPECT_EQ(c.mode, -1) << line.toStdString();
            EXPECT_EQ(e.GetId(), QStringLiteral("ERR_ZOL_INVALID_COMMAND_LINE"));
            EXPECT_TRUE(e.GetParams().isEmpty());
        }
    }
}

// "-style fusion" removes two arguments, "-style=fusion" and "-reverse" one each. What remains
// follows the rule of the first table, so help counts only as the first remaining argument: after
// "/stationType:user" it is ignored and the program runs.
TEST(ParseRunMode, ToolkitOptionsAnywhereAreNotTheProgramsAndHelpAndVersionAreAnswered)
{
    struct Case {
        QStringList args;
        int mode; // -1: ERR_ZOL_INVALID_COMMAND_LINE
        TCommandLineRequest request;
    } cases[] = {
        {{"ravelin", "-style", "fusion"}, RM_Server, CLR_Run},
        {{"ravelin", "-style=fusion", "/stationType:user"}, RM_User, CLR_Run},
        {{"ravelin", "-platform", "offscreen", "-reverse", "/stationType:proc"}, RM_Proc, CLR_Run},
        {{"ravelin", "--platform", "xcb", "--stylesheet=a.qss", "/stationType:user"}, RM_User, CLR_Run},
        {{"ravelin", "-qwindowgeometry", "800x600", "-name", "x", "/stationType:proc"}, RM_Proc, CLR_Run},
        {{"ravelin", "/stationType:user", "-style", "fusion"}, RM_User, CLR_Run},
        // A toolkit option's value is taken with it, even when it looks like ours.
        {{"ravelin", "-style", "/stationType:proc"}, RM_Server, CLR_Run},
        // Only the toolkit's names: anything else stays and is judged as before.
        {{"ravelin", "-styles", "fusion"}, -1, CLR_Run},
        {{"ravelin", "-reverse=1", "/stationType:user"}, -1, CLR_Run},
        {{"ravelin", "--help"}, -1, CLR_Help},
        {{"ravelin", "-h"}, -1, CLR_Help},
        {{"ravelin", "/?"}, -1, CLR_Help},
        {{"ravelin", "-style", "fusion", "--help"}, -1, CLR_Help},
        {{"ravelin", "--version"}, -1, CLR_Version},
        {{"ravelin", "/stationType:user", "--help"}, RM_User, CLR_Run},
        {{"ravelin", "--HELP"}, -1, CLR_Run},
        {{"ravelin", "-version"}, -1, CLR_Run},
    };
    for (const Case& c : cases) {
        const QString line = c.args.join(u' ');
        const CArray<CUnicodeString> args = WithoutToolkitOptions(c.args);
        EXPECT_EQ(GetCommandLineRequest(args), c.request) << line.toStdString();
        try {
            // ParseRunMode rejects "--help" and "--version" too, so a caller that wants them
            // answered has to ask GetCommandLineRequest first.
            EXPECT_EQ(ParseRunMode(args), c.mode) << line.toStdString();
        } catch (const CError& e) {
            EXPECT_EQ(c.mode, -1) << line.toStdString();
            EXPECT_EQ(e.GetId(), QStringLiteral("ERR_ZOL_INVALID_COMMAND_LINE"));
        }
    }
}

namespace {

// Shared by the whole file, so a test that reads it has to reset it first.
int created = 0;

// The two numbers differ so that mixing up the server and station getters is noticed.
class CFakeProtocolSettings : public Quellar::IStationRemotingProtocolSettings {
public:
    CFakeProtocolSettings() { ++created; }
    int32 GetServerProtocol() const override { return 11; }
    int32 GetStationProtocol() const override { return 22; }
    CUnicodeString GetUserEndpoint() const override { return {}; }
};

// A valid object without the protocol interface, registered under the expected name to provoke a
// type mismatch.
class CNotProtocolSettings : public virtual CObject {};

class RemotingProtocol : public ::testing::Test {
protected:
    void SetUp() override
    {
        Register([] { return std::make_shared<CFakeProtocolSettings>(); });
    }
    // Also runs after a test that has already unregistered the class, so a second removal has to
    // be harmless.
    void TearDown() override { UnregisterObjectClass(className); }
    void Register(TObjectCreator creator) { RegisterObjectClass(className, std::move(creator)); }
    const QString className = QString::fromLatin1(Quellar::ProtocolSettingsClass);
};

} // namespace

TEST_F(RemotingProtocol, ServerAndStationTargetsWithAFreshObjectEachTime)
{
    created = 0;
    EXPECT_EQ(GetRemotingProtocol(0), 11);
    EXPECT_EQ(GetRemotingProtocol(1), 22);
    // One construction per call: the settings object is not kept between calls.
    EXPECT_EQ(created, 2);
}

TEST_F(RemotingProtocol, FailuresAreInternalErrors)
{
    // The targets are 0 and 1; these are the nearest values on either side.
    EXPECT_THROW(GetRemotingProtocol(2), CInternalError);
    EXPECT_THROW(GetRemotingProtocol(-1), CInternalError);
    // Replaces the creator registered by SetUp; if the old one stayed, the next call would return
    // 11 instead of throwing.
    Register([] { return std::make_shared<CNotProtocolSettings>(); });
    EXPECT_THROW(GetRemotingProtocol(0), CInternalError);
    UnregisterObjectClass(className);
    EXPECT_THROW(GetRemotingProtocol(0), CInternalError);
}
