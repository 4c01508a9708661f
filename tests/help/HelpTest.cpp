// F1 in the monitor window and in every dialog opens the help at that
// window's page, in the interface language, and every page the program asks
// for is in every help file; the help window shows topics with contents,
// index and history; a missing or broken help file is said plainly.

#include "AddStationsDlg.h"
#include "AppFixture.h"
#include "AppSettings.h"
#include "CHelpWindow.h"
#include "CHtmlHelp.h"
#include "ChooseComputersDlg.h"
#include "CustomizeColumnsDlg.h"
#include "KFactory.h"
#include "KLanguage.h"
#include "KMessage.h"
#include "MonitorConnectDlg.h"
#include "MonitorSettingsDlg.h"
#include "MonitorStationsUpdater.h"
#include "MonitorTasksUpdater.h"
#include "ServerPropertiesDlg.h"
#include "SizableEnterTextDlg.h"
#include "StartupSteps.h"
#include "StationPropertiesDlg.h"
#include "TaskLogDlg.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QHelpContentWidget>
#include <QHelpIndexWidget>
#include <QLineEdit>
#include <QMainWindow>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QThread>
#include <QTimer>

#include <functional>
#include <memory>
#include <pthread.h>
#include <sched.h>

using namespace apptest;
using KObj::CUnicodeString;

namespace {

// One request for help as the launcher received it. The folder is dropped so that the expected
// values do not depend on where the tests are installed.
struct Shown {
    QString file; // the help file's name, without its folder
    QString topic;
};

// Holds the requests recorded by one test. The launcher, the interface language and the language
// code are shared by the whole process, so TearDown must put them back for the next test.
class HelpTest : public AppFixture {
protected:
    void TearDown() override
    {
        // Comes first because the recording launcher holds a pointer to this fixture and must not
        // be called once it is gone.
        Gadra::CHtmlHelp::SetLauncher({});
        AppFixture::TearDown();
        AppSettings::UserInterfaceLanguage().Set(-1);
        KObj::SetCurrentLanguageCode(1033);
    }
    // What F1 would open, instead of opening it.
    void RecordHelp()
    {
        Gadra::CHtmlHelp::SetLauncher([this](const QUrl& file, const QString& topic) {
            shown.append({file.fileName(), topic});
            return true;
        });
    }
    // The window has to be active before the key is sent, or the wait fails. ASSERT_TRUE leaves
    // just this function, not the test, so callers check the size of shown before they read its
    // last entry.
    static void PressF1(QWidget* window)
    {
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        QTest::keyClick(window, Qt::Key_F1);
    }
    // One pending task (there is no station to run it) and its record.
    TaskData* PendingTask()
    {
        QProcess workload;
        workload.start(KObj::GetEXEDir() + QStringLiteral("docuvaned"),
                       {QStringLiteral("workload"), QStringLiteral("--server"), server->GetAddress(),
                        QStringLiteral("--count"), QStringLiteral("1"), QStringLiteral("--log-level"),
                        QStringLiteral("error")});
        // EXPECT, not ASSERT, because an ASSERT cannot be used in a function that returns a value.
        EXPECT_TRUE(workload.waitForFinished(20000));
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 20000) {
            app->GetServerTasks(0)->Refresh({});
            // Returns the first record if there is one; an empty list falls through to the short
            // sleep and another refresh.
            for (TaskData& record : app->GetServerTasks(0)->tasks)
                return &record;
            QThread::msleep(20);
        }
        ADD_FAILURE() << "no task";
        return nullptr;
    }

    QList<Shown> shown;
};

// Joins the parts as they are, so the folder must end with a separator: "/opt/x/",
// "DocuvaneStandAlone" and 1031 give "/opt/x/DocuvaneStandAlone1031.qch".
QString HelpFileIn(const QString& folder, const char* base, int language)
{
    return folder + QLatin1String(base) + QString::number(language) + QStringLiteral(".qch");
}

