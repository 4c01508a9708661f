/*
 * Keeps one process-wide list of projects behind a mutex: Set replaces it whole, Find copies out
 * one match and CheckRecognition tests the languages of the text recognition projects.
 */
#include "StationProjects.h"

#include "OcrEngines.h"

#include <mutex>

namespace Daemon {

namespace {

std::mutex& Mutex()
{
    static std::mutex mutex;
    return mutex;
}

QList<ProjectConfig>& Projects()
{
    static QList<ProjectConfig> projects;
    return projects;
}

} // namespace

void StationProjects::Set(const QList<ProjectConfig>& projects)
{
    std::lock_guard lock(Mutex());
    Projects() = projects;
}

bool StationProjects::Find(const QString& name, ProjectConfig& project)
{
    std::lock_guard lock(Mutex());
    for (const ProjectConfig& candidate : Projects()) {
        // A project without a hot folder counts as not found, and of equal names the first with a
        // folder wins.
        if (candidate.name == name && !candidate.hotFolder.isEmpty()) {
            project = candidate;
            return true;
        }
    }
    return false;
}

bool StationProjects::CheckRecognition(QString& error)
{
    QList<ProjectConfig> projects;
    {
        // Copied so that the lock is not held while the engines are checked.
        std::lock_guard lock(Mutex());
        projects = Projects();
    }
    for (const ProjectConfig& project : projects) {
        QString problem;
        if (project.processor == PK_Ocr && !OcrEngines::Check(project.languages, problem)) {
            error = QStringLiteral("The project \"%1\" recognises text, but %2").arg(project.name, problem);
            return false;
        }
    }
    return true;
}

} // namespace Daemon
