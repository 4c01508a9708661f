#pragma once
// Clients of the public protocol that read the whole task list on every
// refresh: the peers the remoting module's refresh is measured against. One
// keeps a plain record per task; the plainest only decodes the reply into
// the generated message.

#include "docuvane_remoting_v1.grpc.pb.h"

#include <QHash>
#include <QString>

#include <memory>
#include <string>
#include <vector>

class WholeListClient {
public:
    struct Record {
        std::string id;
        QString name;
        QString projectPath;
        QString batchName;
        QString creator;
        QString stationName;
        int status = 0;
        int priority = 0;
        int progress = 0;
        int doneCount = 0;
        int leftCount = 0;
        qint64 startTime = 0;
        qint64 finishTime = 0;
        bool hasErrors = false;
        bool hasWarnings = false;
        bool hasInfo = false;
    };

    explicit WholeListClient(const std::string& target);

    // One GetTasks call; the records are made anew from it. False on a
    // failed call.
    bool Refresh();
    const std::vector<Record>& Records() const { return records; }
    // Records whose state differs from the refresh before.
    int Changed() const { return changed; }

private:
    std::unique_ptr<docuvane::remoting::v1::BackgroundTasksManager::Stub> stub;
    std::vector<Record> records;
    QHash<QByteArray, int> previous; // id -> index in the records before
    int changed = 0;
};

class DecodingClient {
public:
    explicit DecodingClient(const std::string& target);

    // One GetTasks call decoded into a fresh message, nothing made from it.
    // False on a failed call.
    bool Refresh();
    // The call the module makes, asking for every task's changes, decoded
    // into a message on an arena as the module decodes it: the module's
    // share of the wire and the decoding. False on a failed call.
    bool RefreshChanges();
    // The module's call as it follows a list it holds: the changes since the
    // previous call of this method, held tasks apart (the first call gets
    // every task). False on a failed call.
    bool RefreshHeldChanges();
    int Count() const { return count; }

private:
    std::unique_ptr<docuvane::remoting::v1::BackgroundTasksManager::Stub> stub;
    int count = 0;
    std::string heldInstance;
    quint64 heldRevision = 0;
};
