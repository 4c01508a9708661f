/*
 * Starts one test of the running program again in a child process under a fresh X server, and
 * reads the accessibility tree of a running application. The parent puts the test's name into an
 * environment variable, and the child compares it to know that it is in its session. The
 * accessibility variant only adds shell commands that start a D-Bus session and the bus launcher
 * around the same child. The tree is read by a Python script in a process of its own, whose output
 * arrives through the event loop.
 */
#include "XvfbSession.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QThread>

#include <gtest/gtest.h>

namespace xvfbtest {

namespace {

// Holds the name of the test the session was made for, not just a flag, so other tests that ask
// are told no.
const char* const sessionVariable = "RAVELIN_XVFB_SESSION";

const char* const busLauncher = "/usr/libexec/at-spi-bus-launcher";
// The system's python, where the distribution's pyatspi is installed.
const char* const python = "/usr/bin/python3";

// Prints the tree of the application with this process id.
const char* const treeReader = R"(
import os, sys, pyatspi
def walk(node, depth):
    print("  " * depth + node.getRoleName() + "|" + (node.name or ""))
    if depth < 6:
        for i in range(node.childCount):
            child = node.getChildAtIndex(i)
            if child is not None:
                walk(child, depth + 1)
desktop = pyatspi.Registry.getDesktop(0)
for i in range(desktop.childCount):
    app = desktop.getChildAtIndex(i)
    if app is not None and app.get_process_id() == int(sys.argv[1]):
        walk(app, 0)
)";

} // namespace

bool InSession(const char* test)
{
    return qEnvironmentVariable(sessionVariable) == QLatin1String(test);
}

void RunInXvfb(const char* suite, const char* test, const QString& before, const QStringList& needed)
{
    // A skip or a failed assertion in these helpers leaves only the helper; the calling test goes
    // on with its next statement.
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
    if (xvfb.isEmpty())
        GTEST_SKIP() << "xvfb-run is not installed (package xvfb)";
    for (const QString& program : needed)
        if (QStandardPaths::findExecutable(program).isEmpty())
            GTEST_SKIP() << program.toStdString() << " is not installed (scripts/install-deps.sh)";
    const QString self = QCoreApplication::applicationFilePath();
    const QString filter = QStringLiteral("--gtest_filter=%1.%2").arg(QLatin1String(suite), QLatin1String(test));
    // sh -c takes the words after the script as $0 and $1, here the test program and its filter.
    // Quoted, they survive spaces in the path, and exec makes the test's exit code that of the
    // shell.
    QString script = QStringLiteral("exec \"$0\" \"$1\"");
    if (!before.isEmpty())
        script = before + QStringLiteral("; ") + script;
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QLatin1String(sessionVariable), QLatin1String(test));
    // Replaces an inherited platform such as offscreen, which would never draw on the X server.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    // With -a xvfb-run picks a free display number, so several sessions can run side by side.
    child.start(xvfb, {QStringLiteral("-a"), QStringLiteral("-s"), QStringLiteral("-screen 0 1024x768x24"),
                       QStringLiteral("sh"), QStringLiteral("-c"), script, self, filter});
    ASSERT_TRUE(child.waitForFinished(180000)) << "the Xvfb session did not end";
    const QString output = QString::fromLocal8Bit(child.readAll());
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    // The exit code is also 0 when the filter matches nothing or the test skips itself; only this
    // line shows that one test ran and passed.
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
}

void RunInXvfbWithAccessibilityBus(const char* suite, const char* test)
{
    for (const char* program : {"dbus-run-session", busLauncher, python})
        if (QStandardPaths::findExecutable(QLatin1String(program)).isEmpty())
            GTEST_SKIP() << program << " is not installed (scripts/install-deps.sh)";
    // The interpreter may be there without the module, so a trial import decides.
    if (QProcess::execute(QLatin1String(python), {QStringLiteral("-c"), QStringLiteral("import pyatspi")}) != 0)
        GTEST_SKIP() << "pyatspi is not installed (python3-pyatspi, scripts/install-deps.sh)";
    // The launcher's bus is where Qt's bridge registers; always on, as with a screen reader running.
    RunInXvfb(suite, test,
              QStringLiteral("export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1; "
                             "exec dbus-run-session -- sh -c '%1 --launch-immediately >/dev/null 2>&1 & "
                             "sleep 0.5; exec \"$0\" \"$1\"' \"$0\" \"$1\"")
                  .arg(QLatin1String(busLauncher)));
}

void ReadAccessibilityBus(const std::function<void(const QString& tree)>& done, qint64 pid)
{
    // Lives on the heap because the function returns at once; one of the two handlers below
    // deletes it after calling done.
    auto* reader = new QProcess;
    reader->setProcessChannelMode(QProcess::MergedChannels);
    QObject::connect(reader, &QProcess::finished, [reader, done] {
        done(QString::fromLocal8Bit(reader->readAll()));
        reader->deleteLater();
    });
    // A process that never started emits no finished signal, so this case is answered here. Other
    // errors are ignored, because a crash is followed by finished and done would be called twice.
    QObject::connect(reader, &QProcess::errorOccurred, [reader, done](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) {
            done(QStringLiteral("the reader did not start: ") + reader->errorString());
            reader->deleteLater();
        }
    });
    // The script arrives through -c, which makes the process id its first argument; 0 means this
    // program itself.
    reader->start(QLatin1String(python), {QStringLiteral("-c"), QLatin1String(treeReader),
                                          QString::number(pid ? pid : QCoreApplication::applicationPid())});
}

} // namespace xvfbtest