TEST_F(HelpTest, F1InEveryWindowOpensItsPageInTheInterfaceLanguage)
{
    StartServer();
    // Station and task are made in the first pass and used again in the second, so they are
    // declared outside the language loop.
    KObj::CGuid station;
    TaskData* task = nullptr;
    for (const int language : {1033, 1031}) {
        SCOPED_TRACE(language);
        AppSettings::UserInterfaceLanguage().Set(language);
        ASSERT_EQ(app->RunCommonSteps({QStringLiteral("ravelin")}), RM_Server);
        // The second pass keeps the console of the first and runs the common steps again; the
        // check below makes sure that this has not added a second server.
        if (!Frame().IsWindow())
            StartConsole();
        ASSERT_EQ(app->GetServerCount(), 1);
        RecordHelp();
        // Each language counts from zero: one request after the main window, two after the Add
        // Stations dialog, then one more for each case.
        shown.clear();
        const QString file = QStringLiteral("DocuvaneDistributed%1.qch").arg(language);

        PressF1(Frame().GetMainWindow());
        ASSERT_EQ(shown.size(), 1);
        EXPECT_EQ(shown.last().file, file);
        EXPECT_EQ(shown.last().topic, QStringLiteral("Architecture/ProcServer"));

        // Done after the main window's F1, and just once. The station is registered for the
        // properties dialog; the task serves the task log dialog.
        if (!task) {
            station = app->GetServerStations(0)->AddStation(QStringLiteral("127.0.0.1:2"));
            app->GetServerStations(0)->Refresh();
            task = PendingTask();
            ASSERT_NE(task, nullptr);
        }
        KObj::CArray<CUnicodeString> names;
        // Stays open through all the cases, because the Choose Computers dialog is created as its
        // child and is given its stationNames.
        CAddStationsDlg addStations(names);
        ASSERT_TRUE(addStations.Create(QLatin1String(CAddStationsDlg::resourceName), &Frame()));
        // An empty list keeps the Choose Computers case independent of the computers around the
        // test machine. The source is shared by all such dialogs and is reset after the loop.
        CChooseComputersDlg::SetComputerSource([] { return KObj::CArray<CUnicodeString>{}; });

        // Pairs the topic F1 must ask for with a function that opens the dialog. Opening is put
        // off until the case runs, so the dialogs of the other cases are not open at the same
        // time.
        struct Case {
            const char* topic;
            std::function<std::unique_ptr<Gadra::CDialog>()> open;
        };
        // Takes the dialog over, creates its window and hands it back. The main window is the
        // parent unless another is given. A failed Create is recorded here, and the loop stops at
        // its IsWindow check before F1 is pressed.
        auto created = [this](std::unique_ptr<Gadra::CDialog> dialog, const char* resource,
                              Gadra::CWnd* parent = nullptr) {
            EXPECT_TRUE(dialog->Create(QLatin1String(resource), parent ? parent : &Frame())) << resource;
            return dialog;
        };
        const Case cases[] = {
            {"Dialogs/Connect",
             [&] {
                 return created(std::make_unique<CMonitorConnectDlg>(QStringLiteral("c"), QStringLiteral("t")),
                                CMonitorConnectDlg::resourceName);
             }},
            {"Dialogs/MonitorSettings",
             [&] {
                 return created(std::make_unique<CMonitorSettingsDlg>(app->GetMonitorSettings()),
                                CMonitorSettingsDlg::resourceName);
             }},
            {"Dialogs/ServerProperties",
             [&] {
                 return created(std::make_unique<CServerPropertiesDlg>(app->GetServer(0)),
                                CServerPropertiesDlg::resourceName);
             }},
            {"Dialogs/StationProperties",
             [&] {
                 return created(std::make_unique<CStationPropertiesDlg>(KObj::CArray<KObj::CGuid>{station},
                                                                        app->GetServerStations(0)),
                                "IDD_ZOL_STATION_PROPERTIES");
             }},
            {"Dialogs/EnterText",
             [&] {
                 return created(std::make_unique<CSizableEnterTextDlg>(QStringLiteral("c"), QStringLiteral("p"), false,
                                                                       QString(), false, false),
                                CSizableEnterTextDlg::resourceName);
             }},
            {"Dialogs/CustomizeColumns",
             [&] {
                 auto columns = std::make_unique<CCustomizeColumnsDlg>();
                 CColumnInfo column;
                 column.tag = 0;
                 column.title = QStringLiteral("Name");
                 column.visibleIndex = column.defaultVisibleIndex = 0;
                 column.width = column.defaultWidth = 100;
                 columns->AddColumnInfo(column);
                 return created(std::move(columns), "IDD_ZOL_CUSTOMIZE_COLUMNS");
             }},
            {"Dialogs/TaskLog",
             [&] { return created(std::make_unique<CTaskLogDlg>(*task, RM_Server), CTaskLogDlg::resourceName); }},
            {"Dialogs/ChooseComputers",
             [&] {
                 return created(std::make_unique<CChooseComputersDlg>(addStations.stationNames),
                                CChooseComputersDlg::resourceName, &addStations);
             }},
            // A dialog without a page of its own opens the page of the window it belongs to.
            {"Architecture/ProcServer",
             [&] {
                 auto plain = std::make_unique<Gadra::CDialog>();
                 // Borrows the Enter Text resource but is a bare CDialog, so it has no topic of
                 // its own and the main window's topic is expected.
                 EXPECT_TRUE(plain->Create(QStringLiteral("IDD_ZOL_ENTER_TEXT"), &Frame()));
                 return plain;
             }},
        };
        PressF1(addStations.GetWidget());
        ASSERT_EQ(shown.size(), 2);
        EXPECT_EQ(shown.last().topic, QStringLiteral("Dialogs/AddStations"));
        for (const Case& c : cases) {
            // The request must add exactly one entry; without this count a dialog that ignored F1
            // would be compared with the entry of the case before it.
            const qsizetype before = shown.size();
            std::unique_ptr<Gadra::CDialog> dialog = c.open();
            ASSERT_TRUE(dialog->IsWindow()) << c.topic;
            PressF1(dialog->GetWidget());
            ASSERT_EQ(shown.size(), before + 1) << c.topic;
            EXPECT_EQ(shown.last().topic, QLatin1String(c.topic));
            EXPECT_EQ(shown.last().file, file) << c.topic;
            // Closes the window while its dialog object still exists, and before the next case
            // opens its own.
            dialog->DestroyWindow();
        }
        addStations.DestroyWindow();
        CChooseComputersDlg::SetComputerSource({});

        // Every page asked for is in the help file of that language, and the
        // background task manager's in both of its help files.
        Gadra::CHelpWindow window;
        CUnicodeString error;
        ASSERT_TRUE(window.Open(KObj::GetEXEDir() + file, error)) << error.toStdString();
        // Eleven entries by now: the main window, Add Stations and the nine cases. The main
        // window's page is among them twice, as the plain dialog asks for it too.
        for (const Shown& s : shown)
            EXPECT_TRUE(window.GetTopicPage(s.topic).isValid()) << s.topic.toStdString();
        for (const TRunMode mode : {RM_Proc, RM_User}) {
            CUnicodeString helpFile;
            CUnicodeString topic;
            // Fills both strings, but just the topic is checked: the loop below looks for it in
            // both files, whichever one the mode would choose. Two modes and two files make four
            // checks per language.
            StartupSteps::ChooseHelp(mode, helpFile, topic);
            for (const char* base : {"DocuvaneDistributed", "DocuvaneStandAlone"}) {
                Gadra::CHelpWindow other;
                ASSERT_TRUE(other.Open(HelpFileIn(KObj::GetEXEDir(), base, language), error)) << error.toStdString();
                EXPECT_TRUE(other.GetTopicPage(topic).isValid()) << topic.toStdString() << " in " << base;
            }
        }
    }
}

