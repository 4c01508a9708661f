/*
 * Runs one of the program's own tests again in a child process under xvfb-run and judges it by
 * exit code and output. The child inherits the environment plus a variable holding the test's
 * name, which InSession compares with the name it is given.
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

const char* const sessionVariable = "RAVELIN_XVFB_SESSION";

} // namespace

bool InSession(const char* test)
{
    return qEnvironmentVariable(sessionVariable) == QLatin1String(test);
}

void RunInXvfb(const char* suite, const char* test, const QString& before, const QStringList& needed)
{
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
    if (xvfb.isEmpty())
        GTEST_SKIP() << "xvfb-run is not installed (package xvfb)";
    for (const QString& program : needed)
        if (QStandardPaths::findExecutable(program).isEmpty())
            GTEST_SKIP() << program.toStdString() << " is not installed (scripts/install-deps.sh)";
    const QString self = QCoreApplication::applicationFilePath();
    const QString filter = QStringLiteral("--gtest_filter=%1.%2").arg(QLatin1String(suite), QLatin1String(test));
    // The shell takes the words after the script as $0 and $1, here the program and its filter, so
    // a path with blanks needs no further quoting. With exec the program replaces the shell and
    // its exit code is passed on.
    QString script = QStringLiteral("exec \"$0\" \"$1\"");
    if (!before.isEmpty())
        script = before + QStringLiteral("; ") + script;
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QLatin1String(sessionVariable), QLatin1String(test));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(xvfb, {QStringLiteral("-a"), QStringLiteral("-s"), QStringLiteral("-screen 0 1024x768x24"),
                       QStringLiteral("sh"), QStringLiteral("-c"), script, self, filter});
    ASSERT_TRUE(child.waitForFinished(180000)) << "the Xvfb session did not end";
    const QString output = QString::fromLocal8Bit(child.readAll());
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    // A child whose test was skipped or not found also exits with 0, so the count of passed tests
    // is checked as well.
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
}

} // namespace xvfbtest
