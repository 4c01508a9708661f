/*
 * Builds the monitor window and keeps its tree, list views, menu, toolbars and status bar in step.
 * A selection in the tree reaches OnTreeSelectionChanged, which keeps the node's updaters and, for
 * another kind of node, swaps the right pane's view, the Actions menu and the bands.
 * UpdateCurrentView hands those updaters to the view shown. Timer and user refreshes both run
 * through RefreshAndNote, which records the time and the error that UpdateStatusText displays.
 * CreateFrame has to come first, since it makes the bars, views and tree that the other methods
 * work on.
 */
#include "RavelinFrame.h"

#include "AppSettings.h"
#include "BackgroundStationsView.h"
#include "BackgroundTasksView.h"
#include "CCmdUI.h"
#include "CMenu.h"
#include "CWinApp.h"
#include "GadraGuard.h"
#include "GadraLineEdit.h"
#include "HotFoldersView.h"
#include "KException.h"
#include "KMessage.h"
#include "MonitorSettingsUpdater.h"
#include "MonitorTasksUpdater.h"
#include "OneColumnView.h"
#include "ProcServersView.h"
#include "RavelinApp.h"
#include "RavelinCommands.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QVBoxLayout>
#include <QWidget>

using namespace Gadra;
using KObj::CMessage;
using KObj::CUnicodeString;
using KObj::int32;

namespace {
// CCS_NOPARENTALIGN and CCS_NORESIZE keep a toolbar from placing and sizing itself along the
// parent's edge; its rebar band does that instead.
const uint32 kToolBarStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | TBSTYLE_FLAT |
                             TBSTYLE_TOOLTIPS | CCS_NODIVIDER | CCS_NOPARENTALIGN | CCS_NORESIZE;
// CBS_DROPDOWNLIST allows no typing, so a selection is one of the strings added in CreateFrame.
const uint32 kComboStyle = WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWNLIST;
// With RBBS_USECHEVRON a band too narrow for its buttons offers the rest behind a chevron.
const uint32 kBandStyle = RBBS_USECHEVRON | RBBS_VARIABLEHEIGHT;
// The rebar bands: the main toolbar always, the others by node kind.
enum : int { BAND_MAIN = 0, BAND_SERVER = 2, BAND_STATION = 3, BAND_TASK = 4 };
// The main toolbar's second image of the tree button, shown while the tree is hidden.
enum : int { IMAGE_TREE_SHOWN = 3, IMAGE_TREE_HIDDEN = 4 };
} // namespace

// The application object has to exist, as a CRavelinApp, before a frame is made: dynamic_cast
// gives null for any other type and the check catches it. Later methods use app without testing
// it.
CRavelinFrame::CRavelinFrame()
{
    app = dynamic_cast<CRavelinApp*>(GetApp());
    KORVO_CHECK(app != nullptr, "RavelinFrame");
}

// Deletes the views still in the map. After OnNcDestroy the map is empty and nothing is left to do
// here; the call matters for a frame that goes away without that message.
CRavelinFrame::~CRavelinFrame()
{
    qDeleteAll(views);
}