TEST_F(HelpTest, HelpWindowOpensAtTheTopicWithContentsIndexAndHistory)
{
    Gadra::CHtmlHelp help;
    // Named with the ending .chm, though the file opened is the .qch of the same name beside it.
    help.SetHelpFile(KObj::GetEXEDir() + QStringLiteral("DocuvaneDistributed1033.chm"));
    ASSERT_TRUE(help.ShowTopic(nullptr, QStringLiteral("Views/Stations")));
    Gadra::CHelpWindow* window = help.GetWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    QTextBrowser* browser = window->GetBrowser();
    EXPECT_TRUE(window->GetCurrentPage().path().endsWith(QLatin1String("/Views/Stations.html")))
        << window->GetCurrentPage().toString().toStdString();
    EXPECT_TRUE(browser->toPlainText().contains(QLatin1String("Allowed executors")));
    // The first topic must be the start of the history, with no start page before it to go back
    // to.
    EXPECT_FALSE(window->GetBackAction()->isEnabled());

    // A link of the page, resolved inside the help file.
    browser->setSource(browser->source().resolved(QUrl(QStringLiteral("../Dialogs/StationProperties.html"))));
    EXPECT_TRUE(browser->toPlainText().contains(QLatin1String("Maximum executors")));

    // The same window for the next topic, with the way back and forward.
    ASSERT_TRUE(help.ShowTopic(nullptr, QStringLiteral("Dialogs/TaskLog")));
    EXPECT_EQ(help.GetWindow(), window);
    EXPECT_TRUE(browser->toPlainText().contains(QLatin1String("Find Next")));
    ASSERT_TRUE(window->GetBackAction()->isEnabled());
    // The history is Stations, StationProperties, TaskLog. Two steps back reach Stations, and one
    // forward from there reaches StationProperties, not TaskLog.
    window->GetBackAction()->trigger();
    window->GetBackAction()->trigger();
    EXPECT_TRUE(window->GetCurrentPage().path().endsWith(QLatin1String("/Views/Stations.html")));
    ASSERT_TRUE(window->GetForwardAction()->isEnabled());
    window->GetForwardAction()->trigger();
    EXPECT_TRUE(window->GetCurrentPage().path().endsWith(QLatin1String("/Dialogs/StationProperties.html")));

    // A topic the file lacks: the start page.
    EXPECT_FALSE(window->ShowTopic(QStringLiteral("No/Such")));
    EXPECT_TRUE(window->GetCurrentPage().path().endsWith(QLatin1String("/index.html")));

    // Contents: every page under the start page, the current one selected.
    ASSERT_TRUE(QTest::qWaitFor([window] { return window->IsContentsReady(); }, 10000));
    QHelpContentWidget* contents = window->GetContents();
    // The start page is the single top row and the other pages hang below it.
    ASSERT_EQ(contents->model()->rowCount(), 1);
    EXPECT_GE(contents->model()->rowCount(contents->model()->index(0, 0)), 5);
    window->ShowTopic(QStringLiteral("Views/HotFolders"));
    EXPECT_EQ(contents->currentIndex(), contents->indexOf(window->GetCurrentPage()));
    EXPECT_TRUE(contents->currentIndex().isValid());
    contents->setCurrentIndex(contents->model()->index(0, 0));
    // Emitted by hand, because setCurrentIndex alone selects the entry without activating it.
    emit contents->activated(contents->model()->index(0, 0));
    EXPECT_TRUE(window->GetCurrentPage().path().endsWith(QLatin1String("/index.html")));

    // Index: look for a keyword, take the first match.
    ASSERT_TRUE(QTest::qWaitFor([window] { return window->IsIndexReady(); }, 10000));
    // Typing narrows the index to matching keywords, so row 0 of the model is then the first
    // match.
    QTest::keyClicks(window->GetIndexFilter(), QStringLiteral("Task log"));
    ASSERT_GE(window->GetIndex()->model()->rowCount(), 1);
    window->GetIndex()->setCurrentIndex(window->GetIndex()->model()->index(0, 0));
    window->GetIndex()->activateCurrentItem();
    EXPECT_TRUE(window->GetCurrentPage().path().endsWith(QLatin1String("/Dialogs/TaskLog.html")))
        << window->GetCurrentPage().toString().toStdString();

    // The German file: the same topics, in German.
    help.SetHelpFile(KObj::GetEXEDir() + QStringLiteral("DocuvaneDistributed1031.chm"));
    ASSERT_TRUE(help.ShowTopic(nullptr, QStringLiteral("Views/Stations")));
    EXPECT_TRUE(
        help.GetWindow()->GetBrowser()->toPlainText().contains(QStringLiteral("Zulässige Ausführungseinheiten")));
    EXPECT_FALSE(help.GetWindow()->GetBrowser()->toPlainText().contains(QLatin1String("Allowed executors")));
}

