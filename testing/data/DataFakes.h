/*
 * Supplies in-memory tasks, stations and the two clients that list them; answers come mostly from
 * public fields a test sets, and counters and vectors show what the unit under test asked for. A
 * test fills a client's tasks or stations vector, and the list call hands out those same shared
 * objects, so a later change to a fake shows through pointers already given out. GetState and
 * Duplicate return separate objects instead. With reportChanges on, the tasks manager also
 * compares each list with the one before and sets the tasks' revisions.
 */
#pragma once
// Hand-made remote objects for the units whose logic needs exact control
// (status sequences, log sizes, failures on a chosen call). Everything that
// a real installation can show is tested against the daemons instead.

#include "KException.h"
#include "Quellar.h"

#include <QHash>

#include <algorithm>
#include <thread>
#include <vector>

namespace fakes {

using namespace KObj;
using namespace Quellar;

// A plain copyable value: GetState hands out copies of it, and the tasks manager keeps copies to
// compare with. A new field also belongs in SameState, or a change in that field alone would get
// no new revision.
struct FakeTaskState : IBackgroundTaskState {
    int32 priority = 1;
    CTime startTime;
    CTime finishTime;
    QString stationName;
    int32 status = 0;
    int32 progress = 0;
    int32 doneCount = 0;
    int32 leftCount = 0;
    bool errors = false;
    bool warnings = false;
    bool info = false;

    int32 GetPriority() const override { return priority; }
    CTime GetStartTime() const override { return startTime; }
    CTime GetFinishTime() const override { return finishTime; }
    QString GetStationName() const override { return stationName; }
    int32 GetStatus() const override { return status; }
    int32 GetProgress() const override { return progress; }
    int32 GetDoneCount() const override { return doneCount; }
    int32 GetLeftCount() const override { return leftCount; }
    bool HasErrors() const override { return errors; }
    bool HasWarnings() const override { return warnings; }
    bool HasInfo() const override { return info; }
};

struct FakeAccount : IAccountInfo {
    QString user, domain;
    FakeAccount(QString u, QString d) : user(std::move(u)), domain(std::move(d)) {}
    QString GetUserName() const override { return user; }
    QString GetDomain() const override { return domain; }
};

struct FakeLogEntry : ITaskLogEntry {
    int32 index;
    explicit FakeLogEntry(int32 i) : index(i) {}
    int32 GetKind() const override { return 2; }
    // The text is the entry's position in the log, so a test can read off which slice a caller
    // received.
    QString GetText() const override { return QString::number(index); }
    CTime GetTime() const override { return {}; }
};

struct LogRead {
    int32 first;
    int32 maxCount;
    bool allKinds;
};

struct FakeTask : IBackgroundTask {
    CGuid id = CGuid::Generate();
    QString name = QStringLiteral("Invoice batch");
    QString projectPath = QStringLiteral("/projects/invoices");
    QString batchName;
    QString user = QStringLiteral("anna"), domain = QStringLiteral("ACME");
    FakeTaskState state;
    int32 logSize = 0;
    bool failGetState = false;
    uint64 stateRevision = 0; // what GetStateRevision says (0: no revisions)
    int stateReads = 0;
    std::thread::id stateThread; // of the last state read

    std::vector<LogRead> logReads;
    std::vector<int32> priorities;
    int cancels = 0;
    int commands = 0;
    int batchNameReads = 0;

    const CGuid& GetId() const override { return id; }
    QString GetName() override { return name; }
    QString GetProjectPath() override { return projectPath; }
    QString GetBatchName() override
    {
        ++batchNameReads;
        return batchName;
    }
    // Only recorded: the priority in state stays as it was, so the next GetState still returns the
    // old one.
    void SetPriority(int32 p) override { priorities.push_back(p); }
    void Cancel(const QString&) override { ++cancels; }
    int32 GetLogEntries(CArray<CPtr<ITaskLogEntry>>& entries, const CArray<int32>* kinds, int32 first,
                        int32 maxCount) override
    {
        // The filter is noted but not applied. The entries run from first up to, but not
        // including, first + maxCount, cut at logSize, and the result is the whole size: with
        // logSize 5, first 3 and maxCount 10 the caller gets entries 3 and 4 and the result 5. A
        // first at or past logSize gives an empty array.
        logReads.push_back({first, maxCount, kinds == nullptr});
        entries.clear();
        for (int32 i = first; i < logSize && i < first + maxCount; ++i)
            entries.append(std::make_shared<FakeLogEntry>(i));
        return logSize;
    }
    void GetState(CPtr<IBackgroundTaskState>& out) override
    {
        ++stateReads;
        stateThread = std::this_thread::get_id();
        if (failGetState)
            throw KorvoNet::CKorvoNetException(QStringLiteral("connection dropped"));
        // A snapshot: later changes to state do not reach a caller that already holds this object.
        out = std::make_shared<FakeTaskState>(state);
    }
    uint64 GetStateRevision() const override { return stateRevision; }
    CPtr<IAccountInfo> GetCreator() override { return std::make_shared<FakeAccount>(user, domain); }
    void ExecuteCommand() override { ++commands; }
    void RefreshLog() override {}
};

struct FakeStationSettings : IStationSettings {
    QString name, location;
    int32 maxExecutors = -1;
    int32 priority = PriorityBelowNormal;
    bool autoStart = false;
    int32 numericOption = 0;
    CArray<int32> taskTypes;

