// The customize columns dialog, alone and behind the report view's
// CustomizeColumns: what the list shows, the enabling rules, the width field,
// moving, reset, and the result after OK or Cancel.

#include "CustomizeColumnsDlg.h"
#include "KException.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <gtest/gtest.h>

#include <functional>

using namespace KObj;

// PrintTo has to be in the namespace of QString, because the test library finds it by argument
// lookup; the macros also cover a Qt built inside a namespace. With it a failed comparison shows
// the text itself.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

namespace {

// The default position is the tag unless one is given. The marker for "not given" is -2, because
// -1 already means a hidden column and has to stay usable as a default.
CColumnInfo Column(int32 tag, const char* title, int32 visibleIndex, int32 width, int32 defaultVisibleIndex = -2,
                   int32 defaultWidth = 50)
{
    CColumnInfo c;
    c.tag = tag;
    c.title = QString::fromLatin1(title);
    c.visibleIndex = visibleIndex;
    c.width = width;
    c.defaultVisibleIndex = defaultVisibleIndex == -2 ? tag : defaultVisibleIndex;
    c.defaultWidth = defaultWidth;
    return c;
}

// Holds a dialog that is created and shown but not run modally, so the tests drive it step by
// step. No loop refreshes the buttons in between, which is why the helpers call DoUpdateUI
// themselves after each action.
class OpenDialog {
public:
    explicit OpenDialog(const QList<CColumnInfo>& columns)
    {
        // The columns have to go in before Create; afterwards AddColumnInfo throws.
        for (const CColumnInfo& c : columns)
            dialog.AddColumnInfo(c);
        EXPECT_TRUE(dialog.Create(QStringLiteral("IDD_ZOL_CUSTOMIZE_COLUMNS")));
        dialog.GetWidget()->show();
        // Control 1004 is the list and 1007 the width field. A control of another type would give
        // null here.
        list = qobject_cast<QListWidget*>(dialog.GetDlgItem(1004));
        width = qobject_cast<QLineEdit*>(dialog.GetDlgItem(1007));
    }

    QString Shown() const
    {
        // Titles in list order, checked ones in capitals' brackets: "[C]".
        QString shown;
        for (int i = 0; i < list->count(); ++i) {
            const QString title = list->item(i)->text();
            shown += list->item(i)->checkState() == Qt::Checked ? "[" + title + "]" : title;
        }
        return shown;
    }
    void Click(int id)
    {
        auto* button = qobject_cast<QAbstractButton*>(dialog.GetDlgItem(id));
        ASSERT_TRUE(button);
        // A mouse click on a disabled button does nothing, so without this check a wrong state
        // would surface only later, as a puzzling result.
        ASSERT_TRUE(button->isEnabled()) << "control " << id;
        QTest::mouseClick(button, Qt::LeftButton);
        dialog.DoUpdateUI();
    }
    void Select(int row)
    {
        list->setCurrentRow(row);
        dialog.DoUpdateUI();
    }
    // Gives one digit for each button in the order up, down, show, hide, OK. For example "01011"
    // means that down, hide and OK can be pressed, as for a checked first item.
    QString Enabled()
    {
        dialog.DoUpdateUI();
        QString enabled;
        for (int id : {1000, 1001, 1002, 1003, 1})
            enabled += dialog.IsDlgItemEnabled(id) ? '1' : '0';
        return enabled;
    }
    // Searches by tag, so the tests do not depend on the order in which the dialog keeps its
    // results.
    CColumnInfo ResultFor(int32 tag) const
    {
        for (int i = 0; i < dialog.GetColumnCount(); ++i)
            if (dialog.GetColumnInfo(i).tag == tag)
                return dialog.GetColumnInfo(i);
        ADD_FAILURE() << "no tag " << tag;
        return {};
    }

