#pragma once
// Text recognition of a hot-folder entry: its page images (each page of a
// multi-page TIFF too) become one searchable PDF, the images with an
// invisible text layer, written only when every page was read. Each page is
// logged with its mean word confidence; one below the project's minimum is a
// warning, one the engine cannot read fails the task.

#include "CancelToken.h"
#include "ProjectConfig.h"
#include "SyntheticJob.h"

namespace Daemon {

class OcrJob {
public:
    // Larger pages are refused before they are decoded (A3 at 600 dpi is 70
    // megapixels); smaller ones hold no text Tesseract could find.
    static constexpr qint64 MaxPagePixels = 100'000'000;
    static constexpr int MinPageSide = 10;

    static pb::TaskStatus Run(const ProjectConfig& project, const QString& entry, const QStringList& files,
                              CancelToken& token, const SyntheticJob::Sink& sink);
};

} // namespace Daemon