// The map is built once, at the first call, and shared by later calls; it continues the base
// class's map. Command and Notify entries run an action, Update entries set the state of its
// button or menu item, so a new command needs both. Several commands share one update handler
// where the condition is the same, as OnUpdateHasRows does for select all and export.
const CMessageMap* CRavelinFrame::GetMessageMap() const
{
    static const CMessageMap map =
        CMessageMap(CSplitterWindow::GetMessageMap())
            .Command(ID_ZOL_BACK, &CRavelinFrame::OnBack)
            .Update(ID_ZOL_BACK, &CRavelinFrame::OnUpdateBack)
            .Command(ID_ZOL_FORWARD, &CRavelinFrame::OnForward)
            .Update(ID_ZOL_FORWARD, &CRavelinFrame::OnUpdateForward)
            .Command(ID_ZOL_UP, &CRavelinFrame::OnUp)
            .Update(ID_ZOL_UP, &CRavelinFrame::OnUpdateUp)
            .Command(ID_ZOL_TOGGLE_TREE, &CRavelinFrame::OnToggleTree)
            .Update(ID_ZOL_TOGGLE_TREE, &CRavelinFrame::OnUpdateAlways)
            .Command(ID_ZOL_REFRESH, &CRavelinFrame::OnRefresh)
            .Update(ID_ZOL_REFRESH, &CRavelinFrame::OnUpdateAlways)
            .Command(ID_ZOL_SELECT_ALL, &CRavelinFrame::OnSelectAll)
            .Update(ID_ZOL_SELECT_ALL, &CRavelinFrame::OnUpdateHasRows)
            .Command(ID_ZOL_COPY_ROWS, &CRavelinFrame::OnCopyRows)
            .Update(ID_ZOL_COPY_ROWS, &CRavelinFrame::OnUpdateHasSelection)
            .Command(ID_ZOL_EXPORT_LIST, &CRavelinFrame::OnExportList)
            .Update(ID_ZOL_EXPORT_LIST, &CRavelinFrame::OnUpdateHasRows)
            .Command(ID_ZOL_REMOVE_SERVER, &CRavelinFrame::OnRemoveServer)
            .Update(ID_ZOL_REMOVE_SERVER, &CRavelinFrame::OnUpdateServerSelected)
            .Command(ID_ZOL_START_SERVER, &CRavelinFrame::OnStartServer)
            .Update(ID_ZOL_START_SERVER, &CRavelinFrame::OnUpdateStartServer)
            .Command(ID_ZOL_SOFT_STOP_SERVER, &CRavelinFrame::OnSoftStopServer)
            .Update(ID_ZOL_SOFT_STOP_SERVER, &CRavelinFrame::OnUpdateSoftStopServer)
            .Command(ID_ZOL_STOP_SERVER, &CRavelinFrame::OnStopServer)
            .Update(ID_ZOL_STOP_SERVER, &CRavelinFrame::OnUpdateStopServer)
            .Command(ID_ZOL_CHANGE_APP_SERVER, &CRavelinFrame::OnChangeAppServer)
            .Update(ID_ZOL_CHANGE_APP_SERVER, &CRavelinFrame::OnUpdateServerSelected)
            .Command(ID_ZOL_PROPERTIES, &CRavelinFrame::OnProperties)
            .Update(ID_ZOL_PROPERTIES, &CRavelinFrame::OnUpdateProperties)
            .Command(ID_ZOL_ADD_STATIONS, &CRavelinFrame::OnAddStations)
            .Update(ID_ZOL_ADD_STATIONS, &CRavelinFrame::OnUpdateAddStations)
            .Command(ID_ZOL_REMOVE_STATIONS, &CRavelinFrame::OnRemoveStations)
            .Update(ID_ZOL_REMOVE_STATIONS, &CRavelinFrame::OnUpdateRemoveStations)
            .Command(ID_ZOL_START_STATIONS, &CRavelinFrame::OnStartStations)
            .Update(ID_ZOL_START_STATIONS, &CRavelinFrame::OnUpdateStartStations)
            .Command(ID_ZOL_SOFT_STOP_STATIONS, &CRavelinFrame::OnSoftStopStations)
            .Update(ID_ZOL_SOFT_STOP_STATIONS, &CRavelinFrame::OnUpdateSoftStopStations)
            .Command(ID_ZOL_STOP_STATIONS, &CRavelinFrame::OnStopStations)
            .Update(ID_ZOL_STOP_STATIONS, &CRavelinFrame::OnUpdateStopStations)
            .Command(ID_ZOL_AUTO_START, &CRavelinFrame::OnAutoStart)
            .Update(ID_ZOL_AUTO_START, &CRavelinFrame::OnUpdateAutoStart)
            .Notify(CBN_SELCHANGE, IDC_ZOL_EXEC_NUMBER, &CRavelinFrame::OnExecNumberChanged)
            .Update(IDC_ZOL_EXEC_NUMBER, &CRavelinFrame::OnUpdateExecNumber)
            .CommandRange(ID_ZOL_PRIORITY_LOW, ID_ZOL_PRIORITY_HIGH, &CRavelinFrame::OnTaskPriority)
            .UpdateRange(ID_ZOL_PRIORITY_LOW, ID_ZOL_PRIORITY_HIGH, &CRavelinFrame::OnUpdateTaskPriority)
            .Notify(CBN_SELCHANGE, IDC_ZOL_PRIORITY, &CRavelinFrame::OnPriorityComboChanged)
            .Update(IDC_ZOL_PRIORITY, &CRavelinFrame::OnUpdatePriorityCombo)
            .Command(ID_ZOL_REMOVE_TASKS, &CRavelinFrame::OnRemoveTasks)
            .Update(ID_ZOL_REMOVE_TASKS, &CRavelinFrame::OnUpdateRemoveTasks)
            .Command(ID_ZOL_SHOW_TASK_LOG, &CRavelinFrame::OnShowTaskLog)
            .Update(ID_ZOL_SHOW_TASK_LOG, &CRavelinFrame::OnUpdateShowTaskLog)
            .Command(ID_ZOL_ENABLE_HOT_FOLDERS, &CRavelinFrame::OnEnableHotFolders)
            .Update(ID_ZOL_ENABLE_HOT_FOLDERS, &CRavelinFrame::OnUpdateEnableHotFolders)
            .Command(ID_ZOL_DISABLE_HOT_FOLDERS, &CRavelinFrame::OnDisableHotFolders)
            .Update(ID_ZOL_DISABLE_HOT_FOLDERS, &CRavelinFrame::OnUpdateDisableHotFolders);
    return &map;
}

CUnicodeString CRavelinFrame::GetHelpTopic() const
{
    return app->GetHelpTopic();
}

