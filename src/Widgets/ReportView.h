#pragma once
// The list control of every table of the console. Columns have stable tags,
// so owners read and write cells by tag while the user hides, reorders and
// resizes columns; the layout and the sort state are kept per user under the
// owner's registry key; header clicks sort; the whole list exports to a
// tab-separated text file.

#include "CListCtrl.h"
#include "KTypes.h"

enum TColumnAlign : KObj::int32 {
    CA_Left = 0,
    CA_Center = 1,
    CA_Right = 2,
};

struct CColumnInfo {
    KObj::int32 tag = -1;
    KObj::CUnicodeString title;
    TColumnAlign alignment = CA_Left;
    KObj::int32 visibleIndex = -1; // -1: hidden; otherwise the control column
    KObj::int32 defaultVisibleIndex = -1;
    KObj::int32 width = 0;
    KObj::int32 defaultWidth = 0;
};

class CReportView;

struct TSortParams {
    KObj::int32 column = 0; // control column index
    CReportView* view = nullptr;
    KObj::int32 descending = 0;
};

// Compares two rows by their indexes: negative, zero or positive.
using TCompareFunction = int (*)(int row1, int row2, const TSortParams& params);

class CReportView : public Gadra::CListCtrl {
public:
    CReportView();
    ~CReportView() override;

    // Makes the list control id of a dialog (a QTreeView in its template)
    // this view; a missing parent or control is an internal error.
    void AttachToDlgItem(Gadra::CWnd* parent, int id);

    void SetRegistryKey(const KObj::CUnicodeString& key);
    const KObj::CUnicodeString& GetRegistryKey() const { return registryKey; }

    void AddColumn(KObj::int32 tag, const KObj::CUnicodeString& title, TColumnAlign alignment, double widthFraction);
    // After the last AddColumn, before any row exists.
    void LoadLayout();

    // The control column that shows tag; -1 when the column is hidden.
    int GetColumnIndex(KObj::int32 tag) const;
    KObj::CUnicodeString GetColumnTitle(int column) const;
    const KObj::CMap<KObj::int32, CColumnInfo>& GetColumns() const { return columns; }

    // Cells by tag; a hidden column reads as empty (image -1) and ignores writes.
    KObj::CUnicodeString GetCellText(int row, KObj::int32 tag) const;
    void SetCellText(int row, KObj::int32 tag, const KObj::CUnicodeString& text);
    void SetCellTextAndImage(int row, KObj::int32 tag, const KObj::CUnicodeString& text, int image);
    int GetCellImage(int row, KObj::int32 tag) const;
    void SetCellImage(int row, KObj::int32 tag, int image);
    KObj::int32 GetItemParam(int row) const;

    void SelectAll();
    void DeselectAll();
    void SelectOnly(int row);

    int GetSortColumn() const { return sortColumn; }
    bool IsSortDescending() const { return sortDescending; }
    void Sort(int column, bool descending, bool updateArrows);
    // column -1 clears every arrow.
    void UpdateSortIndicator(int column, bool descending);

    // Runs the customize dialog; true when the layout changed and the rows
    // (deleted by then) must be filled again.
    bool CustomizeColumns();

    // imageTag -1: no image field. A tab, carriage return or line feed in a
    // cell becomes a space, so that every line has the same fields.
    KObj::CUnicodeString GetExportLine(int row, KObj::int32 imageTag,
                                       const KObj::CArray<KObj::CUnicodeString>& imageTexts) const;
    // The fields of a row's export line, as they stand in the cells.
    KObj::CArray<KObj::CUnicodeString> GetExportFields(int row, KObj::int32 imageTag,
                                                       const KObj::CArray<KObj::CUnicodeString>& imageTexts) const;
    KObj::CArray<KObj::CUnicodeString> GetExportHeader(KObj::int32 imageTag,
                                                       const KObj::CUnicodeString& imageTitle) const;
    // Asks for a file (text or CSV, by the type chosen) and writes the list to it.
    void ExportToTextFile(KObj::int32 imageTag, const KObj::CUnicodeString& imageTitle,
                          const KObj::CArray<KObj::CUnicodeString>& imageTexts);
    // The whole list as the text export or as CSV (RFC 4180, UTF-8 with a
    // byte-order mark, CR LF) writes it.
    enum TExportFormat { EF_Text, EF_Csv };
    void WriteExport(const KObj::CUnicodeString& path, TExportFormat format, KObj::int32 imageTag,
                     const KObj::CUnicodeString& imageTitle,
                     const KObj::CArray<KObj::CUnicodeString>& imageTexts) const;
    static KObj::CUnicodeString CsvField(const KObj::CUnicodeString& text);

    // The selected rows from the top as export lines, each ended by CR LF.
    KObj::CUnicodeString GetSelectedRowsText(KObj::int32 imageTag,
                                             const KObj::CArray<KObj::CUnicodeString>& imageTexts) const;
    // Puts them on the clipboard; nothing selected leaves it untouched.
    void CopySelectedRows(KObj::int32 imageTag, const KObj::CArray<KObj::CUnicodeString>& imageTexts) const;

    // The filter: only rows with a visible cell that contains the text
    // (ignoring case) are shown; an empty text shows every row. Rows it hides
    // are deselected, so that no command acts on a row nobody sees. Owners
    // call ApplyFilter after they changed rows or cells.
    void SetFilter(const KObj::CUnicodeString& text);
    const KObj::CUnicodeString& GetFilter() const { return filter; }
    void ApplyFilter() { ApplyFilter(false); }
    bool IsRowShown(int row) const;
    // The rows the filter lets through (every row without a filter).
    int GetShownCount() const;
    // "N of M shown" while a filter is in use, else empty.
    KObj::CUnicodeString GetFilterCountText() const;

    virtual TCompareFunction GetCompareFunction(int column);
    static int CompareItems(int row1, int row2, const TSortParams& params);
    // Puts rows made for a list in the order that the default comparison
    // (CompareItems) by column would give them there: from the rows alone,
    // on any thread.
    static void SortByText(Gadra::CListModel::CPreparedRows& rows, int column, bool descending);

protected:
    void OnColumnClick(int column) override;
    void OnDestroy() override;
    // Around a sort with a comparison of the view's own: what it reads of
    // every row besides the cells is best taken here, once per row, by the
    // rows' indexes before the sort. EndSort follows however the sort ends.
    virtual void BeginSort(int column) {}
    virtual void EndSort() {}

    void LoadColumns();
    void LoadSortOrder();
    bool ValidateColumns();
    void ResetColumns();
    void ApplyColumns();
    bool SyncColumnsFromControl();
    void SaveColumns();
    void SaveSortOrder();

    void CheckRow(int row) const;
    void CheckColumn(int column) const;
    // narrowing: the text only grew since the last apply and no cell changed,
    // so rows hidden then stay hidden without a look at their cells.
    void ApplyFilter(bool narrowing);

    KObj::int32 sortColumn = -1;
    bool sortDescending = false;
    KObj::CMap<KObj::int32, CColumnInfo> columns;
    KObj::CUnicodeString registryKey;
    KObj::CUnicodeString filter;
    // Rows the last ApplyFilter hid; kept so that a list without a filter costs nothing.
    int hiddenCount = 0;
    // What the last ApplyFilter applied, over how many rows.
    KObj::CUnicodeString appliedFilter;
    int rowsAtApply = -1;

private:
    KObj::CArray<CColumnInfo*> VisibleColumnsInOrder();
};
