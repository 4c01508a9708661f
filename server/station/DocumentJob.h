#pragma once
// The real work of a hot-folder task on a station: the images of a batch
// assembled into one PDF (one page per image), searchable through text
// recognition (OcrJob), text files normalised to UTF-8, or the project's
// external command. Results go to the project's output
// folder, written atomically into new files (never through a link planted
// there); the originals stay in the work area for the server to move once the
// task has finished.

#include "CancelToken.h"
#include "ProjectConfig.h"
#include "SyntheticJob.h"

namespace Daemon {

class DocumentJob {
public:
    // Runs on the calling thread; returns succeeded, failed or cancelled.
    static pb::TaskStatus Run(const ProjectConfig& project, const QString& claim, CancelToken& token,
                              const SyntheticJob::Sink& sink);

private:
    static pb::TaskStatus MakePdf(const ProjectConfig& project, const QString& entry, const QStringList& files,
                                  CancelToken& token, const SyntheticJob::Sink& sink);
    static pb::TaskStatus NormalizeText(const ProjectConfig& project, const QString& entry, const QStringList& files,
                                        CancelToken& token, const SyntheticJob::Sink& sink);
    static pb::TaskStatus RunCommand(const ProjectConfig& project, const QString& entry, const QStringList& files,
                                     CancelToken& token, const SyntheticJob::Sink& sink);
};

} // namespace Daemon
