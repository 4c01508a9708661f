#include "CListCtrl.h"

#include "GadraGuard.h"
#include "KException.h"

#include <QAccessible>
#include <QApplication>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLayout>
#include <QMouseEvent>
#include <QPalette>
#include <QScrollBar>
#include <QStyleOptionHeader>
#include <QTimer>
#include <QToolTip>
#include <QTreeView>

#include <numeric>

namespace Gadra {

namespace {
const char* const unitName = "CListCtrl";
}

// The header paints the sort arrows from the header item formats, so they
// say exactly what the owner set; Qt's own indicator (which flips by itself
// on a click) stays off.
class CListHeaderView : public QHeaderView {
public:
    CListHeaderView(CListCtrl* owner, QWidget* parent) : QHeaderView(Qt::Horizontal, parent), owner(owner) {}

    CListCtrl* owner;

protected:
    void initStyleOptionForIndex(QStyleOptionHeader* option, int logicalIndex) const override
    {
        QHeaderView::initStyleOptionForIndex(option, logicalIndex);
        option->sortIndicator = QStyleOptionHeader::None;
        if (!owner || logicalIndex < 0 || logicalIndex >= owner->model.GetColumnCount())
            return;
        const int format = owner->model.GetColumnFormat(logicalIndex);
        if (format & HDF_SORTUP)
            option->sortIndicator = QStyleOptionHeader::SortUp;
        else if (format & HDF_SORTDOWN)
            option->sortIndicator = QStyleOptionHeader::SortDown;
    }

    void contextMenuEvent(QContextMenuEvent* event) override
    {
        // The list's own window hook sees the rows' menu requests; the
        // header's come here and go the same way.
        if (!owner)
            return;
        const bool keyboard = event->reason() == QContextMenuEvent::Keyboard;
        const QPoint at = event->globalPos();
        CListCtrl* o = owner;
        o->Notify(WM_CONTEXTMENU,
                  [o, keyboard, at] { o->OnContextMenu(keyboard ? -1 : at.x(), keyboard ? -1 : at.y()); });
    }
};

class CListTreeView : public QTreeView {
public:
    CListTreeView(CListCtrl* owner, QWidget* parent) : QTreeView(parent), owner(owner) {}
    ~CListTreeView() override
    {
        // Still a whole widget here, header and columns included.
        if (owner)
            owner->WindowGoing();
    }

    CListCtrl* owner;

    // Rows are selected whole: bringing a row into view never scrolls
    // sideways, so a click on a wide cell keeps the first column in sight.
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override
    {
        const int horizontal = horizontalScrollBar()->value();
        QTreeView::scrollTo(index, hint);
        horizontalScrollBar()->setValue(horizontal);
    }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (owner)
            owner->FlushSelection();
        QTreeView::keyPressEvent(event);
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        const QModelIndex before = currentIndex();
        QTreeView::mousePressEvent(event);
        // A click sets the selection mark; on the row that already was the
        // current one (the first row once the list had the focus) no current
        // change says so.
        const QModelIndex at = indexAt(event->position().toPoint());
        if (owner && at.isValid() && at.row() == before.row() && currentIndex().row() == at.row())
            owner->ViewCurrentChanged(currentIndex());
    }

    void mouseDoubleClickEvent(QMouseEvent* event) override
    {
        QTreeView::mouseDoubleClickEvent(event);
        if (!owner)
            return;
        const int row = owner->model.FromViewRow(indexAt(event->position().toPoint()).row());
        CListCtrl* o = owner;
        o->Notify(WM_LBUTTONDBLCLK, [o, row] { o->OnLButtonDblClk(row); });
    }