    CCustomizeColumnsDlg dialog;
    QListWidget* list = nullptr;
    QLineEdit* width = nullptr;
};

// The input order differs from the order on screen: by visible index C is 0, D is 1 and A is 2,
// while B and E are hidden with -1.
const QList<CColumnInfo> mixed{Column(0, "A", 2, 10), Column(1, "B", -1, 20), Column(2, "C", 0, 30),
                               Column(3, "D", 1, 40), Column(4, "E", -1, 50)};

} // namespace

TEST(CustomizeColumnsDlg, ShowsVisibleColumnsInOrderThenHiddenOnes)
{
    OpenDialog open(mixed);
    EXPECT_EQ(open.Shown(), "[C][D][A]BE");
    EXPECT_EQ(open.list->currentRow(), 0);
    EXPECT_EQ(open.width->text(), "30");
    EXPECT_TRUE(open.width->isEnabled());
    EXPECT_THROW(open.dialog.AddColumnInfo(Column(9, "late", 0, 1)), CInternalError);
    // The five columns have the indexes 0 to 4, so 5 is the first one out of range.
    EXPECT_THROW(open.dialog.GetColumnInfo(5), CInternalError);
}

TEST(CustomizeColumnsDlg, ButtonsFollowTheSelectionAndOkNeedsOneCheckedColumn)
{
    OpenDialog open(mixed);
    struct Step {
        const char* name;
        std::function<void(OpenDialog&)> action;
        const char* enabled; // up, down, show, hide, OK
    };
    // The steps run on one dialog and build on each other: "hide it again" needs the item that the
    // step before has shown. A new step in the middle changes the starting point of those after
    // it.
    const Step steps[] = {
        {"first item, checked", [](OpenDialog&) {}, "01011"},
        {"middle item", [](OpenDialog& o) { o.Select(2); }, "11011"},
        {"last item, hidden", [](OpenDialog& o) { o.Select(4); }, "10101"},
        {"show it", [](OpenDialog& o) { o.Click(1002); }, "10011"},
        {"hide it again", [](OpenDialog& o) { o.Click(1003); }, "10101"},
        {"nothing selected",
         [](OpenDialog& o) {
             // Selection and current row are separate in a Qt list, so both are cleared to make
             // sure that no item is left to act on.
             o.list->clearSelection();
             o.list->setCurrentRow(-1);
         },
         "00001"},
        {"every column unchecked",
         [](OpenDialog& o) {
             for (int i = 0; i < o.list->count(); ++i)
                 o.list->item(i)->setCheckState(Qt::Unchecked);
             o.Select(0);
         },
         "01100"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        s.action(open);
        EXPECT_EQ(open.Enabled(), s.enabled);
    }
    // No selection: the width field is empty and disabled.
    open.list->clearSelection();
    // There is no DoUpdateUI before these checks: the field follows the selection itself and does
    // not wait for the next refresh of the buttons.
    EXPECT_EQ(open.width->text(), "");
    EXPECT_FALSE(open.width->isEnabled());
}

TEST(CustomizeColumnsDlg, WidthFieldTakesOnlyNumbers)
{
    OpenDialog open(mixed);
    open.width->setFocus();
    open.width->selectAll();
    // The whole text is selected, so a single accepted key would have replaced the 30.
    QTest::keyClicks(open.width, "abc-");
    EXPECT_EQ(open.width->text(), "30") << "letters and the minus sign are not taken";
    open.width->selectAll();
    QTest::keyClick(open.width, Qt::Key_Backspace);
    QTest::keyClicks(open.width, "120");
    // Leaving the row stores the typed 120 for C before the field shows the 40 of D; going back
    // shows that it was kept.
    open.Select(1);
    EXPECT_EQ(open.width->text(), "40");
    open.Select(0);
    EXPECT_EQ(open.width->text(), "120");
    // A value set from outside the keyboard is still no width when negative.
    open.width->setText("-7");
    open.Click(1);
    EXPECT_EQ(open.dialog.GetResult(), 1);
    EXPECT_EQ(open.ResultFor(2).width, 120);
}

TEST(CustomizeColumnsDlg, OkNumbersCheckedItemsInListOrderAndHidesTheRest)
{
    OpenDialog open(mixed);
    open.Select(2); // A
    open.Click(1000);
    // The selection moves along with the item, so a second click moves A again: [C][D][A]BE
    // becomes [A][C][D]BE. Hiding C and then moving B up one place gives [A]CB[D]E.
    open.Click(1000); // A first
    open.Select(1);   // C
    open.Click(1003); // hide C
    open.Select(3);   // B, hidden
    open.Click(1000); // moving a hidden column keeps it hidden
    EXPECT_EQ(open.Shown(), "[A]CB[D]E");
    open.Click(1);
    ASSERT_EQ(open.dialog.GetResult(), 1);
    // Only checked items are numbered, so D gets 1 although it is fourth in the list; unchecked
    // ones get -1 wherever they stand.
    const QList<QPair<int32, int32>> expected{{0, 0}, {1, -1}, {2, -1}, {3, 1}, {4, -1}};
    for (const auto& [tag, visibleIndex] : expected)
        EXPECT_EQ(open.ResultFor(tag).visibleIndex, visibleIndex) << "tag " << tag;
    EXPECT_EQ(open.ResultFor(3).width, 40);
}

TEST(CustomizeColumnsDlg, ResetShowsTheDefaultsAgain)
{
    OpenDialog open(mixed);
    open.Select(0);
    open.width->setText("99");
    open.Click(1005);
    // Column makes the tag the default position, so the reset shows all five in the order A to E,
    // including B and E, which were hidden.
    EXPECT_EQ(open.Shown(), "[A][B][C][D][E]");
    // The typed 99 is gone as well: the field shows the default width of the current row.
    EXPECT_EQ(open.width->text(), "50");
    open.Click(2);
    EXPECT_EQ(open.dialog.GetResult(), 2);
}

namespace {

// Refers to a dialog that CustomizeColumns has made and still owns, so it may be used only while
// the answer function runs.
struct OpenDialogView {
    CCustomizeColumnsDlg* dialog;
    QListWidget* list;
    void Uncheck(const QString& title)
    {
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->text() == title)
                list->item(i)->setCheckState(Qt::Unchecked);
    }
    void Press(int id)
    {
        // The button states are refreshed first, so that a click sees the effect of an Uncheck
        // made just before.
        dialog->DoUpdateUI();
        QTest::mouseClick(qobject_cast<QAbstractButton*>(dialog->GetDlgItem(id)), Qt::LeftButton);
    }
};

// A report view with three columns and a way to answer the modal dialog.
class ListWithDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(view.CreateListWindow(&parent, QRect(0, 0, 400, 300), Gadra::LVS_REPORT));
        view.AddColumn(0, "Name", CA_Left, 0.4);
        view.AddColumn(1, "Size", CA_Right, 0.2);
        view.AddColumn(2, "Date", CA_Left, 0.3);
        // The names are deliberately unsorted, and the Size column holds the row number as text:
        // 0, 1 and 2.
        for (const char* name : {"b", "a", "c"}) {
            const int row = view.InsertItem(view.GetItemCount(), {}, -1, view.GetItemCount());
            view.SetCellText(row, 0, name);
            view.SetCellText(row, 1, QString::number(row));
        }
    }

    // Runs CustomizeColumns; answer works on the open dialog and ends it.
    bool Customize(const std::function<void(OpenDialogView&)>& answer);

    QString Titles() const
    {
        QString titles;
        for (int i = 0; i < view.GetColumnCount(); ++i)
            titles += view.GetColumnTitle(i) + ";";
        return titles;
    }

    // Declared before the view, so it is destroyed after it.
    QWidget parent;
    CReportView view;
};

} // namespace

