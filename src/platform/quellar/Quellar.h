#pragma once
// The remoting client's interfaces. Objects come from the class-name factory
// (the RPCClientWrappers module registers the four client classes), are held
// in CPtr and reached by dynamic cast. Settings and info objects are local
// values: Duplicate copies them, and sending one back is a single call.
//
// Failures: transport failures (unreachable, deadline passed, connection
// dropped) throw KorvoNet::CKorvoNetException; every other failure throws
// KObj::CException. Both carry a readable text naming the address and cause.

#include "KGuid.h"
#include "KObject.h"
#include "KTime.h"

namespace Quellar {

using KObj::CArray;
using KObj::CGuid;
using KObj::CPtr;
using KObj::CTime;
using KObj::CUnicodeString;
using KObj::int32;

// Class names registered by the RPCClientWrappers module.
inline constexpr const char* ServerClientClass = "Docuvane8Controller.DVProcessingServerClient";
inline constexpr const char* StationClientClass = "Docuvane8Controller.DVProcessingStationClient";
inline constexpr const char* TasksManagerClientClass = "Docuvane8Controller.BackgroundTasksManagerClient";
inline constexpr const char* ProtocolSettingsClass = "Docuvane8Controller.StationRemotingProtocolSettingsClass";

class IRemotingClient : public virtual KObj::CObject {
public:
    // Reaches the service at the address and returns once it has answered.
    virtual void Connect(const CUnicodeString& address, int32 protocol) = 0;
    // Connects to a service on this computer through the local endpoint
    // (a socket named by the endpoint text); the address is empty for the
    // user's own service.
    virtual void ConnectLocal(const CUnicodeString& address, const CUnicodeString& endpoint, int32 flags) = 0;
    virtual void Disconnect() = 0;
};

class IRemotingClientNotifySink {
public:
    virtual ~IRemotingClientNotifySink() = default;
    // The service went away (shut down or unreachable). Delivered on the GUI
    // thread; receivers only set flags.
    virtual void OnClientClosed() = 0;
};

class INotifySource : public virtual KObj::CObject {
public:
    // The sink must outlive the subscription; Unsubscribe (or Disconnect)
    // ends it.
    virtual void Subscribe(IRemotingClientNotifySink* sink, int32 flags) = 0;
    virtual void Unsubscribe(IRemotingClientNotifySink* sink) = 0;
};

class IHotFolder : public virtual KObj::CObject {
public:
    virtual CUnicodeString GetProjectName() const = 0;
    virtual bool IsEnabled() const = 0;
    virtual void SetEnabled(bool enabled) = 0;
    virtual bool IsTestProject() const = 0;
    // Why the server takes no entries from it now (its work area cannot be
    // used), read only; empty while it works.
    virtual CUnicodeString GetProblem() const { return {}; }
};

class IProcessingServerSettings : public virtual KObj::CObject {
public:
    virtual CUnicodeString GetName() const = 0;
    virtual void SetName(const CUnicodeString& name) = 0;
    virtual CUnicodeString GetDescription() const = 0;
    virtual void SetDescription(const CUnicodeString& description) = 0;
    virtual CUnicodeString GetAppServer() const = 0;
    virtual void SetAppServer(const CUnicodeString& address) = 0;
    virtual void GetHotFolders(CArray<CPtr<IHotFolder>>& hotFolders) const = 0;
    virtual void SetHotFolders(const CArray<CPtr<IHotFolder>>& hotFolders) = 0;
};

// Windows process priority classes, as the station settings carry them.
inline constexpr int32 PriorityBelowNormal = 0x4000;
inline constexpr int32 PriorityNormal = 0x20;
inline constexpr int32 PriorityAboveNormal = 0x8000;

class IStationSettings : public virtual KObj::CObject {
public:
    virtual CUnicodeString GetName() const = 0;
    virtual void SetName(const CUnicodeString& name) = 0;
    virtual CUnicodeString GetLocation() const = 0;
    virtual int32 GetMaxExecutors() const = 0; // -1 undefined, else 0..64
    virtual void SetMaxExecutors(int32 maxExecutors) = 0;
    virtual int32 GetPriority() const = 0; // a priority class above
    virtual void SetPriority(int32 priority) = 0;
    virtual bool GetAutoStart() const = 0;
    virtual void SetAutoStart(bool autoStart) = 0;
    virtual int32 GetNumericOption() const = 0;
    virtual void SetNumericOption(int32 value) = 0;
    // Task types 0..14; an empty list allows every type.
    virtual void GetAllowedTaskTypes(CArray<int32>& taskTypes) const = 0;
    virtual void SetAllowedTaskTypes(const CArray<int32>& taskTypes) = 0;
};

// Station status: 0 started, 1 stopped, 2 stopping, 3 restarting, 4 starting.
class IStationInfo : public virtual KObj::CObject {
public:
    virtual const CGuid& GetId() const = 0;
    virtual int32 GetStatus() const = 0;
    virtual CUnicodeString GetStatusDetails() const = 0;
    virtual int32 GetAllowedExecutors() const = 0;
    virtual void SetAllowedExecutors(int32 allowedExecutors) = 0; // local only
    virtual CPtr<IStationSettings> GetSettings() const = 0;
    // The name the station daemon gives itself; empty when not known.
    virtual CUnicodeString GetReportedName() const { return {}; }
};

// Server state: 0 started, 1 stopped, 2 stopping.
class IDVProcessingServerClient : public virtual IRemotingClient {
public:
    virtual CPtr<IProcessingServerSettings> GetServerSettings() = 0;
    virtual void SetServerSettings(const CPtr<IProcessingServerSettings>& settings) = 0;
    virtual void StartServer() = 0;
    // timeout -1: soft stop (running tasks finish); 0: hard stop.
    virtual void StopServer(int32 timeout) = 0;
    virtual int32 GetServerState() = 0;
    // Empty while all is well; otherwise why the server is not (for example
    // that it cannot store its state). Read together with the state.
    virtual CUnicodeString GetServerStateDetails() = 0;
    virtual CGuid AddStation(const CUnicodeString& name, int32 flags) = 0;
    virtual void RemoveStation(const CGuid& id) = 0;
    virtual void StartStation(const CGuid& id) = 0;
    // timeout -1: ordinary stop (its tasks finish); 0: immediate stop.
    virtual void StopStation(const CGuid& id, int32 timeout) = 0;
    virtual void GetStations(CArray<CPtr<IStationInfo>>& stations) = 0;
    virtual void SetStationSettings(const CGuid& id, const CPtr<IStationSettings>& settings) = 0;
};

class IDVProcessingStationClient : public virtual IRemotingClient {
public:
    // The station's own view of itself (name, status, allowed executors).
    virtual CPtr<IStationInfo> GetStationInfo() = 0;
};

class IAccountInfo : public virtual KObj::CObject {
public:
    virtual CUnicodeString GetUserName() const = 0;
    virtual CUnicodeString GetDomain() const = 0;
};

// Task status: 0 suspended, 1 pending, 2 running, 3 succeeded, 4 failed,
// 5 cancelled. Priority: 0 high, 1 normal, 2 low.
class IBackgroundTaskState : public virtual KObj::CObject {
public:
    virtual int32 GetPriority() const = 0;
    virtual CTime GetStartTime() const = 0;
    virtual CTime GetFinishTime() const = 0;
    virtual CUnicodeString GetStationName() const = 0;
    virtual int32 GetStatus() const = 0;
    virtual int32 GetProgress() const = 0;
    virtual int32 GetDoneCount() const = 0;
    virtual int32 GetLeftCount() const = 0;
    virtual bool HasErrors() const = 0;
    virtual bool HasWarnings() const = 0;
    virtual bool HasInfo() const = 0;
};

// Log entry kinds: 0 error, 1 warning, 2 information.
class ITaskLogEntry : public virtual KObj::CObject {
public:
    virtual int32 GetKind() const = 0;
    virtual CUnicodeString GetText() const = 0;
    virtual CTime GetTime() const = 0;
};

class IBackgroundTask : public virtual KObj::CObject {
public:
    virtual const CGuid& GetId() const = 0;
    virtual CUnicodeString GetName() = 0;
    virtual CUnicodeString GetProjectPath() = 0;
    virtual CUnicodeString GetBatchName() = 0;
    virtual void SetPriority(int32 priority) = 0;
    virtual void Cancel(const CUnicodeString& reason) = 0;
    // Returns the number of entries of the given kinds (null: every kind) and
    // puts at most maxCount of them, from index first on, into entries.
    virtual int32 GetLogEntries(CArray<CPtr<ITaskLogEntry>>& entries, const CArray<int32>* kinds, int32 first,
                                int32 maxCount) = 0;
    // The state snapshot of the latest task list, or a fresh one from the
    // server when this task was not in it.
    virtual void GetState(CPtr<IBackgroundTaskState>& state) = 0;
    // Names the snapshot GetState answers from now: the same non-zero value
    // means the same snapshot as before; 0 means none is known (GetState may
    // fetch a fresh one).
    virtual KObj::uint64 GetStateRevision() const { return 0; }
    virtual CPtr<IAccountInfo> GetCreator() = 0;
    // Toggles a pending task to suspended and a suspended one back to pending.
    virtual void ExecuteCommand() = 0;
    virtual void RefreshLog() = 0;
};

// What a tasks manager client's latest GetTasks changed in the list it
// returned, for callers that keep records of their own and want to look at
// the changed ones only.
struct TTaskListChanges {
    // Numbers the client's GetTasks calls from 1; 0 when none returned yet.
    KObj::uint64 call = 0;
    // The list may differ from the previous one in any way (the first list,
    // tasks gone, a whole list read again).
    bool whole = true;
    // Otherwise the list is the previous one with this many tasks at its end.
    KObj::int32 appended = 0;
    // Otherwise the tasks whose state snapshot was replaced, appended ones
    // included; every other task answers GetState as before.
    CArray<CPtr<IBackgroundTask>> changed;
};

class IBackgroundTasksManagerClient : public virtual IRemotingClient {
public:
    // One round trip: every task with its state snapshot.
    virtual void GetTasks(CArray<CPtr<IBackgroundTask>>& tasks) = 0;
    // A client that does not know leaves `whole` set.
    virtual void GetLastListChanges(TTaskListChanges& changes) const { changes = TTaskListChanges(); }
};

class IStationRemotingProtocolSettings : public virtual KObj::CObject {
public:
    virtual int32 GetServerProtocol() const = 0;
    virtual int32 GetStationProtocol() const = 0;
    virtual CUnicodeString GetUserEndpoint() const = 0;
};

} // namespace Quellar
