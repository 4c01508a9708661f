// The update list view: which menu a right-click opens (header or rows, with
// and without the columns menu), its two commands, and creation in a frame.

#include "UpdateListView.h"
#include "CMenu.h"
#include "CustomizeColumnsDlg.h"
#include "GadraResource.h"
#include "KException.h"
#include "testing/CModalScript.h"

#include <QApplication>
#include <QHeaderView>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

using namespace KObj;

// Runs a small update list inside a recording frame, feeds it right-clicks, commands and keys, and
// checks the menu, handler or reload that follows. MakeView creates the view, adds two columns and
// reloads once, so a count of 1 is the starting point and 2 means the action refilled the list. No
// menu really pops up: MenuRecorder hooks the call, notes its arguments and returns the command to
// act on. Dialogs are answered by a CModalScript that has to exist before the command opening
// them. PrintTo stands in Qt's namespace because GoogleTest finds it by argument-dependent lookup.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

namespace {

class TestListView : public CUpdateListView {
public:
    TestListView(int type, bool columnsMenu)
    {
        // Both settings are in place before Create runs, so a view's kind and its columns menu are
        // fixed from the start of each test.
        viewType = type;
        columnsMenuEnabled = columnsMenu;
    }
    void Update(MonitorSettingsUpdater*, MonitorTasksUpdater*, MonitorStationsUpdater*) override {}
    void Reload() override
    {
        ++reloads;
        // The order is neither ascending (a, b, c) nor descending (c, b, a), so the first row
        // tells unsorted data from either sort. Rows are appended without clearing: three rows
        // after a second reload mean that the caller emptied the list first.
        for (const char* name : {"b", "a", "c"}) {
            const int row = InsertItem(GetItemCount(), {}, -1, GetItemCount());
            SetCellText(row, 0, name);
        }
    }
    void LoadTestAccelerators() { LoadAccelerators(QStringLiteral("IDR_ZOL_TEST_ACC")); }
    int reloads = 0;
};

// A frame that records the commands reaching it.
class RecordingFrame : public Gadra::CWnd {
public:
    const Gadra::CMessageMap* GetMessageMap() const override
    {
        // Built on the base class's map with one command added. It is static because its address
        // is returned and has to outlive the call.
        static const Gadra::CMessageMap map =
            Gadra::CMessageMap(CWnd::GetMessageMap()).Command(40999, &RecordingFrame::OnTestCommand);
        return &map;
    }
    void OnTestCommand() { ++commands; }
    int commands = 0;
};

// Records the menus that would pop up and chooses a command from them.
struct MenuRecorder {
    struct Shown {
        QString name;
        Gadra::CWnd* owner;
        int x, y;
        unsigned flags;
    };
    QList<Shown> shown;
    // The hook returns this as the user's choice; set it before the menu opens. The initial 0
    // stands for no command chosen.
    int choose = 0;
    Gadra::TTrackPopupMenuHook previous;

    MenuRecorder()
    {
        // The hook captures this recorder's address, so the recorder must stay where it was built.
        // The hook it replaces is kept, and the destructor puts it back before the address goes
        // stale.
        previous = Gadra::SetTrackPopupMenuHook(
            [this](const Gadra::CMenu& menu, uint32 flags, int x, int y, Gadra::CWnd& owner) {
                shown.append({menu.GetName(), &owner, x, y, flags});
                return choose;
            });
    }
    ~MenuRecorder() { Gadra::SetTrackPopupMenuHook(previous); }
};

class UpdateListViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        frameWidget.resize(600, 400);
        frame.Attach(&frameWidget, false);
    }
    void TearDown() override { frame.Detach(); }

    std::unique_ptr<TestListView> MakeView(int type, bool columnsMenu)
    {
        auto view = std::make_unique<TestListView>(type, columnsMenu);
        view->Create(&frame);
        view->AddColumn(0, "Name", CA_Left, 0.5);
        view->AddColumn(1, "Size", CA_Right, 0.3);
        // Create leaves the list hidden, so it is shown here; the header position and focus tests
        // need a list that is laid out and visible.
        view->GetListView()->show();
        frameWidget.show();
        view->Reload();
        return view;
    }

    // Declared before the frame and so destroyed after it; TearDown has already detached the two
    // by then.
    QWidget frameWidget;
    RecordingFrame frame;
};

} // namespace

