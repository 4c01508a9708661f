// The server's configuration file: any bytes, then any JSON shape. A file
// that is accepted gives one project per hot folder, each of them
// valid on its own.

#include "DaemonCommandLine.h"
#include "FuzzInput.h"

#include <QFile>
#include <QTemporaryDir>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir folder;
    if (!folder.isValid())
        Fuzz::Fail("a temporary folder");
    const QString path = folder.filePath(QStringLiteral("office.json"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size)) != static_cast<qint64>(size))
            Fuzz::Fail("the configuration is written");
    }
    Daemon::DaemonOptions options;
    QString error;
    if (!Daemon::DaemonCommandLine::Parse({QStringLiteral("server"), QStringLiteral("--config"), path}, options,
                                          error)) {
        Fuzz::Require(!error.isEmpty(), "a refused configuration says why");
        return 0;
    }
    const Daemon::ServerConfig& config = options.server;
    Fuzz::Require(config.projects.size() == config.hotFolders.size(), "one project per hot folder");
    for (const Daemon::ProjectConfig& project : std::as_const(config.projects)) {
        QString projectError;
        Fuzz::Require(project.Validate(projectError), "each project of a valid configuration is valid", projectError);
    }
    return 0;
}