bool ListWithDialog::Customize(const std::function<void(OpenDialogView&)>& answer)
{
    bool answered = false;
    // CustomizeColumns blocks until the dialog closes, so the answer has to be queued beforehand.
    // The timer fires inside the dialog's own event loop, where the dialog is the active modal
    // widget. The answer must press OK or Cancel, or the call does not return.
    QTimer::singleShot(0, [&] {
        auto* dialog = dynamic_cast<CCustomizeColumnsDlg*>(Gadra::CWnd::FromWidget(QApplication::activeModalWidget()));
        if (!dialog) {
            ADD_FAILURE() << "no dialog";
            return;
        }
        OpenDialogView open{dialog, qobject_cast<QListWidget*>(dialog->GetDlgItem(1004))};
        answer(open);
        answered = true;
    });
    const bool changed = view.CustomizeColumns();
    // Without this check, a dialog that never opened could pass for one that was cancelled.
    EXPECT_TRUE(answered);
    return changed;
}

TEST_F(ListWithDialog, HidingTheSortedColumnLeavesTheListUnsorted)
{
    view.Sort(1, true, true);
    EXPECT_TRUE(Customize([](OpenDialogView& o) {
        o.Uncheck("Size");
        o.Press(1);
    }));
    EXPECT_EQ(Titles(), "Name;Date;");
    // The sorted column is no longer there, so no column is sorted and no header may keep an
    // arrow.
    EXPECT_EQ(view.GetSortColumn(), -1);
    EXPECT_TRUE(view.IsSortDescending()) << "the direction stays";
    for (int i = 0; i < view.GetColumnCount(); ++i)
        EXPECT_EQ(view.GetHeaderItemFormat(i) & (Gadra::HDF_SORTUP | Gadra::HDF_SORTDOWN), 0);
    EXPECT_EQ(view.GetItemCount(), 0) << "the owner fills the rows again";
}

