#pragma once
// The hot folders of a server, each with a mark that tells whether it is
// switched on; the user switches them on and off. Rebuilt on every update.

#include "CImageList.h"
#include "UpdateListView.h"

class CHotFoldersView : public CUpdateListView {
public:
    enum : KObj::int32 { COL_PROJECT = 0 };
    enum : int { IMAGE_ENABLED = 0, IMAGE_DISABLED = 1 };

    CHotFoldersView();
    ~CHotFoldersView() override;

    void Create(Gadra::CWnd* frame, QWidget* viewParent = nullptr, const QRect& viewRect = {}) override;
    void Update(MonitorSettingsUpdater* settingsUpdater, MonitorTasksUpdater* tasksUpdater,
                MonitorStationsUpdater* stationsUpdater) override;
    void Reload() override {}

    // The frame's enable and disable commands on the selected rows.
    void SetSelectedHotFoldersEnabled(bool on);
    // Switches the row at the selection mark (double-click).
    void ToggleHotFolder();

    MonitorSettingsUpdater* GetSettingsUpdater() const { return settingsUpdater; }

protected:
    void OnLButtonDblClk(int row) override;

private:
    // Sends the list, rebuilds it and selects the same texts again.
    void SaveAndReselect();

    MonitorSettingsUpdater* settingsUpdater = nullptr;
    KObj::CArray<KObj::CUnicodeString> selectedTexts;
    // Each hot folder's problem as the last update read it, by item data;
    // empty while the folder works.
    KObj::CArray<KObj::CUnicodeString> problems;
    Gadra::CImageList images;
};