// The name picks three resources: "MAIN" gives IDR_ZOL_TOOLBAR_MAIN for the buttons,
// IDB_ZOL_TOOLBAR_MAIN for the images and IDB_ZOL_TOOLBAR_MAIN_DISABLED for the greyed ones. All
// three must exist under the same suffix.
void CRavelinFrame::CreateToolBar(CToolBar& toolBar, const char* name)
{
    const CUnicodeString resource = QStringLiteral("IDR_ZOL_TOOLBAR_") + QLatin1String(name);
    const CUnicodeString images = QStringLiteral("IDB_ZOL_TOOLBAR_") + QLatin1String(name);
    toolBar.Create(*this, resource, kToolBarStyle);
    toolBar.SetImages(images, images + QStringLiteral("_DISABLED"));
}

// Works from the outside in: the window and splitter, the bars with their combos, the views, then
// the tree. The tree is filled only after the views are registered, because a selection looks up
// its view by kind.
void CRavelinFrame::CreateFrame()
{
    Create(IDR_ZOL_MAINFRAME, CMessage("MSG_ZOL_FRAME_MONITOR_TITLE").GetText(), nullptr, QRect(),
           WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, WS_EX_WINDOWEDGE);
    GetMainWindow()->setObjectName(QStringLiteral("ravelinFrame"));
    MakeSplitter(16);
    SetFirstPaneWidth(DEFAULT_TREE_WIDTH);
    AddAccelerators(QStringLiteral("IDR_ZOL_ACCEL_LIST"));

    statusBar.Create(*this, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | SBARS_TOOLTIPS |
                                SBARS_SIZEGRIP | CCS_NODIVIDER | CCS_NOPARENTALIGN | CCS_BOTTOM);
    DockStatusBar(statusBar, DOCK_BOTTOM, 16);
    // This pane gets index 0, the one UpdateStatusText and ShowWaitingText write to.
    statusBar.AddTextPane({});
    statusBar.SetDefaultMessageText(CMessage("MSG_ZOL_READY").GetText());

    reBar.Create(*this, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | RBS_DBLCLKTOGGLE | RBS_AUTOSIZE |
                            RBS_BANDBORDERS | RBS_VARHEIGHT | RBS_TOOLTIPS | CCS_NODIVIDER | CCS_NOPARENTALIGN);

    CreateToolBar(mainToolBar, "MAIN");
    // Image 4 is left out on purpose: it is IMAGE_TREE_HIDDEN, which OnToggleTree puts on the tree
    // button while the tree is hidden.
    const std::pair<int, int> mainImages[] = {{ID_ZOL_BACK, 0},        {ID_ZOL_FORWARD, 1},    {ID_ZOL_UP, 2},
                                              {ID_ZOL_TOGGLE_TREE, 3}, {ID_ZOL_PROPERTIES, 5}, {ID_ZOL_REFRESH, 6},
                                              {ID_ZOL_EXPORT_LIST, 7}, {ID_ZOL_HELP, 8}};
    for (const auto& [id, image] : mainImages)
        mainToolBar.SetButtonImage(id, image);

    CreateToolBar(serverToolBar, "SERVER");

    execNumberCombo.Create(*this, QRect(0, 0, 40, 100), kComboStyle, IDC_ZOL_EXEC_NUMBER);
    // Adding 0 to 64 in order makes 65 entries whose index equals their number, so index 8 reads
    // "8".
    for (int i = 0; i <= 64; ++i)
        execNumberCombo.AddString(QString::number(i));
    execNumberCombo.SetCurSel(0);

    CreateToolBar(stationToolBar, "STATION");
    stationToolBar.InsertButton(0, IDC_ZOL_EXEC_NUMBER, -2);
    // The button is found by its command id, so it has to be inserted before the combo can be
    // attached to it.
    stationToolBar.SetButtonControl(IDC_ZOL_EXEC_NUMBER, execNumberCombo);

    priorityCombo.Create(*this, QRect(0, 0, 120, 100), kComboStyle, IDC_ZOL_PRIORITY);
    // The number goes into the entry's item data, so code can read the priority without looking at
    // the translated text: high is 0, normal 1 and low 2.
    const std::pair<const char*, int> priorities[] = {{QT_TRID_NOOP("MSG_ZOL_PRIORITY_HIGH"), 0},
                                                      {QT_TRID_NOOP("MSG_ZOL_PRIORITY_NORMAL"), 1},
                                                      {QT_TRID_NOOP("MSG_ZOL_PRIORITY_LOW"), 2}};
    for (const auto& [text, data] : priorities)
        priorityCombo.SetItemData(priorityCombo.AddString(CMessage(text).GetText()), data);

    CreateToolBar(taskToolBar, "TASK");
    // First, right after the band's label, as the executors combo.
    taskToolBar.InsertButton(0, IDC_ZOL_PRIORITY, -2);
    taskToolBar.SetButtonControl(IDC_ZOL_PRIORITY, priorityCombo);

    // Screen readers and test tools find the bars and combos by these names.
    const std::pair<CWnd*, const char*> named[] = {{&mainToolBar, QT_TRID_NOOP("MSG_ZOL_ACC_MAIN_TOOLBAR")},
                                                   {&serverToolBar, QT_TRID_NOOP("MSG_ZOL_ACC_SERVER_TOOLBAR")},
                                                   {&stationToolBar, QT_TRID_NOOP("MSG_ZOL_ACC_STATION_TOOLBAR")},
                                                   {&taskToolBar, QT_TRID_NOOP("MSG_ZOL_ACC_TASK_TOOLBAR")},
                                                   {&execNumberCombo, "MSG_ZOL_STATIONS_COL_MAX_EXEC_NUM"},
                                                   {&priorityCombo, QT_TRID_NOOP("MSG_ZOL_ACC_PRIORITY")}};
    for (const auto& [wnd, name] : named)
        wnd->GetWidget()->setAccessibleName(CMessage(name).GetText());

    // The filter box: typing narrows the list shown, Esc clears it.
    filterBox = new QLineEdit(GetWidget());
    filterBox->setObjectName(QStringLiteral("listFilter"));
    filterBox->setPlaceholderText(CMessage("MSG_ZOL_FILTER_PLACEHOLDER").GetText());
    filterBox->setAccessibleName(CMessage("MSG_ZOL_ACC_LIST_FILTER").GetText());
    filterBox->setClearButtonEnabled(true);
    filterBox->setMinimumWidth(200);
    CWnd::SetControlId(filterBox, IDC_ZOL_LIST_FILTER);
    filterBoxWnd.Attach(filterBox, false);
    Gadra::ClearOnEscape(*filterBox);
    // The view stores the text itself, so each list keeps its own filter; ApplyListFilter then
    // narrows the rows and renews the count in the status bar. Before the first selection there is
    // no view and the text is kept by the box alone. With the box as context object the connection
    // ends when the box is destroyed.
    QObject::connect(filterBox, &QLineEdit::textChanged, filterBox, [this](const QString& text) {
        Gadra::GadraGuard(this, WM_COMMAND, [this, &text] {
            if (CUpdateListView* view = GetCurrentView())
                view->SetFilter(text);
            ApplyListFilter();
        });
    });
    // The filter box takes the last place on the main toolbar, which stays visible for every kind
    // of node.
    mainToolBar.AddButton(IDC_ZOL_LIST_FILTER, -2, {});
    mainToolBar.SetButtonControl(IDC_ZOL_LIST_FILTER, filterBoxWnd);

    // RBBS_BREAK starts a new row and RBBS_GRIPPERALWAYS shows the grip even when this is the only
    // band visible.
    reBar.AddBand(BAND_MAIN, mainToolBar, {}, RBBS_USECHEVRON | RBBS_GRIPPERALWAYS | RBBS_BREAK, true);
    // The three bands that depend on the node are added here and then shown or hidden by
    // SwitchActions, which addresses them by these ids.
    reBar.AddBand(BAND_SERVER, serverToolBar, {}, kBandStyle, true);
    reBar.AddBand(BAND_STATION, stationToolBar, CMessage("MSG_ZOL_STATIONS_COL_MAX_EXEC_NUM").GetText() + u':',
                  kBandStyle, true);
    reBar.AddBand(BAND_TASK, taskToolBar, CMessage("MSG_ZOL_TASK_PRIORITY_COL").GetText() + u':', kBandStyle, true);
    DockReBar(reBar, DOCK_TOP, 16);

    // Each kind a tree node can have needs an entry here, or OnTreeSelectionChanged fails its
    // check when such a node is selected. A new kind also needs a name in the list below and a
    // case in SwitchActions if it has a band.
    const std::pair<int32, CUpdateListView*> kinds[] = {{MOK_Server, new COneColumnView},
                                                        {MOK_Servers, new CProcServersView},
                                                        {MOK_Stations, new CBackgroundStationsView},
                                                        {MOK_Tasks, new CBackgroundTasksView},
                                                        {MOK_HotFolders, new CHotFoldersView}};
    const std::pair<int32, const char*> listNames[] = {{MOK_Server, QT_TRID_NOOP("MSG_ZOL_ACC_SERVER_LIST")},
                                                       {MOK_Servers, QT_TRID_NOOP("MSG_ZOL_ACC_SERVERS_LIST")},
                                                       {MOK_Stations, QT_TRID_NOOP("MSG_ZOL_ACC_STATIONS_LIST")},
                                                       {MOK_Tasks, QT_TRID_NOOP("MSG_ZOL_ACC_TASKS_LIST")},
                                                       {MOK_HotFolders, QT_TRID_NOOP("MSG_ZOL_ACC_HOT_FOLDERS_LIST")}};
    // Column widths are fractions of the list's own width: the views are
    // made the size of the pane that shows them.
    const QRect paneRect = GetPaneRect(1);
    for (const auto& [kind, view] : kinds) {
        // The view goes into the map before Create, so that it already has an owner if Create
        // throws.
        views.insert(kind, view);
        view->Create(this, nullptr, paneRect);
    }
    // Looks the views up in the map, so it has to follow the loop that fills it, and it may name
    // only kinds registered there.
    for (const auto& [kind, name] : listNames)
        views.value(kind)->GetWidget()->setAccessibleName(CMessage(name).GetText());

    // Until a server is connected the empty servers list says how to connect.
    if (auto* serversList = qobject_cast<QAbstractItemView*>(views.value(MOK_Servers)->GetWidget())) {
        // The menu's own texts, so that the hint names what the user sees.
        auto menuText = [](const char* id) {
            // Strips the accelerator mark and the dots: "&Add server..." becomes "Add server". The
            // hint then adds a single ellipsis character of its own to the menu item's name.
            return CMessage(id).GetText().remove(u'&').remove(QStringLiteral("...")).trimmed();
        };
        const QString shortcut = QKeySequence(Qt::CTRL | Qt::Key_N).toString(QKeySequence::NativeText);
        auto* hint = new QLabel(CMessage("MSG_ZOL_CONNECT_HINT", menuText("MSG_ZOL_MENU_CONSOLE"),
                                         menuText("MSG_ZOL_MENU_ADD_SERVER") + QChar(0x2026), shortcut)
                                    .GetText(),
                                serversList->viewport());
        hint->setObjectName(QStringLiteral("connectHint"));
        hint->setWordWrap(true);
        hint->setAlignment(Qt::AlignCenter);
        hint->setTextFormat(Qt::PlainText);
        // The layout sits on the viewport, so the hint stays centred and wraps anew when the list
        // is resized.
        auto* layout = new QVBoxLayout(serversList->viewport());
        layout->setContentsMargins(24, 24, 24, 24);
        layout->addWidget(hint);
        // Stays null if the servers view's widget is not an item view; UpdateStatusText tests for
        // that before it shows or hides the hint.
        connectHint = hint;
    }

    tree.CreateTree(this);
    tree.GetWidget()->setAccessibleName(CMessage("MSG_ZOL_ACC_MONITOR_TREE").GetText());
    SetPane(0, tree);
    auto* placeholder = new QWidget(GetWidget());
    placeholder->setObjectName(QStringLiteral("emptyPane"));
    // Lets the placeholder take the keyboard focus by Tab or click while no list is in the right
    // pane yet.
    placeholder->setFocusPolicy(Qt::StrongFocus);
    emptyPane.Attach(placeholder, true);
    SetPane(1, emptyPane);

    // Both flags are set ahead of RebuildTree: this one chooses the root as the node to select,
    // the next tells the servers view that its rows are out of date.
    SelectAfterRebuild(false);
    serverListChanged = true;
    tree.RebuildTree();
    UpdateStatusText();

    // Started last, so that the first tick finds the tree and the views ready.
    SetTimer(REFRESH_TIMER_ID, REFRESH_TIMER_PERIOD);
}

