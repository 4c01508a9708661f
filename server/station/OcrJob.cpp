/*
 * Recognises the text on a task's page images and writes them as one searchable PDF. Run counts
 * the pages first, borrows an engine and lets Tesseract's renderer write into a private folder,
 * adding each page right after its recognition. Decode checks format and dimensions before an
 * image is unpacked, so damaged or huge files end in a message rather than in heavy memory use.
 * The first page that fails ends the job without a PDF. When all are in, the file is checked for
 * its trailer, flushed to disk and renamed to its final name, and the private folder is deleted on
 * each way out.
 */
#include "OcrJob.h"

#include "ClaimLayout.h"
#include "DocumentFiles.h"
#include "OcrEngines.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSet>
#include <QtEndian>

#include <leptonica/allheaders.h>
#include <tesseract/baseapi.h>
#include <tesseract/ocrclass.h>
#include <tesseract/renderer.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Daemon {

using namespace DocumentFiles;

namespace {

// Stands in when the image states no resolution or one outside 50 to 2400 dpi.
constexpr int AssumedResolution = 300;
// Each file is read into memory as a whole before decoding, so this bounds the buffer for one
// file.
constexpr qint64 MaxFileBytes = 512LL * 1024 * 1024;

// Leptonica numbers its TIFF compressions in one run up to ZIP, with the JPEG variant apart from
// it, which is why that one is compared separately.
bool IsTiff(l_int32 format)
{
    return (format >= IFF_TIFF && format <= IFF_TIFF_ZIP) || format == IFF_TIFF_JPEG;
}

// An image file with the number of pages it is expected to hold. The count is at least 1, so Run's
// inner loop visits each file and can report its errors.
struct PageFile {
    QString path;
    int pages = 1;
};

// The pages of a TIFF, from its chain of directories read through the file's
// descriptor. A directory beyond the end (a file cut short) counts as a page
// too: it fails when it is read, rather than the document ending early.
int TiffPages(int fd)
{
    unsigned char header[8];
    // pread takes an explicit offset and leaves the descriptor's position alone. A file too short
    // for a header counts as one page, and decoding then gives the reason.
    if (pread(fd, header, 8, 0) != 8)
        return 1;
    // The caller has already checked for "II" or "MM", so the first letter settles the byte order
    // for all later reads.
    const bool little = header[0] == 'I';
    auto read16 = [&](const unsigned char* at) {
        return little ? qFromLittleEndian<quint16>(at) : qFromBigEndian<quint16>(at);
    };
    auto read32 = [&](const unsigned char* at) {
        return little ? qFromLittleEndian<quint32>(at) : qFromBigEndian<quint32>(at);
    };
    if (read16(header + 2) != 42)
        return 1; // BigTIFF and others: one page as far as this knows
    struct stat info {};
    if (fstat(fd, &info) != 0)
        return 1;
    // Offsets already visited. A damaged chain that points back to an earlier directory would
    // otherwise go round until the page cap.
    QSet<quint32> seen;
    int pages = 0;
    // Each directory is one page and ends with the offset of the next; an offset of 0 ends the
    // chain. The cap bounds the work on a file with an absurdly long chain.
    for (quint32 offset = read32(header + 4); offset != 0 && pages < 100000; ++pages) {
        unsigned char count[2];
        if (seen.contains(offset) || qint64(offset) + 2 > info.st_size || pread(fd, count, 2, offset) != 2)
            return pages + 1;
        seen.insert(offset);
        // A directory is a 2-byte entry count, 12 bytes per entry and a 4-byte link. At offset 8
        // with 10 entries the link is at 8 + 2 + 120 = 130. The sum is 64 bits wide because an
        // offset near the 32-bit limit would wrap round and pass the size check.
        const qint64 link = qint64(offset) + 2 + 12 * qint64(read16(count));
        unsigned char next[4];
        if (link + 4 > info.st_size || pread(fd, next, 4, link) != 4)
            return pages + 1;
        offset = read32(next);
    }
    // A header whose first offset is 0 gives no pages; returning 1 keeps the file in the job, so
    // it is reported instead of silently left out.
    return qMax(1, pages);
}

// The pages of each image; a multi-page TIFF counts each of them. Only the
// headers are read here.
QList<PageFile> CountPages(const QStringList& images)
{
    QList<PageFile> counted;
    for (const QString& path : images) {
        PageFile file{path, 1};
        // A file that cannot be opened, or is a link, keeps the count of 1. The error is then
        // raised in Run, where it can be logged with its page number.
        const int fd = open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd >= 0) {
            unsigned char magic[4];
            if (pread(fd, magic, 4, 0) == 4 &&
                ((magic[0] == 'I' && magic[1] == 'I') || (magic[0] == 'M' && magic[1] == 'M')))
                file.pages = TiffPages(fd);
            close(fd);
        }
        counted << file;
    }
    return counted;
}