TEST_F(UpdateListViewTest, CreatesAHiddenReportListInTheFrame)
{
    TestListView view(3, true);
    // A null frame is refused without spoiling the view: the same object is created properly on
    // the next line.
    EXPECT_THROW(view.Create(nullptr), CInternalError);
    view.Create(&frame);
    EXPECT_EQ(view.GetFrame(), &frame);
    EXPECT_EQ(view.GetListView()->parentWidget(), &frameWidget);
    // isVisible would be false anyway, as the frame widget is not shown yet. isVisibleTo asks
    // whether the list would appear along with its parent.
    EXPECT_FALSE(view.GetListView()->isVisibleTo(&frameWidget));
    EXPECT_EQ(view.GetListView()->geometry(), frameWidget.rect());
    const unsigned expected = Gadra::LVS_EX_SUBITEMIMAGES | Gadra::LVS_EX_HEADERDRAGDROP | Gadra::LVS_EX_FULLROWSELECT |
                              Gadra::LVS_EX_LABELTIP;
    EXPECT_EQ(view.GetExtendedStyle(), expected);
    EXPECT_EQ(view.GetParentWnd(), &frame) << "commands go on to the frame";
}

TEST_F(UpdateListViewTest, RightClickOpensTheColumnsMenuOnTheHeaderAndTheActionsMenuOnTheRows)
{
    struct Case {
        int viewType;
        bool columnsMenu;
        bool onHeader;
        const char* menu; // empty: none
        bool ownedByFrame;
    };
    // With the columns menu off, a click on the header opens nothing rather than falling back on
    // the actions menu. The columns menu belongs to the list, which handles its commands, while
    // the actions menus belong to the frame.
    const Case cases[] = {
        {3, true, true, "IDR_ZOL_COLUMNS_POPUP_MENU", false},
        {3, true, false, "IDR_ZOL_AML_STATIONS", true},
        {5, false, true, "", false},
        {5, false, false, "IDR_ZOL_AML_HOT_FOLDERS", true},
        {1, false, true, "", false},
        {1, false, false, "IDR_ZOL_AM_SERVER", true},
        {2, true, false, "IDR_ZOL_AM_SERVER", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("view %1, header %2").arg(c.viewType).arg(c.onHeader).toStdString());
        auto view = MakeView(c.viewType, c.columnsMenu);
        MenuRecorder menus;
        const QRect header = view->GetHeaderScreenRect();
        ASSERT_FALSE(header.isEmpty());
        // Screen coordinates: the row case aims 20 pixels below the header's last line, in the
        // same column.
        const QPoint at = c.onHeader ? header.center() : QPoint(header.center().x(), header.bottom() + 20);
        view->OnContextMenu(at.x(), at.y());
        if (!*c.menu) {
            EXPECT_TRUE(menus.shown.isEmpty());
            continue;
        }
        ASSERT_EQ(menus.shown.size(), 1);
        EXPECT_EQ(menus.shown[0].name, c.menu);
        EXPECT_EQ(menus.shown[0].owner, c.ownedByFrame ? &frame : static_cast<Gadra::CWnd*>(view.get()));
        EXPECT_EQ(menus.shown[0].x, at.x());
        EXPECT_EQ(menus.shown[0].y, at.y());
        EXPECT_TRUE(menus.shown[0].flags & Gadra::TPM_RIGHTBUTTON);
    }
}

TEST_F(UpdateListViewTest, AKeyboardRequestOpensTheActionsMenu)
{
    auto view = MakeView(3, true);
    MenuRecorder menus;
    // A position of -1, -1 is the Windows convention for a context menu asked for by keyboard. It
    // leads to the actions menu even though the columns menu is enabled.
    view->OnContextMenu(-1, -1);
    ASSERT_EQ(menus.shown.size(), 1);
    EXPECT_EQ(menus.shown[0].name, "IDR_ZOL_AML_STATIONS");
}

