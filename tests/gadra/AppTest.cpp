// The application's life (GadraMain), the default report of an escaped
// exception, the on-screen prompt service's flags and answers, and the
// wait cursor.

#include "GadraFixture.h"

#include "CDialog.h"
#include "GadraGuard.h"
#include "GadraGuiPrompt.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QMessageBox>
#include <QTimer>

namespace GadraTest {

namespace {

// Logs which life-cycle steps GadraMain reaches, and in what order. The two flags choose how the
// start goes: it succeeds, declines by returning false, or throws.
class CLifeApp : public CWinApp {
public:
    bool OnAppStart() override
    {
        // Logged before the throw, so a failed start still leaves its trace.
        log.append(QStringLiteral("start"));
        if (throwAtStart)
            throw KObj::CException(QStringLiteral("start failed"));
        // The zero timer can fire only once Run has its event loop going, so the 3 arrives as that
        // loop's exit code. A declined start queues nothing, as no loop would follow to take it.
        if (start)
            QTimer::singleShot(0, [] { GadraQuitApp(3); });
        return start;
    }
    int Run() override
    {
        log.append(QStringLiteral("run"));
        return CWinApp::Run();
    }
    void OnAppExit() override { log.append(QStringLiteral("exit")); }

    bool start = true;
    bool throwAtStart = false;
    QStringList log;
};

QStringList warnings;
void RecordWarning(const KObj::CException& exception)
{
    warnings.append(exception.GetText());
}

// Only a start that returns true leads to the loop and to OnAppExit. A declined start and a
// throwing one both give exit code 0 with just "start" logged, and the throwing one also sends its
// text to the warning handler.
TEST(AppTest, GadraMainRunsStartLoopAndExit)
{
    CScriptedPromptService prompts;
    KObj::TWarningHandler previous = KObj::SetWarningHandler(&RecordWarning);
    struct TCase {
        bool start, throwAtStart;
        int exitCode;
        QStringList log;
        QStringList warnings;
    };
    const TCase cases[] = {
        {true, false, 3, {QStringLiteral("start"), QStringLiteral("run"), QStringLiteral("exit")}, {}},
        {false, false, 0, {QStringLiteral("start")}, {}},
        {true, true, 0, {QStringLiteral("start")}, {QStringLiteral("start failed")}},
    };
    for (const TCase& c : cases) {
        warnings.clear();
        CLifeApp app;
        app.start = c.start;
        app.throwAtStart = c.throwAtStart;
        // GadraMain is handed no application object, so it has to find the one constructed above.
        // Each case builds its own, which is destroyed before the next.
        EXPECT_EQ(GadraMain(QStringLiteral("Software\\Test"), QStringLiteral("Software\\Test")), c.exitCode);
        EXPECT_EQ(app.log, c.log);
        EXPECT_EQ(warnings, c.warnings);
        EXPECT_EQ(app.GetRegistryRoot(), QStringLiteral("Software\\Test"));
        // The caller's services stay in place.
        EXPECT_EQ(&GetPromptService(), &prompts);
    }
    // The handler outlives the test unless it is put back, and later tests would then report into
    // this list.
    KObj::SetWarningHandler(previous);
}

// Qt itself forgets an exit requested before its loop runs. GadraQuitApp has to remember the 5 so
// that Run returns it instead of waiting forever.
TEST(AppTest, QuitBeforeTheLoopStillEndsIt)
{
    CLifeApp app;
    GadraQuitApp(5);
    EXPECT_EQ(app.Run(), 5);
}

class CPlainApp : public CWinApp {};

TEST(AppTest, ModalLoopOverAWindowEndsWithItsResultOrWithQuit)
{
    CPlainApp app;
    CWnd wnd;
    wnd.Attach(new QWidget, true);
    // DoModalLoop blocks, so whatever ends it must be queued beforehand and run from inside the
    // loop.
    QTimer::singleShot(0, [&] {
        EXPECT_TRUE(wnd.IsInModalLoop());
        wnd.EndModalLoop(4);
    });
    EXPECT_EQ(wnd.DoModalLoop(), 4);
    EXPECT_FALSE(wnd.IsInModalLoop());
    // Here nothing calls EndModalLoop: the quit request alone must end the loop.
    QTimer::singleShot(0, [] { GadraQuitApp(0); });
    wnd.DoModalLoop();
    EXPECT_FALSE(wnd.IsInModalLoop());
    int exitCode = -1;
    EXPECT_EQ(app.Run(), 0); // the quit request is not lost for the main loop
    (void)exitCode;
    // and later loops run normally
    QTimer::singleShot(0, [&] { wnd.EndModalLoop(9); });
    // Run has used up the quit request by now, so this loop lasts until EndModalLoop and returns
    // its 9.
    EXPECT_EQ(wnd.DoModalLoop(), 9);
}

class CQuitDialog : public CDialog {};

// Run is not called until the end, so the quit request stays pending: it ends the first dialog
// while open and meets the second on entry. Run then still finds it and returns 0.
TEST(AppTest, QuitWithoutMainLoopEndsAModalDialogAndLaterOnesAtOnce)
{
    // The registration lasts beyond this test, so it is made only if it is not there yet.
    if (!KObj::IsResourcePrefixRegistered(QStringLiteral("GadraTest")))
        KObj::AddResourcePrefix(QStringLiteral("GadraTest"), QCoreApplication::applicationDirPath());
    CPlainApp app;
    CQuitDialog first;
    ASSERT_TRUE(first.Create(QStringLiteral("TEST_DIALOG")));
    QTimer::singleShot(0, [] { GadraQuitApp(0); });
    EXPECT_EQ(first.DoModal(), IDC_CANCEL);
    CQuitDialog second;
    ASSERT_TRUE(second.Create(QStringLiteral("TEST_DIALOG")));
    EXPECT_EQ(second.DoModal(), IDC_CANCEL); // returns without waiting for the user
    EXPECT_EQ(app.Run(), 0);
}

TEST(AppTest, DefaultHandlerReportsTheTextOverTheWindow)
{
    CScriptedPromptService prompts;
    CPlainApp app;
    CWnd wnd;
    wnd.Attach(new QWidget, true);
    // The guard must keep the exception from escaping and pass it to the default handler, which
    // reports through the current prompt service. The scripted service records the prompt instead
    // of showing it.
    GadraGuard(&wnd, WM_TIMER, [] { throw KObj::CException(QStringLiteral("it broke")); });
    ASSERT_EQ(prompts.GetCount(), 1);
    EXPECT_EQ(prompts.Last().text, QStringLiteral("it broke"));
    EXPECT_EQ(prompts.Last().owner, &wnd);
    // The mask leaves only the icon bits, so the button flags do not matter here.
    EXPECT_EQ(prompts.Last().flags & MB_ICONMASK, unsigned(MB_ICONERROR));
}

// Answers the next message box by its standard button, checking the box's
// check mark first when asked.
void AnswerNextBox(QMessageBox::StandardButton button, bool toggleCheck, QString* caption, QMessageBox::Icon* icon)
{
    // The box blocks its caller, so the answer is queued before the box opens; while no box is
    // active it queues itself again. The lambda copies its arguments because this function has
    // returned by then, but the two pointers must stay valid until the box is answered.
    QTimer::singleShot(0, [=] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) {
            AnswerNextBox(button, toggleCheck, caption, icon);
            return;
        }
        *caption = box->windowTitle();
        *icon = box->icon();
        if (toggleCheck && box->checkBox())
            box->checkBox()->toggle();
        // The click closes the box, so the title, icon and check mark are dealt with first. The
        // button must be one the box's flags give it, as button() returns null for others.
        box->button(button)->click();
    });
}

