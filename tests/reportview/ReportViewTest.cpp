// The report view: default and saved layouts, sorting by header clicks with
// the default comparison, saving on destroy, and the text export.

#include "ReportView.h"
#include "GadraPrompt.h"
#include "KException.h"
#include "KSetup.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QHeaderView>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTreeView>

#include <gtest/gtest.h>

#include <optional>

using namespace KObj;

// Drives a report view through its public calls and checks what a user or the setup store would
// see. The fixture writes saved columns to the store, builds a five-column view that loads them,
// and reads titles, widths and sort arrows back as compact values. Order matters: a saved layout
// must be in the store before the view is made, and the view must be destroyed before the store is
// read, since that is when it saves. The export tests put a scripted prompt service in place of
// the current one and restore it at the end. PrintTo stands in Qt's namespace so that
// argument-dependent lookup finds it and failures print readable strings.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

namespace {

// Answers the save dialog from the test and records what was asked.
class SaveScript : public Gadra::IPromptService {
public:
    // Without a value the dialog acts as cancelled.
    std::optional<QString> answer;
    // Holds cancelled requests too, because a request is recorded before the answer is looked at.
    QList<Gadra::TSaveFileRequest> asked;

    // Message boxes return at once and are not recorded, so a test never waits for input.
    int MessageBox(Gadra::CWnd*, const CUnicodeString&, const CUnicodeString&, unsigned) override { return 1; }
    int MessageBoxWithCheck(Gadra::CWnd*, const CUnicodeString&, const CUnicodeString&, unsigned, const CUnicodeString&,
                            bool&) override
    {
        return 1;
    }
    bool GetSaveFileName(Gadra::CWnd*, const Gadra::TSaveFileRequest& request, CUnicodeString& path) override
    {
        asked.append(request);
        if (!answer)
            return false;
        // Reached only with an answer; on cancel the caller's path stays untouched.
        path = *answer;
        return true;
    }
};

// Lifts inherited members to public so that tests can put the column model out of step or send a
// header click without mouse events.
class TestReportView : public CReportView {
public:
    using CReportView::ApplyColumns;
    using CReportView::columns;
    using CReportView::SyncColumnsFromControl;
    using CReportView::ValidateColumns;

    void Click(int column) { OnColumnClick(column); }
};

// One column entry as it lies in the store. A field left unset is not written at all, which lets a
// case store an incomplete entry. The sub-key is separate from the tag so that the two can
// disagree.
struct SavedColumn {
    QString subKey;
    std::optional<int> tag, visibleIndex, width;
};

class ReportViewTest : public ::testing::Test {
protected:
    // Each test has a key of its own in the one per-user store of the process.
    QString key = QStringLiteral("RavelinTest\\") +
                  QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A fixture member, so it outlives the views, which are locals of the test bodies.
    QWidget parent;

    // Five columns on a list 500 pixels wide inside its border.
    std::unique_ptr<TestReportView> MakeView(bool persisted = true, bool load = true)
    {
        auto view = std::make_unique<TestReportView>();
        EXPECT_TRUE(view->CreateListWindow(&parent, QRect(0, 0, 500, 300), Gadra::LVS_REPORT));
        // The frame is added on both sides so that exactly 500 pixels remain inside it, and the
        // column shares give whole widths: 0.15 * 500 = 75. This comes before AddColumn, which
        // throws on a list without a size.
        view->GetListView()->resize(500 + 2 * view->GetListView()->frameWidth(), 300);
        // The key has to be set before LoadLayout; a view without one keeps the default layout and
        // writes nothing when it goes.
        if (persisted)
            view->SetRegistryKey(key);
        // Tags 0 to 4 match the letters A to E. The layout test relies on this when it computes a
        // tag from a title.
        view->AddColumn(0, "A", CA_Left, 0.1);
        view->AddColumn(1, "B", CA_Right, 0.2);
        view->AddColumn(2, "C", CA_Center, 0.3);
        view->AddColumn(3, "D", CA_Left, 0.15);
        view->AddColumn(4, "E", CA_Left, 0.25);
        // Runs after all columns are added, because the saved entries are matched against the tags
        // known by then.
        if (load)
            view->LoadLayout();
        return view;
    }

