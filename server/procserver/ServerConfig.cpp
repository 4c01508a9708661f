#include "ServerConfig.h"

#include "RequestRules.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

namespace Daemon {

namespace {

pb::StationSettings DefaultStation(const QString& location)
{
    pb::StationSettings settings;
    settings.set_name(location.toStdString());
    settings.set_location(location.toStdString());
    settings.set_max_executors(-1);
    settings.set_priority(0x20);
    settings.set_auto_start(false);
    return settings;
}

} // namespace

bool ServerConfig::Load(const QString& path, QString& error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("Cannot read the configuration %1: %2").arg(path, file.errorString());
        return false;
    }
    if (file.size() > 16 * 1024 * 1024) {
        error = QStringLiteral("The configuration %1 is too large").arg(path);
        return false;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        error = QStringLiteral("The configuration %1 is not a JSON object: %2").arg(path, parseError.errorString());
        return false;
    }
    const QJsonObject root = document.object();
    if (name.isEmpty())
        name = root.value(QLatin1String("name")).toString();
    if (description.isEmpty())
        description = root.value(QLatin1String("description")).toString();
    if (appServer.isEmpty())
        appServer = root.value(QLatin1String("app_server")).toString();
    const QString base = QFileInfo(path).absolutePath();
    if (dataFolder.isEmpty()) {
        dataFolder = root.value(QLatin1String("data_folder")).toString();
        if (!dataFolder.isEmpty() && QFileInfo(dataFolder).isRelative())
            dataFolder = QDir(base).filePath(dataFolder);
    }
    scanIntervalMillis = qBound(20, root.value(QLatin1String("scan_interval_millis")).toInt(scanIntervalMillis), 60000);
    settleMillis = qBound(0, root.value(QLatin1String("settle_millis")).toInt(settleMillis), 3600000);
    for (const QJsonValue& value : root.value(QLatin1String("projects")).toArray()) {
        const QJsonObject project = value.toObject();
        ProjectConfig setup;
        if (!ProjectConfig::FromJson(project, setup, error, base)) {
            error = QStringLiteral("%1: %2").arg(path, error);
            return false;
        }
        projects << setup;
        pb::HotFolder folder;
        folder.set_project_name(project.value(QLatin1String("name")).toString().toStdString());
        folder.set_enabled(project.value(QLatin1String("enabled")).toBool(true));
        folder.set_test_project(project.value(QLatin1String("test_project")).toBool(false));
        hotFolders << folder;
    }
    for (const QJsonValue& value : root.value(QLatin1String("stations")).toArray()) {
        const QJsonObject object = value.toObject();
        const QString location = object.value(QLatin1String("location")).toString();
        pb::StationSettings settings = DefaultStation(location);
        if (object.contains(QLatin1String("name")))
            settings.set_name(object.value(QLatin1String("name")).toString().toStdString());
        settings.set_auto_start(object.value(QLatin1String("auto_start")).toBool(false));
        settings.set_max_executors(object.value(QLatin1String("max_executors")).toInt(-1));
        settings.set_priority(object.value(QLatin1String("priority")).toInt(0x20));
        settings.set_numeric_option(object.value(QLatin1String("numeric_option")).toInt(0));
        for (const QJsonValue& type : object.value(QLatin1String("allowed_task_types")).toArray())
            settings.add_allowed_task_types(type.toInt(-1));
        stations << settings;
    }
    return true;
}

bool ServerConfig::Validate(QString& error) const
{
    auto check = [&error](const grpc::Status& status) {
        if (!status.ok())
            error = QString::fromStdString(status.error_message());
        return status.ok();
    };
    if (!check(RequestRules::CheckName(name.toStdString(), "server name")) ||
        !check(RequestRules::CheckText(description.toStdString(), "description", RequestRules::MaxTextLength, false)) ||
        !check(RequestRules::CheckText(appServer.toStdString(), "application server", RequestRules::MaxAddressLength,
                                       false)))
        return false;
    QSet<QString> projectNames;
    for (const pb::HotFolder& folder : hotFolders) {
        if (!check(RequestRules::CheckName(folder.project_name(), "project name")))
            return false;
        if (projectNames.contains(QString::fromStdString(folder.project_name()))) {
            error = QStringLiteral("The project \"%1\" is configured twice")
                        .arg(QString::fromStdString(folder.project_name()));
            return false;
        }
        projectNames << QString::fromStdString(folder.project_name());
    }
    QSet<QString> names;
    for (const pb::StationSettings& station : stations) {
        if (!check(RequestRules::CheckStationSettings(station)))
            return false;
        // The server refuses duplicate names and locations alike.
        const QString key = QString::fromStdString(station.name()).toLower();
        const QString location = QStringLiteral("@") + QString::fromStdString(station.location()).toLower();
        if (names.contains(key) || names.contains(location)) {
            error =
                QStringLiteral("The station \"%1\" is configured twice").arg(QString::fromStdString(station.name()));
            return false;
        }
        names << key << location;
    }
    return true;
}

bool ServerConfig::AddProject(const QString& text, QString& error)
{
    QStringList parts = text.split(QLatin1Char(':'));
    pb::HotFolder folder;
    folder.set_project_name(parts.takeFirst().toStdString());
    folder.set_enabled(true);
    for (const QString& flag : parts) {
        if (flag == QLatin1String("test")) {
            folder.set_test_project(true);
        } else if (flag == QLatin1String("off")) {
            folder.set_enabled(false);
        } else {
            error = QStringLiteral("\"%1\" in the project \"%2\" is neither \"test\" nor \"off\"").arg(flag, text);
            return false;
        }
    }
    hotFolders << folder;
    ProjectConfig project;
    project.name = QString::fromStdString(folder.project_name());
    projects << project;
    return true;
}

void ServerConfig::AddStation(const QString& location)
{
    pb::StationSettings settings = DefaultStation(location);
    settings.set_auto_start(true);
    stations << settings;
}

} // namespace Daemon
