/*
 * Turns the files of one claimed task into results in the project's output folder. Run opens the
 * claim, makes sure the output folder exists and passes entry and files to one of four workers:
 * the PDF builder, the text converter, the recognition job or an external program. The workers
 * share no state beyond the cancel token and the sink, to which they report messages and progress.
 * The PDF is built under a hidden partial name and published at the end, while text files are
 * written one by one and taken back on cancellation. The token is polled between pages, files or
 * waits, so cancelling takes effect at the next such point.
 */
#include "DocumentJob.h"

#include "ClaimLayout.h"
#include "DocumentFiles.h"
#include "OcrJob.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImageReader>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QStringDecoder>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Daemon {

using namespace DocumentFiles;

namespace {

// An image with either side below this gets a warning but still becomes a page.
constexpr int TinyImagePixels = 64;
// Dots per inch of the PDF's drawing surface. It sets the pixel grid that pages are laid out on,
// not the page's physical size, which comes from the image.
constexpr int PdfResolution = 300;
// A file of exactly this size is still converted; one byte more makes it fail. The whole file is
// held in memory, first as bytes and then as decoded text.
constexpr qint64 MaxTextFileBytes = 256LL * 1024 * 1024;
// Caps what one external program can put into the task's log. Further output is still read and
// thrown away.
constexpr int MaxOutputLines = 1000;

} // namespace

// The access object lives until the chosen worker has returned, because the worker's paths depend
// on it. Nothing is created in the output folder before the claim has been opened.
pb::TaskStatus DocumentJob::Run(const ProjectConfig& project, const QString& claim, CancelToken& token,
                                const SyntheticJob::Sink& sink)
{
    // Held open while the work runs: the files are read through the claim
    // folder's descriptor, never through a link put in its place.
    ClaimLayout::ClaimAccess access;
    QString problem;
    if (!access.Open(project, claim, problem)) {
        sink.log(pb::LOG_KIND_ERROR, problem);
        return pb::TASK_STATUS_FAILED;
    }
    const QString entry = access.Entry();
    const QStringList files = access.Files();
    // mkpath also succeeds when the folder is already there, so repeated tasks pass through here
    // without effect.
    if (!QDir().mkpath(project.outputFolder)) {
        sink.log(pb::LOG_KIND_ERROR, QStringLiteral("Cannot create the output folder %1").arg(project.outputFolder));
        return pb::TASK_STATUS_FAILED;
    }
    sink.log(pb::LOG_KIND_INFO,
             QStringLiteral("Processing %1: %2 files").arg(QFileInfo(entry).fileName()).arg(files.size()));
    switch (project.processor) {
    case PK_Text:
        return NormalizeText(project, entry, files, token, sink);
    case PK_Ocr:
        return OcrJob::Run(project, entry, files, token, sink);
    case PK_Command: {
        // Another program cannot use this process's descriptors: it gets the
        // paths, checked for links right before.
        const QString claimed = ClaimLayout::ClaimedEntry(project, claim);
        // An empty entry means the claim can no longer be resolved by path, even though it was
        // opened above; the program is then not started.
        if (claimed.isEmpty()) {
            sink.log(pb::LOG_KIND_ERROR, QStringLiteral("The task's files are not in the work area %1 any more")
                                             .arg(ClaimLayout::ClaimFolder(project, claim)));
            return pb::TASK_STATUS_FAILED;
        }
        return RunCommand(project, claimed, ClaimLayout::ClaimedFiles(project, claim), token, sink);
    }
    // Any processor value other than the three above ends up as a plain PDF without recognition.
    default:
        return MakePdf(project, entry, files, token, sink);
    }
}

