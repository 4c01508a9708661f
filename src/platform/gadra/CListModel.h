#pragma once
// The table behind a list control in report mode: rows of cells (text and
// image index), item data per row, the selected and focused states and the
// selection mark. The control's view shows it; the program reads and writes
// it through CListCtrl. Changes emit the narrowest signal that describes
// them (dataChanged for a cell, rows inserted/removed, layoutChanged for a
// sort), so a large list stays cheap to update.

#include "CListTexts.h"
#include "KTypes.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QIcon>

#include <functional>
#include <memory>
#include <vector>

namespace Gadra {

using KObj::CArray;
using KObj::CUnicodeString;
using KObj::int32;

// Header item formats (the alignment part doubles as the column format).
enum : int {
    HDF_LEFT = 0x0000,
    HDF_RIGHT = 0x0001,
    HDF_CENTER = 0x0002,
    HDF_JUSTIFYMASK = 0x0003,
    HDF_SORTDOWN = 0x0200,
    HDF_SORTUP = 0x0400,
};

struct CListCell {
    CUnicodeString text;
    int image = -1;
};

// A row to append: a cell per column in column order (cells missing stay
// empty) and its item data.
struct CListRowData {
    CArray<CListCell> cells;
    int32 itemData = 0;
};

class CListModel : public QAbstractTableModel {
    Q_OBJECT
    struct Row;

public:
    // Rows made ready to join a model with this many columns: made on any
    // thread from nothing but their data, taken over without a copy.
    class CPreparedRows {
    public:
        CPreparedRows();
        explicit CPreparedRows(int columnCount);
        CPreparedRows(CPreparedRows&&) noexcept;
        CPreparedRows& operator=(CPreparedRows&&) noexcept;
        ~CPreparedRows();
        int GetColumnCount() const { return columnCount; }
        size_t size() const { return rows.size(); }
        bool empty() const { return rows.empty(); }
        void reserve(size_t count);
        // Room for this many distinct texts besides (CListTexts::Reserve).
        void ReserveTexts(size_t count) { texts.Reserve(count); }
        // Adds a row of empty cells without images.
        void AddRow(int32 itemData);
        // A cell of the row added last.
        void SetCell(int column, const CUnicodeString& text, int image = -1);
        const CUnicodeString& GetText(int row, int column) const;
        int32 GetItemData(int row) const;
        // Appends more's rows (made for as many columns), leaving it empty.
        void Append(CPreparedRows&& more);
        // Puts the rows in the order CListModel::SortRows would give them
        // with compare, which is called from several threads at once.
        void Sort(const std::function<int(int, int)>& compare);

    private:
        friend class CListModel;
        int columnCount = 0;
        std::vector<Row> rows;
        std::vector<CListTexts::Id> cellTexts;
        CListTexts texts;
    };

    explicit CListModel(QObject* parent = nullptr);
    ~CListModel() override;

    // Columns. Every row holds one cell per column.
    int GetColumnCount() const { return static_cast<int>(columns.size()); }
    void InsertColumn(int position, const CUnicodeString& title, int format);
    void DeleteColumn(int position);
    CUnicodeString GetColumnTitle(int column) const;
    void SetColumnTitle(int column, const CUnicodeString& title);
    int GetColumnFormat(int column) const;
    void SetColumnFormat(int column, int format);

    // Rows.
    int GetRowCount() const { return static_cast<int>(rows.size()); }
    // Inserts a row before position (clamped to the end) with the first
    // cell's text and image; returns the row's index.
    int InsertRow(int position, const CUnicodeString& text, int image, int32 itemData);
    // Appends the rows with one insertion; returns the first one's index.
    int AppendRows(std::vector<CListRowData> newRows);
    static CPreparedRows PrepareRows(std::vector<CListRowData> newRows, int columnCount);
    // The rows must have been prepared for this model's number of columns.
    int AppendRows(CPreparedRows newRows);
    void DeleteRow(int row);
    // Deletes the rows (any order, each once or more) at once: a few runs of
    // adjacent rows as that many removals, rows scattered over the list in
    // one pass that keeps the selection, the mark and the current row.
    void DeleteRows(CArray<int> rowsToDelete);
    void DeleteAllRows();

    // Valid until the cell's text changes or its row goes.
    const CUnicodeString& GetText(int row, int column) const;
    // Distinct texts the cells show, the empty text not counted.
    size_t GetDistinctTextCount() const { return texts.size(); }
    int GetImage(int row, int column) const;
    // Both write only what differs, and signal only then.
    void SetText(int row, int column, const CUnicodeString& text);
    void SetImage(int row, int column, int image);
    void SetTextAndImage(int row, int column, const CUnicodeString& text, int image);

    // A row a filter hides; the mark follows the row through sorts and deletes.
    // Hidden rows are no rows of the Qt model at all, so that the view lays
    // out only the rows shown: Qt's own hidden rows cost a persistent index
    // each and a look-up per row at every layout. Everything here counts all
    // rows; only the Qt side (QModelIndex, the signals) counts the view's rows.
    // New rows are shown.
    bool IsFilteredOut(int row) const { return rows[static_cast<size_t>(row)].filteredOut; }
    // One flag per row; the view sees one layout change.
    void SetFilteredOut(const std::vector<bool>& out);
    // Between rows and the view's rows: -1 for a hidden row, or for a view
    // row out of range.
    int ToViewRow(int row) const;
    int FromViewRow(int viewRow) const;
    // The Qt index of a cell; invalid when its row is hidden.
    QModelIndex ViewIndex(int row, int column) const;
    int GetShownCount() const { return hiding ? static_cast<int>(shownRows.size()) : GetRowCount(); }

