/*
 * Builds the list inside a frame and routes its menus and keys. A right click on the header opens
 * the columns menu, whose commands come back to this list through GetMessageMap, while a click
 * elsewhere leads to ShowActionsMenu, whose commands go to the frame. Changing the columns or
 * resetting the sort leaves the list without rows, so both end in Reload, which the derived view
 * supplies.
 */
#include "UpdateListView.h"

#include "CMenu.h"
#include "CWnd.h"
#include "KException.h"
#include "MonitorTreeKinds.h"
#include "ViewFrame.h"

#include <QMainWindow>
#include <QTreeView>

using namespace KObj;

namespace {
const char* const unitName = "UpdateListView";
} // namespace

CUpdateListView::CUpdateListView() = default;

CUpdateListView::~CUpdateListView() = default;

// Must run before the actions menu is used, since that needs the frame. The default viewRect is an
// invalid QRect, which selects the parent's whole area.
void CUpdateListView::Create(Gadra::CWnd* newFrame, QWidget* viewParent, const QRect& viewRect)
{
    if (!newFrame || !newFrame->GetWidget())
        KORVO_INTERNAL_ERROR(unitName, QStringLiteral("no frame"));
    frame = newFrame;
    // Stays null when the frame does not implement IViewFrame, so users of viewFrame have to allow
    // for that.
    viewFrame = dynamic_cast<IViewFrame*>(newFrame);
    QWidget* parent = viewParent ? viewParent : frame->GetWidget();
    const QRect rect = viewRect.isValid() ? viewRect : QRect(QPoint(0, 0), parent->size());
    if (!CreateListWindow(parent, rect, Gadra::LVS_REPORT | Gadra::LVS_SHOWSELALWAYS | Gadra::LVS_ALIGNLEFT))
        KORVO_INTERNAL_ERROR(unitName, QStringLiteral("list not created"));
    if (!(GetListStyle() & Gadra::LVS_REPORT))
        KORVO_INTERNAL_ERROR(unitName, QStringLiteral("not a report list"));
    SetDlgCtrlID(0);
    SetExtendedStyle(Gadra::LVS_EX_SUBITEMIMAGES | Gadra::LVS_EX_HEADERDRAGDROP | Gadra::LVS_EX_FULLROWSELECT |
                     Gadra::LVS_EX_LABELTIP);
}

const Gadra::CMessageMap* CUpdateListView::GetMessageMap() const
{
    // Built once, on the first call, and shared by all instances. It starts from the base class's
    // map, so the report view's own commands keep working.
    static const Gadra::CMessageMap map = Gadra::CMessageMap(CReportView::GetMessageMap())
                                              .Command(ID_ZOL_CUSTOMIZE_COLUMNS, &CUpdateListView::OnCustomizeColumns)
                                              .Command(ID_ZOL_RESET_SORT, &CUpdateListView::OnResetSort);
    return &map;
}

void CUpdateListView::OnCustomizeColumns()
{
    // A true result means the rows are already deleted; on false they are still there, and a
    // Reload would break its rule of starting from an empty list.
    if (CustomizeColumns())
        Reload();
}

void CUpdateListView::OnResetSort()
{
    // The sort state is cleared before the refill, so that Reload does not see the old column as
    // still sorted.
    sortColumn = -1;
    sortDescending = false;
    UpdateSortIndicator(-1, false);
    DeleteAllItems();
    Reload();
}

void CUpdateListView::OnContextMenu(int x, int y)
{
    if (!GetHeaderWidget())
        KORVO_INTERNAL_ERROR(unitName, QStringLiteral("no header control"));
    // The right and bottom edges are exclusive: a header at left 100 with width 300 covers x from
    // 100 to 399.
    const QRect header = GetHeaderScreenRect();
    // A keyboard request (-1, -1) is never on the header.
    const bool onHeader = !header.isEmpty() && x >= header.left() && x < header.left() + header.width() &&
                          y >= header.top() && y < header.top() + header.height();
    if (onHeader) {
        // With the columns menu disabled a header click ends here and does not fall through to the
        // actions menu.
        if (!columnsMenuEnabled)
            return;
        SetFocus();
        Gadra::TrackPopupMenu(QStringLiteral("IDR_ZOL_COLUMNS_POPUP_MENU"), Gadra::TPM_RIGHTBUTTON, x, y, *this);
        return;
    }
    ShowActionsMenu(x, y);
}

void CUpdateListView::ShowActionsMenu(int x, int y)
{
    CUnicodeString menu;
    // The derived view has to set viewType to one of the kinds handled here or override this
    // method; any other value, including the tasks kind, is an internal error.
    switch (viewType) {
    case MOK_Server:
    case MOK_Servers:
        menu = QStringLiteral("IDR_ZOL_AM_SERVER");
        break;
    case MOK_Stations:
        menu = QStringLiteral("IDR_ZOL_AML_STATIONS");
        break;
    case MOK_HotFolders:
        menu = QStringLiteral("IDR_ZOL_AML_HOT_FOLDERS");
        break;
    case MOK_Tasks: // the tasks view brings its own menu
    default:
        KORVO_INTERNAL_ERROR(unitName, QStringLiteral("no actions menu for view type %1").arg(viewType));
    }
    if (!frame)
        KORVO_INTERNAL_ERROR(unitName, QStringLiteral("no frame"));
    // Owned by the frame, so the commands take the frame's route.
    Gadra::TrackPopupMenu(menu, Gadra::TPM_RIGHTBUTTON, x, y, *frame);
}

void CUpdateListView::LoadAccelerators(const CUnicodeString& resourceName)
{
    accelerators = resourceName;
    // The keys belong to the list; their commands take its route, which
    // goes on to the frame for everything the list does not handle itself.
    AddAccelerators(resourceName);
}
