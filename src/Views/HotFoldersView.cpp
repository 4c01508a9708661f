/*
 * Shows a server's hot folders as a one-column list whose cell image tells enabled from disabled.
 * Update rebuilds every row from the settings updater, and a row's item data is the folder's index
 * there, which also indexes the problem texts. Both ways of switching a folder change the updater
 * first and then go through SaveAndReselect, which saves, rebuilds and restores the selection by
 * text.
 */
#include "HotFoldersView.h"

#include "KException.h"
#include "KMessage.h"
#include "MonitorSettingsUpdater.h"
#include "MonitorTreeKinds.h"

#include <QHeaderView>
#include <QTreeView>

#include <QSet>

using namespace KObj;

namespace {
const char* const unitName = "HotFoldersView";
}

CHotFoldersView::CHotFoldersView()
{
    viewType = MOK_HotFolders;
}

CHotFoldersView::~CHotFoldersView() = default;

void CHotFoldersView::Create(Gadra::CWnd* newFrame, QWidget* viewParent, const QRect& viewRect)
{
    CUpdateListView::Create(newFrame, viewParent, viewRect);
    AddColumn(COL_PROJECT, CMessage("MSG_ZOL_HOT_FOLDER_COL_PROJ"), CA_Left, 1.0);
    // The one column follows the list's width.
    if (QTreeView* list = GetListView())
        list->header()->setStretchLastSection(true);
    // The order fixes the image numbers: the check mark comes first as IMAGE_ENABLED (0), and the
    // uncheck mark appended after it becomes IMAGE_DISABLED (1).
    images.LoadBitmap(QStringLiteral("IDB_ZOL_CHECK_MARK"), 16);
    Gadra::CImageList unchecked;
    unchecked.LoadBitmap(QStringLiteral("IDB_ZOL_UNCHECK_MARK"), 16);
    for (const QIcon& icon : unchecked.GetIcons())
        images.Add(icon);
    SetImageList(images.GetIcons());
    // Why the server takes no entries from a folder, on its row: the tool
    // tip, and the description a screen reader reads after the name.
    GetModel().SetRowNote([this](int row) { return problems.value(GetItemParam(row)); });
}

void CHotFoldersView::Update(MonitorSettingsUpdater* newSettingsUpdater, MonitorTasksUpdater*, MonitorStationsUpdater*)
{
    settingsUpdater = newSettingsUpdater;
    DeleteAllItems();
    problems.clear();
    if (!settingsUpdater)
        return;
    settingsUpdater->Refresh();
    const int count = settingsUpdater->GetHotFolderCount();
    problems.reserve(count);
    for (int i = 0; i < count; ++i) {
        // Appended before the row is inserted, so that the row note can find it: folder i has
        // problems[i] and item data i.
        problems.append(settingsUpdater->GetHotFolderProblem(i));
        const int row = InsertItem(GetItemCount(), {}, -1, i);
        SetCellTextAndImage(row, COL_PROJECT, settingsUpdater->GetHotFolderText(i),
                            settingsUpdater->IsHotFolderEnabled(i) ? IMAGE_ENABLED : IMAGE_DISABLED);
    }
}

void CHotFoldersView::SetSelectedHotFoldersEnabled(bool on)
{
    if (!settingsUpdater)
        KORVO_INTERNAL_ERROR(unitName, QStringLiteral("no settings updater"));
    // All selected folders are switched before the one save, because SaveAndReselect rebuilds the
    // rows and would upset this walk.
    for (int row = GetNextItem(-1, Gadra::LVNI_SELECTED); row >= 0; row = GetNextItem(row, Gadra::LVNI_SELECTED))
        settingsUpdater->SetHotFolderEnabled(GetItemParam(row), on);
    SaveAndReselect();
}

void CHotFoldersView::ToggleHotFolder()
{
    const int mark = GetSelectionMark();
    if (mark < 0 || mark >= GetItemCount())
        return;
    if (!settingsUpdater)
        KORVO_INTERNAL_ERROR(unitName, QStringLiteral("no settings updater"));
    settingsUpdater->SetHotFolderEnabled(GetItemParam(mark), GetCellImage(mark, COL_PROJECT) == IMAGE_DISABLED);
    SaveAndReselect();
}

// Both callers have checked settingsUpdater, which is used here without a test. The texts are
// taken before Update deletes the rows; if several folders share a selected text, all of them end
// up selected.
void CHotFoldersView::SaveAndReselect()
{
    settingsUpdater->SaveHotFolders();
    selectedTexts.clear();
    for (int row = GetNextItem(-1, Gadra::LVNI_SELECTED); row >= 0; row = GetNextItem(row, Gadra::LVNI_SELECTED))
        selectedTexts.append(GetCellText(row, COL_PROJECT));
    Update(settingsUpdater, nullptr, nullptr);
    const QSet<CUnicodeString> texts(selectedTexts.cbegin(), selectedTexts.cend());
    for (int row = GetItemCount() - 1; row >= 0; --row)
        if (texts.contains(GetCellText(row, COL_PROJECT)))
            SetItemState(row, Gadra::LVIS_SELECTED, Gadra::LVIS_SELECTED);
}

void CHotFoldersView::OnLButtonDblClk(int row)
{
    ToggleHotFolder();
    CUpdateListView::OnLButtonDblClk(row);
}