    // Writes straight to the store, so call it before MakeView and not while a view with the same
    // key is alive: that view would write its own layout over it when destroyed.
    void Save(const QList<SavedColumn>& saved, std::optional<int> sortColumn = {},
              std::optional<QString> sortOrder = {})
    {
        for (const SavedColumn& c : saved) {
            const QString section = key + "\\" + c.subKey;
            if (c.tag)
                CSetup<int32>(section, "Tag", ST_User, -1).Set(*c.tag);
            if (c.visibleIndex)
                CSetup<int32>(section, "VisibleIndex", ST_User, -1).Set(*c.visibleIndex);
            if (c.width)
                CSetup<int32>(section, "Width", ST_User, -1).Set(*c.width);
        }
        if (sortColumn)
            CSetup<int32>(key, "SortColumn", ST_User, -1).Set(*sortColumn);
        if (sortOrder)
            CSetup<CUnicodeString>(key, "SortOrder", ST_User, {}).Set(*sortOrder);
    }

    // Joins the titles of the shown columns from left to right. Hidden columns are not counted, so
    // "CDEA" means four columns with B hidden. It stays unambiguous because each title is one
    // letter.
    static QString Titles(const CReportView& view)
    {
        QString titles;
        for (int i = 0; i < view.GetColumnCount(); ++i)
            titles += view.GetColumnTitle(i);
        return titles;
    }

    static QList<int> Widths(const CReportView& view)
    {
        QList<int> widths;
        for (int i = 0; i < view.GetColumnCount(); ++i)
            widths.append(view.GetColumnWidth(i));
        return widths;
    }

    // One character for each shown column: '^' ascending, 'v' descending, '-' no arrow. "-v--" is
    // a descending sort on the second of four columns.
    static QString Arrows(const CReportView& view)
    {
        QString arrows;
        for (int i = 0; i < view.GetColumnCount(); ++i) {
            const int format = view.GetHeaderItemFormat(i);
            arrows += (format & Gadra::HDF_SORTUP) ? '^' : (format & Gadra::HDF_SORTDOWN) ? 'v' : '-';
        }
        return arrows;
    }

    static void AddRows(CReportView& view, const QStringList& firstColumn)
    {
        for (const QString& text : firstColumn) {
            // Appends the row with an empty text and its own row number as the item parameter. The
            // text follows by tag 0, so it lands under A wherever the layout has put that column.
            const int row = view.InsertItem(view.GetItemCount(), {}, -1, view.GetItemCount());
            view.SetCellText(row, 0, text);
        }
    }

    // Reads by tag in the current row order, so the result shows the effect of a sort even when
    // columns have moved.
    static QStringList ColumnTexts(const CReportView& view, int32 tag)
    {
        QStringList texts;
        for (int row = 0; row < view.GetItemCount(); ++row)
            texts.append(view.GetCellText(row, tag));
        return texts;
    }
};

// The shares given in MakeView times 500 pixels.
const QList<int> defaultWidths{50, 100, 150, 75, 125};

} // namespace

