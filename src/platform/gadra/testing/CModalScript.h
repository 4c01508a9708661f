#pragma once
// Runs a test's script on the next modal window once it is up, from the event
// loop. It waits while long work is pending: a command that asks a server
// before it opens its dialog runs the event loop while it waits for the
// answer, so a zero timer would fire before the dialog is there. Runs at most
// once; stops when destroyed.

#include <QTimer>

#include <functional>

class QWidget;

namespace Gadra {

class CModalScript {
public:
    explicit CModalScript(std::function<void(QWidget* modal)> script);
    // The same for any other moment the test waits for: once ready() holds
    // (it gets null then).
    CModalScript(std::function<bool()> ready, std::function<void(QWidget*)> script);
    ~CModalScript();
    CModalScript(const CModalScript&) = delete;
    CModalScript& operator=(const CModalScript&) = delete;

    bool HasRun() const { return ran; }

private:
    QTimer timer;
    std::function<bool()> ready;
    std::function<void(QWidget*)> script;
    bool ran = false;
};

} // namespace Gadra
