// The list control's window: the view mirrors the model's selection both
// ways, keeps its selection through a sort, and attaches to a dialog's list
// in place of the template's widget.

#include "CListCtrl.h"
#include "KException.h"

#include <QHeaderView>
#include <QScreen>
#include <QStyleOptionHeader>
#include <QTest>
#include <QTextDocumentFragment>
#include <QToolTip>
#include <QTreeView>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace Gadra;

// GoogleTest finds PrintTo by argument-dependent lookup, so the overload has to sit in the
// namespace of QString. The Qt macros open that namespace when Qt is built with one and expand to
// nothing otherwise. With it, a failed comparison prints the text in quotes.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

namespace {

// Overrides four of the control's event hooks and writes what they receive into one list of
// strings. Because all of them share that list, comparing it checks the arguments and the order of
// the events together.
class RecordingList : public CListCtrl {
public:
    QStringList calls;

protected:
    void OnColumnClick(int column) override { calls.append(QStringLiteral("click %1").arg(column)); }
    void OnContextMenu(int x, int y) override { calls.append(QStringLiteral("menu %1 %2").arg(x).arg(y)); }
    void OnLButtonDblClk(int row) override { calls.append(QStringLiteral("dblclk %1").arg(row)); }
    // Asks the control for its columns from inside the hook, so the recorded text proves that the
    // header can still be read at that moment. Column 0 has to exist when this runs.
    void OnDestroy() override
    {
        calls.append(QStringLiteral("destroy %1 columns, width %2").arg(GetColumnCount()).arg(GetColumnWidth(0)));
    }
};

// Item texts count down while item data count up: with 5 rows, row 0 is "item 5" with data 0 and
// row 4 is "item 1" with data 4. An ascending sort by text therefore reverses the rows, and the
// item data still tells which row was which.
void Fill(CListCtrl& list, int rows)
{
    list.InsertColumn(0, "Name", HDF_LEFT, 120);
    list.InsertColumn(1, "Size", HDF_RIGHT, 60);
    for (int i = 0; i < rows; ++i) {
        const int row = list.InsertItem(list.GetItemCount(), QStringLiteral("item %1").arg(rows - i), -1, i);
        list.SetItemText(row, 1, QString::number(i));
    }
}

// The point is in viewport coordinates, so clicks at it must be sent to view->viewport() and not
// to the view itself, whose origin differs by the frame and the header.
QPoint RowCenter(QTreeView* view, int row)
{
    return view->visualRect(view->model()->index(row, 0)).center();
}

} // namespace

TEST(ListCtrl, CreatesAReportListWithQtSortingOff)
{
    QWidget parent;
    CListCtrl list;
    // The refused call must leave the object usable, since the next line creates the window with
    // the same list.
    EXPECT_FALSE(list.CreateListWindow(&parent, QRect(0, 0, 300, 200), 0)) << "only the report style";
    ASSERT_TRUE(list.CreateListWindow(&parent, QRect(0, 0, 300, 200), LVS_REPORT | LVS_SHOWSELALWAYS));
    QTreeView* view = list.GetListView();
    EXPECT_TRUE(view->uniformRowHeights());
    EXPECT_FALSE(view->rootIsDecorated());
    EXPECT_FALSE(view->isSortingEnabled());
    EXPECT_FALSE(view->isVisible());
    EXPECT_EQ(view->selectionBehavior(), QAbstractItemView::SelectRows);
    // contentsRect() leaves out the frame, so the client size is smaller than the 300 by 200 asked
    // for whenever the style draws one.
    EXPECT_EQ(list.GetClientRect().size(), view->contentsRect().size());
    list.SetExtendedStyle(LVS_EX_HEADERDRAGDROP);
    EXPECT_TRUE(view->header()->sectionsMovable());
    list.ModifyListStyle(0, LVS_SINGLESEL);
    EXPECT_EQ(view->selectionMode(), QAbstractItemView::SingleSelection);
}