// Falls back to the default tree width both when nothing was saved and when RestoreLayout refuses
// the saved text. An empty text is not passed to RestoreLayout at all.
void CRavelinFrame::RestoreFrameLayout()
{
    const CUnicodeString layout = AppSettings::ServerMonitorLayout().Get();
    if (layout.isEmpty() || !RestoreLayout(layout))
        SetFirstPaneWidth(DEFAULT_TREE_WIDTH);
}

// The flag is set even without a window, so the change is not lost for a later update. The tree is
// rebuilt before the view updates, because the view is given the updaters that the tree's
// selection has set.
void CRavelinFrame::RebuildServerNodes()
{
    serverListChanged = true;
    if (!IsWindow())
        return;
    tree.RebuildTree();
    UpdateCurrentView();
}

// Holds one station only: a second call before the next update replaces the first.
// TakeStationToSelect hands the id over and drops the request.
void CRavelinFrame::SelectStationAtNextUpdate(const KObj::CGuid& id)
{
    stationToSelect = id;
    selectStationPending = true;
}

// The updaters are taken over at every selection, since two nodes of one kind can stand for
// different servers. The view, menu, bands and filter text change only with the kind: moving from
// one stations node to another keeps the same view and just gives it other updaters.
void CRavelinFrame::OnTreeSelectionChanged()
{
    const MonitorTreeItem& item = tree.GetSelectedTreeItem();
    settingsUpdater = item.settingsUpdater;
    tasksUpdater = item.tasksUpdater;
    stationsUpdater = item.stationsUpdater;
    if (item.kind != currentKind) {
        CUpdateListView* view = GetView(item.kind);
        KORVO_CHECK(view != nullptr, "RavelinFrame");
        SetPane(1, *view);
        // Called after the comparison above because it overwrites currentKind.
        SwitchActions(item.kind);
        if (filterBox) {
            // Shows the filter that the new view remembers. Without the blocker setText would emit
            // textChanged, and its handler would set and apply the same filter again in the middle
            // of the switch.
            const QSignalBlocker quiet(filterBox);
            filterBox->setText(view->GetFilter());
        }
    }

    CUnicodeString title = CMessage("MSG_ZOL_FRAME_MONITOR_TITLE").GetText();
    if (settingsUpdater)
        title += QStringLiteral(" - ") + settingsUpdater->GetDisplayName();
    SetWindowText(title);
    UpdateStatusText();
}