// A saved layout counts only if the shown columns, saved ones and those keeping their defaults
// together, fill positions 0, 1, 2 and so on without gap or duplicate, and at least one is shown.
// Otherwise the whole default layout is used, widths included. The sort is judged separately and
// can survive a rejected layout.
TEST_F(ReportViewTest, SavedLayoutsAreTakenOnlyWhenTheyMakeAWholeLayout)
{
    struct Case {
        const char* name;
        QList<SavedColumn> saved;
        std::optional<int> sortColumn;
        std::optional<QString> sortOrder;
        QString titles;
        QList<int> widths;
        int expectedSortColumn;
        bool expectedDescending;
        QString arrows;
    };
    // Positions 3, -1, 0, 1, 2 for A to E hide B and give C, D, E, A with widths 30, 40, 50, 10.
    const QList<SavedColumn> reordered{{"Column0", 0, 3, 10},
                                       {"Column1", 1, -1, 20},
                                       {"Column2", 2, 0, 30},
                                       {"Column3", 3, 1, 40},
                                       {"Column4", 4, 2, 50}};
    // The sort column is a position, not a tag: 1 in the reordered layout marks D. Position 7 is
    // out of range and resets the direction too, while -1 is a valid "no sort" that keeps
    // "Descending". The order text is case-sensitive, so "descending" counts as ascending. In "a
    // duplicate position" A and B both claim 0. In "bad values" A has a negative width, B has
    // index -2 and C has no width, so each of these entries is dropped whole, its position
    // included.
    const Case cases[] = {
        {"never saved", {}, {}, {}, "ABCDE", defaultWidths, -1, false, "-----"},
        {"reordered with a hidden column", reordered, 1, "Descending", "CDEA", {30, 40, 50, 10}, 1, true, "-v--"},
        {"a foreign tag is ignored",
         {{"Column0", 0, 1, 11}, {"Column1", 1, 0, 22}, {"Column9", 9, 2, 99}},
         {},
         {},
         "BACDE",
         {22, 11, 150, 75, 125},
         -1,
         false,
         "-----"},
        {"the sub-key name is not what counts",
         {{"Column7", 1, 0, 33}, {"Other", 0, 1, 44}},
         {},
         {},
         "BACDE",
         {33, 44, 150, 75, 125},
         -1,
         false,
         "-----"},
        {"a gap",
         {{"Column0", 0, 0, 10},
          {"Column1", 1, 2, 10},
          {"Column2", 2, -1, 10},
          {"Column3", 3, -1, 10},
          {"Column4", 4, -1, 10}},
         {},
         {},
         "ABCDE",
         defaultWidths,
         -1,
         false,
         "-----"},
        {"a duplicate position",
         {{"Column0", 0, 0, 10}, {"Column1", 1, 0, 10}},
         {},
         {},
         "ABCDE",
         defaultWidths,
         -1,
         false,
         "-----"},
        {"all hidden",
         {{"Column0", 0, -1, 10},
          {"Column1", 1, -1, 10},
          {"Column2", 2, -1, 10},
          {"Column3", 3, -1, 10},
          {"Column4", 4, -1, 10}},
         {},
         {},
         "ABCDE",
         defaultWidths,
         -1,
         false,
         "-----"},
        {"bad values skip the entry",
         {{"Column0", 0, 1, -5}, {"Column1", 1, -2, 10}, {"Column2", 2, 2, {}}, {"Column3", 3, 3, 7}},
         {},
         {},
         // Only column 3 is taken, at position 3: 0, 1, 2 keep theirs.
         "ABCDE",
         {50, 100, 150, 7, 125},
         -1,
         false,
         "-----"},
        {"sort column beyond the columns", reordered, 7, "Descending", "CDEA", {30, 40, 50, 10}, -1, false, "----"},
        {"sort column -1", reordered, -1, "Descending", "CDEA", {30, 40, 50, 10}, -1, true, "----"},
        {"sort order in lower case", reordered, 0, "descending", "CDEA", {30, 40, 50, 10}, 0, false, "^---"},
        {"sort kept with the default layout", {}, 4, "Descending", "ABCDE", defaultWidths, 4, true, "----v"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new key for each case, since the view saves on destruction and would otherwise leave
        // its layout to the next case.
        key = QStringLiteral("RavelinTest\\Layouts%1").arg(n++);
        Save(c.saved, c.sortColumn, c.sortOrder);
        auto view = MakeView();
        EXPECT_EQ(Titles(*view), c.titles);
        EXPECT_EQ(Widths(*view), c.widths);
        EXPECT_EQ(view->GetSortColumn(), c.expectedSortColumn);
        EXPECT_EQ(view->IsSortDescending(), c.expectedDescending);
        EXPECT_EQ(Arrows(*view), c.arrows);
        // Cells by tag land in the column that shows the tag.
        AddRows(*view, {"x"});
        // Writes every tag, including that of a hidden column, which must be accepted without an
        // exception.
        for (int32 tag = 1; tag < 5; ++tag)
            view->SetCellText(0, tag, QString::number(tag));
        for (int i = 0; i < view->GetColumnCount(); ++i) {
            const QString title = view->GetColumnTitle(i);
            // Recovers the tag from the title letter: 'C' - 'A' = 2. The cell must then hold "2"
            // at whatever position shows C.
            const int32 tag = title[0].unicode() - 'A';
            EXPECT_EQ(view->GetColumnIndex(tag), i);
            EXPECT_EQ(view->GetItemText(0, i), tag == 0 ? "x" : QString::number(tag));
        }
        view.reset(); // saves; nothing may break on the way out
    }
}

TEST_F(ReportViewTest, LayoutSavedOnDestroyComesBackInTheOrderTheUserSaw)
{
    {
        auto view = MakeView();
        AddRows(*view, {"b", "a"});
        // The first click on a column sorts it ascending.
        view->Click(2);
        view->Click(2); // descending on "C"
        // The user drags "C" to the front and widens "E".
        QHeaderView* header = view->GetListView()->header();
        // moveSection takes visual positions, so the logical index 2 is translated first.
        // resizeSection takes a logical index, so 4 still means E after the move.
        header->moveSection(header->visualIndex(2), 0);
        header->resizeSection(4, 222);
        // Destroying the window writes the layout; the checks on the store depend on it.
        view->DestroyWindow();
    }
    // The default -9 is a value the view does not write here, so a missing entry fails the check.
    // A default of -1 could be mistaken for a hidden column or for no sort.
    EXPECT_EQ(CSetup<int32>(key + "\\Column2", "VisibleIndex", ST_User, -9).Get(), 0);
    EXPECT_EQ(CSetup<int32>(key + "\\Column4", "Width", ST_User, -9).Get(), 222);
    // C was at position 2 when it was clicked, but the saved sort column is its position after the
    // drag.
    EXPECT_EQ(CSetup<int32>(key, "SortColumn", ST_User, -9).Get(), 0);
    EXPECT_EQ(CSetup<CUnicodeString>(key, "SortOrder", ST_User, {}).Get(), "Descending");

    auto again = MakeView();
    EXPECT_EQ(Titles(*again), "CABDE");
    EXPECT_EQ(Widths(*again), QList<int>({150, 50, 100, 75, 222}));
    EXPECT_EQ(again->GetSortColumn(), 0);
    EXPECT_EQ(again->GetColumnTitle(again->GetSortColumn()), "C");
    EXPECT_EQ(Arrows(*again), "v----");
    // The dragged order has become the real column order, so the reloaded header needs no
    // rearranging: C is now column 0 itself.
    EXPECT_EQ(again->GetColumnOrderArray(), QList<int>({0, 1, 2, 3, 4}));
}

TEST_F(ReportViewTest, AViewWithoutKeyNeitherLoadsNorSaves)
{
    // With a key set this layout would show "BACDE".
    Save({{"Column0", 0, 1, 10}, {"Column1", 1, 0, 10}});
    auto view = MakeView(false);
    EXPECT_EQ(Titles(*view), "ABCDE");
    view.reset();
    // Just the two entries written above remain. A save would have added entries for the other
    // columns and a sort column.
    EXPECT_TRUE(GetSetupSubKeys(key, ST_User).size() == 2);
    EXPECT_FALSE(CSetup<int32>(key, "SortColumn", ST_User, -1).Exists());
}

TEST_F(ReportViewTest, SavingWithAModelThatDoesNotMatchTheControlWritesOnlyTheSort)
{
    auto view = MakeView();
    // The model now says four columns are shown while the control still has five.
    view->columns[3].visibleIndex = -1; // as if the control were out of step
    view->DestroyWindow();
    // No column entry at all is written rather than a partly wrong layout; the sort does not
    // depend on the match and is still saved, here as ascending with column -1.
    EXPECT_TRUE(GetSetupSubKeys(key, ST_User).isEmpty());
    EXPECT_EQ(CSetup<CUnicodeString>(key, "SortOrder", ST_User, {}).Get(), "Ascending");
    EXPECT_EQ(CSetup<int32>(key, "SortColumn", ST_User, -9).Get(), -1);
}

TEST_F(ReportViewTest, HeaderClicksSortAscendingDescendingAscending)
{
    auto view = MakeView(false);
    AddRows(*view, {"b", "c", "a"});
    struct Step {
        int column;
        QStringList order;
        bool descending;
        QString arrows;
    };
    // Clicking the sorted column again flips the direction; clicking another column starts
    // ascending, and so does coming back to the first. Column 1 has only empty cells, so all rows
    // compare equal and must keep the order they had.
    const Step steps[] = {
        {0, {"a", "b", "c"}, false, "^----"}, {0, {"c", "b", "a"}, true, "v----"},
        {0, {"a", "b", "c"}, false, "^----"}, {1, {"a", "b", "c"}, false, "-^---"},
        {0, {"a", "b", "c"}, false, "^----"},
    };
    for (const Step& s : steps) {
        view->Click(s.column);
        EXPECT_EQ(ColumnTexts(*view, 0), s.order);
        EXPECT_EQ(view->GetSortColumn(), s.column);
        EXPECT_EQ(view->IsSortDescending(), s.descending);
        EXPECT_EQ(Arrows(*view), s.arrows);
    }
    // Column -1 clears the arrows.
    view->UpdateSortIndicator(-1, false);
    EXPECT_EQ(Arrows(*view), "-----");
    // The columns are numbered 0 to 4, so 5 is the first invalid one.
    EXPECT_THROW(view->Click(5), CInternalError);
}

TEST_F(ReportViewTest, DefaultComparisonIsNumericWhenBothCellsAreNumbers)
{
    struct Case {
        const char* first;
        const char* second;
        int expected;
    };
    // "07" equals "7" because both are numbers, but "1x" against "9" is compared as text, where
    // '1' comes before '9'. A leading space or an empty cell also means text. "B" sorts before "a"
    // by code unit, 66 against 97. The pairs at the limits of a 32-bit integer would overflow if
    // the result came from a subtraction.
    const Case cases[] = {
        {"9", "10", -1},
        {"10", "9", 1},
        {"1x", "9", -1},
        {"-5", "3", -1},
        {"07", "7", 0},
        {"abc", "abd", -1},
        {"B", "a", -1},
        {"", "0", -1},
        {"a", "a", 0},
        {" 1", "1", -1},
        {"2147483647", "-2147483648", 1},
        {"-2147483648", "2147483647", -1},
        {"\u00e9", "z", 1}, // code units, no locale
    };
    auto view = MakeView(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.first) + " vs " + c.second);
        // Leaves the current pair as rows 0 and 1, the ones compared below.
        view->DeleteAllItems();
        AddRows(*view, {QString::fromUtf8(c.first), QString::fromUtf8(c.second)});
        EXPECT_EQ(CReportView::CompareItems(0, 1, TSortParams{0, view.get(), 0}), c.expected);
        // The last parameter set to 1 means descending and must give the exact opposite sign, with
        // equal staying 0.
        EXPECT_EQ(CReportView::CompareItems(0, 1, TSortParams{0, view.get(), 1}), -c.expected);
    }
    EXPECT_THROW(CReportView::CompareItems(0, 2, TSortParams{0, view.get(), 0}), CInternalError);
}

