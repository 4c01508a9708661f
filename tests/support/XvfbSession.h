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

} // namespace xvfbtest