// Composes the whole text anew from the frame's fields and the application's state, so a caller
// changes its field and calls this. Only the first server, index 0, is reported, however many are
// connected.
void CRavelinFrame::UpdateStatusText()
{
    if (connectHint) {
        const bool noServer = app->GetServerCount() == 0;
        connectHint->setVisible(noServer);
        // Inside the list's viewport the hint is no child that screen
        // readers reach: the list describes itself with it.
        auto* label = qobject_cast<QLabel*>(connectHint);
        if (CUpdateListView* servers = GetView(MOK_Servers); servers && label)
            servers->GetWidget()->setAccessibleDescription(noServer ? label->text() : QString());
    }
    KObj::CArray<CUnicodeString> parts;
    // Cleared first, so that with no server left ShowWaitingText falls back to its text without a
    // name.
    statusServerName.clear();
    if (app->GetServerCount() > 0) {
        const MonitorServerData& server = app->GetServer(0);
        const MonitorSettingsUpdater* settings = app->GetServerSettings(0);
        const CUnicodeString name = settings ? settings->GetDisplayName() : CUnicodeString();
        // A server whose settings are missing or whose name is empty is shown by its address.
        statusServerName = name.isEmpty() ? server.address : name;
        parts.append(CMessage("MSG_ZOL_STATUS_SERVER", statusServerName, server.address).GetText());
        if (const MonitorTasksUpdater* tasks = app->GetServerTasks(0)) {
            parts.append(CMessage("MSG_ZOL_STATUS_TASKS", QString::number(tasks->GetRunningCount()),
                                  QString::number(tasks->GetFailedCount()))
                             .GetText());
        }
    }
    const QString at = lastRefresh.isValid() ? lastRefresh.toString(QStringLiteral("HH:mm:ss")) : QString();
    // An error takes the place of the success text and is shown even with no server connected,
    // while the success text needs both a server and a refresh that has run.
    if (!lastRefreshError.isEmpty())
        parts.append(CMessage("MSG_ZOL_STATUS_REFRESH_FAILED", at, lastRefreshError).GetText());
    else if (lastRefresh.isValid() && app->GetServerCount() > 0)
        parts.append(CMessage("MSG_ZOL_STATUS_REFRESHED", at).GetText());
    if (!listStatusText.isEmpty())
        parts.append(listStatusText);
    statusBar.SetPaneText(0, parts.join(QStringLiteral("  \u00b7  ")));
}