TEST_F(ReportViewTest, SortingMixedNumbersAndTextsEndsWithEveryRowOnce)
{
    // 9 < 10 as numbers, 10 < 1x < 9 as texts: the pairs form a cycle.
    auto view = MakeView(false);
    // 900 rows of numbers, texts such as "3x" and empty cells, enough for the cycles to matter.
    QStringList texts;
    for (int i = 0; i < 300; ++i)
        texts << QString::number(i * 7 % 101) << QStringLiteral("%1x").arg(i % 13) << QString();
    AddRows(*view, texts);
    view->Sort(0, false, false);
    QStringList sorted = ColumnTexts(*view, 0);
    // With a cycle there is no single right order, so both lists are put in plain text order and
    // compared for content alone: no row lost or doubled.
    std::sort(sorted.begin(), sorted.end());
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ(sorted, texts);
    EXPECT_EQ(Arrows(*view), "-----") << "no arrows without asking";

    view->DeleteAllItems();
    // Numbers alone have a true order, so here the exact result can be checked; as texts it would
    // be 10, 100, 2, 9.
    AddRows(*view, {"10", "9", "100", "2"});
    view->Sort(0, false, true);
    EXPECT_EQ(ColumnTexts(*view, 0), QStringList({"2", "9", "10", "100"}));
}