    CPtr<CObject> Duplicate() const override { return std::make_shared<FakeStationSettings>(*this); }
    QString GetName() const override { return name; }
    void SetName(const QString& n) override { name = n; }
    QString GetLocation() const override { return location; }
    int32 GetMaxExecutors() const override { return maxExecutors; }
    void SetMaxExecutors(int32 v) override { maxExecutors = v; }
    int32 GetPriority() const override { return priority; }
    void SetPriority(int32 v) override { priority = v; }
    bool GetAutoStart() const override { return autoStart; }
    void SetAutoStart(bool v) override { autoStart = v; }
    int32 GetNumericOption() const override { return numericOption; }
    void SetNumericOption(int32 v) override { numericOption = v; }
    void GetAllowedTaskTypes(CArray<int32>& t) const override { t = taskTypes; }
    void SetAllowedTaskTypes(const CArray<int32>& t) override { taskTypes = t; }
};

struct FakeStationInfo : IStationInfo {
    CGuid id = CGuid::Generate();
    int32 status = 1;
    QString details;
    int32 allowedExecutors = 0;
    CPtr<FakeStationSettings> settings = std::make_shared<FakeStationSettings>();

    CPtr<CObject> Duplicate() const override
    {
        // The member copy shares the settings pointer, so the settings are duplicated as well;
        // otherwise an edit to the copy's settings would also change the original station.
        auto copy = std::make_shared<FakeStationInfo>(*this);
        copy->settings = std::make_shared<FakeStationSettings>(*settings);
        return copy;
    }
    const CGuid& GetId() const override { return id; }
    int32 GetStatus() const override { return status; }
    QString GetStatusDetails() const override { return details; }
    int32 GetAllowedExecutors() const override { return allowedExecutors; }
    void SetAllowedExecutors(int32 v) override { allowedExecutors = v; }
    CPtr<IStationSettings> GetSettings() const override { return settings; }
};

// A server client that lists the given stations and records what is sent.
// Operations the tests do not use are defects if reached.
struct FakeServerClient : IDVProcessingServerClient {
    std::vector<CPtr<FakeStationInfo>> stations;
    // Holds the pointers as passed, so an edit the caller makes after sending shows here too.
    // Sending does not update the settings of the listed stations.
    std::vector<std::pair<CGuid, CPtr<IStationSettings>>> sentSettings;
    std::vector<CGuid> started;
    std::vector<std::pair<CGuid, int32>> stopped;
    // A start of the station with this id throws before anything is recorded, while other stations
    // go through, so a test can produce a partial failure. The next two fields do the same for
    // stopping and for settings.
    CGuid failStartOf;
    CGuid failStopOf;
    CGuid failSettingsOf;

    [[noreturn]] static void Unused() { throw CInternalError(QStringLiteral("FakeServerClient"), __LINE__); }