// Drives one selection from both sides in turn. The steps build on each other: the rows selected
// by the Shift-click are the ones that the sort must carry along.
TEST(ListCtrl, SelectionIsTheSameSeenFromTheModelAndFromTheView)
{
    QWidget parent;
    parent.resize(400, 300);
    RecordingList list;
    ASSERT_TRUE(list.CreateListWindow(&parent, QRect(0, 0, 400, 300), LVS_REPORT));
    list.SetExtendedStyle(LVS_EX_FULLROWSELECT);
    Fill(list, 5);
    QTreeView* view = list.GetListView();
    view->show();
    parent.show();
    // Row rectangles and mouse events need a view that is laid out and on screen, hence the wait
    // before the first click.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));

    // Program to view.
    list.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
    list.SetItemState(3, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    QCoreApplication::processEvents(); // the view takes the selection in one pass
    // Row 1 was selected without the focus flag and row 3 with it, so both are selected but the
    // current index is on row 3.
    EXPECT_TRUE(view->selectionModel()->isRowSelected(1, {}));
    EXPECT_TRUE(view->selectionModel()->isRowSelected(3, {}));
    EXPECT_EQ(view->currentIndex().row(), 3);
    EXPECT_EQ(list.GetNextItem(-1, LVNI_FOCUSED), 3);

    // User to model: a plain click selects one row and moves the mark there.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, RowCenter(view, 2));
    EXPECT_EQ(list.GetSelectedCount(), 1);
    EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), 2);
    EXPECT_EQ(list.GetSelectionMark(), 2);
    // Shift-click extends and keeps the mark at its anchor.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ShiftModifier, RowCenter(view, 4));
    // Rows 2, 3 and 4 are selected now: the anchor from the plain click, the clicked row and the
    // one between.
    EXPECT_EQ(list.GetSelectedCount(), 3);
    EXPECT_EQ(list.GetSelectionMark(), 2);

    // A sort keeps the selection on the same rows in both.
    const int32 before = list.GetItemData(list.GetNextItem(-1, LVNI_SELECTED));
    // The comparator gets row numbers and reads the texts back from the list, so the rows must
    // stay where they are until comparing is done.
    list.SortItemsEx([&](int a, int b) { return QString::compare(list.GetItemText(a, 0), list.GetItemText(b, 0)); });
    EXPECT_EQ(list.GetItemText(0, 0), "item 1");
    QList<int32> selectedData;
    for (int row = list.GetNextItem(-1, LVNI_SELECTED); row != -1; row = list.GetNextItem(row, LVNI_SELECTED)) {
        selectedData.append(list.GetItemData(row));
        EXPECT_TRUE(view->selectionModel()->isRowSelected(row, {}));
    }
    // Data 2, 3 and 4 were selected at rows 2 to 4; after the reversal they are at rows 2, 1 and
    // 0, so walking downwards gives 4, 3, 2.
    EXPECT_EQ(selectedData, QList<int32>({4, 3, 2}));
    EXPECT_TRUE(selectedData.contains(before));
    // Row 2 is the middle of five and keeps its number in the reversal, so the mark is checked by
    // the item data it points to.
    EXPECT_EQ(list.GetItemData(list.GetSelectionMark()), 2);

    // Deselecting every row from the program clears the view too.
    list.SetItemState(-1, 0, LVIS_SELECTED);
    // Brings the view up to date at once, where the first part of the test let the event loop do
    // it.
    list.FlushSelection();
    EXPECT_TRUE(view->selectionModel()->selectedRows().isEmpty());

    // A click right after a change from the program acts on that selection.
    list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    // No flush and no event processing comes before this click on purpose. Ctrl-click adds row 1
    // to what the view holds, so the count of 2 is reached only if row 0 has arrived in the view
    // by then.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ControlModifier, RowCenter(view, 1));
    EXPECT_EQ(list.GetSelectedCount(), 2);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, RowCenter(view, 4));
    EXPECT_EQ(list.GetSelectedCount(), 1);
    EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), 4);
}

