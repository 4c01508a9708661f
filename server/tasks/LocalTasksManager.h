#pragma once
// A tasks manager that runs its tasks itself: the user's service (tasks
// submitted to it, run by its own executors in priority order) and a station
// (tasks its server streams to it, run on the calling thread).

#include "CancelToken.h"
#include "SyntheticJob.h"
#include "TaskTable.h"
#include "TasksBackend.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

namespace Daemon {

class LocalTasksManager : public TasksBackend {
public:
    // executors: worker threads for submitted tasks; 0 refuses submissions
    // (a station's tasks come from its server).
    LocalTasksManager(const QString& runnerName, int executors);
    ~LocalTasksManager() override;

    // Cancels what runs, ends the executors and waits for them.
    void Shutdown();
    void SetRunnerName(const QString& name);

    // The work of a task: synthetic unless a job says otherwise.
    using Job = std::function<pb::TaskStatus(CancelToken& token, const SyntheticJob::Sink& sink)>;

    // Runs a task handed over from outside on the calling thread; every
    // progress and log event also goes to forward. abortCheck is polled while
    // the work sleeps (a stream whose client went away). job, when set, does
    // the work instead of the synthetic work.
    pb::TaskStatus RunExternal(const pb::Task& task, const pb::SyntheticWork& work, const SyntheticJob::Sink& forward,
                               std::function<bool()> abortCheck, Job job = {});
    int RunningCount();
    // The task runs here now (a server that restarted may send it again while
    // the old run is still ending).
    bool IsRunning(const std::string& id);
    // Cancels every running task (the station was released or stops).
    void CancelAllRunning();

    grpc::Status GetTasks(pb::TaskList* reply) override;
    grpc::Status GetTaskChanges(const pb::TaskChangesRequest& request, pb::TaskChanges* reply) override;
    grpc::Status GetTask(const std::string& id, pb::Task* reply) override;
    grpc::Status SetTaskPriority(const std::string& id, int priority) override;
    grpc::Status CancelTask(const std::string& id, const std::string& reason) override;
    grpc::Status ExecuteTaskCommand(const std::string& id) override;
    grpc::Status GetLogEntries(const pb::GetLogEntriesRequest& request, pb::LogEntries* reply) override;
    grpc::Status RefreshLog(const std::string& id) override;
    grpc::Status SubmitTask(const pb::SubmitTaskRequest& request, pb::Id* reply) override;

private:
    void WorkerLoop();
    pb::TaskStatus Execute(const std::string& id, const pb::SyntheticWork& work, CancelToken& token,
                           const SyntheticJob::Sink* forward, const Job& job = {});

    std::mutex mutex;
    std::condition_variable wake;
    TaskTable table;
    std::unordered_map<std::string, std::shared_ptr<CancelToken>> running;
    std::string runnerName;
    const int executorCount;
    bool stopping = false;
    std::vector<std::thread> workers;
};

} // namespace Daemon
