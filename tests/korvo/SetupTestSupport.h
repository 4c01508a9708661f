#pragma once
// Settings tests run against stores in a temporary folder of their own
// (XDG_CONFIG_HOME and XDG_CONFIG_DIRS point into it), and play "another
// process" by running their own executable as a child that writes one value.

#include "KSetup.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace SetupTest {

inline const char* WriterSwitch = "--write-setting";

// Call first in main. Points the stores at a fresh folder, unless this is a
// child writer, which inherits its parent's. Returns -1 to go on with the
// tests, or the child's exit code.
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