// Builds one PDF page per image into a partial file, then renames it. An unreadable page does not
// stop the loop, so the log names each bad page in one run, but a single one is enough to discard
// the PDF.
pb::TaskStatus DocumentJob::MakePdf(const ProjectConfig& project, const QString& entry, const QStringList& files,
                                    CancelToken& token, const SyntheticJob::Sink& sink)
{
    const QStringList pages = PageImages(entry, files, sink);
    if (pages.isEmpty()) {
        sink.log(pb::LOG_KIND_ERROR, QStringLiteral("There is no image to put into a PDF"));
        return pb::TASK_STATUS_FAILED;
    }
    // A folder keeps its full name, since a dot in it is no extension: the folder "invoice.v2"
    // gives "invoice.v2.pdf". A single file loses its last suffix: "invoice.v2.tif" gives the same
    // name.
    const QString baseName =
        QFileInfo(entry).isDir() ? QFileInfo(entry).fileName() : QFileInfo(entry).completeBaseName();
    // The name is chosen before the work starts and may be taken by the time it ends. Publish then
    // fails rather than replacing the other file.
    const QString target = ClaimLayout::FreeName(project.outputFolder, baseName + QStringLiteral(".pdf"));
    // For the target "Scan.pdf" this is ".Scan.pdf.part" in the same folder, so publishing is a
    // rename inside one folder and the unfinished file stays hidden under its leading dot.
    const QString partial =
        project.outputFolder + QStringLiteral("/.") + QFileInfo(target).fileName() + QStringLiteral(".part");
    Progress(sink, 0, static_cast<int>(pages.size()));
    bool failed = false;
    QFile partialFile;
    if (!CreateNew(partialFile, partial)) {
        sink.log(pb::LOG_KIND_ERROR,
                 QStringLiteral("Cannot write %1: %2").arg(partial, QString::fromLocal8Bit(std::strerror(errno))));
        return pb::TASK_STATUS_FAILED;
    }
    {
        // The inner scope makes the writer and painter go away before the partial file is closed
        // and renamed. The writer holds a pointer to that file, which therefore has to be declared
        // outside.
        QPdfWriter writer(&partialFile);
        writer.setResolution(PdfResolution);
        writer.setCreator(QStringLiteral("Docuvane processing station"));
        writer.setTitle(baseName);
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter painter;
        int done = 0;
        for (const QString& page : pages) {
            // A zero wait serves as a poll: false means the task was cancelled. The partial file
            // is deleted before returning, so no half-built PDF stays behind.
            if (!token.SleepFor(0)) {
                painter.end();
                QFile::remove(partial);
                sink.log(pb::LOG_KIND_WARNING,
                         QStringLiteral("Processing cancelled at page %1 of %2").arg(done + 1).arg(pages.size()));
                return pb::TASK_STATUS_CANCELED;
            }
            const qint64 started = QDateTime::currentMSecsSinceEpoch();
            QFile pageFile;
            QImageReader reader;
            // When the open fails the reader gets no device, so read() returns a null image and
            // the page is reported by the same branch as a damaged one.
            if (OpenToRead(pageFile, page))
                reader.setDevice(&pageFile);
            // Applies the orientation stored in the file, such as that of a phone photo. Width and
            // height below are then those of the upright image.
            reader.setAutoTransform(true);
            const QImage image = reader.read();
            const QString name = Relative(entry, page);
            if (image.isNull()) {
                sink.log(pb::LOG_KIND_ERROR,
                         QStringLiteral("Page %1: cannot read %2: %3").arg(done + 1).arg(name, reader.errorString()));
                // Remembered until after the loop, where it discards the PDF. The page still
                // counts as done, so progress reaches the total.
                failed = true;
                ++done;
                Progress(sink, done, static_cast<int>(pages.size()));
                continue;
            }
            if (image.width() < TinyImagePixels || image.height() < TinyImagePixels)
                sink.log(pb::LOG_KIND_WARNING, QStringLiteral("Page %1: %2 is a tiny image (%3 x %4 pixels)")
                                                   .arg(done + 1)
                                                   .arg(name)
                                                   .arg(image.width())
                                                   .arg(image.height()));
            // The page takes the image's physical size; without a plausible
            // resolution the image is fitted to A4.
            const double dpi = image.dotsPerMeterX() * 0.0254;
            // Holds when the resolution is outside 50 to 2400 dpi. Otherwise, 11811 dots per metre
            // times 0.0254 is about 300 dpi, and an image of 2480 x 3508 pixels becomes a page of
            // about 8.27 x 11.69 inches.
            QPageSize pageSize(QPageSize::A4);
            if (dpi >= 50 && dpi <= 2400) {
                pageSize = QPageSize(QSizeF(image.width() / dpi, image.height() / dpi), QPageSize::Inch);
            } else {
                sink.log(pb::LOG_KIND_WARNING,
                         QStringLiteral("Page %1: %2 has no usable resolution; the page size is unknown, A4 assumed")
                             .arg(done + 1)
                             .arg(name));
            }
            // Has to come before begin() or newPage(): the size applies to the page that is
            // started next, not to one already open.
            writer.setPageSize(pageSize);
            // begin() opens the first page itself, so newPage() is called from the second drawn
            // page on; otherwise the PDF would start with a blank one. If image 1 was unreadable,
            // done is already 1 at image 2 but the painter is still inactive, and begin() is
            // rightly chosen.
            if (done == 0 || !painter.isActive()) {
                if (!painter.isActive() && !painter.begin(&writer)) {
                    sink.log(pb::LOG_KIND_ERROR, QStringLiteral("Cannot write %1").arg(partial));
                    return pb::TASK_STATUS_FAILED;
                }
            } else {
                writer.newPage();
            }
            // Read after the page has started, because the size in dots differs from page to page.
            const QRect area(0, 0, writer.width(), writer.height());
            // Scales to the largest size that fits, then centres it. A square image on a page of
            // 2480 x 3508 dots becomes 2480 x 2480 and starts (3508 - 2480) / 2 = 514 dots from
            // the top.
            const QSize fitted = image.size().scaled(area.size(), Qt::KeepAspectRatio);
            painter.drawImage(
                QRect(QPoint((area.width() - fitted.width()) / 2, (area.height() - fitted.height()) / 2), fitted),
                image);
            ++done;
            sink.log(pb::LOG_KIND_INFO, QStringLiteral("Page %1 of %2: %3, %4 x %5 pixels (%6 ms)")
                                            .arg(done)
                                            .arg(pages.size())
                                            .arg(name)
                                            .arg(image.width())
                                            .arg(image.height())
                                            .arg(QDateTime::currentMSecsSinceEpoch() - started));
            Progress(sink, done, static_cast<int>(pages.size()));
        }
        // The painter was never started if no image could be read. Ending it writes the closing
        // part of the PDF, which must be in the file before it is renamed.
        if (painter.isActive())
            painter.end();
    }
    if (failed) {
        QFile::remove(partial);
        sink.log(pb::LOG_KIND_ERROR, QStringLiteral("No PDF written: some pages could not be read"));
        return pb::TASK_STATUS_FAILED;
    }
    // Flushes what QFile still buffers; renaming first would show an incomplete file under the
    // final name.
    partialFile.close();
    if (!Publish(partial, target)) {
        QFile::remove(partial);
        sink.log(pb::LOG_KIND_ERROR, QStringLiteral("Cannot write %1").arg(target));
        return pb::TASK_STATUS_FAILED;
    }
    sink.log(pb::LOG_KIND_INFO, QStringLiteral("%1 written, %2 pages").arg(target).arg(pages.size()));
    return pb::TASK_STATUS_SUCCEEDED;
}

