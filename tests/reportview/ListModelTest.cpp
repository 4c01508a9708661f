// The list control's table model: Qt's model tester over every kind of
// change, and the bookkeeping that the views rely on (item data, selection,
// selection mark) across inserts, deletes and sorts.

#include "CListModel.h"
#include "CListTexts.h"
#include "KException.h"

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QPersistentModelIndex>
#include <QSet>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <vector>

using Gadra::CListModel;
using Gadra::CListTexts;
using KObj::CArray;
using KObj::int32;

namespace {

// A file-level list, because a Qt message handler is a plain function pointer and can capture
// nothing. A test that installs the handler clears the list first, so that it judges its own
// messages alone.
QStringList testerWarnings;

// Keeps messages of warning level and above and drops debug and info output. Nothing is passed on
// to the handler that was installed before, so kept messages show up in the expectation at the end
// of a test.
void CollectWarnings(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type != QtDebugMsg && type != QtInfoMsg)
        testerWarnings.append(message);
}

// A model with columns "a", "b" and rows whose column 0 is given; row i gets
// item data 100 + i.
void Fill(CListModel& model, const QStringList& first)
{
    model.InsertColumn(0, "a", Gadra::HDF_LEFT);
    model.InsertColumn(1, "b", Gadra::HDF_RIGHT);
    // Column 1 receives the row's original number as text. After a sort or a delete a test can
    // therefore tell where a row came from even when two rows share the text in column 0.
    for (int i = 0; i < first.size(); ++i) {
        const int row = model.InsertRow(model.GetRowCount(), first[i], -1, 100 + i);
        model.SetText(row, 1, QString::number(i));
    }
}

// Reads one column top to bottom in list numbering, which counts rows hidden by a filter too; the
// Qt row count would leave them out.
QStringList Column(const CListModel& model, int column)
{
    QStringList texts;
    for (int row = 0; row < model.GetRowCount(); ++row)
        texts.append(model.GetText(row, column));
    return texts;
}

} // namespace

// The tester listens to the model's signals and checks its consistency around each of them. In
// Warning mode it reports through Qt's message log, so the test has to catch the log instead of
// waiting for a failed assertion.
TEST(ListModel, PassesModelTesterThroughEveryKindOfChange)
{
    testerWarnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(CollectWarnings);
    {
        // The model is declared before the tester, so the tester is destroyed first and does not
        // outlive what it watches. The inner block ends before the old handler comes back, which
        // keeps messages from both destructors in the list.
        CListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
        Fill(model, {"c", "a", "b"});
        model.InsertColumn(1, "middle", Gadra::HDF_CENTER);
        model.InsertRow(0, "first", 2, 7);
        model.SetTextAndImage(2, 2, "x", 1);
        model.SetColumnFormat(0, Gadra::HDF_RIGHT | Gadra::HDF_SORTUP);
        model.SetSelected(1, true);
        // The comparison receives row numbers, not texts, and reads the model while the sort runs.
        // Those numbers have to name rows in the order before the sort until the last comparison
        // is done.
        model.SortRows([&](int a, int b) { return QString::compare(model.GetText(a, 0), model.GetText(b, 0)); });
        model.DeleteRow(1);
        model.DeleteColumn(0);
        model.SetSubItemImages(true);
        model.DeleteAllRows();
        // A prepared row is a list of cells, each a text and an image, followed by the item data.
        // The model has two columns here, three less the deleted one, and each row gives one cell.
        // This call meets an empty model, the next one a model with rows in it.
        model.AppendRows(CListModel::PrepareRows({{{{"taken", 1}}, 3}, {{{"over", -1}}, 4}}, model.GetColumnCount()));
        model.AppendRows(CListModel::PrepareRows({{{{"behind", -1}}, 5}}, model.GetColumnCount()));
        // Three rows are present, so position 5 lies past the end. The step asks that such a
        // position is taken without an exception and without a complaint from the tester.
        model.InsertRow(5, "again", -1, 0);
    }
    qInstallMessageHandler(previous);
    EXPECT_TRUE(testerWarnings.isEmpty()) << testerWarnings.join('\n').toStdString();
}

// Views repaint by the range and roles in dataChanged, so a write that changes nothing has to stay
// silent and a real change has to name one cell and the role concerned.
TEST(ListModel, WritesSignalOnlyTheCellThatChanged)
{
    CListModel model;
    Fill(model, {"a", "b"});
    QSignalSpy spy(&model, &QAbstractItemModel::dataChanged);

    // Fill gave row 1 the text "1" in column 1 and no image, so both writes repeat the stored
    // value.
    model.SetText(1, 1, "1"); // unchanged
    model.SetImage(1, 1, -1); // unchanged
    EXPECT_EQ(spy.count(), 0);

    model.SetText(1, 0, "B");
    ASSERT_EQ(spy.count(), 1);
    // The first two signal arguments are the top left and bottom right corners of the changed
    // range; equal corners mean a single cell.
    EXPECT_EQ(spy[0][0].toModelIndex(), model.index(1, 0));
    EXPECT_EQ(spy[0][1].toModelIndex(), model.index(1, 0));
    EXPECT_EQ(spy[0][2].value<QList<int>>(), QList<int>{Qt::DisplayRole});

    // The cell already reads "0", so of the two values written only the image is new, and the text
    // role must be missing from the signal.
    model.SetTextAndImage(0, 1, "0", 3);
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy[1][2].value<QList<int>>(), QList<int>{Qt::DecorationRole});
}