TEST_F(HelpTest, TheHelpWindowIsAWindowItsEntriesShowWholeAndOneClickOpensOne)
{
    Gadra::CHtmlHelp help;
    help.SetHelpFile(KObj::GetEXEDir() + QStringLiteral("DocuvaneDistributed1033.chm"));
    ASSERT_TRUE(help.ShowTopic(nullptr, QStringLiteral("Views/Stations")));
    Gadra::CHelpWindow* window = help.GetWindow();
    ASSERT_NE(window, nullptr);
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(window);
    ASSERT_NE(iface, nullptr);
    // The role is what a screen reader announces, so it is checked through the accessibility
    // interface and not through the widget's flags.
    EXPECT_EQ(iface->role(), QAccessible::Window) << "announced as a window";

    ASSERT_TRUE(QTest::qWaitFor([window] { return window->IsContentsReady(); }, 10000));
    // The widths measured and the place clicked below are real only once the window is on the
    // screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    QHelpContentWidget* contents = window->GetContents();
    QAbstractItemModel* model = contents->model();
    const QModelIndex root = model->index(0, 0);
    ASSERT_GE(model->rowCount(root), 5);
    // Gives layout work still waiting in the event queue its turn before the column is measured.
    QCoreApplication::processEvents();
    // No entry is cut: the column is as wide as the widest entry needs.
    EXPECT_EQ(contents->textElideMode(), Qt::ElideNone);
    for (int row = 0; row < model->rowCount(root); ++row) {
        const QString text = model->index(row, 0, root).data().toString();
        // An entry below the start page is set in by two indentation steps. With an indentation of
        // 20 and a text 90 wide, the column must be at least 130.
        EXPECT_GE(contents->header()->sectionSize(0),
                  2 * contents->indentation() + contents->fontMetrics().horizontalAdvance(text))
            << text.toStdString();
    }

    // One click on another entry opens its page.
    const QUrl before = window->GetCurrentPage();
    QModelIndex entry;
    // Takes the first entry that is not the current page; clicking the current one would leave the
    // page as it is and prove nothing.
    for (int row = 0; row < model->rowCount(root) && !entry.isValid(); ++row)
        if (model->index(row, 0, root) != contents->indexOf(before))
            entry = model->index(row, 0, root);
    ASSERT_TRUE(entry.isValid());
    // An entry scrolled out of view would have a rectangle outside the viewport, and the click
    // would miss it.
    contents->scrollTo(entry);
    // Sent to the viewport, which is the widget of an item view that receives the mouse and to
    // which visualRect refers.
    QTest::mouseClick(contents->viewport(), Qt::LeftButton, {}, contents->visualRect(entry).center());
    EXPECT_NE(window->GetCurrentPage(), before);
    EXPECT_EQ(contents->indexOf(window->GetCurrentPage()), entry);
}

