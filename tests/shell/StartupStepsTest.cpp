/*
 * Checks how the program chooses its language, help file and run mode at start-up, first by
 * calling the steps in this process and then by running the built executable. The in-process tests
 * work on settings stores that are cleared before each table row, because one row's values would
 * otherwise decide the next. The tests of the executable look at exit code, stdout and stderr, and
 * the expected error texts are fetched here by message ID instead of being written out. One test
 * needs a screen and an accessibility bus, so it is a pair: the first starts the second again
 * inside such a session.
 */
#include "StartupSteps.h"
#include "AppSettings.h"
#include "KException.h"
#include "KFactory.h"
#include "KLanguage.h"
#include "SetupTestSupport.h"
#include "XvfbSession.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace KObj;

namespace {

class Startup : public ::testing::Test {
protected:
    // Tests with a table call this again for each row, so it must leave no setting behind and be
    // harmless when repeated.
    void SetUp() override { SetupTest::ClearStores(); }
    // The current language belongs to the process, not to the fixture; without the reset a German
    // row would change the texts the next test sees.
    void TearDown() override { SetCurrentLanguageCode(LANG_English); }
};

} // namespace

TEST_F(Startup, LanguageNotChosenTakesTheInstallationsChoice)
{
    // The value stored, the code passed on and the resulting language are separate expectations,
    // because they can differ. With user -1 and installation 1049, 1049 is stored, 0 is passed and
    // English results.
    struct Case {
        int32 user;         // -2: absent
        int32 installation; // -2: absent
        int32 userAfter;    // the per-user value afterwards
        int32 passed;       // the code given to SetCurrentLanguageCode
        int32 current;
    } cases[] = {
        {-2, -2, 0, 0, LANG_English}, // C locale: the system's language is English
        {-2, 1031, 1031, 1031, LANG_German},
        {-1, 1049, 1049, 0, LANG_English}, // not available
        {LANG_German, 1049, LANG_German, LANG_German, LANG_German},
        {1033, 1031, 1033, 1033, LANG_English},
        {7, -2, 7, 0, LANG_English},
    };
    for (const Case& c : cases) {
        // Clears what the previous row stored, so that -2 really means an absent value.
        SetUp();
        if (c.user != -2)
            AppSettings::UserInterfaceLanguage().Set(c.user);
        if (c.installation != -2)
            AppSettings::InstallationInterfaceLanguage().Set(c.installation);
        // The return value is the code handed on, which is 0 for a language that is not available,
        // whatever the setting says.
        EXPECT_EQ(StartupSteps::SelectInterfaceLanguage(), c.passed) << c.user << "/" << c.installation;
        // The setting keeps the choice even when it cannot be used: 7 stays 7 although the program
        // runs in English.
        EXPECT_EQ(AppSettings::UserInterfaceLanguage().Get(), c.userAfter) << c.user << "/" << c.installation;
        EXPECT_EQ(GetCurrentLanguageCode(), c.current) << c.user << "/" << c.installation;
    }
}

TEST_F(Startup, HelpFileAndTopicPerRunMode)
{
    // Only user mode looks at the station type, and only the exact words Admin and Operator give
    // the stand-alone help; "admin" and "Admin " with a trailing space count as distributed. The
    // number in the file name follows the language.
    struct Case {
        TRunMode mode;
        const char* stationType; // nullptr: absent
        int32 language;
        const char* file;
        const char* topic;
    } cases[] = {
        {RM_Server, nullptr, LANG_English, "DocuvaneDistributed1033.chm", "Architecture/ProcServer"},
        {RM_Server, "Admin", LANG_English, "DocuvaneDistributed1033.chm", "Architecture/ProcServer"},
        {RM_Proc, "Admin", LANG_German, "DocuvaneDistributed1031.chm", "Architecture/ProcStation"},
        {RM_User, nullptr, LANG_English, "DocuvaneDistributed1033.chm", "Operator_work/bg_task_manager"},
        {RM_User, "Admin", LANG_English, "DocuvaneStandAlone1033.chm", "Operator_work/bg_task_manager"},
        {RM_User, "Operator", LANG_German, "DocuvaneStandAlone1031.chm", "Operator_work/bg_task_manager"},
        {RM_User, "admin", LANG_English, "DocuvaneDistributed1033.chm", "Operator_work/bg_task_manager"},
        {RM_User, "Admin ", LANG_English, "DocuvaneDistributed1033.chm", "Operator_work/bg_task_manager"},
    };
    for (const Case& c : cases) {
        SetUp();
        if (c.stationType)
            AppSettings::InstallationStationType().Set(QString::fromLatin1(c.stationType));
        // Set after the stores are cleared and before the choice, since the help file name carries
        // the current language's code.
        SetCurrentLanguageCode(c.language);
        CUnicodeString file, topic;
        StartupSteps::ChooseHelp(c.mode, file, topic);
        EXPECT_EQ(file, GetEXEDir() + QLatin1String(c.file)) << c.mode << " " << (c.stationType ? c.stationType : "-");
        EXPECT_EQ(topic, QLatin1String(c.topic)) << c.mode;
    }
}