TEST_F(ListWithDialog, TheSortedColumnKeepsItsSortWhereverItMoves)
{
    view.Sort(2, false, true);
    EXPECT_TRUE(Customize([](OpenDialogView& o) {
        o.Uncheck("Name");
        o.Press(1);
    }));
    EXPECT_EQ(Titles(), "Size;Date;");
    // Hiding Name moves Date from index 2 to 1. The sort has to follow the column and not the
    // number, which would now be out of range.
    EXPECT_EQ(view.GetSortColumn(), 1);
    EXPECT_EQ(view.GetColumnTitle(view.GetSortColumn()), "Date");
    EXPECT_TRUE(view.GetHeaderItemFormat(1) & Gadra::HDF_SORTUP);
}

TEST_F(ListWithDialog, CancelChangesNothingEvenAfterTheHeaderWasDragged)
{
    // The user drags "Date" to the front: cells still go by control column.
    QHeaderView* header = view.GetListView()->header();
    // This moves the section on screen only; its logical index stays 2, and that is the number the
    // cell calls below use.
    header->moveSection(2, 0);
    EXPECT_FALSE(Customize([](OpenDialogView& o) {
        o.Uncheck("Name");
        o.Press(2);
    }));
    EXPECT_EQ(view.GetItemCount(), 3);
    // The column still has its old index, and the rows are still there, unlike after OK, which
    // empties the list.
    EXPECT_EQ(view.GetColumnIndex(2), 2);
    view.SetCellText(0, 2, "today");
    EXPECT_EQ(view.GetItemText(0, 2), "today");
    EXPECT_EQ(view.GetCellText(0, 0), "b");
}

TEST_F(ListWithDialog, ADraggedHeaderOrderIsWhatTheDialogShows)
{
    QHeaderView* header = view.GetListView()->header();
    header->moveSection(2, 0);
    QString shown;
    EXPECT_TRUE(Customize([&](OpenDialogView& o) {
        for (int i = 0; i < o.list->count(); ++i)
            shown += o.list->item(i)->text() + ";";
        o.Press(1);
    }));
    EXPECT_EQ(shown, "Date;Name;Size;");
    // OK without any edit still counts as a change, because it makes the dragged order the real
    // one. The columns are now created in that order, so the order array is back to 0, 1, 2.
    EXPECT_EQ(Titles(), "Date;Name;Size;");
    EXPECT_EQ(view.GetColumnOrderArray(), QList<int>({0, 1, 2}));
}