// The empty caption passed in the table's cases must fall back to the application title, while a
// caption given explicitly, as in the last box, is kept.
TEST(AppTest, OnScreenBoxesMapFlagsAndButtons)
{
    CPlainApp app;
    GadraSetAppTitle(QStringLiteral("Title"));
    CGuiPromptService service;
    struct TCase {
        unsigned flags;
        QMessageBox::StandardButton click;
        int result;
        QMessageBox::Icon icon;
    };
    const TCase cases[] = {
        {MB_OK, QMessageBox::Ok, IDOK, QMessageBox::NoIcon},
        {MB_OK | MB_ICONERROR, QMessageBox::Ok, IDOK, QMessageBox::Critical},
        {MB_YESNO | MB_ICONQUESTION, QMessageBox::Yes, IDYES, QMessageBox::Question},
        {MB_YESNO | MB_ICONWARNING, QMessageBox::No, IDNO, QMessageBox::Warning},
        {MB_OKCANCEL | MB_ICONINFORMATION, QMessageBox::Cancel, IDCANCEL, QMessageBox::Information},
    };
    for (const TCase& c : cases) {
        QString caption;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        AnswerNextBox(c.click, false, &caption, &icon);
        EXPECT_EQ(service.MessageBox(nullptr, QStringLiteral("text"), {}, c.flags), c.result) << c.flags;
        EXPECT_EQ(caption, QStringLiteral("Title"));
        EXPECT_EQ(icon, c.icon) << c.flags;
    }
    // Starting from true tests both directions: the box must open checked for the toggle to clear
    // it, and the cleared state must be written back.
    bool checked = true;
    QString caption;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    AnswerNextBox(QMessageBox::Yes, true, &caption, &icon);
    // The check-mark box takes the library's own flags: 0x300c is a Yes/No question.
    EXPECT_EQ(service.MessageBoxWithCheck(nullptr, QStringLiteral("Stop?"), QStringLiteral("Own caption"),
                                          MBC_OWNERMODAL | MBC_ICONQUESTION | MBC_YESNO,
                                          QStringLiteral("Also switch off"), checked),
              IDYES);
    EXPECT_FALSE(checked);
    EXPECT_EQ(caption, QStringLiteral("Own caption"));
    EXPECT_EQ(icon, QMessageBox::Question);
}

// An empty default extension adds nothing, not even a trailing dot.
TEST(AppTest, DefaultExtensionOnlyForNamesWithoutOne)
{
    EXPECT_EQ(AddDefaultExtension(QStringLiteral("/tmp/list"), QStringLiteral("txt")), QStringLiteral("/tmp/list.txt"));
    EXPECT_EQ(AddDefaultExtension(QStringLiteral("/tmp/list.csv"), QStringLiteral("txt")),
              QStringLiteral("/tmp/list.csv"));
    EXPECT_EQ(AddDefaultExtension(QStringLiteral("/tmp/list"), {}), QStringLiteral("/tmp/list"));
}

TEST(AppTest, WaitCursorWhileItLives)
{
    CPlainApp app;
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    {
        CWaitCursor wait;
        // An assertion that stops the test, because the next line dereferences the cursor.
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

} // namespace

} // namespace GadraTest
