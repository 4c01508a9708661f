/*
 * Delivers each event through Qt inside a catch-all; an escaped exception goes to
 * GadraHandleException, with no window or message named, and the event counts as unhandled.
 */
#include "CGadraApplication.h"

#include "CMenu.h"
#include "GadraGuard.h"

namespace Gadra {

CGadraApplication::CGadraApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    ShowPopupMenusToAccessibility();
}

bool CGadraApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        GadraHandleException(std::current_exception(), nullptr, WM_NULL);
        return false;
    }
}

} // namespace Gadra
