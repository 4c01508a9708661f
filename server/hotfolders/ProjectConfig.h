#pragma once
// A project as the configuration file gives it: the hot folder the server
// watches, where results and originals go, the task type its tasks get and the
// processor a station runs for them.
//   {"name": "Invoices", "enabled": true, "test_project": false, "task_type": 0,
//    "hot_folder": "/srv/docuvane/in/invoices", "output_folder": "/srv/docuvane/out/invoices",
//    "processor": "pdf" | "text" | "ocr" | "command",
//    "languages": ["deu", "eng"], "min_confidence": 60,
//    "command": ["/usr/bin/ocr", "--out", "{output}", "{files}"], "timeout_seconds": 600}
// processed/ and failed/ lie beside the output folder unless "processed_folder"
// and "failed_folder" say otherwise.

#include "ConfigDocument.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

namespace Daemon {

enum TProcessorKind { PK_Pdf, PK_Text, PK_Command, PK_Ocr };

struct ProjectConfig {
    QString name;
    QString hotFolder;    // empty: a project without a watched folder
    QString outputFolder; // empty: the hot folder's sibling "output"
    QString processedFolder;
    QString failedFolder;
    int taskType = 0;
    TProcessorKind processor = PK_Pdf;
    QStringList command; // program first; {files}, {output} and {name} are replaced
    int timeoutSeconds = 600;
    QStringList languages{QStringLiteral("eng")}; // text recognition: Tesseract's language names, the first leads
    int minConfidence = 60;                       // a page recognised with less (mean word confidence) is a warning

    // The work area where claimed files wait while their task exists.
    QString WorkFolder() const;
    // Folders made absolute and the defaults filled in.
    void Complete();
    // false with a readable error. Relative folders are taken from baseFolder
    // (the configuration file's folder).
    static bool FromJson(const QJsonObject& object, ProjectConfig& project, QString& error,
                         const QString& baseFolder = QString());
    // The keys of a project in the configuration file, for the reader and the manual.
    static const QList<ConfigKey>& Keys();
    bool Validate(QString& error) const;
};

} // namespace Daemon