// The rows d, b, a, b, c become a, b, b, c, d, which in old row numbers is 2, 1, 3, 4, 0. The
// expected positions below all follow from that list: old row 3 is now row 2, and old row 4 is now
// row 3.
TEST(ListModel, SortMovesItemDataSelectionMarkAndPersistentIndexesWithTheirRows)
{
    CListModel model;
    Fill(model, {"d", "b", "a", "b", "c"});
    model.SetSelected(0, true); // "d"
    model.SetSelected(3, true); // the second "b"
    model.SetSelectionMark(3);
    // A persistent index follows its row only if the model updates it during the layout change. It
    // sits in column 1 so that a mix-up of row and column would show as well.
    const QPersistentModelIndex held(model.index(4, 1)); // "c"
    QSignalSpy layout(&model, &QAbstractItemModel::layoutChanged);
    QSignalSpy data(&model, &QAbstractItemModel::dataChanged);

    model.SortRows([&](int a, int b) { return QString::compare(model.GetText(a, 0), model.GetText(b, 0)); });

    EXPECT_EQ(Column(model, 0), QStringList({"a", "b", "b", "c", "d"}));
    // Equal rows keep their order: the first "b" (row 1) stays before the second.
    EXPECT_EQ(Column(model, 1), QStringList({"2", "1", "3", "4", "0"}));
    // Item data 103 was given to old row 3, so the second "b" brought it along to row 2.
    EXPECT_EQ(model.GetItemData(2), 103);
    EXPECT_FALSE(model.IsSelected(1));
    EXPECT_TRUE(model.IsSelected(2));
    EXPECT_TRUE(model.IsSelected(4));
    EXPECT_EQ(model.GetSelectedCount(), 2);
    EXPECT_EQ(model.GetSelectionMark(), 2);
    EXPECT_EQ(held.row(), 3);
    EXPECT_EQ(held.column(), 1);
    // A sort is announced as one layout change. Further dataChanged signals would make views
    // refresh cells whose contents only moved.
    EXPECT_EQ(layout.count(), 1);
    EXPECT_EQ(data.count(), 0);
}