    bool viewportEvent(QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::Paint:
            // The user acts on, and sees, the selection the program set.
            if (owner)
                owner->FlushSelection();
            break;
        default:
            break;
        }
        if (event->type() == QEvent::ToolTip && owner && (owner->extendedStyle & LVS_EX_LABELTIP)) {
            auto* help = static_cast<QHelpEvent*>(event);
            if (!owner->ShowLabelTip(help->pos(), help->globalPos()))
                QToolTip::hideText();
            return true;
        }
        return QTreeView::viewportEvent(event);
    }

    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles) override
    {
        // QTreeView looks every changed row up in its list of items, a scan
        // per change; a flat list of uniform rows only needs a repaint, and
        // only when the change is on screen. Row 0 may change the uniform
        // row height, and assistive tools want every change: both go the
        // long way.
        if (!topLeft.isValid() || topLeft.row() == 0 || QAccessible::isActive()) {
            QTreeView::dataChanged(topLeft, bottomRight, roles);
            return;
        }
        if (!isVisible())
            return;
        // Per-item scrolling: the scroll bar's value is the top row. Rows are
        // at least a font high, so this range holds every row on screen.
        const int first = verticalScrollBar()->value();
        const int last = first + viewport()->height() / std::max(1, fontMetrics().height()) + 1;
        if (bottomRight.row() < first || topLeft.row() > last)
            return;
        viewport()->update();
    }

public:
    // The width a cell needs to show its text and image untruncated.
    int NeededWidth(const QModelIndex& index) const
    {
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        return itemDelegateForIndex(index)->sizeHint(option, index).width();
    }
};

CListCtrl::CListCtrl()
{
    QObject::connect(&model, &CListModel::selectionStateChanged, &model,
                     [this](int first, int last, bool selected) { ModelSelectionChanged(first, last, selected); });
}

CListCtrl::~CListCtrl()
{
    // This object is going; its window (deleted by CWnd when owned, else
    // by its dialog) may not call back into it.
    if (view) {
        view->owner = nullptr;
        header->owner = nullptr;
        view = nullptr;
        header = nullptr;
    }
}

template <class F> void CListCtrl::Notify(unsigned message, F&& f)
{
    GadraGuard(this, message, std::forward<F>(f));
}

QTreeView* CListCtrl::GetListView() const
{
    return view;
}

QWidget* CListCtrl::GetHeaderWidget() const
{
    return header;
}

bool CListCtrl::CreateListWindow(QWidget* parent, const QRect& rect, unsigned newStyle)
{
    if (view || IsWindow() || !(newStyle & LVS_REPORT))
        return false;
    style = newStyle;
    auto* created = new CListTreeView(this, parent);
    created->setGeometry(rect);
    created->hide();
    SetUp(created);
    Attach(created, true);
    return true;
}

bool CListCtrl::AttachToDlgItem(CWnd& parent, int id)
{
    QWidget* item = parent.GetDlgItem(id);
    if (!item || CWnd::FromWidget(item))
        return false;
    return AttachListWidget(item);
}

bool CListCtrl::AttachListWidget(QWidget* widget)
{
    // A QTreeWidget brings a model of its own; only a plain tree view can
    // take ours.
    if (view || IsWindow() || !widget || widget->inherits("QTreeWidget") || !widget->inherits("QTreeView"))
        return false;
    QWidget* parent = widget->parentWidget();
    auto* created = new CListTreeView(this, parent);
    created->setObjectName(widget->objectName());
    for (const QByteArray& name : widget->dynamicPropertyNames())
        created->setProperty(name.constData(), widget->property(name.constData()));
    created->setSizePolicy(widget->sizePolicy());
    created->setMinimumSize(widget->minimumSize());
    created->setMaximumSize(widget->maximumSize());
    created->setGeometry(widget->geometry());
    created->setEnabled(widget->isEnabled());
    created->setToolTip(widget->toolTip());
    created->setFrameShape(static_cast<QTreeView*>(widget)->frameShape());
    bool placed = false;
    if (parent && parent->layout())
        placed = parent->layout()->replaceWidget(widget, created, Qt::FindChildrenRecursively) != nullptr;
    if (parent && !placed)
        created->stackUnder(widget);
    QWidget::setTabOrder(widget, created);
    created->setVisible(!widget->isHidden());
    delete widget;
    style = LVS_REPORT | LVS_SHOWSELALWAYS;
    SetUp(created);
    Attach(created, false); // the dialog owns it
    return true;
}

