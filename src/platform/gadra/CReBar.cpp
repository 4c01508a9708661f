/*
 * Places toolbars in the top area of the frame's main window and keeps a list that maps each band
 * ID to its toolbar. Create must come first, since AddBand needs the frame's window. The list
 * holds plain pointers in the order of adding, and visibility is left to the toolbar itself, so
 * lookups and show requests go through GetBand.
 */
#include "CReBar.h"

#include "CFrameWindow.h"
#include "CToolBar.h"
#include "KException.h"

#include <QLabel>
#include <QMainWindow>
#include <QToolBar>

namespace Gadra {

bool CReBar::Create(CFrameWindow& owner, uint32)
{
    KORVO_CHECK(owner.GetMainWindow(), "CReBar");
    frame = &owner;
    return true;
}

bool CReBar::AddBand(int id, CToolBar& toolBar, const CUnicodeString& caption, uint32 bandStyle, bool visible)
{
    KORVO_CHECK(frame && frame->GetMainWindow() && toolBar.GetToolBar(), "CReBar");
    if (HasBand(id))
        KORVO_INTERNAL_ERROR("CReBar", QStringLiteral("band %1 added twice").arg(id));
    QMainWindow* window = frame->GetMainWindow();
    QToolBar* bar = toolBar.GetToolBar();
    // QMainWindow identifies toolbars by object name when it saves and restores its state, so the
    // name depends on the ID alone.
    bar->setObjectName(QStringLiteral("band%1").arg(id));
    if (!caption.isEmpty()) {
        auto* label = new QLabel(caption, bar);
        label->setContentsMargins(4, 0, 4, 0);
        // Taken before the caption is inserted, so the first action is still the first button and
        // not the label. On an empty toolbar the null position appends the label.
        const QList<QAction*> actions = bar->actions();
        bar->insertWidget(actions.isEmpty() ? nullptr : actions.first(), label);
        // A control the caption stands before is named by it for screen readers too.
        if (QWidget* first = actions.isEmpty() ? nullptr : bar->widgetForAction(actions.first()))
            label->setBuddy(first);
    }
    // The first band already starts a row, so a break is added only before later ones.
    if ((bandStyle & RBBS_BREAK) && !bands.isEmpty())
        window->addToolBarBreak(Qt::TopToolBarArea);
    window->addToolBar(Qt::TopToolBarArea, bar);
    bands.append({id, &toolBar});
    toolBar.SetBandVisible(visible);
    return true;
}

void CReBar::ShowBand(int id, bool show)
{
    CToolBar* bar = GetBand(id);
    if (!bar)
        KORVO_INTERNAL_ERROR("CReBar", QStringLiteral("no band %1").arg(id));
    bar->SetBandVisible(show);
}

bool CReBar::IsBandVisible(int id) const
{
    // An unknown ID simply counts as not visible here, while ShowBand treats it as an internal
    // error.
    CToolBar* bar = GetBand(id);
    return bar && bar->IsBandVisible();
}

bool CReBar::HasBand(int id) const
{
    return GetBand(id) != nullptr;
}

CToolBar* CReBar::GetBand(int id) const
{
    for (const auto& band : bands)
        if (band.first == id)
            return band.second;
    return nullptr;
}

KObj::CArray<int> CReBar::GetBandIds() const
{
    KObj::CArray<int> ids;
    for (const auto& band : bands)
        ids.append(band.first);
    return ids;
}

} // namespace Gadra