// pixDestroy wants the address of the pointer; the by-value parameter provides one, and clearing
// it does not touch the smart pointer.
struct PixDeleter {
    void operator()(Pix* pix) const { pixDestroy(&pix); }
};
using PixPointer = std::unique_ptr<Pix, PixDeleter>;

// Page index of the file's bytes, its size checked from the header before it
// is decoded; null with the reason.
PixPointer Decode(const QByteArray& bytes, int index, QString& error)
{
    const auto* data = reinterpret_cast<const l_uint8*>(bytes.constData());
    const auto size = static_cast<size_t>(bytes.size());
    l_int32 format = IFF_UNKNOWN;
    // The format detection takes no length and looks at the first 12 bytes, so a shorter buffer
    // has to be refused before the call.
    if (bytes.size() < 12 || findFileFormatBuffer(data, &format) != 0 ||
        !(format == IFF_PNG || format == IFF_JFIF_JPEG || format == IFF_BMP || IsTiff(format))) {
        error = QStringLiteral("it is not a PNG, JPEG, TIFF or BMP image");
        return nullptr;
    }
    l_int32 width = 0, height = 0, bps = 0, spp = 0, resolution = 0, colormap = 0, compression = 0;
    bool header = false;
    if (IsTiff(format)) {
        // The index selects the directory, so each page of a TIFF is checked with its own
        // dimensions.
        header = readHeaderMemTiff(data, size, index, &width, &height, &bps, &spp, &resolution, &colormap,
                                   &compression) == 0;
    } else if (format == IFF_BMP) {
        // Leptonica reads a BMP's header by decoding it: the size is taken here.
        header = bytes.size() >= 26;
        // Width is at byte 18 and height at byte 22, four bytes each, hence the minimum of 26. The
        // height is negative when the rows are stored from top to bottom, so its absolute value is
        // used.
        if (header) {
            width = qFromLittleEndian<qint32>(data + 18);
            height = std::abs(qFromLittleEndian<qint32>(data + 22));
        }
    } else {
        header = pixReadHeaderMem(data, size, &format, &width, &height, &bps, &spp, &colormap) == 0;
    }
    if (!header || width <= 0 || height <= 0) {
        error = QStringLiteral("its header cannot be read (a damaged or truncated file?)");
        return nullptr;
    }
    // Widened before multiplying: 70000 x 70000 is 4900000000, which does not fit into 32 bits and
    // could slip under the limit after overflowing.
    if (qint64(width) * height > OcrJob::MaxPagePixels) {
        error = QStringLiteral("%1 x %2 pixels is larger than a page may be (%3 megapixels)")
                    .arg(width)
                    .arg(height)
                    .arg(OcrJob::MaxPagePixels / 1000000);
        return nullptr;
    }
    if (width < OcrJob::MinPageSide || height < OcrJob::MinPageSide) {
        error = QStringLiteral("%1 x %2 pixels is too small to hold text").arg(width).arg(height);
        return nullptr;
    }
    // The first full decoding, reached once the size limits have passed. Formats other than TIFF
    // hold one page here, so the index plays no part for them.
    PixPointer pix(IsTiff(format) ? pixReadMemTiff(data, size, index) : pixReadMem(data, size));
    if (!pix) {
        error = QStringLiteral("it cannot be decoded (a damaged or truncated file?)");
        return nullptr;
    }
    // The PDF takes no transparency: it is paper.
    if (pixGetSpp(pix.get()) == 4)
        pix.reset(pixRemoveAlpha(pix.get()));
    // Null at this point means that removing the transparency failed, as a failed decode has
    // already returned above.
    if (!pix)
        error = QStringLiteral("it cannot be converted");
    return pix;
}

