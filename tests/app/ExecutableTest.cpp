// The ravelin executable as a child: it starts the console over a real
// server and keeps running, without a defect reported on the way.

#include "DaemonProcess.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(ConsoleExecutable, ServerModeOpensTheConsoleOnTheRememberedServerAndStaysUp)
{
    DaemonProcess server(DaemonProcess::DR_Server);
    ASSERT_TRUE(server.Start()) << server.GetError().toStdString();
    QTemporaryDir profile;
    const QString home = profile.filePath(QStringLiteral("home"));
    ASSERT_TRUE(QDir().mkpath(home + QStringLiteral("/Veltrix/Docuvane")));
    QFile settings(home + QStringLiteral("/Veltrix/Docuvane/10.0.ini"));
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    settings.write(QStringLiteral("[ServerMonitor]\nServerList\\0=%1\n").arg(server.GetAddress()).toUtf8());
    settings.close();

    QProcess console;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home);
    environment.insert(QStringLiteral("XDG_CONFIG_DIRS"), profile.filePath(QStringLiteral("installation")));
    console.setProcessEnvironment(environment);
    console.start(QCoreApplication::applicationDirPath() + QStringLiteral("/ravelin"), {});
    ASSERT_TRUE(console.waitForStarted());
    // Start-up (connect, frame, first refresh) is well within this; a
    // failure ends the program or reports a defect.
    EXPECT_FALSE(console.waitForFinished(3000))
        << (console.exitStatus() == QProcess::CrashExit ? "crashed, signal " : "exit code ") << console.exitCode()
        << "\n"
        << console.readAllStandardError().toStdString();
    console.kill();
    console.waitForFinished();
    const QString errors = QString::fromLocal8Bit(console.readAllStandardError());
    EXPECT_FALSE(errors.contains(QStringLiteral("Internal error"))) << errors.toStdString();
    EXPECT_TRUE(console.readAllStandardOutput().isEmpty());
}