// Overwrites the pane without touching any of the fields behind the usual text, which is why
// passing false can rebuild that text completely.
void CRavelinFrame::ShowWaitingText(bool waiting)
{
    if (!waiting) {
        UpdateStatusText();
        return;
    }
    statusBar.SetPaneText(0, statusServerName.isEmpty()
                                 ? CMessage("MSG_ZOL_STATUS_WAITING_ANY").GetText()
                                 : CMessage("MSG_ZOL_STATUS_WAITING", statusServerName).GetText());
}

// An unchanged text returns early and spares the status bar a rebuild.
void CRavelinFrame::SetListStatusText(const CUnicodeString& text)
{
    if (text == listStatusText)
        return;
    listStatusText = text;
    UpdateStatusText();
}

// Does nothing for the kind already shown, so it can be called repeatedly. Otherwise the kind is
// recorded first, and from then on GetCurrentView returns the new view.
void CRavelinFrame::SwitchActions(int32 kind)
{
    if (kind == currentKind)
        return;
    currentKind = kind;
    std::shared_ptr<CMenu> resource = CMenu::Load(CMonitorTreeView::GetActionsMenuName(kind));
    // The popup is detached from the loaded menu so that the frame's menu bar can take it over as
    // a menu of its own.
    std::shared_ptr<CMenu> actions = resource->DetachSubMenu(0);
    KORVO_CHECK(actions != nullptr, "RavelinFrame");
    CMenu* bar = GetMenu();
    KORVO_CHECK(bar != nullptr, "RavelinFrame");
    // The frame resource keeps the Actions popup at position 1, as the last item.
    bar->DeleteMenu(1, MF_BYPOSITION);
    bar->AppendMenu(actions, CMessage("MSG_ZOL_ACTIONS_MENU_TITLE").GetText());

    // At most one of these bands is visible: a stations node shows only BAND_STATION, and a hot
    // folders node leaves just the main toolbar.
    reBar.ShowBand(BAND_SERVER, kind == MOK_Server || kind == MOK_Servers);
    reBar.ShowBand(BAND_STATION, kind == MOK_Stations);
    reBar.ShowBand(BAND_TASK, kind == MOK_Tasks);
}