// Converts each file on its own: a bad one marks the task as failed while the loop goes on with
// the rest. Files already converted stay in place after such a failure; cancellation is what
// removes them.
pb::TaskStatus DocumentJob::NormalizeText(const ProjectConfig& project, const QString& entry, const QStringList& files,
                                          CancelToken& token, const SyntheticJob::Sink& sink)
{
    const bool batch = QFileInfo(entry).isDir();
    // A batch gets a folder of its own, in which its inner structure is repeated. A single file
    // goes straight into the output folder.
    const QString targetRoot =
        batch ? ClaimLayout::FreeName(project.outputFolder, QFileInfo(entry).fileName()) : project.outputFolder;
    // A batch's folder is new: made here, so that nothing planted is written through.
    if (batch && mkdir(QFile::encodeName(targetRoot).constData(), 0755) != 0) {
        sink.log(pb::LOG_KIND_ERROR, QStringLiteral("Cannot create the folder %1: %2")
                                         .arg(targetRoot, QString::fromLocal8Bit(std::strerror(errno))));
        return pb::TASK_STATUS_FAILED;
    }
    int done = 0;
    bool failed = false;
    const int total = static_cast<int>(files.size());
    // Needed for a single file, whose target lies directly in the shared output folder: there the
    // files must be removed by name, as the folder itself has to stay.
    QStringList written;
    Progress(sink, 0, total);
    for (const QString& file : files) {
        if (!token.SleepFor(0)) {
            // A cancelled task leaves no result behind, not even a part of one.
            for (const QString& path : written)
                QFile::remove(path);
            if (batch)
                QDir(targetRoot).removeRecursively();
            sink.log(pb::LOG_KIND_WARNING, QStringLiteral("Processing cancelled at file %1 of %2; the files written "
                                                          "before are removed")
                                               .arg(done + 1)
                                               .arg(total));
            return pb::TASK_STATUS_CANCELED;
        }
        const QString name = Relative(entry, file);
        // Counted before the work so that each continue below reports the right progress. The
        // cancellation message above runs before this step and therefore adds one itself.
        ++done;
        QFile input(file);
        // The size is asked by name before opening, so an oversized file is turned away without
        // being read into memory.
        if (input.size() > MaxTextFileBytes || !OpenToRead(input, file)) {
            sink.log(pb::LOG_KIND_ERROR, QStringLiteral("%1: cannot read it: %2")
                                             .arg(name, input.size() > MaxTextFileBytes ? QStringLiteral("too large")
                                                                                        : input.errorString()));
            failed = true;
            Progress(sink, done, total);
            continue;
        }
        const QByteArray bytes = input.readAll();
        QString text;
        // Looks for a byte order mark: FF FE at the start, for example, selects little-endian
        // UTF-16. Without a mark, or with that of UTF-8, the strict UTF-8 attempt below is made.
        const std::optional<QStringConverter::Encoding> marked = QStringConverter::encodingForData(bytes);
        if (marked && *marked != QStringConverter::Utf8) {
            QStringDecoder decoder(*marked);
            text = decoder.decode(bytes);
            sink.log(pb::LOG_KIND_INFO, QStringLiteral("%1: converted from %2")
                                            .arg(name, QLatin1String(QStringConverter::nameForEncoding(*marked))));
        } else {
            QStringDecoder utf8(QStringConverter::Utf8);
            text = utf8.decode(bytes);
            // Latin-1 gives each byte a character, so this fallback cannot fail. The bytes E9 20
            // are invalid as UTF-8 and become "é" and a space. The warning is there because the
            // text may really be in another 8-bit encoding.
            if (utf8.hasError()) {
                text = QString::fromLatin1(bytes);
                sink.log(pb::LOG_KIND_WARNING, QStringLiteral("%1 is not UTF-8; read as Latin-1").arg(name));
            }
        }
        // Tested on the decoded text, not on the bytes: plain letters in UTF-16 contain zero
        // bytes, so a test on the raw data would reject valid files.
        if (text.contains(QChar(0))) {
            sink.log(pb::LOG_KIND_ERROR, QStringLiteral("%1 is not a text file").arg(name));
            failed = true;
            Progress(sink, done, total);
            continue;
        }
        // Drops a byte order mark that survived decoding, so the output begins with the text
        // itself.
        if (text.startsWith(QChar(0xFEFF)))
            text.remove(0, 1);
        // Pairs of CR and LF become LF; a CR standing alone is kept.
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        // Cuts the entry's path off the front, which requires that each file path begins with it.
        // With the entry "/w/batch", the file "/w/batch/a/b.txt" leaves "/a/b.txt", slash
        // included, to append to the new folder.
        const QString target = batch ? targetRoot + file.mid(entry.size())
                                     : ClaimLayout::FreeName(project.outputFolder, QFileInfo(file).fileName());
        // Makes the subfolders of a batch on the way; a failure here shows up as a write error
        // just below.
        QDir().mkpath(QFileInfo(target).absolutePath());
        QString writeError;
        if (!WriteNew(target, text.toUtf8(), writeError)) {
            sink.log(pb::LOG_KIND_ERROR, QStringLiteral("Cannot write %1: %2").arg(target, writeError));
            failed = true;
        } else {
            written << target;
            sink.log(pb::LOG_KIND_INFO, QStringLiteral("File %1 of %2: %3 written as UTF-8 (%4 characters)")
                                            .arg(done)
                                            .arg(total)
                                            .arg(name)
                                            .arg(text.size()));
        }
        Progress(sink, done, total);
    }
    // With no files the loop never runs and failed stays false, so without this check an empty
    // entry would count as succeeded.
    if (total == 0) {
        sink.log(pb::LOG_KIND_ERROR, QStringLiteral("There is no file to convert"));
        return pb::TASK_STATUS_FAILED;
    }
    return failed ? pb::TASK_STATUS_FAILED : pb::TASK_STATUS_SUCCEEDED;
}