// Rows 2 and 3 are selected in a list of five before each change. The mark is a row number that
// has to shift with its row, and -1 stands for no mark.
TEST(ListModel, SelectionBookkeepingFollowsInsertsAndDeletes)
{
    struct Case {
        const char* name;
        int mark;
        std::function<void(CListModel&)> change;
        int expectedMark;
        int expectedSelected;
    };
    // Inserting at row 0 moves the mark from 2 to 3 and keeps both selected rows. Inserting at row
    // 3 lands between the two selected rows: the mark stays at 2, the second selected row moves to
    // 4, and the new row is not selected. Deleting the marked row clears the mark instead of
    // handing it to a neighbour. Row -1 in SetSelected addresses every row.
    const Case cases[] = {
        {"insert before the mark", 2, [](CListModel& m) { m.InsertRow(0, "new", -1, 0); }, 3, 2},
        {"insert after the mark", 2, [](CListModel& m) { m.InsertRow(3, "new", -1, 0); }, 2, 2},
        {"delete before the mark", 2, [](CListModel& m) { m.DeleteRow(0); }, 1, 2},
        {"delete the marked row", 2, [](CListModel& m) { m.DeleteRow(2); }, -1, 1},
        {"delete a selected row", 2, [](CListModel& m) { m.DeleteRow(3); }, 2, 1},
        {"delete all", 2, [](CListModel& m) { m.DeleteAllRows(); }, -1, 0},
        {"select all", -1, [](CListModel& m) { m.SetSelected(-1, true); }, -1, 5},
        {"deselect all", -1, [](CListModel& m) { m.SetSelected(-1, false); }, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CListModel model;
        Fill(model, {"a", "b", "c", "d", "e"});
        model.SetSelected(2, true);
        model.SetSelected(3, true);
        model.SetSelectionMark(c.mark);
        c.change(model);
        EXPECT_EQ(model.GetSelectionMark(), c.expectedMark);
        EXPECT_EQ(model.GetSelectedCount(), c.expectedSelected);
        int counted = 0;
        // The search starts after the row passed in, so -1 begins at the top, and it returns -1
        // when no selected row is left. Walking it checks the reported count against the rows that
        // are really flagged.
        for (int row = model.GetNextSelected(-1); row != -1; row = model.GetNextSelected(row))
            ++counted;
        EXPECT_EQ(counted, c.expectedSelected);
    }
}

// DeleteRows takes row numbers as they were before the call, in any order and with repeats.
// Selection, mark, item data and persistent indexes must end as if each distinct row had been
// removed once.
TEST(ListModel, DeletingManyRowsAtOnceKeepsWhatTheViewsRelyOn)
{
    // Thirty rows "r0".."r29"; rows 4, 5 and 20 are selected, the mark is on
    // row 20, and persistent indexes hold rows 20 and 5.
    struct Case {
        const char* name;
        CArray<int> rows;
        int expectedMark;
        int expectedSelected;
        int expectedHeldRow; // where row 20 went
        // Says whether the persistent index on row 5 is still valid, which it is exactly when row
        // 5 is not among the deleted rows.
        bool heldFiveSurvives;
    };
    CArray<int> scattered; // every third row but row 20: many runs
    // This gives 0, 3, 6, 9, 12, 15, 18, 24 and 27: nine rows, no two of them adjacent. Seven lie
    // before row 20, so the mark moves to 13, and none of the selected rows 4, 5 and 20 is hit.
    for (int row = 0; row < 30; row += 3)
        if (row != 21)
            scattered.append(row);
    // In the second case the distinct rows are 4, 5, 6 and 25. Three of them lie before row 20, so
    // the mark goes to 17; row 25 lies behind it and counts for nothing, nor does its repeat. Rows
    // 4 and 5 were selected, so one selected row is left. In the last case row 4 alone stays
    // selected.
    const Case cases[] = {
        {"one run before the mark", {1, 2, 3}, 17, 3, 17, true},
        {"runs in any order, repeated", {25, 5, 4, 25, 6}, 17, 1, 17, false},
        {"the marked row among a few", {20, 0}, -1, 2, -1, true},
        {"scattered over the list", scattered, 13, 3, 13, true},
        {"scattered with the mark", scattered + CArray<int>{20, 5}, -1, 1, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testerWarnings.clear();
        const QtMessageHandler previous = qInstallMessageHandler(CollectWarnings);
        {
            CListModel model;
            QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
            QStringList names;
            for (int i = 0; i < 30; ++i)
                names.append(QStringLiteral("r%1").arg(i));
            Fill(model, names);
            for (int row : {4, 5, 20})
                model.SetSelected(row, true);
            model.SetSelectionMark(20);
            // The two indexes are taken in different columns, and after the delete they have to
            // report the new place of their rows or turn invalid.
            const QPersistentModelIndex held = model.index(20, 1);
            const QPersistentModelIndex five = model.index(5, 0);

            model.DeleteRows(c.rows);

            // The set absorbs repeated rows, so the expected names come from a plain pass over the
            // original thirty.
            QSet<int> gone(c.rows.cbegin(), c.rows.cend());
            QStringList expected;
            for (int i = 0; i < 30; ++i)
                if (!gone.contains(i))
                    expected.append(QStringLiteral("r%1").arg(i));
            EXPECT_EQ(Column(model, 0), expected);
            // Row "r17" was filled with item data 117, so the number in the name tells which item
            // data must have travelled with it, wherever the row ended up.
            for (int row = 0; row < model.GetRowCount(); ++row)
                EXPECT_EQ(model.GetItemData(row), 100 + model.GetText(row, 0).mid(1).toInt());
            EXPECT_EQ(model.GetSelectionMark(), c.expectedMark);
            EXPECT_EQ(model.GetSelectedCount(), c.expectedSelected);
            EXPECT_EQ(held.row(), c.expectedHeldRow);
            // An invalid index reports -1 for its row, which the row check above expects when row
            // 20 is deleted. Its column would be -1 too, so the column is compared only for a
            // surviving index.
            if (held.isValid()) {
                EXPECT_EQ(held.column(), 1);
            }
            EXPECT_EQ(five.isValid(), c.heldFiveSurvives);
        }
        qInstallMessageHandler(previous);
        EXPECT_TRUE(testerWarnings.isEmpty()) << testerWarnings.join('\n').toStdString();
    }
    CListModel model;
    Fill(model, {"a"});
    // Row 0 exists and row 1 does not. The call must check the whole list before it removes
    // anything, or row 0 would be gone by the time the exception is thrown.
    EXPECT_THROW(model.DeleteRows({0, 1}), KObj::CInternalError);
    EXPECT_EQ(model.GetRowCount(), 1) << "nothing deleted when a row is out of range";
}

// FindItemData has to return the lowest row with the given item data, or -1 if there is none,
// however the rows came to their present places.
TEST(ListModel, RowsAreFoundByItemDataAfterEveryKindOfChange)
{
    // Rows "a".."e" with item data 100..104; each change is made after a
    // lookup, so that a stale index would show.
    struct Case {
        const char* name;
        std::function<void(CListModel&)> change;
    };
    // Two cases add a value that is already there: 101 also stands in the new row 5 but must still
    // be found in row 1, and 103 in a prepared row must still give row 3. The sort is descending,
    // so 100 moves from row 0 to row 4. With new item data in row 2, 200 is found there and 102
    // nowhere.
    const Case cases[] = {
        {"append", [](CListModel& m) { m.InsertRow(m.GetRowCount(), "f", -1, 105); }},
        {"append a known value", [](CListModel& m) { m.InsertRow(m.GetRowCount(), "f", -1, 101); }},
        {"insert in between", [](CListModel& m) { m.InsertRow(1, "f", -1, 105); }},
        {"delete one", [](CListModel& m) { m.DeleteRow(1); }},
        {"delete some",
         [](CListModel& m) {
             m.DeleteRows({0, 3});
         }},
        {"sort",
         [](CListModel& m) {
             m.SortRows([&m](int a, int b) { return -QString::compare(m.GetText(a, 0), m.GetText(b, 0)); });
         }},
        {"append prepared rows",
         [](CListModel& m) {
             m.AppendRows(CListModel::PrepareRows({{{{"f"}}, 105}, {{{"g"}}, 103}}, m.GetColumnCount()));
         }},
        {"new item data", [](CListModel& m) { m.SetItemData(2, 200); }},
        {"delete all", [](CListModel& m) { m.DeleteAllRows(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CListModel model;
        Fill(model, {"a", "b", "c", "d", "e"});
        // This lookup comes before the change on purpose: whatever the model remembers for finding
        // item data exists by then and has to be kept right or dropped.
        EXPECT_EQ(model.FindItemData(102), 2);
        c.change(model);
        // The values include 105 and 200, which only some cases add, so a failed search is checked
        // as well. The expected row comes from a linear scan that stops at the first match.
        for (int32 data : {100, 101, 102, 103, 104, 105, 200}) {
            int first = -1;
            for (int row = 0; row < model.GetRowCount() && first < 0; ++row)
                if (model.GetItemData(row) == data)
                    first = row;
            EXPECT_EQ(model.FindItemData(data), first) << data;
        }
    }
}

// Rows a filter hides are no rows of the Qt model; every change of the list
// must keep the two numberings in step, the signals in terms of the shown rows.
TEST(ListModel, HiddenRowsStayOutOfTheViewThroughEveryKindOfChange)
{
    testerWarnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(CollectWarnings);
    {
        CListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
        QStringList names;
        // Two digits with a leading zero make text order equal to number order, which the
        // descending sort below depends on.
        for (int i = 0; i < 40; ++i)
            names.append(QStringLiteral("r%1").arg(i, 2, 10, QLatin1Char('0')));
        Fill(model, names);
        // Looks a row up by its text each time, because every insert, delete or sort may have
        // changed the row numbers. A text that is not found is recorded as a failure and gives -1.
        auto rowOf = [&](const QString& text) {
            for (int row = 0; row < model.GetRowCount(); ++row)
                if (model.GetText(row, 0) == text)
                    return row;
            ADD_FAILURE() << text.toStdString();
            return -1;
        };
        // Builds one flag per list row, hidden rows included, and hands over the whole set, which
        // replaces the filter that was there.
        auto hideWhere = [&](const std::function<bool(const QString&)>& hide) {
            std::vector<bool> out;
            for (int row = 0; row < model.GetRowCount(); ++row)
                out.push_back(hide(model.GetText(row, 0)));
            model.SetFilteredOut(out);
        };
        // Hides "r" rows whose number is no multiple of 3. Rows with other names, such as "new" or
        // "tail", are not touched, so they count among the shown rows.
        auto notEveryThird = [](const QString& text) { return text.startsWith('r') && text.mid(1).toInt() % 3 != 0; };
        // Points at "r12" from the first step on. No step deletes or hides that row, so the index
        // has to stay valid to the end while its row number changes.
        QPersistentModelIndex held;

        // The steps run one after another on the same model, so each count builds on the one
        // before. Of r00 to r39, 14 are multiples of 3; "new" and "tail" make 16. Deleting r03,
        // r06 and r15 takes the count to 13, while hidden rows leave it alone. With the filter
        // lifted, 42 rows less 17 deleted ones give 25.
        const struct {
            const char* name;
            std::function<void()> change;
            int expectedShown;
        } steps[] = {
            {"hide all but every third",
             [&] {
                 hideWhere(notEveryThird);
                 // Taken after the filter is set: r12 is list row 12 but the fifth shown row, so
                 // the Qt index has row 4.
                 held = model.ViewIndex(rowOf("r12"), 1);
             },
             14},
            {"insert before a hidden row", [&] { model.InsertRow(1, "new", -1, 1); }, 15},
            {"append",
             [&] {
                 model.AppendRows({{{{"tail", -1}}, 2}});
             },
             16},
            {"append prepared rows",
             [&] {
                 model.AppendRows(CListModel::PrepareRows({{{{"end1"}}, 3}, {{{"end2"}}, 4}}, model.GetColumnCount()));
             },
             18},
            {"delete the prepared rows",
             [&] {
                 model.DeleteRows({rowOf("end1"), rowOf("end2")});
             },
             16},
            {"delete a hidden row", [&] { model.DeleteRow(rowOf("r01")); }, 16},
            {"delete a shown row", [&] { model.DeleteRow(rowOf("r03")); }, 15},
            {"delete a run of hidden rows",
             [&] {
                 model.DeleteRows({rowOf("r04"), rowOf("r05")});
             },
             15},
            {"delete a run of shown and hidden rows",
             [&] {
                 model.DeleteRows({rowOf("r06"), rowOf("r07"), rowOf("r08")});
             },
             14},
            {"delete scattered rows in one pass",
             [&] {
                 CArray<int> gone;
                 // Of these ten rows only r15 is shown, so the list loses ten rows and the view
                 // one.
                 for (const char* name : {"r10", "r11", "r13", "r15", "r17", "r19", "r20", "r22", "r25", "r28"})
                     gone.append(rowOf(name));
                 model.DeleteRows(gone);
             },
             13},
            {"sort descending",
             [&] {
                 model.SortRows(
                     [&](int a, int b) { return -QString::compare(model.GetText(a, 0), model.GetText(b, 0)); });
             },
             13},
            {"show every row", [&] { hideWhere([](const QString&) { return false; }); }, 25},
            {"hide again", [&] { hideWhere(notEveryThird); }, 13},
        };
        // After each step the shown rows are collected once through the list's own numbering and
        // once through the Qt model, and both must give the same texts in the same order.
        for (const auto& step : steps) {
            SCOPED_TRACE(step.name);
            step.change();
            QStringList shown;
            for (int row = 0; row < model.GetRowCount(); ++row)
                if (!model.IsFilteredOut(row)) {
                    shown.append(model.GetText(row, 0));
                    // A shown row must come back from the trip through view numbering unchanged; a
                    // hidden row has no view row and no valid index.
                    EXPECT_EQ(model.FromViewRow(model.ToViewRow(row)), row);
                } else {
                    EXPECT_EQ(model.ToViewRow(row), -1);
                    EXPECT_FALSE(model.ViewIndex(row, 0).isValid());
                }
            QStringList seen;
            for (int viewRow = 0; viewRow < model.rowCount(); ++viewRow)
                seen.append(model.index(viewRow, 0).data().toString());
            EXPECT_EQ(seen, shown);
            EXPECT_EQ(model.rowCount(), step.expectedShown);
            ASSERT_TRUE(held.isValid());
            // The held index is in column 1, which does not carry the name, so the name is read
            // from column 0 of the same view row.
            EXPECT_EQ(model.data(model.index(held.row(), 0), Qt::DisplayRole).toString(), "r12");
            EXPECT_EQ(held.column(), 1);
        }

        // Cells change on the Qt side only where the view shows them.
        QSignalSpy data(&model, &QAbstractItemModel::dataChanged);
        // 14 is no multiple of 3, so r14 is hidden and its change must raise no signal; r18 is
        // shown, and its signal must carry the view's index instead of the list row.
        model.SetText(rowOf("r14"), 1, "again");
        EXPECT_EQ(data.count(), 0);
        model.SetText(rowOf("r18"), 1, "again");
        ASSERT_EQ(data.count(), 1);
        EXPECT_EQ(data[0][0].toModelIndex(), model.ViewIndex(rowOf("r18"), 1));

        // A selection the view reports is in its rows; the hidden rows between stay unselected.
        const int first = model.FromViewRow(1);
        const int second = model.FromViewRow(2);
        // Without a hidden row between the two, the check that hidden rows stay unselected would
        // prove nothing.
        ASSERT_LT(first + 1, second);
        // The range is given in view rows, both ends included. Translating only its ends and
        // filling the list rows between would also select r38 and r37.
        model.MirrorSelected(1, 2, true);
        for (int row = 0; row < model.GetRowCount(); ++row)
            EXPECT_EQ(model.IsSelected(row), row == first || row == second) << row;

        model.DeleteAllRows();
        EXPECT_EQ(model.rowCount(), 0);
        EXPECT_FALSE(held.isValid());
        // The filter flags must go with the deleted rows; a flag left over for row 0 could hide
        // the new one.
        model.InsertRow(0, "fresh", -1, 3);
        EXPECT_EQ(model.index(0, 0).data().toString(), "fresh");
    }
    qInstallMessageHandler(previous);
    EXPECT_TRUE(testerWarnings.isEmpty()) << testerWarnings.join('\n').toStdString();
}

// Every column change is made on the plain table and on the model, and then all texts and images
// are compared. The point is that an image stays with its cell and does not stick to a column
// number.
TEST(ListModel, CellsKeepTheirColumnsWhenColumnsComeAndGo)
{
    // Rows without an image, with one, and with images in several columns,
    // next to a plain table of the same cells.
    struct Cell {
        QString text;
        int image = -1;
    };
    using Table = std::vector<std::vector<Cell>>;
    Table expected = {{{"a0"}, {"a1"}, {"a2"}}, {{"b0"}, {"b1", 4}, {"b2"}}, {{"c0", 1}, {"c1"}, {"c2", 3}}};
    CListModel model;
    for (int column = 0; column < 3; ++column)
        model.InsertColumn(column, QString::number(column), Gadra::HDF_LEFT);
    for (size_t row = 0; row < expected.size(); ++row) {
        model.InsertRow(int(row), expected[row][0].text, expected[row][0].image, int32(row));
        for (int column = 1; column < 3; ++column)
            model.SetTextAndImage(int(row), column, expected[row][size_t(column)].text,
                                  expected[row][size_t(column)].image);
    }
    // The first six steps only add and remove empty columns: 0, 4 and 2 are inserted, and deletes
    // at 0, 1 and 3 take them out again. Position 4 equals the column count at that moment, so it
    // appends. Then the first original column goes, and a new one is put between the remaining
    // two.
    const struct {
        bool insert;
        int position;
    } steps[] = {{true, 0}, {true, 4}, {true, 2}, {false, 0}, {false, 1}, {false, 3}, {false, 0}, {true, 1}};
    for (const auto& step : steps) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(step.insert ? "insert" : "delete").arg(step.position).toStdString());
        for (auto& cells : expected) {
            if (step.insert)
                cells.insert(cells.begin() + step.position, Cell());
            else
                cells.erase(cells.begin() + step.position);
        }
        if (step.insert)
            model.InsertColumn(step.position, "new", Gadra::HDF_LEFT);
        else
            model.DeleteColumn(step.position);
        ASSERT_EQ(model.GetColumnCount(), int(expected[0].size()));
        for (size_t row = 0; row < expected.size(); ++row)
            for (size_t column = 0; column < expected[row].size(); ++column) {
                EXPECT_EQ(model.GetText(int(row), int(column)), expected[row][column].text) << row << "," << column;
                EXPECT_EQ(model.GetImage(int(row), int(column)), expected[row][column].image) << row << "," << column;
            }
    }
    // A new cell in a column that came later takes its image like any other.
    model.SetImage(0, 0, 2);
    // Row 0 had no image in any column until now, and column 1 is the one inserted last. The
    // second image must be added beside the first without displacing it.
    model.SetImage(0, 1, 5);
    EXPECT_EQ(model.GetImage(0, 0), 2);
    EXPECT_EQ(model.GetImage(0, 1), 5);
}

// Rows made away from the model join it as given, whether the model was
// empty (the rows are taken over whole) or not.
TEST(ListModel, PreparedRowsJoinAsGiven)
{
    // The first round joins the rows to an empty model, the second to one with two rows. With an
    // empty list Fill adds just the two columns.
    for (const QStringList& before : {QStringList(), QStringList{"x", "y"}}) {
        SCOPED_TRACE(before.size());
        CListModel model;
        Fill(model, before);
        model.InsertColumn(2, "c", Gadra::HDF_LEFT);
        model.SetSelectionMark(before.isEmpty() ? -1 : 1);
        // One row with images in two cells, one with a single image and a
        // missing cell, one with more cells than there are columns.
        CListModel::CPreparedRows prepared =
            CListModel::PrepareRows({{{{"p0", 1}, {"q0", -1}, {"r0", 2}}, 7},
                                     {{{"p1", -1}, {"q1", 3}}, 8},
                                     {{{"p2", -1}, {"q2", -1}, {"r2", -1}, {"extra", 4}}, 9}},
                                    model.GetColumnCount());
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        // The return value is the number of the first new row, 0 in the first round and 2 in the
        // second.
        EXPECT_EQ(model.AppendRows(std::move(prepared)), before.size());
        ASSERT_EQ(inserted.count(), 1);
        EXPECT_EQ(inserted.at(0).at(1).toInt(), before.size());
        // The signal names the first and last new row, so three rows end at the old row count plus
        // 2.
        EXPECT_EQ(inserted.at(0).at(2).toInt(), before.size() + 2);
        const int first = int(before.size());
        ASSERT_EQ(model.GetRowCount(), first + 3);
        EXPECT_EQ(Column(model, 0).mid(first), (QStringList{"p0", "p1", "p2"}));
        EXPECT_EQ(Column(model, 1).mid(first), (QStringList{"q0", "q1", "q2"}));
        // The second row was given no third cell, and its place reads as an empty text.
        EXPECT_EQ(Column(model, 2).mid(first), (QStringList{"r0", "", "r2"}));
        EXPECT_EQ(model.GetImage(first, 0), 1);
        EXPECT_EQ(model.GetImage(first, 1), -1);
        EXPECT_EQ(model.GetImage(first, 2), 2);
        EXPECT_EQ(model.GetImage(first + 1, 0), -1);
        EXPECT_EQ(model.GetImage(first + 1, 1), 3);
        // The only image in the third row belongs to the surplus cell "extra", so it must not turn
        // up in any of the three real columns.
        for (int column = 0; column < 3; ++column)
            EXPECT_EQ(model.GetImage(first + 2, column), -1);
        EXPECT_EQ(model.GetItemData(first + 2), 9);
        EXPECT_EQ(model.FindItemData(8), first + 1);
        // The new rows come after all existing ones, so the mark has no reason to move.
        EXPECT_EQ(model.GetSelectionMark(), before.isEmpty() ? -1 : 1);
        EXPECT_EQ(Column(model, 0).mid(0, first), before);
    }
}

// The switch governs what the decoration role returns, not what is stored: the image set in column
// 1 beforehand appears as soon as sub-item images are on. Column 0 shows its image either way.
TEST(ListModel, SubItemImagesShowOnlyWhenSwitchedOn)
{
    CListModel model;
    Fill(model, {"a"});
    QPixmap pixmap(4, 4);
    pixmap.fill(Qt::red);
    model.SetImages({QIcon(pixmap)});
    model.SetImage(0, 0, 0);
    model.SetImage(0, 1, 0);
    EXPECT_TRUE(model.data(model.index(0, 0), Qt::DecorationRole).isValid());
    EXPECT_FALSE(model.data(model.index(0, 1), Qt::DecorationRole).isValid());
    model.SetSubItemImages(true);
    EXPECT_TRUE(model.data(model.index(0, 1), Qt::DecorationRole).isValid());
    // The model has a single image, number 0. An image number outside the list is accepted as a
    // cell value and simply yields no decoration.
    model.SetImage(0, 1, 5); // no such image
    EXPECT_FALSE(model.data(model.index(0, 1), Qt::DecorationRole).isValid());
}

// One row and two columns make the first invalid indexes row 1 and column 2. Each call must throw
// instead of clamping or ignoring the index.
TEST(ListModel, OutOfRangeAccessIsAnInternalError)
{
    CListModel model;
    Fill(model, {"a"});
    EXPECT_THROW(model.GetText(1, 0), KObj::CInternalError);
    EXPECT_THROW(model.SetText(0, 2, "x"), KObj::CInternalError);
    EXPECT_THROW(model.DeleteRow(-1), KObj::CInternalError);
    // Position 2 would append a column, since it equals the column count; 3 would leave a gap.
    EXPECT_THROW(model.InsertColumn(3, "x", 0), KObj::CInternalError);
    EXPECT_THROW(model.SetSelectionMark(1), KObj::CInternalError);
    // Rows made for another number of columns would show cells that are not there.
    EXPECT_THROW(model.AppendRows(CListModel::PrepareRows({{{{"b"}}, 1}}, 3)), KObj::CInternalError);
    // Neither the refused delete nor the refused append may have changed the rows.
    EXPECT_EQ(model.GetRowCount(), 1);
}

// Against a plain count per text, through random uses and releases: equal
// texts share one id while any cell uses them, a text goes with its last
// use, and every id still in use reads its own text. The large alphabet
// makes the index grow and remove entries from the middle of its runs.
TEST(ListTexts, KeepsEachTextOnceWhileUsed)
{
    // With 3 texts each one collects thousands of uses under a single id; with 5000 many ids live
    // side by side and texts often lose their last use and return.
    for (const int alphabet : {3, 5000}) {
        SCOPED_TRACE(alphabet);
        CListTexts table;
        struct Known {
            CListTexts::Id id = CListTexts::EmptyId;
            KObj::uint32 uses = 0;
        };
        std::map<QString, Known> expected;
        // Holds one entry per use, not per text, so an id acquired three times stands here three
        // times and is released three times.
        std::vector<CListTexts::Id> held;
        // Seeded with the alphabet size, so every run makes the same sequence and a failure can be
        // repeated.
        std::mt19937 random(static_cast<unsigned>(alphabet));
        for (int step = 0; step < 60000; ++step) {
            // Three steps in five acquire and two release, so the uses grow by about a fifth of
            // the steps, roughly 12000 in the end.
            if (held.empty() || random() % 5 < 3) {
                const QString text = QStringLiteral("t%1").arg(random() % unsigned(alphabet));
                const CListTexts::Id id = table.Acquire(text);
                Known& known = expected[text];
                // The id has to match only while the text is in use. After its last release the
                // entry stays in the map with an outdated id, and a new Acquire may give another
                // one.
                if (known.uses > 0) {
                    ASSERT_EQ(id, known.id) << text.toStdString();
                }
                known.id = id;
                ++known.uses;
                held.push_back(id);
            } else {
                const size_t k = random() % held.size();
                const CListTexts::Id id = held[k];
                // The last entry fills the gap, which removes an entry without shifting the rest;
                // the order of the uses does not matter here.
                held[k] = held.back();
                held.pop_back();
                // The text is copied out before the release, because the release may be its last
                // use, after which the id no longer stands for it.
                const QString text = table.Text(id);
                table.Release(id);
                --expected[text].uses;
            }
        }
        size_t inUse = 0;
        for (const auto& [text, known] : expected) {
            if (known.uses == 0)
                continue;
            ++inUse;
            EXPECT_EQ(table.Text(known.id), text);
            EXPECT_EQ(table.Uses(known.id), known.uses);
        }
        EXPECT_EQ(table.size(), inUse);
        // Releasing every use still held must empty the table; anything left would be a text whose
        // count was too high.
        for (const CListTexts::Id id : held)
            table.Release(id);
        EXPECT_EQ(table.size(), 0u);
    }
    // The empty text is never counted, whatever it is asked.
    CListTexts table;
    EXPECT_EQ(table.Acquire(QString()), CListTexts::EmptyId);
    EXPECT_EQ(table.Acquire(QStringLiteral("")), CListTexts::EmptyId);
    table.Release(CListTexts::EmptyId);
    EXPECT_EQ(table.Text(CListTexts::EmptyId), QString());
    EXPECT_EQ(table.size(), 0u);
    // Uses come in bulk when a table joins another.
    const CListTexts::Id id = table.Acquire(QStringLiteral("x"), 3);
    // Three uses came in one call and this adds a fourth under the same id.
    EXPECT_EQ(table.Acquire(QStringLiteral("x")), id);
    EXPECT_EQ(table.Uses(id), 4u);
}

// The model lets a text go once no cell shows it, through every way a cell
// loses its text, and prepared rows' texts join the texts already there.
TEST(ListModel, TextsGoWithTheirLastCell)
{
    CListModel model;
    Fill(model, {"same", "same", "other"});
    // "same", "other", "0", "1", "2"
    EXPECT_EQ(model.GetDistinctTextCount(), 5u);
    // Each write replaces the text before it in the same cell. If replaced texts were kept, the
    // count would rise by a thousand; instead "progress 999" takes the place of "2" and the count
    // stays at 5.
    for (int i = 0; i < 1000; ++i)
        model.SetText(2, 1, QStringLiteral("progress %1").arg(i));
    EXPECT_EQ(model.GetDistinctTextCount(), 5u);
    // "same" is known already and the last "progress" text loses its only cell, so the count drops
    // from 5 to 4.
    model.SetTextAndImage(2, 1, "same", 1);
    EXPECT_EQ(model.GetDistinctTextCount(), 4u);
    EXPECT_EQ(Column(model, 1), (QStringList{"0", "1", "same"}));

    // Only "new" is a new text; "same" and "0" must join the entries in the model even though the
    // prepared rows were built apart from it.
    model.AppendRows(CListModel::PrepareRows({{{{"same"}, {"new"}}, 7}, {{{"new"}, {"0"}}, 8}}, 2));
    EXPECT_EQ(model.GetDistinctTextCount(), 5u);
    EXPECT_EQ(Column(model, 0), (QStringList{"same", "same", "other", "same", "new"}));
    EXPECT_EQ(Column(model, 1), (QStringList{"0", "1", "same", "new", "0"}));

    // Row 4 is "new"/"0", and both texts still stand in other rows. The next call removes
    // "same"/"0" and "other"/"same", which are the last uses of "0" and "other".
    model.DeleteRow(4);
    model.DeleteRows({0, 2});
    // Rows "same"/"1" and "same"/"new" are left.
    EXPECT_EQ(model.GetDistinctTextCount(), 3u);
    model.DeleteColumn(1);
    EXPECT_EQ(model.GetDistinctTextCount(), 1u);
    EXPECT_EQ(Column(model, 0), (QStringList{"same", "same"}));
    model.DeleteAllRows();
    EXPECT_EQ(model.GetDistinctTextCount(), 0u);
}

// Rows made in parts, joined and sorted side by side end as the model's own
// sort and texts give them: the same order under a comparison that is no
// strict order, each text once, every use counted.
TEST(ListModel, PreparedRowsJoinedAndSortedSideBySideMatchTheModel)
{
    constexpr int count = 20000;
    // Multiplying by 7919 scatters the order, and since it shares no factor with 1000, every text
    // from "0" to "999" occurs, 20 times each in 20000 rows. The largest product, about 158
    // million, fits an int.
    const auto text = [](int i) { return QString::number(i * 7919 % 1000); };
    std::vector<CListModel::CPreparedRows> parts;
    for (int part = 0; part < 3; ++part)
        parts.emplace_back(2);
    std::vector<Gadra::CListRowData> data;
    for (int i = 0; i < count; ++i) {
        // Splits the rows into three consecutive stretches of 6667, 6667 and 6666 rows. Joined in
        // the same order, the parts give item data 0 to 19999 in sequence.
        CListModel::CPreparedRows& rows = parts[size_t(i * 3 / count)];
        rows.AddRow(i);
        rows.SetCell(0, text(i));
        rows.SetCell(1, i % 2 ? QStringLiteral("odd") : QString());
        // The same cells and item data as in the parts, for the model that is filled without
        // prepared parts and serves as the reference.
        data.push_back({{{text(i)}, {i % 2 ? QStringLiteral("odd") : QString()}}, i});
    }
    CListModel::CPreparedRows joined = std::move(parts[0]);
    joined.Append(std::move(parts[1]));
    joined.Append(std::move(parts[2]));
    EXPECT_TRUE(parts[1].empty());
    ASSERT_EQ(joined.size(), size_t(count));
    for (int i : {0, count / 3, count / 2, count - 1}) {
        EXPECT_EQ(joined.GetText(i, 0), text(i));
        EXPECT_EQ(joined.GetItemData(i), i);
    }
    // Parts can be joined only if their column counts agree; here three columns meet two.
    EXPECT_THROW(joined.Append(CListModel::CPreparedRows(3)), KObj::CInternalError);

    // Every row whose item data is a multiple of 5 claims to come first,
    // even against another such row.
    const auto compareBy = [](auto textOf, auto itemDataOf) {
        // Takes the readers for text and item data as arguments, so one and the same rule runs on
        // the model and on the prepared rows. For item data 5 and 10 it answers -1 both ways
        // round, so the two sorts agree only if they reach the same result without relying on a
        // consistent order.
        return [textOf, itemDataOf](int a, int b) {
            if (itemDataOf(a) % 5 == 0)
                return -1;
            return QString::compare(textOf(a), textOf(b));
        };
    };
    CListModel model;
    model.InsertColumn(0, "a", Gadra::HDF_LEFT);
    model.InsertColumn(1, "b", Gadra::HDF_LEFT);
    model.AppendRows(std::move(data));
    model.SortRows(
        compareBy([&](int row) { return model.GetText(row, 0); }, [&](int row) { return model.GetItemData(row); }));
    // The comparison reads from the very rows being sorted, so their numbers must keep their old
    // meaning until all comparisons are done.
    joined.Sort(
        compareBy([&](int row) { return joined.GetText(row, 0); }, [&](int row) { return joined.GetItemData(row); }));

    CListModel fromParts;
    fromParts.InsertColumn(0, "a", Gadra::HDF_LEFT);
    fromParts.InsertColumn(1, "b", Gadra::HDF_LEFT);
    fromParts.AppendRows(std::move(joined));
    ASSERT_EQ(fromParts.GetRowCount(), count);
    // Item data is unique per row, so comparing it fixes the exact permutation, even among the 20
    // rows that share a text.
    for (int row = 0; row < count; ++row) {
        ASSERT_EQ(fromParts.GetItemData(row), model.GetItemData(row)) << row;
        ASSERT_EQ(fromParts.GetText(row, 0), model.GetText(row, 0)) << row;
        ASSERT_EQ(fromParts.GetText(row, 1), model.GetText(row, 1)) << row;
    }
    // The thousand number texts and "odd"; the empty text in the other cells of column 1 is not
    // counted.
    EXPECT_EQ(fromParts.GetDistinctTextCount(), 1001u);
    // Ten rows cannot use up a text that stands in twenty, so all thousand number texts survive
    // this and only "odd" goes with column 1.
    fromParts.DeleteRows(CArray<int>{0, 5, 17, 23, 99, 512, 1024, 4000, 7777, 15000});
    fromParts.DeleteColumn(1);
    EXPECT_EQ(fromParts.GetDistinctTextCount(), 1000u) << "\"odd\" went with its column";
    fromParts.DeleteAllRows();
    EXPECT_EQ(fromParts.GetDistinctTextCount(), 0u);
}

// Room made ahead (on the thread that later joins the tables) holds texts
// as the table holds them otherwise, also past the room and once texts
// are in use.
TEST(ListTexts, ReservedRoomHoldsTextsAsBefore)
{
    CListTexts texts;
    texts.Acquire(QStringLiteral("before"));
    // Room for three while a text is already in use, followed by 3000 texts, so the table has to
    // outgrow what was reserved.
    texts.Reserve(3);
    std::vector<CListTexts::Id> ids;
    for (int i = 0; i < 3000; ++i)
        ids.push_back(texts.Acquire(QString::number(i)));
    // Reserving again with 3001 texts in use must leave their ids and counts as they are, which
    // the checks below confirm.
    texts.Reserve(5000);
    EXPECT_EQ(texts.Acquire(QStringLiteral("before")), texts.Acquire(QStringLiteral("before")));
    EXPECT_EQ(texts.size(), 3001u);
    for (int i = 0; i < 3000; ++i) {
        ASSERT_EQ(texts.Text(ids[size_t(i)]), QString::number(i));
        // Acquiring the text again must find the old id, and it adds a second use. The two
        // releases then take away this use and the first one.
        ASSERT_EQ(texts.Acquire(QString::number(i)), ids[size_t(i)]);
        texts.Release(ids[size_t(i)]);
        texts.Release(ids[size_t(i)]);
    }
    // Only "before" is left, with three uses: one from the start and two from the comparison
    // above.
    EXPECT_EQ(texts.size(), 1u);
}