// Every timer message may resume refreshing, whatever its id. The refresh itself runs only for
// REFRESH_TIMER_ID while refreshing is enabled; other ids, and ticks while it is disabled, go to
// the base class and leave the timer running.
void CRavelinFrame::OnTimer(int id)
{
    // No modal dialog over the frame: a box that disabled refreshing is gone.
    // Qt leaves a window enabled under a modal dialog, so ask for one too.
    if (IsWindowEnabled() && !QApplication::activeModalWidget())
        app->ResumeRefresh();
    if (id != REFRESH_TIMER_ID || !app->IsRefreshEnabled()) {
        CSplitterWindow::OnTimer(id);
        return;
    }
    // Comes before the refresh, so that the refresh does not work from settings cached by an
    // earlier one.
    app->GetMonitorSettings().ResetCache();
    KORVO_CHECK(IsWindow(), "RavelinFrame");
    // The timer rests during the refresh, so a slow one cannot be entered again by the next tick
    // if messages are handled meanwhile. The period therefore counts from the end of the work:
    // with 20 seconds and a refresh that takes 5, the next one starts 25 seconds after this one
    // did.
    KillTimer(REFRESH_TIMER_ID);
    try {
        RefreshAndNote([this] {
            tree.RefreshServerNodes(true);
            RefreshViews();
        });
    } catch (...) {
        // The timer is set again on failure too, or one error would end automatic refreshing. The
        // window may have been destroyed during the refresh, hence the test; the exception then
        // goes on to the caller.
        if (IsWindow())
            SetTimer(REFRESH_TIMER_ID, REFRESH_TIMER_PERIOD);
        throw;
    }
    if (IsWindow())
        SetTimer(REFRESH_TIMER_ID, REFRESH_TIMER_PERIOD);
}

// The time is taken before the work starts, so the status bar shows when the refresh began,
// whether it succeeds or fails. A CException leaves its text for the status bar and is thrown on;
// other exceptions pass through and leave the previous error text as it was. The error is cleared
// only once the refresh has returned normally.
void CRavelinFrame::RefreshAndNote(const std::function<void()>& refresh)
{
    lastRefresh = QDateTime::currentDateTime();
    try {
        refresh();
    } catch (const KObj::CException& e) {
        lastRefreshError = e.GetText();
        UpdateStatusText();
        throw;
    }
    lastRefreshError.clear();
    UpdateStatusText();
}

// Tab moves between the two panes and goes no further, so the controls never see it. Pane 0 leads
// to pane 1 and any other value back to 0; Shift is not looked at, as both directions lead to the
// same pane.
bool CRavelinFrame::PreTranslateMessage(TMsg& msg)
{
    if (msg.message == WM_KEYDOWN && msg.wParam == VK_TAB) {
        SetActivePane(GetActivePane() == 0 ? 1 : 0);
        return true;
    }
    return CSplitterWindow::PreTranslateMessage(msg);
}

void CRavelinFrame::OnDestroy()
{
    // Saved before the base class handles the message, while the splitter and bars still have
    // their positions.
    AppSettings::ServerMonitorLayout().Set(SaveLayout());
    CSplitterWindow::OnDestroy();
}

// The views are deleted along with the window, before the base class finishes. Clearing the map is
// essential: the destructor deletes whatever it still holds and would otherwise delete the same
// views twice.
void CRavelinFrame::OnNcDestroy()
{
    qDeleteAll(views);
    views.clear();
    CSplitterWindow::OnNcDestroy();
}

int CRavelinFrame::GetServerCount() const
{
    return app->GetServerCount();
}

MonitorSettingsUpdater* CRavelinFrame::GetServerSettings(int index) const
{
    return app->GetServerSettings(index);
}

void CRavelinFrame::SelectServerNode(int serverIndex)
{
    tree.SelectServerNode(serverIndex);
}

HTREEITEM CRavelinFrame::GetNextChild(HTREEITEM previous, CUnicodeString& name, int& image) const
{
    return tree.GetNextChild(previous, name, image);
}

void CRavelinFrame::SelectTreeItem(HTREEITEM item)
{
    tree.SelectItem(item);
}

// Delivers a request once: the first call after SelectStationAtNextUpdate returns true and the
// next returns false, leaving id untouched. stationToSelect keeps its value, so GetStationToSelect
// still answers afterwards.
bool CRavelinFrame::TakeStationToSelect(KObj::CGuid& id)
{
    if (!selectStationPending)
        return false;
    selectStationPending = false;
    id = stationToSelect;
    return true;
}

CUpdateListView* CRavelinFrame::GetView(int32 kind) const
{
    return views.value(kind, nullptr);
}

// Kind 0 means that nothing has been selected yet. Any other kind must have a view in the map, so
// once OnNcDestroy has emptied it this method and those built on it must not be called.
CUpdateListView* CRavelinFrame::GetCurrentView() const
{
    if (currentKind == 0)
        return nullptr;
    CUpdateListView* view = GetView(currentKind);
    KORVO_CHECK(view != nullptr, "RavelinFrame");
    return view;
}

