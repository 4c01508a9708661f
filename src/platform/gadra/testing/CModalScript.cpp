/*
 * Polls with a repeating timer until the awaited moment comes, then runs the script once from the
 * event loop.
 */
#include "CModalScript.h"

#include "KBlocking.h"

#include <QApplication>

namespace Gadra {

CModalScript::CModalScript(std::function<void(QWidget* modal)> script)
    : CModalScript([] { return QApplication::activeModalWidget() != nullptr; }, std::move(script))
{
}

CModalScript::CModalScript(std::function<bool()> ready, std::function<void(QWidget*)> script)
    : ready(std::move(ready)), script(std::move(script))
{
    timer.setInterval(1);
    QObject::connect(&timer, &QTimer::timeout, [this] {
        if (ran || KObj::IsBlockingWorkPending() || !this->ready())
            return;
        // Set before the script runs: the script may spin the event loop itself, and the timer
        // must not start it again.
        ran = true;
        timer.stop();
        this->script(QApplication::activeModalWidget());
    });
    timer.start();
}

CModalScript::~CModalScript() = default;

} // namespace Gadra
