#pragma once
// What the processors share about files: inputs opened without following a
// link, outputs created exclusively and published by a rename that replaces
// nothing, the page images of an entry, and progress counted in pages.

#include "SyntheticJob.h"

#include <QFile>
#include <QString>
#include <QStringList>

namespace Daemon::DocumentFiles {

// Opens a file to read without following a link in its place.
bool OpenToRead(QFile& file, const QString& path);
// A new file of the output folder: created exclusively (a link or file
// planted at its name is refused, never followed or replaced).
bool CreateNew(QFile& file, const QString& path);
// Moves a finished partial file to its name; an entry there is never replaced.
bool Publish(const QString& partial, const QString& target);
// Writes bytes into a new file at target through a partial file beside it.
bool WriteNew(const QString& target, const QByteArray& bytes, QString& error);
// A file of the entry as the log names it: the entry's name and the path inside it.
QString Relative(const QString& entry, const QString& file);
void Progress(const SyntheticJob::Sink& sink, int done, int total);
bool IsImage(const QString& path);
// The entry's image files; the others are skipped with a warning.
QStringList PageImages(const QString& entry, const QStringList& files, const SyntheticJob::Sink& sink);

} // namespace Daemon::DocumentFiles