void CListCtrl::SetUp(CListTreeView* newView)
{
    view = newView;
    view->setModel(&model);
    header = new CListHeaderView(this, view);
    view->setHeader(header);
    // Essential for large lists: row heights are never measured one by one.
    view->setUniformRowHeights(true);
    view->setRootIsDecorated(false);
    view->setItemsExpandable(false);
    view->setExpandsOnDoubleClick(false);
    view->setSortingEnabled(false);
    view->setAllColumnsShowFocus(true);
    view->setTextElideMode(Qt::ElideRight);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    view->setContextMenuPolicy(Qt::DefaultContextMenu);
    // After setSortingEnabled, which also switches header clicks.
    header->setSectionsClickable(true);
    header->setHighlightSections(false);
    header->setStretchLastSection(false);
    header->setMinimumSectionSize(0);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header->setSortIndicatorShown(false);
    ApplyStyles();

    QObject::connect(header, &QHeaderView::sectionClicked, view,
                     [this](int logical) { Notify(WM_NOTIFY, [this, logical] { OnColumnClick(logical); }); });
    QObject::connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, view,
                     [this](const QItemSelection& selected, const QItemSelection& deselected) {
                         ViewSelectionChanged(selected, deselected);
                     });
    QObject::connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, view,
                     [this](const QModelIndex& current, const QModelIndex&) { ViewCurrentChanged(current); });
}

void CListCtrl::ApplyStyles()
{
    model.SetSubItemImages(extendedStyle & LVS_EX_SUBITEMIMAGES);
    if (!view)
        return;
    view->setSelectionMode((style & LVS_SINGLESEL) ? QAbstractItemView::SingleSelection
                                                   : QAbstractItemView::ExtendedSelection);
    header->setSectionsMovable(extendedStyle & LVS_EX_HEADERDRAGDROP);
    // Always showing the selection means showing it as clearly without the
    // focus: the inactive highlight is the active one.
    QPalette palette = view->palette();
    const QPalette standard = QApplication::palette(view);
    for (QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText})
        palette.setColor(QPalette::Inactive, role,
                         (style & LVS_SHOWSELALWAYS) ? standard.color(QPalette::Active, role)
                                                     : standard.color(QPalette::Inactive, role));
    view->setPalette(palette);
}

void CListCtrl::ModifyListStyle(unsigned remove, unsigned add)
{
    style = (style & ~remove) | add;
    ApplyStyles();
}

void CListCtrl::SetExtendedStyle(unsigned styles)
{
    extendedStyle = styles;
    ApplyStyles();
}

void CListCtrl::WindowGoing()
{
    // The widget is being deleted. Through DestroyWindow (its own or its
    // dialog's) the window was detached after OnDestroy had run; a widget
    // that goes without it gets its OnDestroy here, while it is still whole.
    if (IsWindow() && GetWidget() == view) {
        Notify(WM_DESTROY, [this] { OnDestroy(); });
        Detach();
    }
    if (view) {
        view->owner = nullptr;
        header->owner = nullptr;
        view = nullptr;
        header = nullptr;
    }
}

QRect CListCtrl::GetClientRect() const
{
    if (!view)
        return {};
    return QRect(QPoint(0, 0), view->contentsRect().size());
}

QRect CListCtrl::GetHeaderScreenRect() const
{
    if (!header || header->isHidden())
        return {};
    return QRect(header->mapToGlobal(QPoint(0, 0)), header->size());
}

int CListCtrl::InsertColumn(int position, const CUnicodeString& title, int format, int width)
{
    if (position < 0 || position > GetColumnCount())
        return -1;
    model.InsertColumn(position, title, format);
    if (header)
        header->resizeSection(position, std::max(width, 0));
    return position;
}

void CListCtrl::SetColumn(int column, const CUnicodeString& title, int format, int width)
{
    model.SetColumnTitle(column, title);
    model.SetColumnFormat(column, format);
    SetColumnWidth(column, width);
}

