#pragma once
// Paints a task's progress in its cell as a bar behind the cell's text, for
// the tasks that are still under way; every other cell is painted as usual.

#include <QStyledItemDelegate>

class CBackgroundTasksView;

class CTaskProgressDelegate : public QStyledItemDelegate {
public:
    CTaskProgressDelegate(const CBackgroundTasksView& view, QObject* parent);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The percentage the row's cell shows as a bar, or -1 for none.
    int BarPercentage(const QModelIndex& index) const;

private:
    const CBackgroundTasksView& view;
};
