#pragma once
// Settings tests run against stores in a temporary folder of their own
// (XDG_CONFIG_HOME and XDG_CONFIG_DIRS point into it), and play "another
// process" by running their own executable as a child that writes one value.

#include "KFile.h"
#include "KSetup.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace SetupTest {

inline const char* WriterSwitch = "--write-setting";
// A child that saves count values as one batch, again and again with a
// growing number, and prints each number once it is saved, until killed.
inline const char* SaveLoopSwitch = "--save-loop";
inline const char* SaveLoopSection = "KillWhileSaving";

inline int RunSaveLoop(int count)
{
    for (int generation = 1; generation <= 200000; ++generation) {
        try {
            KObj::CSetupBatch batch;
            for (int i = 0; i < count; ++i)
                KObj::CSetup<KObj::int32>(QStringLiteral("%1\\Part%2").arg(QLatin1String(SaveLoopSection)).arg(i / 10),
                                          QStringLiteral("Value%1").arg(i), KObj::ST_User, 0)
                    .Set(generation);
            batch.Commit();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
            return 1;
        }
        std::printf("%d\n", generation);
        std::fflush(stdout);
    }
    return 0;
}

// Call first in main. Points the stores at a fresh folder, unless this is a
// child writer, which inherits its parent's. Returns -1 to go on with the
// tests, or the child's exit code.
// A child that exports a large text to the path again and again until killed.
inline const char* ExportLoopSwitch = "--export-loop";

inline int RunExportLoop(const QString& path)
{
    const QString text(20 * 1024 * 1024, QLatin1Char('x'));
    for (;;) {
        try {
            KObj::CFile::WriteText(path, text);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
            return 1;
        }
    }
}

inline int Prepare(int argc, char** argv, std::unique_ptr<QTemporaryDir>& folder)
{
    if (argc == 6 && qstrcmp(argv[1], WriterSwitch) == 0) {
        const KObj::CSetup<KObj::CUnicodeString> setting(QString::fromUtf8(argv[3]), QString::fromUtf8(argv[4]),
                                                         QByteArray(argv[2]).toInt(), {});
        try {
            setting.Set(QString::fromUtf8(argv[5]));
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
            return 1;
        }
        return 0;
    }
    if (argc == 3 && qstrcmp(argv[1], SaveLoopSwitch) == 0)
        return RunSaveLoop(QByteArray(argv[2]).toInt());
    if (argc == 3 && qstrcmp(argv[1], ExportLoopSwitch) == 0)
        return RunExportLoop(QString::fromLocal8Bit(argv[2]));
    folder = std::make_unique<QTemporaryDir>();
    if (!folder->isValid())
        return 2;
    qputenv("XDG_CONFIG_HOME", (folder->path() + QStringLiteral("/user")).toLocal8Bit());
    qputenv("XDG_CONFIG_DIRS", (folder->path() + QStringLiteral("/installation")).toLocal8Bit());
    return -1;
}

// Empties both stores, for a test that starts from nothing.
inline void ClearStores()
{
    for (int type : {KObj::ST_User, KObj::ST_Installation}) {
        QSettings raw(KObj::GetSetupLocation(type), QSettings::IniFormat);
        raw.clear();
        raw.sync();
    }
}

// Writes a value from a second process; true when it succeeded.
inline bool WriteInChild(int setupType, const QString& section, const QString& name, const QString& value)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QString::fromLatin1(WriterSwitch), QString::number(setupType), section, name, value});
    return child.waitForFinished(30000) && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
}

} // namespace SetupTest
