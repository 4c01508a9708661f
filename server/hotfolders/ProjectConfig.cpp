/*
 * Turns a project's JSON object into a checked ProjectConfig. FromJson reads the values, resolves
 * relative folders, then calls Complete to fill in the folder defaults and Validate to refuse what
 * cannot work. The order matters: Validate compares folders as plain text, which needs the
 * absolute, cleaned paths that Complete leaves. Keys describes the same settings as a table, with
 * defaults and ranges that are written out again in FromJson and Validate, so a change to one
 * belongs in the others too.
 */
#include "ProjectConfig.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QRegularExpression>

namespace Daemon {

QString ProjectConfig::WorkFolder() const
{
    // Inside the hot folder, so that a claim is a rename on one file system.
    return hotFolder.isEmpty() ? QString() : hotFolder + QStringLiteral("/.docuvane-work");
}

// Each default builds on the folder settled before it. With only the hot folder /srv/in/invoices
// given, the others become /srv/in/output, /srv/in/processed and /srv/in/failed; with the output
// folder /srv/out/invoices, the last two become /srv/out/processed and /srv/out/failed. A second
// call changes nothing.
void ProjectConfig::Complete()
{
    // Without a hot folder there is nothing to derive from, and the other folders stay as they
    // were given.
    if (hotFolder.isEmpty())
        return;
    hotFolder = QDir::cleanPath(QFileInfo(hotFolder).absoluteFilePath());
    if (outputFolder.isEmpty())
        outputFolder = QFileInfo(hotFolder).absolutePath() + QStringLiteral("/output");
    // Cleaning also drops a trailing slash; with one left, the parent taken below would be the
    // output folder itself.
    outputFolder = QDir::cleanPath(QFileInfo(outputFolder).absoluteFilePath());
    const QString beside = QFileInfo(outputFolder).absolutePath();
    if (processedFolder.isEmpty())
        processedFolder = beside + QStringLiteral("/processed");
    if (failedFolder.isEmpty())
        failedFolder = beside + QStringLiteral("/failed");
    processedFolder = QDir::cleanPath(QFileInfo(processedFolder).absoluteFilePath());
    failedFolder = QDir::cleanPath(QFileInfo(failedFolder).absoluteFilePath());
}

const QList<ConfigKey>& ProjectConfig::Keys()
{
    static const QList<ConfigKey> keys{
        {"name", CT_Text, nullptr, "the project's name, as tasks and the console show it"},
        {"enabled", CT_Bool, "true", "the hot folder is watched"},
        {"test_project", CT_Bool, "false", "a project for trying settings out"},
        {"task_type", CT_Number, "0", "the task type of the project's tasks", 0, 14},
        {"hot_folder", CT_Text, "none", "the folder watched for new files; none: a project without one"},
        {"output_folder", CT_Text, "output beside the hot folder", "where the results go"},
        {"processed_folder", CT_Text, "processed beside the output folder", "where originals of done tasks go"},
        {"failed_folder", CT_Text, "failed beside the output folder", "where originals of failed tasks go"},
        {"processor",
         CT_Choice,
         "pdf",
         "what a station does with the files",
         0,
         0,
         {QStringLiteral("pdf"), QStringLiteral("text"), QStringLiteral("ocr"), QStringLiteral("command")}},
        {"command", CT_TextList, nullptr,
         "processor command: the program (absolute path) and its arguments; {files}, {output} and {name} are "
         "replaced"},
        {"timeout_seconds", CT_Number, "600", "a task taking longer fails", 1, 7 * 24 * 3600},
        {"languages", CT_TextList, "eng", "processor ocr: Tesseract's language names, the first leads"},
        {"min_confidence", CT_Number, "60",
         "processor ocr: a page recognised with less mean word confidence (percent) is a warning", 0, 100},
    };
    return keys;
}

// Expects a freshly made project: the command's parts are appended to what is there. After a false
// return the project may be partly filled and is not to be used.
bool ProjectConfig::FromJson(const QJsonObject& object, ProjectConfig& project, QString& error,
                             const QString& baseFolder)
{
    project.name = object.value(QLatin1String("name")).toString();
    project.hotFolder = object.value(QLatin1String("hot_folder")).toString();
    project.outputFolder = object.value(QLatin1String("output_folder")).toString();
    project.processedFolder = object.value(QLatin1String("processed_folder")).toString();
    project.failedFolder = object.value(QLatin1String("failed_folder")).toString();
    // toInt gives the default for a missing key and also for a value that is not a whole number,
    // such as a quoted "3"; a whole number out of range gets through here and is refused by
    // Validate.
    project.taskType = object.value(QLatin1String("task_type")).toInt(0);
    project.timeoutSeconds = object.value(QLatin1String("timeout_seconds")).toInt(600);
    // A missing processor means pdf, while an unknown or empty name is an error.
    const QString processor = object.value(QLatin1String("processor")).toString(QStringLiteral("pdf"));
    if (processor == QLatin1String("pdf")) {
        project.processor = PK_Pdf;
    } else if (processor == QLatin1String("text")) {
        project.processor = PK_Text;
    } else if (processor == QLatin1String("command")) {
        project.processor = PK_Command;
    } else if (processor == QLatin1String("ocr")) {
        project.processor = PK_Ocr;
    } else {
        error = QStringLiteral("The project \"%1\" has the processor \"%2\"; it is pdf, text, ocr or command")
                    .arg(project.name, processor);
        return false;
    }
    for (const QJsonValue& value : object.value(QLatin1String("command")).toArray())
        project.command << value.toString();
    // A given list replaces the default "eng" instead of adding to it, so an empty list stays
    // empty and Validate refuses it for ocr.
    if (object.contains(QLatin1String("languages"))) {
        project.languages.clear();
        for (const QJsonValue& value : object.value(QLatin1String("languages")).toArray()) {
            // The first mention keeps its place, since the order counts: deu, eng, deu becomes
            // deu, eng. A value that is not a string turns into an empty name, which Validate
            // refuses.
            if (!project.languages.contains(value.toString()))
                project.languages << value.toString();
        }
    }
    project.minConfidence = object.value(QLatin1String("min_confidence")).toInt(60);
    // Has to come before Complete, which would resolve relative paths against the process's
    // current directory. Empty folders are skipped so that Complete still sees them as not given.
    if (!baseFolder.isEmpty()) {
        for (QString* folder :
             {&project.hotFolder, &project.outputFolder, &project.processedFolder, &project.failedFolder}) {
            if (!folder->isEmpty() && QFileInfo(*folder).isRelative())
                *folder = QDir(baseFolder).filePath(*folder);
        }
    }
    project.Complete();
    return project.Validate(error);
}

// Stops at the first fault, so error names one problem at a time; it is left untouched when the
// project is valid.
bool ProjectConfig::Validate(QString& error) const
{
    if (taskType < 0 || taskType > 14) {
        error = QStringLiteral("The project \"%1\" has the task type %2; types are 0 to 14").arg(name).arg(taskType);
        return false;
    }
    // The upper limit is 604800 seconds.
    if (timeoutSeconds < 1 || timeoutSeconds > 7 * 24 * 3600) {
        error = QStringLiteral("The project \"%1\" has a time limit of %2 s; it is 1 s to a week")
                    .arg(name)
                    .arg(timeoutSeconds);
        return false;
    }
    // The program needs an absolute path, so that which program runs does not depend on the search
    // path or the current directory.
    if (processor == PK_Command && (command.isEmpty() || !QFileInfo(command.first()).isAbsolute())) {
        error = QStringLiteral("The project \"%1\" runs a command: \"command\" must list the program with its "
                               "absolute path first, then its arguments")
                    .arg(name);
        return false;
    }
    // A language names a file of Tesseract's data folder: a plain name only.
    static const QRegularExpression languageName(QStringLiteral("^[A-Za-z0-9_]{1,40}$"));
    // Checked for every processor, not just ocr.
    for (const QString& language : languages) {
        if (!languageName.match(language).hasMatch()) {
            error = QStringLiteral("The project \"%1\" has the language \"%2\"; languages are Tesseract's names "
                                   "such as \"eng\" or \"deu\"")
                        .arg(name, language);
            return false;
        }
    }
    if (processor == PK_Ocr && languages.isEmpty()) {
        error =
            QStringLiteral("The project \"%1\" recognises text: \"languages\" lists at least one language").arg(name);
        return false;
    }
    if (minConfidence < 0 || minConfidence > 100) {
        error = QStringLiteral("The project \"%1\" has a minimum confidence of %2; it is 0 to 100")
                    .arg(name)
                    .arg(minConfidence);
        return false;
    }
    if (!hotFolder.isEmpty()) {
        const QStringList others{outputFolder, processedFolder, failedFolder};
        for (const QString& other : others) {
            // Results or originals put inside the hot folder would turn up there as new entries.
            // The added slash keeps siblings apart: /srv/in2 is not inside /srv/in, but
            // /srv/in/out is.
            if (other == hotFolder || other.startsWith(hotFolder + QLatin1Char('/'))) {
                error = QStringLiteral("The project \"%1\": %2 lies inside its hot folder").arg(name, other);
                return false;
            }
        }
    }
    return true;
}

} // namespace Daemon
