/*
 * Shows one row per server of the frame and keeps the rows current in one of two ways. When the
 * frame's changed flag is set, the rows and serverUpdaters are built anew; otherwise the existing
 * rows are refreshed in place. Each row's item data is an index into serverUpdaters, which follows
 * the frame's server order, so the same number finds both the updater and the server's tree node.
 * The updaters are held as plain pointers, so a change of the server list has to be flagged before
 * the next Update.
 */
#include "ProcServersView.h"

#include "KException.h"
#include "KMessage.h"
#include "MonitorSettingsUpdater.h"
#include "MonitorTreeKinds.h"
#include "ViewFrame.h"

using namespace KObj;

namespace {
const char* const unitName = "ProcServersView";

// Also serves as the check that the client exists. StatusText uses the client without testing it,
// so call this first for the same updater.
int32 ServerState(const MonitorSettingsUpdater& updater)
{
    if (!updater.serverClient)
        KORVO_INTERNAL_ERROR(unitName, QStringLiteral("server without client"));
    return updater.serverClient->GetServerState();
}

// The state's text, with the server's details in brackets as a station's are.
CUnicodeString StatusText(const MonitorSettingsUpdater& updater, int32 state)
{
    CUnicodeString text = CProcServersView::GetStateText(state);
    const CUnicodeString details = updater.serverClient->GetServerStateDetails();
    // Details "abc" give the state's text followed by " [abc]"; empty details add no brackets.
    if (!details.isEmpty())
        text += QStringLiteral(" [") + details + QStringLiteral("]");
    return text;
}
} // namespace

CProcServersView::CProcServersView()
{
    viewType = MOK_Servers;
    autoRefresh = true;
    columnsMenuEnabled = true;
    SetRegistryKey(QStringLiteral("Ravelin\\ProcServersView"));
}

CProcServersView::~CProcServersView() = default;

void CProcServersView::Create(Gadra::CWnd* newFrame, QWidget* viewParent, const QRect& viewRect)
{
    CUpdateListView::Create(newFrame, viewParent, viewRect);
    ModifyListStyle(0, Gadra::LVS_SINGLESEL);
    AddColumn(COL_NAME, CMessage("MSG_ZOL_SERVER_LIST_COL_NAME"), CA_Left, 0.25);
    AddColumn(COL_STATUS, CMessage("MSG_ZOL_SERVER_LIST_COL_STATUS"), CA_Left, 0.25);
    AddColumn(COL_LOCATION, CMessage("MSG_ZOL_SERVER_LIST_COL_LOCATION"), CA_Left, 0.25);
    AddColumn(COL_DESCRIPTION, CMessage("MSG_ZOL_SERVER_LIST_COL_DESCRIPTION"), CA_Left, 0.25);
    // Comes after the AddColumn calls, so that the columns exist when their layout is loaded.
    LoadLayout();
    images.LoadBitmap(QStringLiteral("IDB_ZOL_TREE_OBJECTS"), 16);
    SetImageList(images.GetIcons());
}

IViewFrame& CProcServersView::Frame() const
{
    IViewFrame* host = GetViewFrame();
    if (!host)
        KORVO_INTERNAL_ERROR(unitName, QStringLiteral("no frame"));
    return *host;
}

CUnicodeString CProcServersView::GetStateText(int32 state)
{
    // Only 0 and 2 have texts of their own; any other value, 1 included, reads as stopped.
    switch (state) {
    case 0:
        return CMessage("MSG_ZOL_STARTED");
    case 2:
        return CMessage("MSG_ZOL_STOPPING");
    default:
        return CMessage("MSG_ZOL_STOPPED");
    }
}

CUnicodeString CProcServersView::FlattenDescription(const CUnicodeString& description)
{
    CUnicodeString text = description;
    // The pair is replaced before the single line feed, so "a\r\nb" becomes "a b". In the other
    // order the carriage return would be left behind.
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    text.replace(u'\n', u' ');
    return text;
}