    int32 GetItemData(int row) const;
    void SetItemData(int row, int32 itemData);
    // The first row with this item data, -1 when none. The index behind it is
    // built on first use after rows were inserted in between, deleted or
    // sorted, so that looking up a few rows does not walk the list.
    int FindItemData(int32 itemData) const;

    // The selected state; row -1 means every row. The focused row is the
    // view's current row and lives there (CListCtrl).
    bool IsSelected(int row) const;
    void SetSelected(int row, bool selected);
    // Records a selection that the view already shows (the user's clicks),
    // without echoing it back through selectionStateChanged. The rows are
    // the view's rows.
    void MirrorSelected(int firstViewRow, int lastViewRow, bool selected);
    int GetSelectedCount() const { return selectedCount; }
    // The next selected row after start (-1: from the top); -1 when none.
    int GetNextSelected(int start) const;
    // The selection mark follows its row through inserts, deletes and sorts;
    // it becomes -1 when its row is deleted.
    int GetSelectionMark() const { return selectionMark; }
    void SetSelectionMark(int row);

    // Sorts the rows with compare (row indexes before the sort; negative,
    // zero, positive). Rows that compare equal keep their order. Emits
    // layoutChanged, so views keep their selection and current row.
    void SortRows(const std::function<int(int, int)>& compare);

    // A row's note: its tool tip and what a screen reader gives as its
    // description, in every column; empty for none. Asked for by row whenever
    // the view wants it, so rows carry nothing for it; the owner keeps the
    // texts and rewrites the rows when they change.
    using CRowNote = std::function<CUnicodeString(int row)>;
    void SetRowNote(CRowNote note) { rowNote = std::move(note); }

    // Images for the cells, indexed by a cell's image.
    void SetImages(const CArray<QIcon>& images);
    const CArray<QIcon>& GetImages() const { return images; }
    // Without sub-item images only the first column shows its image.
    void SetSubItemImages(bool on);

    // QAbstractItemModel
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

signals:
    // Emitted for every change of a row's selected state that the model
    // made itself (SetItemState), so the control can mirror it in its view.
    void selectionStateChanged(int firstRow, int lastRow, bool selected);

private:
    struct Column {
        CUnicodeString title;
        int format = HDF_LEFT;
    };
    // The rows' text ids live in one block for all rows (cellTexts), a
    // row's columns side by side, so that a list of many rows carries no
    // block of its own per row. A row keeps its images apart: most rows
    // show one image (or none), so a single image lives in the row itself
    // and a per-column block is made only once a second cell gets one. The
    // texts themselves are the model's, each kept once.
    struct Row {
        // Every column's image, or null while at most imageColumn has one.
        std::unique_ptr<int[]> columnImages;
        int32 itemData = 0;
        int imageColumn = -1;
        int image = -1;
        bool selected = false;
        bool filteredOut = false;

        int ImageAt(int column) const
        {
            if (columnImages)
                return columnImages[column];
            return column == imageColumn ? image : -1;
        }
        void SetImageAt(int column, int newImage, int columnCount);
    };
    // Appends more's rows to a table of rows, their text ids and the texts.
    static void JoinRows(std::vector<Row>& rows, std::vector<CListTexts::Id>& cellTexts, CListTexts& texts,
                         CPreparedRows&& more);
    // Puts rows and their text ids (columnCount a row) in order: order[i]
    // is the row that goes to i. Returns where each row went.
    static std::vector<int> PutInOrder(std::vector<Row>& rows, std::vector<CListTexts::Id>& cellTexts,
                                       size_t columnCount, const std::vector<int>& order);
    // The text ids of a row's cells.
    CListTexts::Id* RowTexts(size_t row) { return cellTexts.data() + row * columns.size(); }
    const CListTexts::Id* RowTexts(size_t row) const { return cellTexts.data() + row * columns.size(); }
    // Lets go of the row's texts, before the row goes.
    void ReleaseTexts(size_t row);

    void CheckRow(int row) const;
    void CheckCell(int row, int column) const;
    void CellChanged(int row, int column, bool text, bool image);
    // Points cell at text; false when it showed that text already.
    bool ReplaceText(CListTexts::Id& cell, const CUnicodeString& text);
    // The view's rows after rows, filters or the order changed. Deletes and
    // sorts hide no row, so a list without hidden rows skips it.
    void RebuildRowMap();
    // Where a shown row inserted before row lands among the view's rows.
    int ViewInsertPosition(int row) const;
    // Moves the view's persistent indexes: viewRowAfter(old view row) is the
    // new view row, -1 when the row is gone or hidden.
    void MovePersistentRows(const std::function<int(int)>& viewRowAfter);

    std::vector<Column> columns;
    std::vector<Row> rows;
    std::vector<CListTexts::Id> cellTexts;
    CListTexts texts;
    CArray<QIcon> images;
    bool subItemImages = false;
    CRowNote rowNote;
    int selectedCount = 0;
    int selectionMark = -1;
    mutable QHash<int32, int> rowByItemData;
    mutable bool rowByItemDataValid = false;
    // While a filter hides rows: the shown rows in order (the view's rows),
    // and each row's view row (-1 hidden). Empty, and unused, otherwise.
    bool hiding = false;
    std::vector<int> shownRows;
    std::vector<int> viewRowOf;
};

} // namespace Gadra
