// Frames: the splitter's first pane, saved layouts, rebar bands, the status
// bar's default text, key pre-translation, and destruction order.

#include "GadraFixture.h"

#include "CDocking.h"
#include "CReBar.h"
#include "CSplitterWindow.h"
#include "CStatusBar.h"
#include "CToolBar.h"

#include <QApplication>
#include <QMainWindow>
#include <QScreen>
#include <QTest>
#include <QToolBar>

namespace GadraTest {

namespace {

// Runs a real frame window with a two-pane splitter through its life and checks the state it
// reports after each step. The fixture builds the frame, splits it and puts two focusable panes
// into it before each test, leaving it unshown; tests that depend on real geometry or focus show
// it themselves. The frame and both panes write their destroy callbacks into one list held by the
// frame, so the order across windows can be compared as a whole. The frame also counts key
// messages and switches panes on Tab, which shows whether keys reach it before the focused widget.
class CPaneWnd : public CWnd {
public:
    void Create(CWnd& parent)
    {
        auto* widget = new QWidget(parent.GetWidget());
        widget->setFocusPolicy(Qt::StrongFocus);
        Attach(widget, true);
    }
    void OnDestroy() override { log->append(QStringLiteral("destroy pane")); }
    void OnNcDestroy() override { log->append(QStringLiteral("final pane")); }
    // Points to the frame's list and must be set before the pane's window is destroyed, since both
    // callbacks write through it unchecked.
    QStringList* log = nullptr;
};

class CTestSplitter : public CSplitterWindow, public CDocking {
public:
    bool PreTranslateMessage(TMsg& msg) override
    {
        // Counted before Tab is singled out, so a Tab adds to the count too.
        if (msg.message == WM_KEYDOWN)
            ++keyMessages;
        if (msg.message == WM_KEYDOWN && msg.wParam == VK_TAB) {
            // Toggles between the two panes: from 0 to 1, from 1 back to 0. Returning true marks
            // the key as taken, and the base class does not see it.
            SetActivePane(GetActivePane() == 0 ? 1 : 0);
            return true;
        }
        return CSplitterWindow::PreTranslateMessage(msg);
    }
    void OnDestroy() override { log.append(QStringLiteral("destroy frame")); }
    void OnNcDestroy() override
    {
        log.append(QStringLiteral("final frame"));
        CSplitterWindow::OnNcDestroy();
    }
    QStringList log;
    int keyMessages = 0;
};

class FrameTest : public GadraFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(frame.Create(7, QStringLiteral("Frame"), nullptr, QRect(100, 100, 800, 500)));
        ASSERT_TRUE(frame.MakeSplitter(16));
        left.log = right.log = &frame.log;
        left.Create(frame);
        right.Create(frame);
        frame.SetPane(0, left);
        frame.SetPane(1, right);
    }
    // Runs after the test that destroys the frame itself as well, so DestroyWindow has to bear a
    // second call.
    void TearDown() override { frame.DestroyWindow(); }
    void ShowAndActivate()
    {
        frame.ShowWindow(SW_SHOW);
        frame.GetWidget()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.GetWidget()));
        QApplication::processEvents();
    }

    // Declared before the panes, so it is destructed after them and the list they point to
    // outlives them.
    CTestSplitter frame;
    CPaneWnd left;
    CPaneWnd right;
};

TEST_F(FrameTest, FirstPaneWidthSetBeforeShowingHolds)
{
    frame.SetFirstPaneWidth(220);
    EXPECT_EQ(frame.GetFirstPaneWidth(), 220);
    ShowAndActivate();
    EXPECT_EQ(frame.GetFirstPaneWidth(), 220);
    frame.SetFirstPaneWidth(0);
    EXPECT_EQ(frame.GetFirstPaneWidth(), 0);
    frame.SetFirstPaneWidth(150);
    EXPECT_EQ(frame.GetFirstPaneWidth(), 150);
}

TEST_F(FrameTest, LayoutRoundTripAndGarbage)
{
    ShowAndActivate();
    frame.SetFirstPaneWidth(300);
    const CUnicodeString layout = frame.SaveLayout();
    ASSERT_FALSE(layout.isEmpty());
    // Moves the width away from the saved 300, so that finding 300 again proves the restore did
    // it.
    frame.SetFirstPaneWidth(120);
    EXPECT_TRUE(frame.RestoreLayout(layout));
    QApplication::processEvents();
    EXPECT_EQ(frame.GetFirstPaneWidth(), 300);
    for (const CUnicodeString& bad : {QStringLiteral(""), QStringLiteral("not a layout"), QStringLiteral("AAAA")}) {
        EXPECT_FALSE(frame.RestoreLayout(bad)) << bad.toStdString();
        EXPECT_EQ(frame.GetFirstPaneWidth(), 300);
    }
}

TEST_F(FrameTest, RestoredWindowIsClampedToTheAvailableScreen)
{
    ShowAndActivate();
    const QRect available = frame.GetWidget()->screen()->availableGeometry();
    // Saved on a larger screen, or moved off this one.
    const struct {
        const char* name;
        QRect saved;
    } cases[] = {
        {"larger than the screen", QRect(available.topLeft(), available.size() * 2)},
        {"off the right and bottom edges", QRect(available.bottomRight() - QPoint(50, 50), QSize(400, 300))},
        {"fits", QRect(available.topLeft() + QPoint(10, 10), QSize(400, 300))},
    };
    // On a 1920x1080 area at the origin, the second case starts at (1869, 1029) and is 400 wide,
    // so it reaches x = 2268, past the last column 1919.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        frame.GetWidget()->setGeometry(c.saved);
        QApplication::processEvents();
        const CUnicodeString layout = frame.SaveLayout();
        // A small window in the corner, so that a restore that did nothing would fail the size
        // check of the fitting case.
        frame.GetWidget()->setGeometry(QRect(available.topLeft(), QSize(300, 200)));
        ASSERT_TRUE(frame.RestoreLayout(layout));
        QApplication::processEvents();
        // frameGeometry counts the title bar and borders too, so these must also lie on the
        // screen.
        const QRect restored = frame.GetWidget()->frameGeometry();
        EXPECT_TRUE(available.contains(restored))
            << restored.x() << "," << restored.y() << " " << restored.width() << "x" << restored.height();
        if (available.contains(c.saved)) {
            EXPECT_EQ(frame.GetWidget()->size(), c.saved.size()) << "a window that fits keeps its size";
        }
    }
}

