#pragma once
// The one guard around every entry from Qt into the program: a command, a
// timer, an event override, a notification. An exception that escapes the
// handler goes to the application's WindowProcExceptionHandler; nothing is
// thrown through Qt's frames.

#include "GadraDefs.h"

#include <exception>
#include <utility>

namespace Gadra {

class CWnd;

// Hands the exception to the application (or reports it with Warning when
// there is no application); never throws.
void GadraHandleException(std::exception_ptr exception, CWnd* wnd, unsigned message, std::uintptr_t wParam = 0,
                          std::intptr_t lParam = 0) noexcept;

// Runs f; returns false when it threw.
template <class F> bool GadraGuard(CWnd* wnd, unsigned message, F&& f) noexcept
{
    try {
        std::forward<F>(f)();
        return true;
    } catch (...) {
        GadraHandleException(std::current_exception(), wnd, message);
        return false;
    }
}

} // namespace Gadra