TEST_F(Startup, RunsTheStepsInOrder)
{
    // 1049 is a language without texts here, so the run must store it for the user and still
    // continue with code 0.
    AppSettings::InstallationInterfaceLanguage().Set(1049);
    // The first element stands for the program name, as in argv; the options start at the second.
    const TStartupState state =
        StartupSteps::Run({QStringLiteral("ravelin"), QStringLiteral("/stationType:user"), QStringLiteral("x")});
    EXPECT_EQ(state.runMode, RM_User);
    EXPECT_EQ(state.languageCode, 0);
    EXPECT_EQ(AppSettings::UserInterfaceLanguage().Get(), 1049);
    EXPECT_FALSE(state.appTitle.isEmpty());
    // A title equal to its own ID would mean that the text was not found.
    EXPECT_NE(state.appTitle, QStringLiteral("MSG_EN_BP_LORIMAR"));
    EXPECT_EQ(state.helpFile, GetEXEDir() + QStringLiteral("DocuvaneDistributed1033.chm"));
    EXPECT_EQ(state.helpTopic, QStringLiteral("Operator_work/bg_task_manager"));

    try {
        // "station" is not among the accepted values (server, proc, user), so the call has to
        // throw; reaching the next line is the failure.
        StartupSteps::Run({QStringLiteral("ravelin"), QStringLiteral("/stationType:station")});
        ADD_FAILURE() << "no error";
    } catch (const CError& e) {
        EXPECT_EQ(e.GetId(), QStringLiteral("ERR_ZOL_INVALID_COMMAND_LINE"));
    }
}

namespace {

struct RunResult {
    // -1 stays when the program did not finish in time and -2 stands for a crash, so neither is
    // mistaken for an exit code of the program.
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs the program to its end and collects both output streams. The default is the executable
// beside the tests; another path lets a test run a copy from elsewhere.
RunResult RunRavelin(const QStringList& args, const QString& program = GetEXEDir() + QStringLiteral("ravelin"))
{
    QProcess process;
    process.start(program, args);
    RunResult result;
    // After 30 seconds the process is killed and waited for, so that none is left behind; the
    // result then keeps -1 and empty texts.
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished();
        return result;
    }
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    result.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    result.err = QString::fromLocal8Bit(process.readAllStandardError());
    return result;
}

} // namespace

TEST(RavelinExecutable, BadCommandLineIsReportedWithTheSyntax)
{
    // A wrong value, an unknown option, and a stray word before an otherwise valid option.
    for (const QStringList& args :
         {QStringList{"/stationType:station"}, QStringList{"/other"}, QStringList{"proc", "/stationType:proc"}}) {
        const RunResult result = RunRavelin(args);
        EXPECT_NE(result.exitCode, 0) << args.join(u' ').toStdString();
        // A program that hangs would also satisfy the check for a non-zero code, so the timeout
        // value is excluded separately.
        EXPECT_NE(result.exitCode, -1) << "did not finish";
        EXPECT_EQ(result.err.contains(QStringLiteral("/stationType:server|proc|user")), true)
            << result.err.toStdString();
        EXPECT_TRUE(result.err.contains(CError(QStringLiteral("ERR_ZOL_INVALID_COMMAND_LINE")).GetText()))
            << result.err.toStdString();
        // The report belongs on stderr alone; a caller that reads stdout must get nothing.
        EXPECT_TRUE(result.out.isEmpty());
    }
}

// Started from a launcher (no terminal), the program shows the bad command
// line in a box of its own, made after the text-only start-up: a screen
// reader must find it and hear it come up.
TEST(RavelinExecutable, WithoutATerminalTheBadCommandLineBoxIsOnTheAccessibilityBus)
{
    // Only starts the session; the checks are in the next test, which runs inside it.
    xvfbtest::RunInXvfbWithAccessibilityBus("RavelinExecutable", "BadCommandLineBoxOnTheBus");
}

