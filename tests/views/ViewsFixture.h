#pragma once
// The console with its frame over a real server daemon, and what the views'
// tests look at: the frame's own views, the rows a refresh wrote, a second
// client that changes the installation behind the console's back.

#include "AppFixture.h"
#include "BackgroundStationsView.h"
#include "BackgroundTasksView.h"
#include "DataTestSupport.h"
#include "HotFoldersView.h"
#include "MonitorTreeItem.h"
#include "OneColumnView.h"
#include "ProcServersView.h"

#include <QObject>
#include <QSet>

namespace viewstest {

// Rows the model reported as rewritten, inserted or removed, and sorts.
class RowRecorder {
public:
    explicit RowRecorder(Gadra::CListCtrl& list);
    ~RowRecorder();
    void Clear();
    bool Untouched() const { return changedRows.isEmpty() && inserted == 0 && removed == 0 && layouts == 0; }

    QSet<int> changedRows;
    int inserted = 0;
    int removed = 0;
    int layouts = 0;

private:
    QList<QMetaObject::Connection> connections;
};

class ViewsFixture : public apptest::AppFixture {
protected:
    // Saved list layouts and sort states of one test stay out of the next.
    TempSettingsHome home;

    // Selects the first tree node of that kind; the frame shows its view.
    void SelectKind(TMonitorObjectKind kind);
    template <class V> V& View(TMonitorObjectKind kind)
    {
        auto* view = dynamic_cast<V*>(Frame().GetView(kind));
        EXPECT_NE(view, nullptr);
        return *view;
    }
    CBackgroundStationsView& Stations() { return View<CBackgroundStationsView>(MOK_Stations); }
    CBackgroundTasksView& Tasks() { return View<CBackgroundTasksView>(MOK_Tasks); }
    CHotFoldersView& HotFolders() { return View<CHotFoldersView>(MOK_HotFolders); }
    CProcServersView& Servers() { return View<CProcServersView>(MOK_Servers); }
    COneColumnView& OneColumn() { return View<COneColumnView>(MOK_Server); }

    // The row whose column shows text, or -1.
    static int FindRow(const CReportView& view, KObj::int32 tag, const QString& text);
    static KObj::CArray<QString> ColumnTexts(const CReportView& view, KObj::int32 tag);
    static void SelectRows(CReportView& view, std::initializer_list<int> rows);
    // The double-click notification for the row, the selection as it is.
    static void DoubleClick(CReportView& view, int row);
};

} // namespace viewstest
