// The processing server's hot folders: recovery at start, the scanner that
// turns settled entries into tasks, and the disposal of finished originals.

#include "ProcessingServerCore.h"

#include "ClaimLayout.h"

#include "DaemonLog.h"
#include "DaemonTime.h"

#include <QDir>
#include <QSysInfo>

#include <algorithm>
#include <chrono>

namespace Daemon {

void ProcessingServerCore::Recover()
{
    // Called before the threads start, with the mutex held.
    std::set<std::pair<std::string, std::string>> folders; // the claim folders there are
    for (const ProjectConfig& project : startConfig.projects) {
        for (const QString& claim : ClaimLayout::Claims(project))
            folders.insert({project.name.toStdString(), claim.toStdString()});
    }
    std::set<std::pair<std::string, std::string>> known;
    std::vector<std::string> gone;
    for (const std::string& id : table.Ids()) {
        TaskRecord* record = nullptr;
        if (!table.Find(id, record).ok() || record->claim.empty())
            continue;
        known.insert({record->project, record->claim});
        const ProjectConfig* project = Project(record->project);
        if (record->IsFinished()) {
            // A stop between the move of the original and the removal of its
            // claim folder leaves that folder empty: its disposal is ended too.
            if (project && folders.count({record->project, record->claim}))
                disposals.push_back({record->project, record->claim, record->Status() == pb::TASK_STATUS_SUCCEEDED});
        } else if (!project || ClaimLayout::ClaimedEntry(*project, QString::fromStdString(record->claim)).isEmpty()) {
            gone.push_back(id);
        }
    }
    for (const std::string& id : gone) {
        TaskRecord* record = nullptr;
        if (!table.Find(id, record).ok())
            continue;
        table.AppendLog(*record, pb::LOG_KIND_ERROR,
                        QStringLiteral("The task's files are gone from the work area of the project \"%1\"; "
                                       "the task cannot run")
                            .arg(RequestRules::Text(record->project)));
        table.Finish(*record, pb::TASK_STATUS_FAILED);
    }
    for (const ProjectConfig& project : startConfig.projects) {
        if (project.hotFolder.isEmpty())
            continue;
        QString problem;
        if (!QDir().mkpath(project.hotFolder))
            DaemonLog::Warning(QStringLiteral("Cannot create the hot folder %1").arg(project.hotFolder));
        else if (!ClaimLayout::PrepareWorkArea(project, problem))
            continue; // the scanner reports it, and takes the hot folder up once it can be used

        // A claim without a task: the server stopped between the move and the
        // task's row. Its files go back and are taken again.
        QStringList links;
        const QStringList claims = ClaimLayout::Claims(project, &links);
        for (const QString& link : links)
            DaemonLog::Warning(
                QStringLiteral("%1 is a symbolic link, not a claim of this server; it is left alone").arg(link));
        for (const QString& claim : claims) {
            if (known.count({project.name.toStdString(), claim.toStdString()}))
                continue;
            QString error;
            if (ClaimLayout::Unclaim(project, claim, error))
                DaemonLog::Info(
                    QStringLiteral("Returned an unfinished claim to the hot folder %1").arg(project.hotFolder));
            else
                DaemonLog::Warning(error);
        }
    }
}

void ProcessingServerCore::ScanLoop()
{
    std::unique_lock lock(mutex);
    while (!shuttingDown) {
        scannerWake.wait_for(lock, std::chrono::milliseconds(startConfig.scanIntervalMillis),
                             [this] { return shuttingDown || !disposals.empty() || reloadedProjects.has_value(); });
        if (shuttingDown)
            break;
        if (reloadedProjects) {
            // Only this thread reads the projects outside the lock.
            startConfig.projects = std::move(*reloadedProjects);
            reloadedProjects.reset();
            for (const ProjectConfig& project : startConfig.projects) {
                if (!project.hotFolder.isEmpty() &&
                    (!QDir().mkpath(project.hotFolder) || !QDir().mkpath(project.WorkFolder())))
                    DaemonLog::Warning(QStringLiteral("Cannot create the hot folder %1").arg(project.hotFolder));
            }
        }
        RetryStorage();
        std::vector<Disposal> work = std::move(disposals);
        disposals.clear();
        std::vector<const ProjectConfig*> watched;
        if (state == pb::SERVER_STATE_STARTED) {
            for (const pb::HotFolder& folder : settings.hot_folders()) {
                const ProjectConfig* project = Project(folder.project_name());
                if (!project || project->hotFolder.isEmpty())
                    continue;
                if (folder.enabled())
                    watched.push_back(project);
            }
        }
        lock.unlock();
        Dispose(work);
        for (const ProjectConfig& project : startConfig.projects) {
            if (std::find(watched.begin(), watched.end(), &project) == watched.end()) {
                watcher.Forget(project.name);
                NoteHotFolderProblem(project, QString());
            }
        }
        for (const ProjectConfig* project : watched)
            ScanProject(*project);
        lock.lock();
    }
}

void ProcessingServerCore::NoteHotFolderProblem(const ProjectConfig& project, const QString& problem)
{
    constexpr qint64 RepeatMillis = 60000;
    const qint64 now = DaemonTime::SteadyMillis();
    std::lock_guard lock(mutex);
    const std::string key = project.name.toStdString();
    const auto known = hotFolderProblems.find(key);
    if (problem.isEmpty()) {
        if (known == hotFolderProblems.end())
            return;
        hotFolderProblems.erase(known);
        DaemonLog::Info(
            QStringLiteral("Hot folder \"%1\": its work area can be used again; entries are taken").arg(project.name));
        return;
    }
    const QString text = QStringLiteral("Hot folder \"%1\" takes no entries: %2").arg(project.name, problem);
    if (known != hotFolderProblems.end() && known->second.text == text && now - known->second.loggedAt < RepeatMillis)
        return;
    DaemonLog::Warning(text + QStringLiteral("; its entries wait until the work area can be used"));
    hotFolderProblems[key] = {text, problem, now};
}

void ProcessingServerCore::ScanProject(const ProjectConfig& project)
{
    for (const QString& line : watcher.RenameUnhandledEntries(project))
        DaemonLog::Warning(QStringLiteral("Hot folder \"%1\": %2").arg(project.name, line));
    // Entries wait untouched while the work area cannot be used.
    QString problem;
    const bool usable = ClaimLayout::PrepareWorkArea(project, problem);
    NoteHotFolderProblem(project, problem);
    if (!usable)
        return;
    const qint64 now = DaemonTime::SteadyMillis();
    for (const QString& name : watcher.StableEntries(project, now, startConfig.settleMillis)) {
        const QString path = project.hotFolder + QLatin1Char('/') + name;
        pb::SubmitTaskRequest request;
        request.set_name(RequestRules::LeftChars(name, RequestRules::MaxNameLength).toStdString());
        request.set_project_path(RequestRules::LeftChars(project.hotFolder, RequestRules::MaxTextLength).toStdString());
        request.set_batch_name(RequestRules::LeftChars(name, RequestRules::MaxNameLength).toStdString());
        request.mutable_creator()->set_user_name(ClaimLayout::Owner(path).toStdString());
        request.mutable_creator()->set_domain(QSysInfo::machineHostName().toStdString());
        request.set_task_type(project.taskType);
        request.set_priority(pb::TASK_PRIORITY_NORMAL);
        // Moved first, then recorded: a stop in between leaves a claim without
        // a task, which the next start returns to the hot folder.
        QString claim;
        QString error;
        if (!ClaimLayout::Claim(project, name, claim, error)) {
            DaemonLog::Warning(error);
            continue;
        }
        const int files = static_cast<int>(ClaimLayout::ClaimedFiles(project, claim).size());
        std::lock_guard lock(mutex);
        TaskRecord* stored = table.Submit(request, project.name.toStdString(), claim.toStdString());
        if (!stored) {
            // No task without its row: the entry goes back and is taken again
            // once the store can be written.
            if (!ClaimLayout::Unclaim(project, claim, error))
                DaemonLog::Warning(error);
            continue;
        }
        TaskRecord& record = *stored;
        table.SetProgress(record, 0, 0, files);
        table.AppendLog(record, pb::LOG_KIND_INFO,
                        QStringLiteral("Taken from the hot folder %1 (%2 files)").arg(project.hotFolder).arg(files));
        DaemonLog::Info(QStringLiteral("Hot folder \"%1\": task for %2").arg(project.name, name));
        WantDispatch();
    }
}

void ProcessingServerCore::Dispose(const std::vector<Disposal>& work)
{
    for (const Disposal& disposal : work) {
        const ProjectConfig* project = Project(disposal.project);
        QString error;
        if (project &&
            !ClaimLayout::Dispose(*project, QString::fromStdString(disposal.claim), disposal.succeeded, error))
            DaemonLog::Warning(error);
    }
}

} // namespace Daemon