// A window closed right after it opened, before Qt Help's contents and index
// threads have had a turn: one processor, and this thread ahead of them on it,
// so they start only once the window is being torn down.
TEST_F(HelpTest, HelpWindowClosedRightAfterOpeningLetsItsReadersFinish)
{
    // Run in a process of its own whose allocator overwrites freed memory at
    // once (no per-thread cache of freed blocks): an object read after it was
    // freed crashes that process every time, not only now and then.
    const QByteArray poisoned = "glibc.malloc.tcache_count=0:glibc.malloc.perturb=170";
    // The C library reads this variable when a process starts, so setting it here would change
    // nothing. The first run starts this same test again with the variable set; the child finds it
    // equal and goes on to the real work below.
    if (qgetenv("GLIBC_TUNABLES") != poisoned) {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("GLIBC_TUNABLES"), QString::fromLatin1(poisoned));
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        // Taken from the running test, so the filter still fits if the test is renamed.
        const testing::TestInfo* const test = testing::UnitTest::GetInstance()->current_test_info();
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=%1.%2")
                         .arg(QLatin1String(test->test_suite_name()), QLatin1String(test->name()))});
        ASSERT_TRUE(child.waitForFinished(60000));
        const std::string output = child.readAll().toStdString();
        // A crash shows as an exit status other than NormalExit, a failed check as an exit code
        // other than 0; both print the child's output.
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output;
        EXPECT_EQ(child.exitCode(), 0) << output;
        return;
    }
    // The processors and the scheduling in force now are kept, to be put back on the ways out
    // below.
    cpu_set_t before;
    ASSERT_EQ(sched_getaffinity(0, sizeof before, &before), 0);
    int policy = 0;
    sched_param priority{};
    ASSERT_EQ(pthread_getschedparam(pthread_self(), &policy, &priority), 0);
    cpu_set_t one;
    CPU_ZERO(&one);
    // Threads started from here on inherit this one processor, so they cannot run beside this
    // thread on another.
    CPU_SET(sched_getcpu(), &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    sched_param first{};
    // The lowest SCHED_FIFO priority is enough: it goes ahead of ordinary threads, and a thread of
    // equal priority has to wait until this one blocks or yields.
    first.sched_priority = sched_get_priority_min(SCHED_FIFO);
    if (pthread_setschedparam(pthread_self(), SCHED_FIFO, &first) != 0) {
        // The processors were already narrowed, so they are restored before the test is skipped.
        sched_setaffinity(0, sizeof before, &before);
        GTEST_SKIP() << "no right to change the scheduling";
    }
    // Each round opens a window and destroys it at the closing brace, with no event loop in
    // between, so the destructor meets readers that have hardly begun.
    for (int i = 0; i < 20; ++i) {
        Gadra::CHelpWindow window;
        CUnicodeString error;
        if (!window.Open(KObj::GetEXEDir() + QStringLiteral("DocuvaneDistributed1033.qch"), error)) {
            ADD_FAILURE() << error.toStdString();
            // Leaves the loop, not the test, so that the scheduling below is still restored.
            break;
        }
    }
    pthread_setschedparam(pthread_self(), policy, &priority);
    sched_setaffinity(0, sizeof before, &before);
}