TEST_F(FrameTest, BandsKeepTheVisibilityTheProgramGaveThem)
{
    CReBar reBar;
    CToolBar main;
    CToolBar other;
    ASSERT_TRUE(reBar.Create(frame));
    ASSERT_TRUE(main.Create(frame, QStringLiteral("TEST_TOOLBAR")));
    ASSERT_TRUE(other.Create(frame, QStringLiteral("TEST_TOOLBAR")));
    reBar.AddBand(0, main, {}, RBBS_BREAK);
    // The second band has id 2, not 1: ShowBand below goes by this id, not by position, and throws
    // for 9, which was never added.
    reBar.AddBand(2, other, QStringLiteral("Band:"), 0);
    frame.DockReBar(reBar, DOCK_TOP, 16);
    ShowAndActivate();
    const CUnicodeString withBoth = frame.SaveLayout();
    reBar.ShowBand(2, false);
    EXPECT_FALSE(reBar.IsBandVisible(2));
    EXPECT_FALSE(other.GetToolBar()->isVisible());
    EXPECT_TRUE(main.GetToolBar()->isVisible());
    // The layout was saved with both bands visible, yet restoring it succeeds without bringing
    // back the band hidden since.
    EXPECT_TRUE(frame.RestoreLayout(withBoth));
    EXPECT_FALSE(other.GetToolBar()->isVisible());
    EXPECT_THROW(reBar.ShowBand(9, true), KObj::CInternalError);
    // The toolbars are locals and end before TearDown destroys the frame, so their windows go
    // first.
    main.DestroyWindow();
    other.DestroyWindow();
}

TEST_F(FrameTest, StatusBarShowsTheDefaultTextWhenEmpty)
{
    CStatusBar statusBar;
    ASSERT_TRUE(statusBar.Create(frame));
    frame.DockStatusBar(statusBar, DOCK_BOTTOM, 16);
    statusBar.AddTextPane();
    statusBar.SetDefaultMessageText(QStringLiteral("Ready"));
    EXPECT_EQ(statusBar.GetShownText(0), QStringLiteral("Ready"));
    statusBar.SetPaneText(0, QStringLiteral("Working"));
    EXPECT_EQ(statusBar.GetShownText(0), QStringLiteral("Working"));
    // An empty pane text uncovers the default again; setting a text did not replace it.
    statusBar.SetPaneText(0, {});
    EXPECT_EQ(statusBar.GetShownText(0), QStringLiteral("Ready"));
}

// A failure text longer than the screen is wide (a lost server's) is cut in
// the bar: the frame keeps its size and place.
TEST_F(FrameTest, ALongStatusTextLeavesTheFrameAsItWas)
{
    CStatusBar statusBar;
    ASSERT_TRUE(statusBar.Create(frame));
    frame.DockStatusBar(statusBar, DOCK_BOTTOM, 16);
    statusBar.AddTextPane();
    statusBar.SetPaneText(0, QStringLiteral("Connected"));
    ShowAndActivate();
    const QRect before = frame.GetWidget()->geometry();
    // 16 characters plus 400 times 19 make 7616. The tags must come back literally from
    // GetShownText.
    const QString text =
        QStringLiteral("Refresh failed: ") + QString(QStringLiteral("no answer <b>x</b> ")).repeated(400);
    statusBar.SetPaneText(0, text);
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_EQ(frame.GetWidget()->geometry(), before);
    // A minimum width grown with the text would force the frame wider at a later layout, even if
    // its geometry still held now.
    EXPECT_LT(frame.GetWidget()->minimumSizeHint().width(), before.width());
    EXPECT_EQ(statusBar.GetShownText(0), text) << "the whole text, for screen readers";
}

TEST_F(FrameTest, TabGoesToTheFramesPreTranslateMessage)
{
    ShowAndActivate();
    frame.SetActivePane(0);
    ASSERT_EQ(frame.GetActivePane(), 0);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(frame.GetActivePane(), 1);
    // The focus widget is asked for anew, as the first Tab moved the active pane.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(frame.GetActivePane(), 0);
    // Each key is offered once, also one nobody takes.
    frame.keyMessages = 0;
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_X);
    EXPECT_EQ(frame.keyMessages, 1);
}

TEST_F(FrameTest, DestroyRunsOuterFirstThenInnerFinalFirst)
{
    frame.DestroyWindow();
    // Both panes write the same words, so the order between left and right is left open.
    EXPECT_EQ(frame.log, (QStringList{QStringLiteral("destroy frame"), QStringLiteral("destroy pane"),
                                      QStringLiteral("destroy pane"), QStringLiteral("final pane"),
                                      QStringLiteral("final pane"), QStringLiteral("final frame")}));
    EXPECT_FALSE(left.IsWindow());
    EXPECT_FALSE(frame.IsWindow());
}

} // namespace

} // namespace GadraTest