    void Connect(const QString&, int32) override {}
    void ConnectLocal(const QString&, const QString&, int32) override {}
    void Disconnect() override {}
    CPtr<IProcessingServerSettings> GetServerSettings() override { Unused(); }
    void SetServerSettings(const CPtr<IProcessingServerSettings>&) override { Unused(); }
    void StartServer() override { Unused(); }
    void StopServer(int32) override { Unused(); }
    int32 GetServerState() override { return 1; }
    CUnicodeString GetServerStateDetails() override { return {}; }
    CGuid AddStation(const QString&, int32) override { Unused(); }
    void RemoveStation(const CGuid&) override { Unused(); }
    void StartStation(const CGuid& id) override
    {
        if (id == failStartOf)
            throw CException(QStringLiteral("station refuses to start"));
        started.push_back(id);
    }
    void StopStation(const CGuid& id, int32 timeout) override
    {
        if (id == failStopOf)
            throw CException(QStringLiteral("station refuses to stop"));
        stopped.emplace_back(id, timeout);
    }
    void GetStations(CArray<CPtr<IStationInfo>>& out) override
    {
        out.clear();
        for (const auto& s : stations)
            out.append(s);
    }
    void SetStationSettings(const CGuid& id, const CPtr<IStationSettings>& s) override
    {
        if (id == failSettingsOf)
            throw CException(QStringLiteral("settings refused"));
        sentSettings.emplace_back(id, s);
    }
};

// A tasks manager that reports the given tasks in order.
inline bool SameState(const FakeTaskState& a, const FakeTaskState& b)
{
    return a.priority == b.priority && a.startTime == b.startTime && a.finishTime == b.finishTime &&
           a.stationName == b.stationName && a.status == b.status && a.progress == b.progress &&
           a.doneCount == b.doneCount && a.leftCount == b.leftCount && a.errors == b.errors &&
           a.warnings == b.warnings && a.info == b.info;
}

struct FakeTasksManager : IBackgroundTasksManagerClient {
    std::vector<CPtr<FakeTask>> tasks;
    int64 calls = 0;
    std::thread::id listThread; // of the last list call
    // Makes GetTasks throw after the call and its thread are noted. The output array and the
    // change record then keep their former content.
    bool fail = false;
    // Tells what each list changed, as the module's client does: the tasks
    // whose state differs from the last list get a new revision, and tasks
    // that left the list none.
    bool reportChanges = false;
    TTaskListChanges lastChanges;
    std::vector<CPtr<FakeTask>> lastListed;
    // Copies, not pointers: a test changes the state inside a shared task, so the old values would
    // otherwise be lost.
    QHash<CGuid, FakeTaskState> lastStates;
    // The last revision given out. All tasks share this counter, so no two revisions it gives are
    // equal; the first is 1, because 0 means that a task has no revision.
    uint64 revisions = 0;

    CPtr<FakeTask> Add(const QString& name, int32 status = 1)
    {
        auto task = std::make_shared<FakeTask>();
        task->name = name;
        task->state.status = status;
        tasks.push_back(task);
        return task;
    }
    void Connect(const QString&, int32) override {}
    void ConnectLocal(const QString&, const QString&, int32) override {}
    void Disconnect() override {}
    void GetTasks(CArray<CPtr<IBackgroundTask>>& out) override
    {
        ++calls;
        listThread = std::this_thread::get_id();
        if (fail)
            throw KorvoNet::CKorvoNetException(QStringLiteral("manager unreachable"));
        out.clear();
        out.reserve(qsizetype(tasks.size()));
        for (const auto& t : tasks)
            out.append(t);
        if (reportChanges)
            NoteChanges();
    }
    void GetLastListChanges(TTaskListChanges& changes) const override
    {
        if (reportChanges)
            changes = lastChanges;
        else
            changes = TTaskListChanges();
    }

private:
    void NoteChanges()
    {
        TTaskListChanges changes;
        changes.call = lastChanges.call + 1;
        // The list counts as whole on the first call, when it shrank, or when the earlier tasks
        // are no longer its beginning in the same order. The size test must come before
        // std::equal, which reads as many elements from tasks as lastListed has and would run past
        // the end of a shorter vector.
        changes.whole = changes.call == 1 || lastListed.size() > tasks.size() ||
                        !std::equal(lastListed.begin(), lastListed.end(), tasks.begin());
        // Three tasks before and five now, with the same three in front, give 2.
        changes.appended = int32(tasks.size() - (changes.whole ? 0 : lastListed.size()));
        QHash<CGuid, FakeTaskState> states;
        for (const auto& t : tasks) {
            const auto it = lastStates.constFind(t->id);
            // A task gets a new revision when its id was not in the last list, its state differs,
            // or its revision is 0. Appended tasks with new ids meet the first condition, so they
            // stand in changed as well as in the appended count.
            if (it == lastStates.cend() || !SameState(*it, t->state) || t->stateRevision == 0) {
                t->stateRevision = ++revisions;
                changes.changed.append(t);
            }
            states.insert(t->id, t->state);
        }
        // A task that left drops to 0. If it is listed again later it gets a new revision, since
        // lastStates no longer knows its id.
        for (const auto& t : lastListed)
            if (!states.contains(t->id))
                t->stateRevision = 0;
        // A whole list names no single changes. The revisions set above stay, so changed tasks can
        // still be found by comparing them.
        if (changes.whole) {
            changes.appended = 0;
            changes.changed.clear();
        }
        lastChanges = changes;
        lastListed = tasks;
        lastStates = std::move(states);
    }
};

} // namespace fakes
