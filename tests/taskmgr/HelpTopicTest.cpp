// F1 in the background task manager window, in both run modes, and in its
// priority dialog opens the help at the run mode's page, which every help
// file has.

#include "CHelpWindow.h"
#include "CHtmlHelp.h"
#include "KFactory.h"
#include "SetPriorityDialog.h"
#include "TaskManagerFixture.h"

#include <QTest>

using namespace taskmgrtest;

namespace {

class TaskManagerHelpTest : public TaskManagerFixture {};

// The key click goes to a window that must already be active, hence the wait. A failed wait leaves
// only this helper, so the caller carries on and the topic comparison then fails too.
void PressF1(QWidget* window)
{
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    QTest::keyClick(window, Qt::Key_F1);
}

TEST_F(TaskManagerHelpTest, F1InTheWindowAndItsPriorityDialogOpensTheRunModesPage)
{
    // Both services run before the loop because the first case connects to the user service and
    // the second to the station.
    StartUserService();
    StartStation();
    Gadra::CHtmlHelp help;
    help.SetHelpFile(KObj::GetEXEDir() + QStringLiteral("DocuvaneDistributed1033.chm"));
    QStringList shown;
    // The recorder keeps the topic, ignores the URL and returns true as a successful launch would,
    // so no viewer is needed.
    const auto previous = Gadra::CHtmlHelp::SetLauncher([&shown](const QUrl&, const QString& topic) {
        shown.append(topic);
        return true;
    });
    struct Case {
        TRunMode mode;
        const char* topic;
    };
    for (const Case c : {Case{RM_User, "Operator_work/bg_task_manager"}, Case{RM_Proc, "Architecture/ProcStation"}}) {
        SCOPED_TRACE(c.mode);
        shown.clear();
        TestTaskDialog& window = Open(c.mode, c.mode == RM_Proc ? station->GetAddress() : QString());
        ASSERT_TRUE(window.IsWindow());
        PressF1(window.GetWidget());
        // The priority dialog has no page of its own: its window's.
        CSetPriorityDialog priority(1);
        ASSERT_TRUE(priority.Create(QLatin1String(CSetPriorityDialog::resourceName), &window));
        PressF1(priority.GetWidget());
        priority.DestroyWindow();
        // One entry comes from the window and one from the priority dialog. As the list is cleared
        // for each case, a missing or doubled launch fails as well as a wrong topic.
        EXPECT_EQ(shown, (QStringList{QLatin1String(c.topic), QLatin1String(c.topic)}));

        // The recorder accepts any topic, so the page itself is looked up in each of the four help
        // files.
        for (const char* file : {"DocuvaneDistributed1033", "DocuvaneStandAlone1033", "DocuvaneDistributed1031",
                                 "DocuvaneStandAlone1031"}) {
            Gadra::CHelpWindow pages;
            KObj::CUnicodeString error;
            ASSERT_TRUE(pages.Open(KObj::GetEXEDir() + QLatin1String(file) + QStringLiteral(".qch"), error))
                << error.toStdString();
            EXPECT_TRUE(pages.GetTopicPage(QLatin1String(c.topic)).isValid()) << file;
        }
        // The window reference points into the fixture's dialog and dangles after the reset, so
        // the window is destroyed first.
        window.DestroyWindow();
        dialog.reset();
    }
    Gadra::CHtmlHelp::SetLauncher(previous);
}

} // namespace