// Rows sorted before they join the list (on a worker, their keys made side
// by side) end in the order the view's own sort gives them, cycles and all.
TEST_F(ReportViewTest, RowsSortedBeforeTheyJoinEndAsTheViewSortsThem)
{
    QStringList texts;
    for (int i = 0; i < 40000; ++i)
        texts << (i % 3 == 0   ? QString::number(i * 7 % 1001)
                  : i % 3 == 1 ? QStringLiteral("%1x").arg(i % 13)
                               : QString());
    // Both directions are tried, because a descending sort is not simply the reversed ascending
    // one when rows are equal or form cycles.
    for (bool descending : {false, true}) {
        SCOPED_TRACE(descending);
        auto view = MakeView(false);
        AddRows(*view, texts);
        view->Sort(0, descending, false);
        Gadra::CListModel::CPreparedRows rows(view->GetColumnCount());
        for (const QString& text : std::as_const(texts)) {
            // AddRow comes first; SetCell then fills the row just added.
            rows.AddRow(0);
            rows.SetCell(0, text);
        }
        CReportView::SortByText(rows, 0, descending);
        // The sizes must agree before rows are read by index. The loop below stops at the first
        // difference instead of reporting thousands.
        ASSERT_EQ(rows.size(), size_t(texts.size()));
        // Compared row by row, since with cycles another way of sorting could end in a different
        // order with the same content.
        for (int row = 0; row < int(texts.size()); ++row)
            ASSERT_EQ(rows.GetText(row, 0), view->GetItemText(row, 0)) << row;
    }
}

TEST_F(ReportViewTest, CellAccessByTagOfAHiddenColumn)
{
    Save({{"Column0", 0, 0, 10},
          {"Column1", 1, -1, 10},
          {"Column2", 2, 1, 10},
          {"Column3", 3, 2, 10},
          {"Column4", 4, 3, 10}});
    auto view = MakeView();
    AddRows(*view, {"x"});
    // B is known but hidden: writing to it raises no error, and reading gives an empty text and
    // image -1.
    view->SetCellTextAndImage(0, 1, "hidden", 3);
    view->SetCellImage(0, 1, 4);
    EXPECT_EQ(view->GetColumnIndex(1), -1);
    EXPECT_EQ(view->GetCellText(0, 1), "");
    EXPECT_EQ(view->GetCellImage(0, 1), -1);
    view->SetCellTextAndImage(0, 2, "shown", 2);
    // Tag 2 is at position 1 because B is hidden. GetCellText takes a tag, GetItemText a position.
    EXPECT_EQ(view->GetItemText(0, 1), "shown");
    EXPECT_EQ(view->GetCellImage(0, 2), 2);
    EXPECT_EQ(view->GetItemParam(0), 0);

    // A tag that was never added is an error, unlike a hidden one, which gives -1. Rows outside
    // the list are errors too.
    EXPECT_THROW(view->GetColumnIndex(17), CInternalError);
    EXPECT_THROW(view->GetCellText(1, 0), CInternalError);
    EXPECT_THROW(view->SetCellText(-1, 0, "x"), CInternalError);
    EXPECT_THROW(view->GetItemParam(1), CInternalError);
    // Four columns are shown, so position 4 is past the end; the title is then empty and nothing
    // is thrown.
    EXPECT_EQ(view->GetColumnTitle(4), "");
}

