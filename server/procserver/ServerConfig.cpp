/*
 * Turns configuration file entries and command-line arguments into the project and station lists a
 * server starts with, and checks the result. ReadProjects and ReadStations walk a JSON array, have
 * each object checked against its key table, build one entry and append it, so repeated calls and
 * command-line additions add up in the same lists. They stop at the first error, and entries
 * appended before it stay. AddProject and AddStation do not check names or locations, and
 * duplicates are looked for only in Validate, so it has to run after the last source has been
 * read.
 */
#include "ServerConfig.h"

#include "RequestRules.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QSet>

#include <climits>

namespace Daemon {

namespace {

// The values a station has before its own settings are applied. The location doubles as the name
// until a "name" key replaces it, and 0x20 is the 32 that StationKeys() describes as normal.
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

// The numbers at the end of a row are the allowed range. The default in a row is only text: the
// values in effect are the fallbacks in DefaultStation and ReadStations, so a changed default has
// to be changed there too. The one row with a null default, "location", is the key ReadStations
// insists on.
const QList<ConfigKey>& ServerConfig::StationKeys()
{
    // Built once, on the first call, so the returned reference stays valid.
    static const QList<ConfigKey> keys{
        {"location", CT_Text, nullptr, "host:port of the station (the port defaults to 47101)"},
        {"name", CT_Text, "the location", "the station's name as the console shows it"},
        {"auto_start", CT_Bool, "false", "the server starts the station by itself"},
        {"max_executors", CT_Number, "-1", "tasks the station runs at once: -1 as the station says, 0 to 64", -1,
         RequestRules::MaxExecutors},
        {"priority", CT_Number, "32", "32 normal, 16384 below normal, 32768 above normal", 0, 0xffff},
        {"numeric_option", CT_Number, "0", "a number handed to the station's tasks", INT_MIN, INT_MAX},
        {"allowed_task_types", CT_NumberList, "all", "the task types (0 to 14) the station may run", 0, 14},
    };
    return keys;
}

bool ServerConfig::ReadProjects(const ConfigDocument& document, QString& error)
{
    const QString base = QFileInfo(document.FileName()).absolutePath();
    // A missing "projects" key gives an empty array: the loop does not run and the call succeeds
    // without adding anything.
    const QJsonArray list = document.Root().value(QLatin1String("projects")).toArray();
    for (int i = 0; i < list.size(); ++i) {
        const QString path = ConfigDocument::Child(QStringLiteral("projects"), i);
        if (!document.CheckObject(path, ProjectConfig::Keys(), error))
            return false;
        const QJsonObject project = list.at(i).toObject();
        if (!project.contains(QLatin1String("name"))) {
            error = document.ErrorAt(path, QStringLiteral("a project needs a \"name\""));
            return false;
        }
        ProjectConfig setup;
        // FromJson leaves its message in error; ErrorAt then reads it and replaces it with one
        // that includes the place in the file.
        if (!ProjectConfig::FromJson(project, setup, error, base)) {
            error = document.ErrorAt(path, error);
            return false;
        }
        // Both lists grow only after the entry's last check, so a refused project is in neither
        // and the same index keeps meaning the same project in both.
        projects << setup;
        pb::HotFolder folder;
        folder.set_project_name(setup.name.toStdString());
        folder.set_enabled(project.value(QLatin1String("enabled")).toBool(true));
        folder.set_test_project(project.value(QLatin1String("test_project")).toBool(false));
        hotFolders << folder;
    }
    return true;
}

bool ServerConfig::ReadStations(const ConfigDocument& document, QString& error)
{
    const QJsonArray list = document.Root().value(QLatin1String("stations")).toArray();
    for (int i = 0; i < list.size(); ++i) {
        const QString path = ConfigDocument::Child(QStringLiteral("stations"), i);
        if (!document.CheckObject(path, StationKeys(), error))
            return false;
        const QJsonObject object = list.at(i).toObject();
        if (!object.contains(QLatin1String("location"))) {
            error = document.ErrorAt(path, QStringLiteral("a station needs a \"location\""));
            return false;
        }
        pb::StationSettings settings = DefaultStation(object.value(QLatin1String("location")).toString());
        // Tested with contains() because a missing key would read as an empty string and wipe out
        // the location that DefaultStation set as the name.
        if (object.contains(QLatin1String("name")))
            settings.set_name(object.value(QLatin1String("name")).toString().toStdString());
        settings.set_auto_start(object.value(QLatin1String("auto_start")).toBool(false));
        settings.set_max_executors(object.value(QLatin1String("max_executors")).toInt(-1));
        settings.set_priority(object.value(QLatin1String("priority")).toInt(0x20));
        settings.set_numeric_option(object.value(QLatin1String("numeric_option")).toInt(0));
        // An element that is not a whole number becomes -1, which lies outside the 0 to 14 of the
        // key table. Without the key nothing is added, and the empty list stands for all types.
        for (const QJsonValue& type : object.value(QLatin1String("allowed_task_types")).toArray())
            settings.add_allowed_task_types(type.toInt(-1));
        // Validate repeats this check, but only here can the message name the entry's place in the
        // file.
        const grpc::Status status = RequestRules::CheckStationSettings(settings);
        if (!status.ok()) {
            error = document.ErrorAt(path, QString::fromStdString(status.error_message()));
            return false;
        }
        stations << settings;
    }
    return true;
}

// Stops at the first problem: check() writes error only for a failed status, and the || chains
// call nothing after a failure, so error describes exactly that one.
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
        // Project names are compared with their case, unlike the station names below: "Scans" and
        // "scans" are two projects.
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
        // Names and locations share one set, and the "@" keeps them apart: a station named "b"
        // enters "b", another located at "b" enters "@b", and they do not clash. Lower case makes
        // "Host1" and "host1" the same station.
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
    // "Scans:test:off" becomes "Scans", "test" and "off"; takeFirst leaves only the flags. Even an
    // empty text splits into one part, so there is a first one to take. A trailing colon leaves an
    // empty flag, which is refused below.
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
    // Reached only when every flag was understood, so a refused text adds to neither list. The
    // project gets its name alone and keeps the defaults of ProjectConfig otherwise.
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