TEST_F(HelpTest, HelpAskedForInAModalDialogOpensOverIt)
{
    Gadra::CHtmlHelp help;
    help.SetHelpFile(KObj::GetEXEDir() + QStringLiteral("DocuvaneDistributed1033.chm"));
    CMonitorSettingsDlg dialog(app->GetMonitorSettings());
    ASSERT_TRUE(dialog.Create(QLatin1String(CMonitorSettingsDlg::resourceName)));
    QWidget* const dialogWidget = dialog.GetWidget();
    QWidget* parentSeen = nullptr;
    bool visible = false;
    // A timer of zero waits until DoModal runs its event loop, so the lambda acts while the dialog
    // is really modal.
    QTimer::singleShot(0, [&] {
        ASSERT_EQ(QApplication::activeModalWidget(), dialogWidget);
        ASSERT_TRUE(help.ShowTopic(&dialog, dialog.GetHelpTopic()));
        // A window of the modal dialog's own is not blocked by it.
        parentSeen = help.GetWindow()->parentWidget();
        visible = help.GetWindow()->isVisible();
        // Lets DoModal return; the checks follow after it.
        dialog.EndDialog(Gadra::IDC_CANCEL);
    });
    dialog.DoModal();
    EXPECT_EQ(parentSeen, dialogWidget);
    // Uses the value taken inside the dialog.
    EXPECT_TRUE(visible);
    // The dialog is gone, and its help window with it; the next one stands alone.
    EXPECT_EQ(help.GetWindow(), nullptr);
    ASSERT_TRUE(help.ShowTopic(nullptr, QStringLiteral("index")));
    EXPECT_EQ(help.GetWindow()->parentWidget(), nullptr);
}

TEST_F(HelpTest, MissingOrBrokenHelpFileIsSaidPlainly)
{
    QTemporaryDir folder;
    Gadra::CHtmlHelp help;
    help.SetHelpFile(folder.filePath(QStringLiteral("DocuvaneDistributed1033.chm")));
    // The help file is set with the ending .chm, but the file looked for, and named in the
    // message, is the .qch. The folder is new and empty, so it cannot be there.
    const QString wanted = folder.filePath(QStringLiteral("DocuvaneDistributed1033.qch"));
    EXPECT_FALSE(help.ShowTopic(nullptr, QStringLiteral("Architecture/ProcServer")));
    ASSERT_EQ(prompts.GetCount(), 1);
    EXPECT_EQ(prompts.Last().text, KObj::CMessage("MSG_GADRA_HELP_FILE_MISSING", wanted).GetText());
    EXPECT_EQ(prompts.Last().flags, unsigned(Gadra::MB_OK | Gadra::MB_ICONERROR));

    // Now a file of the wanted name exists, so the second attempt gets past the missing-file
    // message and fails on reading.
    QFile broken(wanted);
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a help file");
    broken.close();
    EXPECT_FALSE(help.ShowTopic(nullptr, QStringLiteral("Architecture/ProcServer")));
    ASSERT_EQ(prompts.GetCount(), 2);
    // The expected text is built with an empty detail and compared as a beginning, so whatever
    // reason follows it is left open.
    EXPECT_TRUE(
        prompts.Last().text.startsWith(KObj::CMessage("MSG_GADRA_HELP_FILE_UNREADABLE", wanted, QString()).GetText()))
        << prompts.Last().text.toStdString();
    // Neither failure leaves an empty help window behind.
    EXPECT_EQ(help.GetWindow(), nullptr);
}

} // namespace