// Builds the argument list, then loops in steps of up to 100 ms in which output is logged and
// cancellation and time limit are checked. The result rests on the exit code; what the program
// wrote is not examined.
pb::TaskStatus DocumentJob::RunCommand(const ProjectConfig& project, const QString& entry, const QStringList& files,
                                       CancelToken& token, const SyntheticJob::Sink& sink)
{
    // The program and its arguments come from the configuration only; the
    // file paths are separate arguments, never parsed by a shell.
    const QString program = project.command.value(0);
    QStringList arguments;
    bool filesPlaced = false;
    // Starts at 1 because element 0 is the program.
    for (qsizetype i = 1; i < project.command.size(); ++i) {
        const QString& argument = project.command[i];
        // Replaced when it is the whole argument, giving one argument per file; inside a longer
        // argument it stays as written. The command "conv {files} -o {output}" with two files
        // becomes "conv", the two paths, "-o" and the folder.
        if (argument == QLatin1String("{files}")) {
            arguments << files;
            filesPlaced = true;
        } else {
            QString expanded = argument;
            expanded.replace(QLatin1String("{output}"), project.outputFolder);
            expanded.replace(QLatin1String("{name}"), QFileInfo(entry).fileName());
            arguments << expanded;
        }
    }
    // A command without the placeholder gets the files at its end.
    if (!filesPlaced)
        arguments << files;
    const int total = static_cast<int>(files.size());
    Progress(sink, 0, total);
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setWorkingDirectory(project.outputFolder);
    // A program that reads its input sees the end at once instead of waiting until the time limit.
    process.setStandardInputFile(QProcess::nullDevice());
    // It dies with the station: a result it wrote after would contradict
    // the failure the server records for a station that went away.
    process.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
    // The parent-death signal set above is tied to the thread that starts the child. This thread
    // stays in the loop below until the program has ended or been killed.
    process.start();
    if (!process.waitForStarted(10000)) {
        sink.log(pb::LOG_KIND_ERROR, QStringLiteral("Cannot start %1: %2").arg(program, process.errorString()));
        return pb::TASK_STATUS_FAILED;
    }
    sink.log(pb::LOG_KIND_INFO, QStringLiteral("Started %1 with %2 files").arg(program).arg(total));
    QElapsedTimer timer;
    timer.start();
    int lines = 0;
    QByteArray pendingOutput;
    // Logs the complete lines and keeps an unfinished one for the next call, so a line split
    // between two reads appears once and whole. With all set, a last line without a newline is
    // logged too.
    auto drain = [&](bool all) {
        pendingOutput += process.readAllStandardOutput();
        qsizetype end;
        while ((end = pendingOutput.indexOf('\n')) >= 0 || (all && !pendingOutput.isEmpty())) {
            const QByteArray line = end >= 0 ? pendingOutput.left(end) : pendingOutput;
            pendingOutput.remove(0, end >= 0 ? end + 1 : pendingOutput.size());
            // Blank lines are not logged but do count towards the limit.
            if (++lines <= MaxOutputLines && !line.trimmed().isEmpty())
                sink.log(pb::LOG_KIND_INFO, QString::fromUtf8(line.trimmed()));
        }
    };
    // False means either that 100 ms have passed or that the process had already ended; the state
    // check at the bottom of the loop tells the two apart and prevents endless waiting.
    while (!process.waitForFinished(100)) {
        drain(false);
        if (!token.SleepFor(0)) {
            // After the kill, up to 5 s are given for the process to end, so that it normally no
            // longer writes when the cancellation is reported.
            process.kill();
            process.waitForFinished(5000);
            sink.log(pb::LOG_KIND_WARNING, QStringLiteral("%1 stopped: the task was cancelled").arg(program));
            return pb::TASK_STATUS_CANCELED;
        }
        // Widened before multiplying: 3000000 s is 3000000000 ms, more than a 32-bit int holds.
        if (timer.elapsed() > qint64(project.timeoutSeconds) * 1000) {
            process.kill();
            process.waitForFinished(5000);
            sink.log(pb::LOG_KIND_ERROR, QStringLiteral("%1 did not finish within %2 s and was stopped")
                                             .arg(program)
                                             .arg(project.timeoutSeconds));
            return pb::TASK_STATUS_FAILED;
        }
        if (process.state() == QProcess::NotRunning)
            break;
    }
    // Fetches what arrived between the last round and the end of the process.
    drain(true);
    // The error stream is read once, at the end, and its last 2000 bytes are logged, where the
    // final message normally stands. Text there is a warning and does not fail the task.
    const QByteArray errors = process.readAllStandardError().right(2000).trimmed();
    if (!errors.isEmpty())
        sink.log(pb::LOG_KIND_WARNING, QStringLiteral("%1 reported: %2").arg(program, QString::fromUtf8(errors)));
    // The exit status comes first because the exit code has no meaning after a crash.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        sink.log(pb::LOG_KIND_ERROR,
                 process.exitStatus() != QProcess::NormalExit
                     ? QStringLiteral("%1 crashed").arg(program)
                     : QStringLiteral("%1 ended with exit code %2").arg(program).arg(process.exitCode()));
        return pb::TASK_STATUS_FAILED;
    }
    // The program tells nothing about single files, so progress goes from 0 to the total in one
    // step.
    Progress(sink, total, total);
    sink.log(pb::LOG_KIND_INFO, QStringLiteral("%1 finished in %2 ms").arg(program).arg(timer.elapsed()));
    return pb::TASK_STATUS_SUCCEEDED;
}

} // namespace Daemon