void CListCtrl::DeleteColumn(int column)
{
    model.DeleteColumn(column);
}

int CListCtrl::GetColumnWidth(int column) const
{
    if (column < 0 || column >= GetColumnCount())
        KORVO_INTERNAL_ERROR(unitName);
    return header ? header->sectionSize(column) : 0;
}

void CListCtrl::SetColumnWidth(int column, int width)
{
    if (column < 0 || column >= GetColumnCount())
        KORVO_INTERNAL_ERROR(unitName);
    if (header)
        header->resizeSection(column, std::max(width, 0));
}

CArray<int> CListCtrl::GetColumnOrderArray() const
{
    CArray<int> order;
    order.reserve(GetColumnCount());
    for (int visual = 0; visual < GetColumnCount(); ++visual)
        order.append(header ? header->logicalIndex(visual) : visual);
    return order;
}

void CListCtrl::SetColumnOrderArray(const CArray<int>& order)
{
    if (!header)
        return;
    if (order.size() != GetColumnCount())
        KORVO_INTERNAL_ERROR(unitName);
    for (int visual = 0; visual < order.size(); ++visual) {
        const int logical = order[visual];
        if (logical < 0 || logical >= GetColumnCount())
            KORVO_INTERNAL_ERROR(unitName);
        header->moveSection(header->visualIndex(logical), visual);
    }
}

int CListCtrl::InsertItem(int row, const CUnicodeString& text, int image, int32 itemData)
{
    return model.InsertRow(row, text, image, itemData);
}

unsigned CListCtrl::GetItemState(int row, unsigned mask) const
{
    unsigned state = 0;
    if ((mask & LVIS_SELECTED) && model.IsSelected(row))
        state |= LVIS_SELECTED;
    if ((mask & LVIS_FOCUSED) && view && view->currentIndex().isValid() &&
        model.FromViewRow(view->currentIndex().row()) == row)
        state |= LVIS_FOCUSED;
    return state;
}

void CListCtrl::SetItemState(int row, unsigned state, unsigned mask)
{
    if (mask & LVIS_SELECTED)
        model.SetSelected(row, state & LVIS_SELECTED);
    if ((mask & LVIS_FOCUSED) && view && row >= 0 && row < GetItemCount()) {
        const bool wasSyncing = syncing;
        syncing = true;
        // A row the filter hides cannot be the view's current row.
        const QModelIndex index = model.ViewIndex(row, 0);
        if ((state & LVIS_FOCUSED) && index.isValid())
            view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
        else if (!(state & LVIS_FOCUSED) && view->currentIndex().isValid() &&
                 model.FromViewRow(view->currentIndex().row()) == row)
            view->selectionModel()->setCurrentIndex({}, QItemSelectionModel::NoUpdate);
        syncing = wasSyncing;
    }
}

int CListCtrl::GetNextItem(int start, unsigned flags) const
{
    if (flags & LVNI_SELECTED) {
        int row = start;
        while ((row = model.GetNextSelected(row)) != -1)
            if (!(flags & LVNI_FOCUSED) || (GetItemState(row, LVIS_FOCUSED) & LVIS_FOCUSED))
                return row;
        return -1;
    }
    if (flags & LVNI_FOCUSED) {
        const int current = view && view->currentIndex().isValid() ? model.FromViewRow(view->currentIndex().row()) : -1;
        return current > start ? current : -1;
    }
    return start + 1 < GetItemCount() ? start + 1 : -1;
}

void CListCtrl::SetImageList(const CImageList& images)
{
    model.SetImages(images.GetIcons());
    if (view)
        view->setIconSize(QSize(images.GetImageSize(), images.GetImageSize()));
}

void CListCtrl::EnsureVisible(int row)
{
    const QModelIndex index = view ? model.ViewIndex(row, 0) : QModelIndex();
    if (index.isValid())
        view->scrollTo(index, QAbstractItemView::EnsureVisible);
}

