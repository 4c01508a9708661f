#pragma once
// Tests that need a real X server: what is on the screen, a tray host, a
// window manager's absence. The test program runs one of its own tests again
// inside a fresh Xvfb session on the xcb platform; the child test knows it is
// inside by the session name in its environment and skips everywhere else.

#include <QString>
#include <QStringList>

#include <functional>

namespace xvfbtest {

// True inside the session RunInXvfb started for this test.
bool InSession(const char* test);

// Runs this program's test "<suite>.<test>" again inside an Xvfb session of
// its own (screen 1024x768, 24 bits), after the shell commands of before
// (e.g. a tray host started in the background); fails the calling test with
// the session's output when the child failed or ran no test. Skips the
// calling test when xvfb-run or one of the programs in needed is missing:
// call it as the test's last statement.
void RunInXvfb(const char* suite, const char* test, const QString& before = {}, const QStringList& needed = {});

// As RunInXvfb, inside a D-Bus session of its own with the accessibility bus
// running and Qt's bridge to it on, as a screen reader finds the program.
// Skips where dbus-run-session, the bus or pyatspi is missing.
void RunInXvfbWithAccessibilityBus(const char* suite, const char* test);

// Inside such a session: reads the tree of this program (or of the process
// pid) from the accessibility bus as a client does ("role|name" a line, two
// spaces of indent a level) without blocking the event loop, which answers
// the reads; done receives the lines, or the reader's error.
void ReadAccessibilityBus(const std::function<void(const QString& tree)>& done, qint64 pid = 0);

} // namespace xvfbtest
