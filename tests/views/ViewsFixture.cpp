/*
 * Drives the console's tree and report views for tests and observes what they do to their rows.
 * The recorder hooks the list model's signals and tallies changes until it is cleared or
 * destroyed, so a test clears it, triggers a refresh and then reads the tallies. The fixture
 * helpers select, look up and double-click rows through the views themselves.
 */
#include "ViewsFixture.h"

namespace viewstest {

RowRecorder::RowRecorder(Gadra::CListCtrl& list)
{
    Gadra::CListModel* model = &list.GetModel();
    connections << QObject::connect(model, &QAbstractItemModel::dataChanged,
                                    [this](const QModelIndex& a, const QModelIndex& b) {
                                        // Both ends are inclusive: a signal for rows 2 to 4 adds
                                        // 2, 3 and 4. Being a set, it holds a row rewritten twice
                                        // once.
                                        for (int row = a.row(); row <= b.row(); ++row)
                                            changedRows.insert(row);
                                    });
    connections << QObject::connect(model, &QAbstractItemModel::rowsInserted,
                                    [this](const QModelIndex&, int first, int last) { inserted += last - first + 1; });
    connections << QObject::connect(model, &QAbstractItemModel::rowsRemoved,
                                    [this](const QModelIndex&, int first, int last) { removed += last - first + 1; });
    connections << QObject::connect(model, &QAbstractItemModel::layoutChanged, [this] { ++layouts; });
    // A reset carries no row range, so it counts as one removal, enough to make Untouched() false.
    connections << QObject::connect(model, &QAbstractItemModel::modelReset, [this] { ++removed; });
}

RowRecorder::~RowRecorder()
{
    // The lambdas capture this and have no context object, so Qt would keep calling them after the
    // recorder is gone.
    for (const auto& c : std::as_const(connections))
        QObject::disconnect(c);
}

void RowRecorder::Clear()
{
    changedRows.clear();
    inserted = removed = layouts = 0;
}

void ViewsFixture::SelectKind(TMonitorObjectKind kind)
{
    const auto& items = Tree().GetItems();
    for (const MonitorTreeItem& item : items)
        if (item.kind == kind) {
            Tree().SelectItem(item.handle);
            return;
        }
    // This failure is non-fatal: the test runs on with the selection unchanged.
    ADD_FAILURE() << "no tree node of kind " << kind;
}

int ViewsFixture::FindRow(const CReportView& view, KObj::int32 tag, const QString& text)
{
    // The match is exact, and among duplicates the topmost row wins.
    for (int row = 0; row < view.GetItemCount(); ++row)
        if (view.GetCellText(row, tag) == text)
            return row;
    return -1;
}

KObj::CArray<QString> ViewsFixture::ColumnTexts(const CReportView& view, KObj::int32 tag)
{
    KObj::CArray<QString> texts;
    for (int row = 0; row < view.GetItemCount(); ++row)
        texts.append(view.GetCellText(row, tag));
    return texts;
}

void ViewsFixture::SelectRows(CReportView& view, std::initializer_list<int> rows)
{
    view.DeselectAll();
    for (int row : rows)
        view.SetItemState(row, Gadra::LVIS_SELECTED, Gadra::LVIS_SELECTED);
    // The mark goes to the first row listed, not the lowest: {4, 1} marks 4. An empty list sets no
    // mark.
    if (rows.size() > 0)
        view.SetSelectionMark(*rows.begin());
}

namespace {
// The notification the list control sends for a double-click; a mouse
// double-click would first select only the row under the pointer.
struct DoubleClickAccess : Gadra::CListCtrl {
    using Gadra::CListCtrl::OnLButtonDblClk;
};
} // namespace

void ViewsFixture::DoubleClick(CReportView& view, int row)
{
    // Naming the method through the derived struct passes the access check, yet the pointer's
    // class remains CListCtrl, so it applies to the view without a cast.
    void (Gadra::CListCtrl::*notify)(int) = &DoubleClickAccess::OnLButtonDblClk;
    (view.*notify)(row);
}

} // namespace viewstest