TEST(ListCtrl, HeaderReportsClicksAndContextMenusWithScreenPoints)
{
    QWidget parent;
    RecordingList list;
    ASSERT_TRUE(list.CreateListWindow(&parent, QRect(0, 0, 400, 300), LVS_REPORT));
    Fill(list, 3);
    list.GetListView()->show();
    parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
    QHeaderView* header = list.GetListView()->header();
    EXPECT_FALSE(header->isSortIndicatorShown()) << "Qt's own indicator would flip by itself";

    // Fill makes column 0 120 pixels wide and column 1 60, so ten pixels into the second section
    // is well inside it and clear of the divider, where a press would start a resize.
    const QPoint onSecond(header->sectionViewportPosition(1) + 10, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, onSecond);
    EXPECT_EQ(list.calls, QStringList{"click 1"});

    // Keyboard and mouse context menus reach the control with screen points.
    QContextMenuEvent keyboard(QContextMenuEvent::Keyboard, QPoint(1, 1), QPoint(5, 5));
    // The event carries the global point (5, 5), yet the hook must receive -1 -1, which marks a
    // menu opened from the keyboard.
    QCoreApplication::sendEvent(list.GetListView(), &keyboard);
    QContextMenuEvent onHeader(QContextMenuEvent::Mouse, QPoint(3, 3), QPoint(30, 40));
    // The local point (3, 3) and the global point (30, 40) differ so that the record shows which
    // of them was passed on.
    QCoreApplication::sendEvent(header->viewport(), &onHeader);
    EXPECT_EQ(list.calls, QStringList({"click 1", "menu -1 -1", "menu 30 40"}));
}

TEST(ListCtrl, ColumnOrderArrayFollowsHeaderDragging)
{
    QWidget parent;
    CListCtrl list;
    ASSERT_TRUE(list.CreateListWindow(&parent, QRect(0, 0, 400, 300), LVS_REPORT));
    list.SetExtendedStyle(LVS_EX_HEADERDRAGDROP);
    Fill(list, 1);
    list.InsertColumn(2, "Third", HDF_LEFT, 30);
    EXPECT_EQ(list.GetColumnOrderArray(), QList<int>({0, 1, 2}));
    // moveSection takes visual positions: the last section goes to the front. The order array
    // lists the column number at each visual place, hence 2, 0, 1.
    list.GetListView()->header()->moveSection(2, 0); // what a drag does
    EXPECT_EQ(list.GetColumnOrderArray(), QList<int>({2, 0, 1}));
    list.SetColumnOrderArray({0, 1, 2});
    EXPECT_EQ(list.GetColumnOrderArray(), QList<int>({0, 1, 2}));
    EXPECT_EQ(list.GetColumnWidth(2), 30);
    // A negative width is stored as 0.
    list.SetColumnWidth(2, -5);
    EXPECT_EQ(list.GetColumnWidth(2), 0);
}

TEST(ListCtrl, AttachTakesTheTemplatesPlaceAndDestroyWithTheDialogReportsFirst)
{
    auto* dialog = new QWidget;
    auto* layout = new QVBoxLayout(dialog);
    auto* placeholder = new QTreeView(dialog);
    // Name and property are set before attaching, so that finding them on the new view shows they
    // were carried over.
    placeholder->setObjectName("list");
    placeholder->setProperty("controlId", 1004);
    layout->addWidget(placeholder);
    // A second widget behind the placeholder makes the layout check meaningful: a view merely
    // appended would be at index 1 and not 0.
    auto* button = new QWidget(dialog);
    layout->addWidget(button);

    RecordingList list;
    QWidget notATree;
    EXPECT_FALSE(list.AttachListWidget(&notATree));
    EXPECT_FALSE(list.AttachListWidget(nullptr));
    ASSERT_TRUE(list.AttachListWidget(placeholder));
    QTreeView* view = list.GetListView();
    EXPECT_EQ(view->parentWidget(), dialog);
    EXPECT_EQ(view->objectName(), "list");
    EXPECT_EQ(view->property("controlId").toInt(), 1004);
    EXPECT_EQ(layout->indexOf(view), 0);
    // The search covers all descendants, so a count of one means that the placeholder is no longer
    // in the dialog. Its pointer must not be used from here on.
    EXPECT_EQ(dialog->findChildren<QTreeView*>().size(), 1);

    list.InsertColumn(0, "Only", HDF_LEFT, 77);
    // Deleting the dialog deletes the attached view as its child, while the list object on the
    // stack lives on. It has to report the destruction while column and width are still there, and
    // then no longer count as a window.
    delete dialog;
    EXPECT_FALSE(list.IsListWindow());
    EXPECT_EQ(list.calls, QStringList{"destroy 1 columns, width 77"});
}

namespace {
// An event filter that counts paint events. Returning false lets them through, so the viewport
// still paints as usual.
struct PaintCounter : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};
} // namespace

