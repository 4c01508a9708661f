#pragma once
// The children of the selected tree node (for a server its three folders)
// as a one-column list; a double-click opens the child in the tree.

#include "CImageList.h"
#include "CTreeCtrl.h"
#include "UpdateListView.h"

class IViewFrame;

class COneColumnView : public CUpdateListView {
public:
    enum : KObj::int32 { COL_NAME = 0 };

    COneColumnView();
    ~COneColumnView() override;

    void Create(Gadra::CWnd* frame, QWidget* viewParent = nullptr, const QRect& viewRect = {}) override;
    // The arguments are not used: the rows are the tree's.
    void Update(MonitorSettingsUpdater* settingsUpdater, MonitorTasksUpdater* tasksUpdater,
                MonitorStationsUpdater* stationsUpdater) override;
    void Reload() override {}

    const KObj::CArray<Gadra::HTREEITEM>& GetChildItems() const { return childItems; }

protected:
    void OnLButtonDblClk(int row) override;

private:
    IViewFrame* tree = nullptr;
    KObj::CArray<Gadra::HTREEITEM> childItems;
    Gadra::CImageList images;
};
