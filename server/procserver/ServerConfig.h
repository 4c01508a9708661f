#pragma once
// What a processing server starts with: its settings, its projects (the hot
// folders) and its stations, from its configuration file (docuvaned.conf(5))
// and the command line.

#include "ConfigDocument.h"
#include "ProjectConfig.h"

#include "docuvane_remoting_v1.pb.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <string>

namespace grpc {
class ChannelCredentials;
}

namespace Daemon {

namespace pb = docuvane::remoting::v1;

struct ServerConfig {
    QString name;
    QString description;
    QString appServer;
    QList<pb::HotFolder> hotFolders;
    QList<ProjectConfig> projects; // one for each hot folder, in the same order
    // Where the server keeps its database; empty keeps everything in memory.
    QString dataFolder;
    // How often the hot folders are looked at, and how long an entry must stay
    // unchanged before it is taken.
    int scanIntervalMillis = 500;
    int settleMillis = 1000;
    QList<pb::StationSettings> stations;
    bool startStopped = false;
    // How often the server looks for auto-start stations that came back.
    int autoStartIntervalMillis = 500;
    // The heartbeat the server asks of its stations' watch streams.
    int stationHeartbeatMillis = 500;
    // How long a task whose stream broke waits for its station to say how it
    // ended before it fails (--lost-task-timeout).
    int lostTaskTimeoutSeconds = 300;
    // Test knob, never read from a file or the command line: when above 0 the
    // database may not grow beyond that many pages, so a test gets a full disk.
    int testDatabaseMaxPages = 0;
    // Test knob, never read from a file or the command line: called on a task
    // stream's own thread with the task's id before the dispatched task is
    // sent, so a test can let its station go in between.
    std::function<void(const std::string& taskId)> testBeforeTaskSent;
    // The channels to the stations: TLS when set, plain otherwise.
    std::shared_ptr<grpc::ChannelCredentials> stationCredentials;

    // The "projects" and the "stations" of a configuration file (their keys:
    // ProjectConfig::Keys(), StationKeys()), added to those given already;
    // relative folders are taken from the file's folder.
    bool ReadProjects(const ConfigDocument& document, QString& error);
    bool ReadStations(const ConfigDocument& document, QString& error);
    static const QList<ConfigKey>& StationKeys();
    // Checks names, lengths, ranges and duplicates.
    bool Validate(QString& error) const;
    // A project from the command line: "NAME" or "NAME:test", optionally ":off".
    bool AddProject(const QString& text, QString& error);
    // A station from the command line: its location; it starts automatically.
    void AddStation(const QString& location);
};

} // namespace Daemon