void CProcServersView::Update(MonitorSettingsUpdater*, MonitorTasksUpdater*, MonitorStationsUpdater*)
{
    IViewFrame& host = Frame();
    // With an unchanged list no row is deleted, so the user's selection is left alone.
    if (!host.IsServerListChanged()) {
        UpdateServerRows(true);
        return;
    }
    RebuildServerRows();
    // Cleared only once the rebuild has returned, so one that is broken off leaves the flag set
    // for the next Update.
    host.SetServerListChanged(false);
    if (GetItemCount() > 0) {
        // The mark is set along with focus and selection because a double-click acts on the mark.
        SetItemState(0, Gadra::LVIS_FOCUSED | Gadra::LVIS_SELECTED, Gadra::LVIS_FOCUSED | Gadra::LVIS_SELECTED);
        SetSelectionMark(0);
    }
}

void CProcServersView::Reload()
{
    // Raising the flag forces Update onto the rebuild path even if the frame reported no change.
    Frame().SetServerListChanged(true);
    Update(nullptr, nullptr, nullptr);
}

void CProcServersView::RebuildServerRows()
{
    DeleteAllItems();
    serverUpdaters.clear();
    const int count = Frame().GetServerCount();
    for (int i = 0; i < count; ++i) {
        MonitorSettingsUpdater* updater = Frame().GetServerSettings(i);
        if (!updater)
            KORVO_INTERNAL_ERROR(unitName, QStringLiteral("server %1 without settings").arg(i));
        updater->Refresh();
        // The size before the append equals i, as no server is skipped; OnLButtonDblClk relies on
        // this when it passes the item data to the frame.
        const int row = InsertItem(GetItemCount(), {}, -1, int32(serverUpdaters.size()));
        const int32 state = ServerState(*updater);
        SetCellTextAndImage(row, COL_NAME, updater->GetDisplayName(), ServerStateImage(state));
        SetCellText(row, COL_STATUS, StatusText(*updater, state));
        SetCellText(row, COL_LOCATION, updater->GetLocationText());
        SetCellText(row, COL_DESCRIPTION, FlattenDescription(updater->GetDescription()));
        serverUpdaters.append(updater);
    }
}

// Goes by the item data, not the row number, so the lookup does not depend on the order of the
// rows. An index out of range or a null entry is an internal error.
MonitorSettingsUpdater& CProcServersView::RowUpdater(int row) const
{
    const int32 index = GetItemParam(row);
    if (index < 0 || index >= serverUpdaters.size() || !serverUpdaters.at(index))
        KORVO_INTERNAL_ERROR(unitName, QStringLiteral("row %1 has no server").arg(row));
    return *serverUpdaters.at(index);
}

// Status and image are brought up to date on every call, name and description only with withTexts.
// The location is written by the rebuild alone.
void CProcServersView::UpdateServerRows(bool withTexts)
{
    const int count = GetItemCount();
    for (int row = 0; row < count; ++row) {
        MonitorSettingsUpdater& updater = RowUpdater(row);
        updater.Refresh();
        const int32 state = ServerState(updater);
        const CUnicodeString status = StatusText(updater, state);
        // The cell is written only when its text differs, which spares the list needless changes;
        // the image below is treated alike.
        if (GetCellText(row, COL_STATUS) != status)
            SetCellText(row, COL_STATUS, status);
        const int image = ServerStateImage(state);
        if (GetCellImage(row, COL_NAME) != image)
            SetCellImage(row, COL_NAME, image);
        if (withTexts) {
            SetCellText(row, COL_NAME, updater.GetDisplayName());
            // A negative index means the list has no such column at present, so the description is
            // neither fetched nor flattened.
            if (GetColumnIndex(COL_DESCRIPTION) >= 0)
                SetCellText(row, COL_DESCRIPTION, FlattenDescription(updater.GetDescription()));
        }
    }
}

void CProcServersView::OnLButtonDblClk(int row)
{
    const int mark = GetSelectionMark();
    if (mark >= 0 && mark < GetItemCount()) {
        const int32 index = GetItemParam(mark);
        if (index < 0 || index >= serverUpdaters.size())
            KORVO_INTERNAL_ERROR(unitName, QStringLiteral("row %1 has no server").arg(mark));
        Frame().SelectServerNode(index);
    }
    CUpdateListView::OnLButtonDblClk(row);
}
