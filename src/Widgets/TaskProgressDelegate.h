#pragma once
// Paints a task's progress in its cell as a bar behind the cell's text, for
// the tasks that are still under way; every other cell is painted as usual.

#include "KTypes.h"

#include <QStyledItemDelegate>

#include <QHash>

#include <functional>

class CReportView;
class TaskData;

class CTaskProgressDelegate : public QStyledItemDelegate {
public:
    // The task of a row, or null (as while a refresh fills the records).
    using TRowTask = std::function<const TaskData*(int row)>;

    // The bar goes into the column that shows progressTag.
    CTaskProgressDelegate(const CReportView& view, KObj::int32 progressTag, TRowTask rowTask, QObject* parent);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The percentage the row's cell shows as a bar, or -1 for none.
    int BarPercentage(const QModelIndex& index) const;

private:
    const CReportView& view;
    KObj::int32 progressTag;
    TRowTask rowTask;
    // The bars last painted by view row, since the rows last changed: a row
    // painted again while its record cannot be read keeps its bar.
    mutable QHash<int, int> painted;
};
