// The server's configuration file: any bytes, then any JSON shape. A file
// that loads and validates gives one project per hot folder, each of them
// valid on its own.

#include "FuzzInput.h"
#include "ServerConfig.h"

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
    Daemon::ServerConfig config;
    QString error;
    if (!config.Load(path, error)) {
        Fuzz::Require(!error.isEmpty(), "a refused configuration says why");
        return 0;
    }
    if (!config.Validate(error)) {
        Fuzz::Require(!error.isEmpty(), "an invalid configuration says why");
        return 0;
    }
    Fuzz::Require(config.projects.size() == config.hotFolders.size(), "one project per hot folder");
    for (const Daemon::ProjectConfig& project : std::as_const(config.projects)) {
        QString projectError;
        Fuzz::Require(project.Validate(projectError), "each project of a valid configuration is valid", projectError);
    }
    return 0;
}