TEST_F(ReportViewTest, SelectionOperations)
{
    auto view = MakeView(false);
    view->SelectAll(); // no rows: nothing, no error
    view->DeselectAll();
    EXPECT_EQ(view->GetSelectionMark(), -1);
    AddRows(*view, {"a", "b", "c", "d"});
    view->SelectAll();
    EXPECT_EQ(view->GetSelectedCount(), 4);
    // Selecting all rows puts the mark on the first one.
    EXPECT_EQ(view->GetSelectionMark(), 0);
    view->SelectOnly(2);
    EXPECT_EQ(view->GetSelectedCount(), 1);
    // Starting at -1 searches from row 0 on.
    EXPECT_EQ(view->GetNextItem(-1, Gadra::LVNI_SELECTED), 2);
    EXPECT_EQ(view->GetSelectionMark(), 2);
    view->DeselectAll();
    EXPECT_EQ(view->GetSelectedCount(), 0);
    EXPECT_EQ(view->GetSelectionMark(), -1);
    EXPECT_THROW(view->SelectOnly(4), CInternalError);
}

TEST_F(ReportViewTest, ConsistencyChecksAreInternalErrors)
{
    // The columns are added but no layout is loaded.
    auto view = MakeView(false, false);
    EXPECT_THROW(view->AddColumn(0, "again", CA_Left, 0.1), CInternalError);
    EXPECT_THROW(view->AddColumn(7, "negative", CA_Left, -0.1), CInternalError);
    EXPECT_THROW(view->SetRegistryKey(""), CInternalError);
    // The refused calls must leave the five columns as they were.
    EXPECT_EQ(view->GetColumnCount(), 5);

    // Column widths are shares of the list width, so adding a column to a list without any is
    // refused.
    TestReportView sizeless;
    QWidget p;
    ASSERT_TRUE(sizeless.CreateListWindow(&p, QRect(0, 0, 0, 0), Gadra::LVS_REPORT));
    EXPECT_THROW(sizeless.AddColumn(0, "A", CA_Left, 1.0), CInternalError);

    // This view has a key but neither a list window nor columns.
    TestReportView empty;
    empty.SetRegistryKey(key);
    EXPECT_THROW(empty.LoadLayout(), CInternalError);
}

TEST_F(ReportViewTest, ExportWritesHeaderEmptyLineAndRowsSeparatedByTabs)
{
    QTemporaryDir dir;
    SaveScript script;
    Gadra::IPromptService* previous = Gadra::SetPromptService(&script);
    const QString path = dir.filePath("list.txt");
    // Opened in text mode, which turns CR LF into a single line feed, so the expected strings hold
    // on every platform.
    auto read = [&] {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
        return QString::fromUtf8(file.readAll());
    };

    auto view = MakeView();
    // Cancel writes nothing.
    view->ExportToTextFile(-1, {}, {});
    EXPECT_FALSE(QFile::exists(path));
    ASSERT_EQ(script.asked.size(), 1);
    EXPECT_TRUE(script.asked[0].filter.contains("*.txt"));
    EXPECT_EQ(script.asked[0].defaultExtension, "txt");
    EXPECT_TRUE(script.asked[0].defaultName.isEmpty());

    script.answer = path;
    view->ExportToTextFile(-1, {}, {});
    // The header and the empty line are written even for a list without rows.
    EXPECT_EQ(read(), "A\tB\tC\tD\tE\n\n");

    // Images exported as texts; an index without a text as its number.
    AddRows(*view, {"one", "two", "three"});
    view->SetCellTextAndImage(0, 1, "b", 0);
    view->SetCellImage(1, 1, 1);
    view->SetCellImage(2, 1, 2);
    // Column 1 supplies the image for an extra first field, and its own text is still exported.
    // Images 0 and 1 become "error" and "warning"; image 2 has no text in the list and is written
    // as "2".
    view->ExportToTextFile(1, "Icon", {"error", "warning"});
    EXPECT_EQ(read(), "Icon\tA\tB\tC\tD\tE\n\nerror\tone\tb\t\t\t\nwarning\ttwo\t\t\t\t\n2\tthree\t\t\t\t\n");
    // A single line has no line end: five fields, four tabs.
    EXPECT_EQ(view->GetExportLine(0, -1, {}), "one\tb\t\t\t");
    // The view must go before the next layout is saved, because its own save on destruction uses
    // the same key and would overwrite that layout.
    view.reset();

    // The image column hidden: its field says -1.
    Save({{"Column0", 0, 0, 10},
          {"Column1", 1, -1, 10},
          {"Column2", 2, 1, 10},
          {"Column3", 3, -1, 10},
          {"Column4", 4, -1, 10}});
    view = MakeView();
    AddRows(*view, {"one"});
    view->ExportToTextFile(1, "Icon", {"error"});
    // Hidden columns are left out of the header and the rows, so only A and C follow the image
    // field.
    EXPECT_EQ(read(), "Icon\tA\tC\n\n-1\tone\t\n");

    // A file that cannot be written leaves by the writer's exception.
    script.answer = dir.filePath("missing/folder/list.txt");
    EXPECT_THROW(view->ExportToTextFile(-1, {}, {}), CException);
    Gadra::SetPromptService(previous);
}