// The filter is applied after the update because the update can bring in rows that it has not yet
// judged. Without a view only the status text is renewed.
void CRavelinFrame::UpdateCurrentView()
{
    if (CUpdateListView* view = GetCurrentView())
        view->Update(settingsUpdater, tasksUpdater, stationsUpdater);
    ApplyListFilter();
}

// Assigns listStatusText directly instead of calling SetListStatusText, whose early return for an
// equal text would skip the status bar, although the task counts or refresh time may have changed.
void CRavelinFrame::ApplyListFilter()
{
    CUpdateListView* view = GetCurrentView();
    if (view)
        view->ApplyFilter();
    // UpdateStatusText follows from here, changed or not.
    listStatusText = view ? view->GetFilterCountText() : CUnicodeString();
    UpdateStatusText();
}

// Keeps the first server's tasks up to date while another view is shown. That hidden view needs
// its own ApplyFilter, since ApplyListFilter handles only the current one. When the tasks view is
// the current one it is left to the second branch, so it is not updated twice. A current view that
// does not refresh by itself keeps its rows, but its filter and count are still renewed.
void CRavelinFrame::RefreshViews()
{
    CUpdateListView* current = GetCurrentView();
    CUpdateListView* tasksView = GetView(MOK_Tasks);
    if (tasksView && tasksView != current && tasksView->IsWindow() && app->GetServerCount() > 0 &&
        app->GetServerTasks(0)) {
        tasksView->Update(nullptr, app->GetServerTasks(0), nullptr);
        tasksView->ApplyFilter();
    }
    if (current && current->IsAutoRefresh())
        current->Update(settingsUpdater, tasksUpdater, stationsUpdater);
    ApplyListFilter();
}

int CRavelinFrame::GetSelectedServerIndex() const
{
    if (currentKind == MOK_Servers) {
        const CUpdateListView* servers = GetView(MOK_Servers);
        // The row's item parameter holds the server's index, so the row's position is not used for
        // it. With two rows selected, or none, the answer is -1.
        if (servers && servers->GetSelectedCount() == 1 && servers->GetSelectionMark() >= 0)
            return servers->GetItemParam(servers->GetSelectionMark());
        return -1;
    }
    return currentKind == MOK_Server ? tree.GetSelectedServer() : -1;
}

void CRavelinFrame::OnBack()
{
    tree.GoBack();
}

void CRavelinFrame::OnForward()
{
    tree.GoForward();
}

// Goes to the parent of the current history entry. A root has no parent and would fail the check;
// OnUpdateUp keeps the command disabled at history position 0.
void CRavelinFrame::OnUp()
{
    const MonitorTreeItem& current = tree.GetItemAt(tree.GetCurrentHistoryItem());
    HTREEITEM parent = tree.GetParentItem(current.handle);
    KORVO_CHECK(parent != nullptr, "RavelinFrame");
    tree.SelectItem(parent);
}

// A first pane of width 0 means that the tree is hidden. Hiding a tree 260 wide saves 260 and sets
// 0; showing it again restores 260 and clears the saved value. If the pane was already at 0 with
// nothing saved, for instance from a restored layout, the default width is used.
void CRavelinFrame::OnToggleTree()
{
    const int width = GetFirstPaneWidth();
    if (width != 0) {
        savedTreeWidth = width;
        SetFirstPaneWidth(0);
        mainToolBar.SetButtonImage(ID_ZOL_TOGGLE_TREE, IMAGE_TREE_HIDDEN);
    } else {
        SetFirstPaneWidth(savedTreeWidth != 0 ? savedTreeWidth : DEFAULT_TREE_WIDTH);
        savedTreeWidth = 0;
        mainToolBar.SetButtonImage(ID_ZOL_TOGGLE_TREE, IMAGE_TREE_SHOWN);
    }
}

// A refresh asked for by the user resumes refreshing first and, unlike the timer's, updates the
// current view even if it does not refresh by itself. The tree goes first, so the view is given
// the updaters of the refreshed nodes.
void CRavelinFrame::OnRefresh()
{
    app->ResumeRefresh();
    RefreshAndNote([this] {
        tree.RefreshServerNodes(true);
        UpdateCurrentView();
    });
}

void CRavelinFrame::OnUpdateBack(CCmdUI& ui)
{
    ui.Enable(tree.CanGoBack());
}

void CRavelinFrame::OnUpdateForward(CCmdUI& ui)
{
    ui.Enable(tree.CanGoForward());
}

void CRavelinFrame::OnUpdateUp(CCmdUI& ui)
{
    ui.Enable(tree.GetCurrentHistoryItem() > 0);
}

// Serves the commands that need no selection and no rows: showing or hiding the tree, and refresh.
void CRavelinFrame::OnUpdateAlways(CCmdUI& ui)
{
    ui.Enable(true);
}