// Called by Tesseract during recognition; true makes it stop. This lets a cancellation take effect
// in the middle of a page and not just between pages.
bool Cancelled(void* token, int)
{
    return !static_cast<CancelToken*>(token)->SleepFor(0);
}

// Tesseract's renderer opens its output by name: it writes into a folder of
// this process's own (mode 0700) in the output folder, so nothing planted
// there is followed; the finished file is then renamed into place.
class PrivateFolder {
public:
    bool Make(const QString& parent)
    {
        // mkdtemp replaces the X characters in this very buffer with a unique ending, so it must
        // be writable and is read back afterwards. On failure errno is left for the caller's
        // message.
        QByteArray pattern = QFile::encodeName(parent + QStringLiteral("/.docuvane-ocr-XXXXXX"));
        if (!mkdtemp(pattern.data()))
            return false;
        path = QFile::decodeName(pattern);
        return true;
    }
    ~PrivateFolder()
    {
        // The path is empty when Make failed or never ran. QDir takes an empty path as the current
        // directory, so without this check that directory would be deleted.
        if (!path.isEmpty())
            QDir(path).removeRecursively();
    }
    QString path;
};

// The renderer's file is complete once it ends with the trailer and is on disk.
bool Complete(const QString& path, QString& error)
{
    QFile file;
    if (!OpenToRead(file, path)) {
        error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    // The trailer "%%EOF" with a newline is 6 bytes, so the last 6 contain it with or without that
    // newline. A file cut off by a full disk lacks it.
    if (file.size() < 6 || !file.seek(file.size() - 6) || !file.read(6).contains("%%EOF")) {
        error = QStringLiteral("the PDF was not written to its end (is the disk full?)");
        return false;
    }
    // Forces the content to disk before the rename, so the final name does not appear ahead of its
    // data.
    if (fsync(file.handle()) != 0) {
        error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    return true;
}

} // namespace

// Order matters in the declarations as well: the engine, then the folder, then the renderer in its
// own scope. Destruction runs backwards, so the renderer closes its file before the folder is
// deleted, and the engine goes back last.
pb::TaskStatus OcrJob::Run(const ProjectConfig& project, const QString& entry, const QStringList& files,
                           CancelToken& token, const SyntheticJob::Sink& sink)
{
    const QList<PageFile> pageFiles = CountPages(PageImages(entry, files, sink));
    if (pageFiles.isEmpty()) {
        sink.log(pb::LOG_KIND_ERROR, QStringLiteral("There is no image to recognise"));
        return pb::TASK_STATUS_FAILED;
    }
    // Counts pages rather than files: two PNG files and a TIFF of three pages make 5.
    int total = 0;
    for (const PageFile& file : pageFiles)
        total += file.pages;
    Progress(sink, 0, total);
    QString error;
    // The lease is held to the end of the method and gives the engine back on each return path.
    OcrEngines::Lease engine = OcrEngines::Acquire(project.languages, error);
    if (!engine) {
        sink.log(pb::LOG_KIND_ERROR, error);
        return pb::TASK_STATUS_FAILED;
    }
    PrivateFolder folder;
    if (!folder.Make(project.outputFolder)) {
        sink.log(pb::LOG_KIND_ERROR, QStringLiteral("Cannot write into %1: %2")
                                         .arg(project.outputFolder, QString::fromLocal8Bit(std::strerror(errno))));
        return pb::TASK_STATUS_FAILED;
    }
    const QString baseName =
        QFileInfo(entry).isDir() ? QFileInfo(entry).fileName() : QFileInfo(entry).completeBaseName();
    // The renderer is given the name without a suffix and adds ".pdf" itself; the two names must
    // stay in step.
    const QString partial = folder.path + QStringLiteral("/document.pdf");
    // Started after the engine is ready, so loading language data does not use up the task's time
    // limit.
    QElapsedTimer timer;
    timer.start();
    const qint64 timeLimit = qint64(project.timeoutSeconds) * 1000;
    int done = 0;
    qint64 confidenceSum = 0;
    int confidencePages = 0;
    {
        // The data path is where the renderer finds the font for its invisible text layer. False
        // asks for the page images as well as the text.
        tesseract::TessPDFRenderer renderer(QFile::encodeName(folder.path + QStringLiteral("/document")).constData(),
                                            engine->GetDatapath(), false);
        if (!renderer.BeginDocument(baseName.toUtf8().constData())) {
            sink.log(pb::LOG_KIND_ERROR, QStringLiteral("Cannot write %1").arg(partial));
            return pb::TASK_STATUS_FAILED;
        }
        for (const PageFile& pageFile : pageFiles) {
            QFile input;
            // Read once per file and shared by its pages. An error is kept and not reported here,
            // so that the page loop can log it with page number and name.
            QByteArray bytes;
            QString readError;
            if (!OpenToRead(input, pageFile.path))
                readError = QStringLiteral("cannot open it: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
            else if (input.size() > MaxFileBytes)
                readError = QStringLiteral("the file is larger than %1 MB").arg(MaxFileBytes / (1024 * 1024));
            else if ((bytes = input.readAll()).size() != input.size())
                readError = QStringLiteral("cannot read it: %1").arg(input.errorString());
            input.close();
            for (int index = 0; index < pageFile.pages; ++index) {
                const QString name =
                    pageFile.pages > 1 ? QStringLiteral("%1 page %2").arg(Relative(entry, pageFile.path)).arg(index + 1)
                                       : Relative(entry, pageFile.path);
                // Logs the reason and yields the failed status, so that callers can return it
                // directly. At this point done is the number of finished pages, hence the + 1 for
                // the current one.
                const auto fail = [&](const QString& why) {
                    sink.log(pb::LOG_KIND_ERROR, QStringLiteral("Page %1 of %2 (%3): %4; no PDF written")
                                                     .arg(done + 1)
                                                     .arg(total)
                                                     .arg(name, why));
                    return pb::TASK_STATUS_FAILED;
                };
                if (!token.SleepFor(0)) {
                    sink.log(pb::LOG_KIND_WARNING,
                             QStringLiteral("Recognition cancelled at page %1 of %2").arg(done + 1).arg(total));
                    return pb::TASK_STATUS_CANCELED;
                }
                if (!readError.isEmpty())
                    return fail(readError);
                const qint64 started = timer.elapsed();
                // readError is known to be empty here, so it can take Decode's reason.
                const PixPointer pix = Decode(bytes, index, readError);
                if (!pix)
                    return fail(readError);
                const int width = pixGetWidth(pix.get());
                const int height = pixGetHeight(pix.get());
                const int dpi = pixGetYRes(pix.get());
                const bool knownResolution = dpi >= 50 && dpi <= 2400;
                if (!knownResolution)
                    sink.log(pb::LOG_KIND_WARNING,
                             QStringLiteral("Page %1 (%2) has no usable resolution; %3 dpi assumed")
                                 .arg(done + 1)
                                 .arg(name)
                                 .arg(AssumedResolution));
                // The resolution has to be set after the image, since it applies to the image
                // currently loaded.
                engine->SetImage(pix.get());
                engine->SetSourceResolution(knownResolution ? dpi : AssumedResolution);
                tesseract::ETEXT_DESC monitor;
                monitor.cancel = &Cancelled;
                monitor.cancel_this = &token;
                // Each page gets what is left of the whole task's time: with a limit of 600 s and
                // 590 s used, 10000 ms. The minimum of 1 keeps the value positive when the time is
                // already spent.
                monitor.set_deadline_msecs(static_cast<int32_t>(qMax<qint64>(1, timeLimit - timer.elapsed())));
                // A cancellation, a missed deadline and an engine failure all come back as
                // nonzero. The token is asked first, so a cancelled task is not logged as an
                // error.
                if (engine->Recognize(&monitor) != 0) {
                    if (!token.SleepFor(0)) {
                        sink.log(pb::LOG_KIND_WARNING,
                                 QStringLiteral("Recognition cancelled at page %1 of %2").arg(done + 1).arg(total));
                        return pb::TASK_STATUS_CANCELED;
                    }
                    return fail(monitor.deadline_exceeded()
                                    ? QStringLiteral("the task did not finish within %1 s").arg(project.timeoutSeconds)
                                    : QStringLiteral("the engine cannot recognise it"));
                }
                int words = 0;
                qint64 sum = 0;
                // The array ends with -1 and belongs to the caller, so the loop stops at the first
                // negative value and the memory is freed with delete[].
                if (int* confidences = engine->AllWordConfidences()) {
                    for (const int* at = confidences; *at >= 0; ++at, ++words)
                        sum += *at;
                    delete[] confidences;
                }
                // Uses the recognition result held by the engine, so it must run before the next
                // SetImage. The order of these calls is the page order of the PDF.
                if (!renderer.AddImage(engine.get()))
                    return fail(QStringLiteral("cannot add it to %1").arg(partial));
                ++done;
                // Whole-number division cuts off the fraction: confidences of 91 and 90 give 90.
                // The check avoids dividing by zero on a blank page.
                const int mean = words > 0 ? static_cast<int>(sum / words) : 0;
                // Blank pages stay out of the document's mean, and the others weigh the same
                // whatever their word count: pages with means of 90 and 70 give 80.
                if (words > 0) {
                    confidenceSum += mean;
                    ++confidencePages;
                }
                sink.log(pb::LOG_KIND_INFO, QStringLiteral("Page %1 of %2: %3, %4 x %5 pixels, %6 words, mean "
                                                           "confidence %7 % (%8 ms)")
                                                .arg(done)
                                                .arg(total)
                                                .arg(name)
                                                .arg(width)
                                                .arg(height)
                                                .arg(words)
                                                .arg(mean)
                                                .arg(timer.elapsed() - started));
                // A blank page has a mean of 0, so it is handled first to avoid a misleading
                // remark about low confidence. Both cases are warnings; the page stays in the PDF
                // and the task can still succeed.
                if (words == 0)
                    sink.log(pb::LOG_KIND_WARNING,
                             QStringLiteral("Page %1 (%2): no text recognised").arg(done).arg(name));
                else if (mean < project.minConfidence)
                    sink.log(pb::LOG_KIND_WARNING,
                             QStringLiteral("Page %1 (%2): mean word confidence %3 % is below the project's %4 %")
                                 .arg(done)
                                 .arg(name)
                                 .arg(mean)
                                 .arg(project.minConfidence));
                Progress(sink, done, total);
            }
        }
        // Writes the closing part of the PDF, including the trailer that Complete looks for.
        if (!renderer.EndDocument()) {
            sink.log(pb::LOG_KIND_ERROR, QStringLiteral("Cannot write %1").arg(partial));
            return pb::TASK_STATUS_FAILED;
        }
    }
    // The renderer is gone by now and its file closed, so the check below sees all of its bytes.
    // The final name is chosen only here, after the long part of the work.
    const QString target = ClaimLayout::FreeName(project.outputFolder, baseName + QStringLiteral(".pdf"));
    // Publish runs only on a complete file. If it fails itself, error is still empty and the
    // message takes its reason from errno.
    if (!Complete(partial, error) || !Publish(partial, target)) {
        sink.log(pb::LOG_KIND_ERROR,
                 QStringLiteral("Cannot write %1: %2")
                     .arg(target, error.isEmpty() ? QString::fromLocal8Bit(std::strerror(errno)) : error));
        return pb::TASK_STATUS_FAILED;
    }
    // The document's mean is given as 0 when no page had any words, which also avoids a division
    // by zero.
    sink.log(pb::LOG_KIND_INFO, QStringLiteral("%1 written, %2 pages, mean confidence %3 % (%4 ms)")
                                    .arg(target)
                                    .arg(total)
                                    .arg(confidencePages > 0 ? confidenceSum / confidencePages : 0)
                                    .arg(timer.elapsed()));
    return pb::TASK_STATUS_SUCCEEDED;
}

} // namespace Daemon