TEST_F(ReportViewTest, ExportWritesCsvOrTextByTheChosenTypeAndCellsNeverBreakARow)
{
    QTemporaryDir dir;
    SaveScript script;
    Gadra::IPromptService* previous = Gadra::SetPromptService(&script);
    // Opened without text mode so that the byte-order mark and the CR LF pairs can be checked byte
    // for byte.
    auto bytes = [](const QString& path) {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    };
    auto view = MakeView();
    AddRows(*view, {"tab\there", "line\r\nbreak", "plain"});
    view->SetCellText(0, 1, "say \"hi\", then go");
    view->SetCellText(1, 1, "caf\u00e9");

    // The text format: separators in a cell become spaces, so every row keeps its five fields.
    script.answer = dir.filePath("list.txt");
    // Each separator character becomes one space, so CR LF leaves two. Quotes and commas stay as
    // they are in this format.
    view->ExportToTextFile(-1, {}, {});
    ASSERT_EQ(script.asked.size(), 1);
    EXPECT_TRUE(script.asked[0].filter.contains("*.txt") && script.asked[0].filter.contains("*.csv"));
    EXPECT_TRUE(script.asked[0].defaultName.isEmpty());
    EXPECT_EQ(script.asked[0].initialFolder, QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    EXPECT_EQ(QString::fromUtf8(bytes(*script.answer)),
              "A\tB\tC\tD\tE\n\ntab here\tsay \"hi\", then go\t\t\t\nline  break\tcaf\u00e9\t\t\t\nplain\t\t\t\t\n");

    // CSV: RFC 4180 quoting, UTF-8 with a byte-order mark, CR LF; no empty line after the header.
    script.answer = dir.filePath("list.CSV");
    // The extension in capitals still selects CSV. A line break, a comma or a quote puts the cell
    // in quotes and doubles the quotes inside it; a tab does not. No cell in column 1 has an
    // image, so each row starts with -1.
    view->ExportToTextFile(1, "Icon", {"error"});
    EXPECT_EQ(script.asked.last().initialFolder, dir.path()) << "the folder of the last export";
    const QByteArray expected = QByteArray("\xEF\xBB\xBF") + "Icon,A,B,C,D,E\r\n"
                                                             "-1,tab\there,\"say \"\"hi\"\", then go\",,,\r\n"
                                                             "-1,\"line\r\nbreak\",caf\xC3\xA9,,,\r\n"
                                                             "-1,plain,,,,\r\n";
    EXPECT_EQ(bytes(*script.answer), expected);

    // Copy: the selected rows from the top, as the text export builds them, each with CR LF.
    view->SetItemState(2, Gadra::LVIS_SELECTED, Gadra::LVIS_SELECTED);
    view->SetItemState(0, Gadra::LVIS_SELECTED, Gadra::LVIS_SELECTED);
    EXPECT_EQ(view->GetSelectedRowsText(-1, {}), "tab here\tsay \"hi\", then go\t\t\t\r\nplain\t\t\t\t\r\n");
    // A known text to prove that the copy below writes nothing.
    QGuiApplication::clipboard()->setText("untouched");
    view->DeselectAll();
    view->CopySelectedRows(-1, {});
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "untouched") << "nothing selected leaves the clipboard alone";
    view->SelectOnly(2);
    view->CopySelectedRows(-1, {});
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "plain\t\t\t\t\r\n");
    Gadra::SetPromptService(previous);
}