TEST(ListCtrl, ACellChangeRepaintsWhenItIsOnScreenOnly)
{
    QWidget parent;
    parent.resize(400, 200);
    CListCtrl list;
    ASSERT_TRUE(list.CreateListWindow(&parent, QRect(0, 0, 400, 200), LVS_REPORT));
    // Two hundred rows in a window 200 pixels high leave row 150 far below the visible part.
    Fill(list, 200);
    list.GetListView()->show();
    parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
    PaintCounter counter;
    list.GetListView()->viewport()->installEventFilter(&counter);
    // Paints still pending from showing the window are worked off first; otherwise they would be
    // counted for the first case.
    QCoreApplication::processEvents();
    counter.paints = 0;

    struct Case {
        int row;
        bool repaint;
    };
    for (const Case& c : {Case{3, true}, Case{150, false}, Case{0, true}}) {
        SCOPED_TRACE(c.row);
        // The counter is 0 at the start of each pass, so the text is "changed 0", which differs
        // from the number Fill wrote and is a real change.
        list.SetItemText(c.row, 1, QStringLiteral("changed %1").arg(counter.paints));
        QCoreApplication::processEvents();
        EXPECT_EQ(counter.paints > 0, c.repaint);
        counter.paints = 0;
    }
    // Scrolled down, the far row is on screen and repaints.
    list.EnsureVisible(150);
    // Scrolling paints by itself, so those paints are handled and the counter reset before the
    // cell changes.
    QCoreApplication::processEvents();
    counter.paints = 0;
    list.SetItemText(150, 1, "seen");
    QCoreApplication::processEvents();
    EXPECT_GT(counter.paints, 0);
    EXPECT_EQ(list.GetListView()->model()->data(list.GetListView()->model()->index(150, 1)).toString(), "seen");
}

TEST(ListCtrl, LabelTipsShowTruncatedTextsOnly)
{
    QWidget parent;
    CListCtrl list;
    ASSERT_TRUE(list.CreateListWindow(&parent, QRect(0, 0, 400, 200), LVS_REPORT));
    list.SetExtendedStyle(LVS_EX_LABELTIP);
    list.InsertColumn(0, "Name", HDF_LEFT, 60);
    list.InsertItem(0, "a text far too long for a column of sixty pixels");
    list.InsertItem(1, "short");
    QTreeView* view = list.GetListView();
    view->show();
    parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
    // Asks for the tip as hovering would and returns its text, or an empty string when none shows
    // up. A tip hides with a delay, so the wait keeps the one from the previous call from being
    // taken for the answer to this one.
    auto ask = [&](int row) {
        QToolTip::hideText();
        EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 2000));
        const QPoint at = view->visualRect(view->model()->index(row, 0)).center();
        QHelpEvent help(QEvent::ToolTip, at, view->viewport()->mapToGlobal(at));
        QCoreApplication::sendEvent(view->viewport(), &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    // The tip may be rich text; reading it as HTML and taking the plain text gives back what a
    // user sees.
    auto plain = [](const QString& tip) { return QTextDocumentFragment::fromHtml(tip).toPlainText(); };
    EXPECT_EQ(plain(ask(0)), "a text far too long for a column of sixty pixels");
    EXPECT_EQ(ask(1), "");

    // A reason of many words wraps and stays within the screen; markup in it is text.
    QString longText = QStringLiteral("<b>not bold</b>");
    while (longText.size() < 3000)
        longText += QStringLiteral(" C-ares status is not ARES_SUCCESS qtype=AAAA");
    list.SetItemText(0, 0, longText);
    EXPECT_EQ(plain(ask(0)), longText);
    QWidget* tipLabel = nullptr;
    // Qt's tip label is reached by its object name among the top-level windows, as QToolTip gives
    // no access to its geometry.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("qtooltip_label") && w->isVisible())
            tipLabel = w;
    ASSERT_NE(tipLabel, nullptr);
    const QRect screen = tipLabel->screen()->availableGeometry();
    EXPECT_LE(tipLabel->width(), screen.width());
    EXPECT_TRUE(screen.contains(tipLabel->geometry())) << tipLabel->width() << "x" << tipLabel->height();

    // The long text is still cut off in row 0, so the missing tip comes from the cleared style
    // alone.
    list.SetExtendedStyle(0);
    EXPECT_EQ(ask(0), "");
}
