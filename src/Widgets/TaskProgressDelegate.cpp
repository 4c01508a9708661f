/*
 * Draws a progress bar under the text of one column and leaves the other cells to the base
 * delegate. For each cell, paint asks BarPercentage, which looks up the row's task and remembers
 * the result by view row. That memory bridges repaints during blocking work, when the task may be
 * unavailable, and signals from the view's model empty it.
 */
#include "TaskProgressDelegate.h"

#include "KBlocking.h"
#include "ReportView.h"
#include "TaskData.h"

#include <QApplication>
#include <QPainter>

#include <algorithm>

// The view is held by reference and must outlive the delegate's use of it. The remembered values
// are keyed by row number, so inserting, removing, moving or reordering rows would attach them to
// the wrong tasks; each such signal drops them all.
CTaskProgressDelegate::CTaskProgressDelegate(const CReportView& view_, KObj::int32 progressTag_, TRowTask rowTask_,
                                             QObject* parent)
    : QStyledItemDelegate(parent), view(view_), progressTag(progressTag_), rowTask(std::move(rowTask_))
{
    const QAbstractItemModel* model = &view.GetModel();
    auto forget = [this] { painted.clear(); };
    connect(model, &QAbstractItemModel::dataChanged, this, forget);
    connect(model, &QAbstractItemModel::rowsInserted, this, forget);
    connect(model, &QAbstractItemModel::rowsRemoved, this, forget);
    connect(model, &QAbstractItemModel::rowsMoved, this, forget);
    connect(model, &QAbstractItemModel::layoutChanged, this, forget);
    connect(model, &QAbstractItemModel::modelReset, this, forget);
}

// The column is looked up on each call because the user can move or hide it. For a hidden column
// GetColumnIndex gives -1, which no valid index matches.
int CTaskProgressDelegate::BarPercentage(const QModelIndex& index) const
{
    if (!index.isValid() || index.column() != view.GetColumnIndex(progressTag))
        return -1;
    const TaskData* record = rowTask ? rowTask(view.GetModel().FromViewRow(index.row())) : nullptr;
    // Without a record, the remembered value counts only while blocking work is pending; otherwise
    // the cell falls back to plain painting.
    if (!record)
        return KObj::IsBlockingWorkPending() ? painted.value(index.row(), -1) : -1;
    // Finished tasks say everything in their status; a task still waiting
    // for a station has nothing to show yet.
    const bool underWay = record->status == TS_Running || record->status == TS_Suspended ||
                          (record->status == TS_Pending && record->progress > 0);
    // A running task at 0 gives 0 and so an empty frame, a pending one at 0 gives -1 and no bar,
    // and a running one at 130 is held to 100.
    const int percentage = underWay ? std::clamp(int(record->progress), 0, 100) : -1;
    if (painted.size() >= 4096) // a screenful is what a repaint needs
        painted.clear();
    painted.insert(index.row(), percentage);
    return percentage;
}

void CTaskProgressDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const int percentage = BarPercentage(index);
    if (percentage < 0) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    const QWidget* widget = opt.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    const QString text = opt.text;
    // The text is taken out so that the style does not draw it; it is drawn last, over the bar.
    opt.text.clear();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget); // background and selection

    const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget);
    const QRect bar = opt.rect.adjusted(2, 2, -3, -2);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    const bool selected = opt.state & QStyle::State_Selected;
    painter->setPen(QColor(0x9a, 0xa7, 0xb4));
    painter->setBrush(selected ? QColor(255, 255, 255, 60) : QColor(0xf3, 0xf6, 0xf9));
    painter->drawRect(bar.adjusted(0, 0, -1, -1));
    // The border takes one pixel on each side: a bar 102 wide at 45 percent is filled for 100 * 45
    // / 100 = 45 pixels. On narrow bars a small percentage can round down to 0, and then just the
    // frame shows.
    const int filled = (bar.width() - 2) * percentage / 100;
    if (filled > 0) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(selected ? QColor(255, 255, 255, 110) : QColor(0x8f, 0xd1, 0x9e));
        painter->drawRect(QRect(bar.left() + 1, bar.top() + 1, filled, bar.height() - 2));
    }
    painter->setPen(opt.palette.color(QPalette::Active, selected ? QPalette::HighlightedText : QPalette::Text));
    painter->setFont(opt.font);
    // The text keeps clear of the bar's border.
    const QRect inside = textRect.adjusted(4, 0, -2, 0);
    painter->drawText(inside, int(opt.displayAlignment) | Qt::TextSingleLine,
                      opt.fontMetrics.elidedText(text, Qt::ElideRight, inside.width()));
    painter->restore();
}