TEST_F(ReportViewTest, FilterShowsRowsWithAMatchingCellThroughSortsRefreshesAndSelection)
{
    auto view = MakeView();
    AddRows(*view, {"Alpha", "beta", "Gamma", "delta"});
    // Gives "beta" a match in column C, so a filter can find a row by a cell other than the first.
    view->SetCellText(1, 2, "ALPINE");
    // Row numbers still count every row, hidden ones included, while the list widget's own model
    // holds just the shown rows. The helper checks that both agree and returns the names.
    auto shown = [&] {
        QStringList names;
        for (int row = 0; row < view->GetItemCount(); ++row)
            if (view->IsRowShown(row))
                names.append(view->GetCellText(row, 0));
        // What the list widget shows is the same rows, in the same order.
        const QAbstractItemModel* shownModel = view->GetListView()->model();
        QStringList onScreen;
        for (int row = 0; row < shownModel->rowCount(); ++row)
            onScreen.append(shownModel->index(row, 0).data().toString());
        EXPECT_EQ(onScreen, names);
        return names;
    };
    // Starts with everything selected so that each filter has to deselect the rows it hides.
    view->SelectAll();
    const struct {
        const char* filter;
        QStringList expected;
    } steps[] = {
        {"al", {"Alpha", "beta"}}, // "ALPINE" in another column, case ignored
        {"alp", {"Alpha", "beta"}}, {"alph", {"Alpha"}}, {"", {"Alpha", "beta", "Gamma", "delta"}},
        {"ta", {"beta", "delta"}},  {"zz", {}},
    };
    // Each filter replaces the one before it: after "alph" has left only "Alpha", the empty filter
    // brings all four rows back.
    for (const auto& step : steps) {
        SCOPED_TRACE(step.filter);
        view->SetFilter(step.filter);
        EXPECT_EQ(shown(), step.expected);
        EXPECT_EQ(view->GetShownCount(), step.expected.size());
        for (int row = 0; row < view->GetItemCount(); ++row)
            if (view->GetItemState(row, Gadra::LVIS_SELECTED)) {
                EXPECT_TRUE(view->IsRowShown(row)) << "a hidden row never stays selected";
            }
    }

    view->SetFilter("a");
    EXPECT_EQ(shown(), (QStringList{"Alpha", "beta", "Gamma", "delta"}));
    view->SetFilter("am");
    EXPECT_EQ(shown(), (QStringList{"Gamma"}));
    // Sorting keeps each row's state with the row.
    view->Sort(0, true, true);
    EXPECT_EQ(shown(), (QStringList{"Gamma"}));
    // A refresh changed a cell: the filter is applied again, hidden rows included.
    view->SetCellText(view->GetItemCount() - 1, 3, "camera");
    // Descending order is delta, beta, Gamma, Alpha, so the last row is the hidden "Alpha". Its
    // new cell "camera" contains "am", and it joins "Gamma" once the filter is applied again.
    view->ApplyFilter();
    EXPECT_EQ(shown().size(), 2);
    view->SelectAll();
    EXPECT_EQ(view->GetSelectedCount(), 2) << "select all takes the rows shown";
    view->SetFilter({});
    EXPECT_EQ(view->GetShownCount(), 4);
}

TEST_F(ReportViewTest, AttachToADialogsListAndRefuseWhatIsNotOne)
{
    QWidget dialogWidget;
    // The dialog gets a real list under 1100 and a plain widget under 1101; 1102 stays unused.
    auto* tree = new QTreeView(&dialogWidget);
    Gadra::CWnd::SetControlId(tree, 1100);
    auto* other = new QWidget(&dialogWidget);
    Gadra::CWnd::SetControlId(other, 1101);
    Gadra::CWnd dialog;
    dialog.Attach(&dialogWidget, false);

    TestReportView view;
    // No dialog, a control that is not a list and an unknown id are all refused, and the view can
    // still be attached afterwards.
    EXPECT_THROW(view.AttachToDlgItem(nullptr, 1100), CInternalError);
    EXPECT_THROW(view.AttachToDlgItem(&dialog, 1101), CInternalError);
    EXPECT_THROW(view.AttachToDlgItem(&dialog, 1102), CInternalError);
    view.AttachToDlgItem(&dialog, 1100);
    // Looking the control up by its id in the dialog must lead to the very list the view works on.
    EXPECT_EQ(dialog.GetDlgItem(1100), view.GetListView());
    EXPECT_EQ(view.GetParentWnd(), &dialog);
    // The wrapped widget is a local of this test, so the wrapper lets go of it before both leave
    // scope.
    dialog.Detach();
}