TEST_F(UpdateListViewTest, TheTasksViewAndUnknownKindsBringTheirOwnActionsMenu)
{
    for (int type : {4, 0, 6}) {
        auto view = MakeView(type, true);
        EXPECT_THROW(view->ShowActionsMenu(1, 1), CInternalError) << type;
    }
}

TEST_F(UpdateListViewTest, ResetSortClearsTheArrowsAndRefillsInTheDataOrder)
{
    auto view = MakeView(3, true);
    view->Sort(0, true, true);
    // Makes sure that there is an arrow to clear; otherwise the checks after the reset could pass
    // without it doing anything.
    ASSERT_TRUE(view->GetHeaderItemFormat(0) & Gadra::HDF_SORTDOWN);
    EXPECT_TRUE(view->ExecuteCommand(ID_ZOL_RESET_SORT));
    EXPECT_EQ(view->GetSortColumn(), -1);
    EXPECT_FALSE(view->IsSortDescending());
    EXPECT_EQ(view->GetHeaderItemFormat(0) & (Gadra::HDF_SORTUP | Gadra::HDF_SORTDOWN), 0);
    EXPECT_EQ(view->reloads, 2);
    ASSERT_EQ(view->GetItemCount(), 3);
    EXPECT_EQ(view->GetCellText(0, 0), "b");
}

TEST_F(UpdateListViewTest, CustomizeFromTheColumnsMenuThenCancelLeavesRowsAndColumns)
{
    auto view = MakeView(3, true);
    MenuRecorder menus;
    menus.choose = ID_ZOL_CUSTOMIZE_COLUMNS;
    // Set up before the right-click, because the dialog runs and closes inside OnContextMenu, once
    // the hook has returned the customize command.
    Gadra::CModalScript cancel(
        [](QWidget* modal) { Gadra::CWnd::FromWidget(modal)->ExecuteCommand(Gadra::IDC_CANCEL); });
    const QRect header = view->GetHeaderScreenRect();
    view->OnContextMenu(header.center().x(), header.center().y());
    ASSERT_EQ(menus.shown.size(), 1);
    EXPECT_TRUE(cancel.HasRun()) << "the customize dialog came up";
    EXPECT_EQ(view->reloads, 1);
    EXPECT_EQ(view->GetItemCount(), 3);
    EXPECT_EQ(view->GetColumnCount(), 2);
}

TEST_F(UpdateListViewTest, CustomizeWithOkReloadsTheRows)
{
    auto view = MakeView(3, true);
    Gadra::CModalScript ok([](QWidget* modal) { Gadra::CWnd::FromWidget(modal)->ExecuteCommand(Gadra::IDC_OK); });
    EXPECT_TRUE(view->ExecuteCommand(ID_ZOL_CUSTOMIZE_COLUMNS));
    EXPECT_TRUE(ok.HasRun()) << "the customize dialog came up";
    // OK reloads even though the script changed no column, whereas Cancel in the test above leaves
    // the count at 1.
    EXPECT_EQ(view->reloads, 2);
    EXPECT_EQ(view->GetItemCount(), 3);
}

TEST_F(UpdateListViewTest, AcceleratorsWorkWhileTheListHasTheFocus)
{
    auto view = MakeView(3, true);
    view->LoadTestAccelerators();
    frameWidget.activateWindow();
    view->GetListView()->setFocus();
    // Activation and focus take effect through events, so they are processed before the focus is
    // asserted. Without focus the key presses would prove nothing about the accelerators.
    QApplication::processEvents();
    ASSERT_TRUE(view->GetListView()->hasFocus());
    QTest::keyClick(view->GetListView(), Qt::Key_Delete);
    EXPECT_EQ(frame.commands, 1) << "a frame command goes to the frame";
    QTest::keyClick(view->GetListView(), Qt::Key_R, Qt::ControlModifier);
    EXPECT_EQ(view->reloads, 2) << "the list's own command stays with it";
}
