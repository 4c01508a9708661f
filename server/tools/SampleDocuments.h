#pragma once
// Small documents for trying an installation out, drawn with Qt (no
// download): batches of page images in PNG, JPEG, TIFF and BMP, single images,
// a tiny one and an unreadable one, and text files in UTF-8, Latin-1 and
// UTF-16. Each batch folder appears at once (written under a dot name, then
// renamed), so the folder may be a hot folder.

#include <QString>
#include <QTextStream>

namespace Daemon {

class SampleDocuments {
public:
    // FOLDER/images/... and FOLDER/text/...; false with an error on out.
    static bool Write(const QString& folder, int batches, QTextStream& out);
    // Only the images of one batch, pages pages, into folder/name.
    static bool WriteImageBatch(const QString& folder, const QString& name, int pages, QString& error);
};

} // namespace Daemon