void CListCtrl::ModelSelectionChanged(int, int, bool)
{
    // Each select on the view's selection model costs a pass over all its
    // ranges; rows selected one by one would cost quadratic time. The view
    // takes the whole selection at once instead, soon.
    if (!view || selectionSyncPending)
        return;
    selectionSyncPending = true;
    CListTreeView* target = view;
    QTimer::singleShot(0, target, [target] {
        if (target->owner)
            target->owner->FlushSelection();
    });
}

void CListCtrl::SetFilteredOut(const std::vector<bool>& out)
{
    // The view's selection goes first and comes back from the model after:
    // carried through the layout change it would cost a persistent index per
    // selected row.
    if (view && view->selectionModel()->hasSelection()) {
        const bool wasSyncing = syncing;
        syncing = true;
        view->selectionModel()->clearSelection();
        syncing = wasSyncing;
    }
    model.SetFilteredOut(out);
    if (view) {
        selectionSyncPending = true;
        FlushSelection();
    }
}

void CListCtrl::FlushSelection()
{
    if (!selectionSyncPending)
        return;
    selectionSyncPending = false;
    if (!view)
        return;
    QItemSelection selection;
    const int lastColumn = model.GetColumnCount() - 1;
    if (lastColumn >= 0 && model.GetSelectedCount() > 0) {
        // Ranges of the view's rows; a hidden row is no row of the view.
        int first = -1;
        int last = -1;
        for (int row = model.GetNextSelected(-1); row != -1; row = model.GetNextSelected(row)) {
            const int viewRow = model.ToViewRow(row);
            if (viewRow < 0)
                continue;
            if (first >= 0 && viewRow == last + 1) {
                last = viewRow;
                continue;
            }
            if (first >= 0)
                selection.append(QItemSelectionRange(model.index(first, 0), model.index(last, lastColumn)));
            first = last = viewRow;
        }
        if (first >= 0)
            selection.append(QItemSelectionRange(model.index(first, 0), model.index(last, lastColumn)));
    }
    const bool wasSyncing = syncing;
    syncing = true;
    // Cleared first: comparing the old selection with the new one range by
    // range would again be quadratic in the number of ranges.
    QItemSelectionModel* selectionModel = view->selectionModel();
    if (selectionModel->hasSelection())
        selectionModel->clearSelection();
    if (!selection.isEmpty())
        selectionModel->select(selection, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    syncing = wasSyncing;
}

void CListCtrl::ViewSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    if (syncing)
        return;
    for (const QItemSelectionRange& r : deselected)
        model.MirrorSelected(r.top(), r.bottom(), false);
    for (const QItemSelectionRange& r : selected)
        model.MirrorSelected(r.top(), r.bottom(), true);
}

void CListCtrl::ViewCurrentChanged(const QModelIndex& current)
{
    // A click or a key moves the selection mark with the focus; a
    // shift-extended selection keeps it at its anchor.
    if (syncing || !current.isValid())
        return;
    if (!(QGuiApplication::keyboardModifiers() & Qt::ShiftModifier) || model.GetSelectionMark() < 0)
        model.SetSelectionMark(model.FromViewRow(current.row()));
}

bool CListCtrl::ShowLabelTip(const QPoint& pos, const QPoint& globalPos)
{
    const QModelIndex index = view->indexAt(pos);
    if (!index.isValid())
        return false;
    const QRect cell = view->visualRect(index);
    if (view->NeededWidth(index) <= cell.width())
        return false;
    // As rich text the tip wraps its lines, and Qt keeps a wrapped tip on the screen.
    const QString tip = QStringLiteral("<p>") +
                        model.GetText(model.FromViewRow(index.row()), index.column()).toHtmlEscaped() +
                        QStringLiteral("</p>");
    QToolTip::showText(globalPos, tip, view->viewport(), cell);
    return true;
}

void CListCtrl::OnColumnClick(int)
{
}

void CListCtrl::OnLButtonDblClk(int)
{
}

} // namespace Gadra