TEST(RavelinExecutable, BadCommandLineBoxOnTheBus)
{
    // In an ordinary run of all tests there is no such session, so the test skips itself.
    if (!xvfbtest::InSession("BadCommandLineBoxOnTheBus"))
        GTEST_SKIP() << "runs inside the session of WithoutATerminalTheBadCommandLineBoxIsOnTheAccessibilityBus";
    QProcess ravelin; // stderr is a pipe here, not a terminal
    ravelin.start(GetEXEDir() + QStringLiteral("ravelin"), {QStringLiteral("--bogus")});
    ASSERT_TRUE(ravelin.waitForStarted());
    const QString message = CError(QStringLiteral("ERR_ZOL_INVALID_COMMAND_LINE")).GetText();
    QString tree;
    QElapsedTimer waited;
    waited.start();
    // The box comes up some time after the process has started, so the tree is read again until
    // the OK button is in it or 15 seconds are over.
    while (waited.elapsed() < 15000 && !tree.contains(QStringLiteral("push button|OK"))) {
        // The reader answers through the event loop and writes into these locals by reference, so
        // each round must wait for its answer before it leaves the scope.
        bool read = false;
        xvfbtest::ReadAccessibilityBus(
            [&](const QString& lines) {
                tree = lines;
                read = true;
            },
            ravelin.processId());
        while (!read)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    }
    // The first line is the application, and its first child must have the alert role.
    EXPECT_TRUE(tree.startsWith(QStringLiteral("application|ravelin\n  alert|"))) << tree.toStdString();
    // Only the message's first line is compared, because the tree is read line by line.
    EXPECT_TRUE(tree.contains(QStringLiteral("    label|") + message.section(QLatin1Char('\n'), 0, 0)))
        << tree.toStdString();
    EXPECT_TRUE(tree.contains(QStringLiteral("push button|OK"))) << tree.toStdString();
    // Still running means that the box waits for the user, which is also why the test has to end
    // the process itself.
    EXPECT_EQ(ravelin.state(), QProcess::Running) << "the box closed by itself";
    ravelin.kill();
    ravelin.waitForFinished();
}

TEST(RavelinExecutable, HelpAndVersionAnswerOnStdoutAndExitZero)
{
    // The expected text is only a part of stdout, so the help may grow without breaking a row. The
    // row with -style puts an option and its value before --help.
    struct Case {
        QStringList args;
        const char* shows;
    } cases[] = {
        {{"--help"}, "/stationType:server|proc|user"},
        {{"-h"}, "--version"},
        {{"/?"}, "/stationType:proc"},
        {{"-style", "fusion", "--help"}, "--help"},
        {{"--version"}, "ravelin " RAVELIN_VERSION},
    };
    for (const Case& c : cases) {
        const RunResult result = RunRavelin(c.args);
        const std::string line = c.args.join(u' ').toStdString();
        EXPECT_EQ(result.exitCode, 0) << line << result.err.toStdString();
        EXPECT_TRUE(result.out.contains(QLatin1String(c.shows))) << line << ": " << result.out.toStdString();
        EXPECT_TRUE(result.err.isEmpty()) << line << ": " << result.err.toStdString();
    }
}

TEST(RavelinExecutable, ValidCommandLinesGetPastTheCommandLine)
{
    // A valid run mode goes on to open its window (the console, or the
    // background task manager or its connection error box), so the program
    // is still running when we look.
    const QString invalid = CError(QStringLiteral("ERR_ZOL_INVALID_COMMAND_LINE")).GetText();
    // No arguments at all, a plain mode, other spellings of option and value, and options of the
    // toolkit before and after the mode.
    for (const QStringList& args :
         {QStringList{}, QStringList{"/stationType:server"}, QStringList{"--stationtype=USER"},
          QStringList{"-style", "fusion", "/stationType:server"}, QStringList{"/stationType:user", "-reverse"}}) {
        QProcess process;
        process.start(GetEXEDir() + QStringLiteral("ravelin"), args);
        ASSERT_TRUE(process.waitForStarted());
        // Two seconds are enough for a rejected command line to end the program; one that is still
        // running has passed that point.
        const bool ended = process.waitForFinished(2000);
        if (!ended) {
            process.kill();
            process.waitForFinished();
        }
        const QString err = QString::fromLocal8Bit(process.readAllStandardError());
        // An early end with code 0 is accepted; only an end with another code fails.
        EXPECT_FALSE(ended && process.exitCode() != 0)
            << args.join(u' ').toStdString()
            << (process.exitStatus() == QProcess::CrashExit ? ": crashed, signal " : ": exit code ")
            << process.exitCode() << "\n"
            << err.toStdString();
        EXPECT_FALSE(err.contains(invalid)) << args.join(u' ').toStdString();
    }
}

TEST(RavelinExecutable, MissingResourceModuleIsReportedNotACrash)
{
    // The executable and the foundation library, without Saxtrel.rcc.
    QTemporaryDir folder;
    // Both files are needed for the program to load at all; what is left out is just the resource
    // module.
    for (const char* file : {"ravelin", "libKorvoObj.so"})
        ASSERT_TRUE(QFile::copy(GetEXEDir() + QLatin1String(file), folder.filePath(QLatin1String(file)))) << file;
    const RunResult result = RunRavelin({}, folder.filePath(QStringLiteral("ravelin")));
    EXPECT_EQ(result.exitCode, 1) << result.err.toStdString();
    // The message has to name the full path in the copy's own folder, which shows that the module
    // is looked for beside the executable.
    EXPECT_TRUE(result.err.contains(folder.filePath(QStringLiteral("Saxtrel.rcc")))) << result.err.toStdString();
}
