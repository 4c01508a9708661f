// Text recognition: scanned pages of known text through the "ocr" processor,
// the text layer read back with pdftotext, bad input, cancelling, the engines
// kept per executor, and a missing language found at start.

#include "ServerTestSupport.h"

#include "DocumentFiles.h"
#include "OcrEngines.h"
#include "OcrJob.h"
#include "SampleDocuments.h"
#include "StationProjects.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSaveFile>
#include <QtEndian>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace Daemon;

namespace {

// Runs drawn pages of known text through recognition and measures what comes back. Most tests call
// OcrJob::Run directly through Recognise, which gathers its progress and log callbacks into an
// Outcome; a count of -1 there means no progress was reported. The first and last tests start
// daemons inside the test process instead, with the projects handed over through StationProjects
// before the station starts. Failed and cancelled runs are judged by their messages, by the pages
// done and by an output folder that stays empty.
struct Outcome {
    pb::TaskStatus status = pb::TASK_STATUS_FAILED;
    QStringList infos, warnings, errors;
    int lastDone = -1, lastLeft = -1;
};

// Creates both folders as well, since the tests put scans straight into the hot folder and look
// for results in the output folder. A test that needs more, such as minConfidence or taskType,
// sets it on the returned copy, after Complete() has run.
ProjectConfig OcrProject(const QString& root, QStringList languages = {QStringLiteral("eng")})
{
    ProjectConfig project;
    project.name = QStringLiteral("Scans");
    project.hotFolder = root + QStringLiteral("/in");
    project.outputFolder = root + QStringLiteral("/out");
    project.processor = PK_Ocr;
    project.languages = std::move(languages);
    project.Complete();
    QDir().mkpath(project.hotFolder);
    QDir().mkpath(project.outputFolder);
    return project;
}

// The processor on one entry of the hot folder, as a station runs it.
Outcome Recognise(const ProjectConfig& project, const QString& entry, CancelToken& token,
                  const std::function<void(int done)>& onProgress = {})
{
    Outcome run;
    SyntheticJob::Sink sink;
    // Keeps only the latest report, so after the run the two counts tell how far it got. The
    // callbacks refer to locals of this function and are valid only until it returns.
    sink.progress = [&](int, int done, int left) {
        run.lastDone = done;
        run.lastLeft = left;
        if (onProgress)
            onProgress(done);
    };
    // Whatever is neither an error nor a warning lands among the infos.
    sink.log = [&](pb::LogKind kind, const QString& text) {
        (kind == pb::LOG_KIND_ERROR ? run.errors : kind == pb::LOG_KIND_WARNING ? run.warnings : run.infos) << text;
    };
    QStringList files;
    // A folder is one task made of its files, sorted by name so that their order is fixed;
    // subfolders and hidden files are not listed.
    if (QFileInfo(entry).isDir()) {
        for (const QString& name : QDir(entry).entryList(QDir::Files, QDir::Name))
            files << entry + QLatin1Char('/') + name;
    } else {
        files << entry;
    }
    run.status = OcrJob::Run(project, entry, files, token, sink);
    return run;
}

Outcome Recognise(const ProjectConfig& project, const QString& entry)
{
    CancelToken token;
    return Recognise(project, entry, token);
}

// QSaveFile writes to a temporary file and renames it on commit, so the path never shows half a
// file. A failed ASSERT ends this helper only, not the test that called it.
void Write(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    ASSERT_TRUE(file.commit());
}

// The final "-" sends the text to standard output, where a form feed follows each page. A missing
// program, a timeout or an error exit gives an empty string, which the caller notices as a wrong
// number of pages.
QString PdfText(const QString& pdf)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"),
                  {QStringLiteral("-raw"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Line breaks and runs of spaces become one space, so a different layout of the same words does
// not count as an error.
QString Words(QString text)
{
    return text.replace(QRegularExpression(QStringLiteral("\\s+")), QStringLiteral(" ")).trimmed();
}

// In the text layer's order (-raw): pdftotext's own reading order may swap
// words of lines that a skewed scan tilts.
// 1 - edit distance / length of the expected text, over characters.
double CharacterAccuracy(const QString& expected, const QString& found)
{
    const QString a = Words(expected), b = Words(found);
    // Two rows of the edit distance table are enough: previous holds the distances from the first
    // i - 1 expected characters to each prefix of the found text. Expected "abcd" and found "abxd"
    // differ by one substitution, giving 1 - 1/4 = 0.75. Much surplus text can push the result
    // below zero.
    std::vector<int> previous(b.size() + 1), current(b.size() + 1);
    for (qsizetype j = 0; j <= b.size(); ++j)
        previous[j] = static_cast<int>(j);
    for (qsizetype i = 1; i <= a.size(); ++i) {
        current[0] = static_cast<int>(i);
        for (qsizetype j = 1; j <= b.size(); ++j)
            current[j] = std::min({previous[j] + 1, current[j - 1] + 1, previous[j - 1] + (a[i - 1] != b[j - 1])});
        // After the swap the finished row is in previous, which is why the result is read from
        // there and not from current.
        std::swap(previous, current);
    }
    // An empty expected text counts as 0, which avoids a division by zero and makes such a page
    // miss the required accuracy.
    return a.isEmpty() ? 0 : 1.0 - double(previous[b.size()]) / a.size();
}

// A BMP header for a page of width x height pixels, without the pixels.
QByteArray BmpHeader(qint32 width, qint32 height)
{
    // 14 bytes of file header and 40 of information header; fields not set below stay zero.
    QByteArray bytes(54, '\0');
    // BMP numbers are little-endian: 20000 is 0x4e20 and is written as 20 4e 00 00.
    auto put = [&](int at, quint32 value, int size) {
        for (int i = 0; i < size; ++i)
            bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xff);
    };
    bytes[0] = 'B';
    bytes[1] = 'M';
    // Three bytes per pixel without row padding, which is exact when the row length is a multiple
    // of 4, as 3 x 20000 = 60000 is. For 20000 x 20000 the header claims 1200000054 bytes.
    put(2, 54 + 3u * width * height, 4);
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, static_cast<quint32>(width), 4);
    put(22, static_cast<quint32>(height), 4);
    put(26, 1, 2);
    put(28, 24, 2);
    // A little filler in place of the pixels: the file has 4150 bytes, whatever size its header
    // claims.
    bytes += QByteArray(4096, '\x7f');
    return bytes;
}

std::string Joined(const QStringList& texts)
{
    return texts.join(QLatin1Char('\n')).toStdString();
}

class OcrTest : public ::testing::Test {
protected:
    // The project list is shared by the whole process, and the folders it names are deleted with
    // the test.
    void TearDown() override { StationProjects::Set({}); }

    QTemporaryDir folder;
    // Must stay below folder: members are initialised in the order of their declaration, and this
    // one reads the folder's path.
    QString root = folder.path();
};

} // namespace

// The sample scans of make-samples through a station's hot folder: each
// becomes a PDF whose text layer is the drawn text, page by page, in English
// and German; the station keeps one engine per executor.
TEST_F(OcrTest, SampleScansBecomeSearchablePdfsWhoseTextIsTheDrawnText)
{
    QProcess samples;
    // The daemon's own program draws the samples and writes the text of each scan beside them, so
    // the expected text is what was really drawn.
    samples.start(ChildDaemon::Program(), {QStringLiteral("make-samples"), root + QStringLiteral("/samples")});
    ASSERT_TRUE(samples.waitForFinished(60000));
    ASSERT_EQ(samples.exitCode(), 0) << samples.readAllStandardError().toStdString();

    ServerConfig config;
    config.dataFolder = root + QStringLiteral("/data");
    config.scanIntervalMillis = 50;
    config.settleMillis = 100;
    ProjectConfig project = OcrProject(root, {QStringLiteral("deu"), QStringLiteral("eng")});
    project.taskType = 4;
    config.projects << project;
    pb::HotFolder hotFolder;
    hotFolder.set_project_name(project.name.toStdString());
    hotFolder.set_enabled(true);
    config.hotFolders << hotFolder;
    StationProjects::Set(config.projects);
    // The counter runs for the whole process and other tests add to it, so only the difference
    // from here on is judged.
    const int enginesBefore = OcrEngines::CreatedCount();
    // The station starts first because its location goes into the server's configuration.
    InProcessDaemon station(StationOptions(QStringLiteral("Station 1"), 2));
    ASSERT_TRUE(station.Start()) << station.Error().toStdString();
    config.AddStation(station.Location());
    InProcessDaemon server(ServerOptions(config));
    ASSERT_TRUE(server.Start()) << server.Error().toStdString();
    Client client(server.Target());

    const QStringList scans{QStringLiteral("letter-en.png"), QStringLiteral("brief-de.jpg"),
                            QStringLiteral("mixed-en-de.tif")};
    // A rename within the same temporary folder puts each scan into the hot folder complete, so it
    // cannot be picked up half written. All are moved before the first wait, which gives both
    // executors work at once.
    for (const QString& scan : scans)
        ASSERT_TRUE(QFile::rename(root + QStringLiteral("/samples/scans/") + scan,
                                  project.hotFolder + QLatin1Char('/') + scan));
    for (const QString& scan : scans) {
        SCOPED_TRACE(scan.toStdString());
        pb::Task task;
        ASSERT_TRUE(WaitFor(
            [&] {
                for (const pb::Task& candidate : client.Tasks()) {
                    // The comparison relies on the finished states being numbered from SUCCEEDED
                    // upwards. A failed task therefore ends the wait too, and the check after it
                    // shows its log at once instead of running into the timeout.
                    if (candidate.name() == scan.toStdString() &&
                        candidate.state().status() >= pb::TASK_STATUS_SUCCEEDED) {
                        task = candidate;
                        return true;
                    }
                }
                return false;
            },
            60000));
        ASSERT_EQ(task.state().status(), pb::TASK_STATUS_SUCCEEDED) << client.LogText(task.id());
        EXPECT_FALSE(task.state().has_warnings()) << client.LogText(task.id());
        const QString base = QFileInfo(scan).completeBaseName();
        QFile truth(root + QStringLiteral("/samples/scans-text/") + base + QStringLiteral(".txt"));
        ASSERT_TRUE(truth.open(QIODevice::ReadOnly));
        const QStringList expected = QString::fromUtf8(truth.readAll()).split(QLatin1Char('\f'));
        // The form feed after the last page would leave an empty part at the end, so empty parts
        // are dropped. A page recognised as empty may vanish with them and then shows as a wrong
        // page count.
        const QStringList found = PdfText(project.outputFolder + QLatin1Char('/') + base + QStringLiteral(".pdf"))
                                      .split(QLatin1Char('\f'), Qt::SkipEmptyParts);
        // Has to stop the test here: the loop below uses the index of the expected pages for the
        // found ones.
        ASSERT_EQ(found.size(), expected.size());
        EXPECT_EQ(task.state().done_count(), expected.size());
        EXPECT_EQ(task.state().left_count(), 0);
        // At 0.98 a page of 1000 characters may differ by at most 20 edits.
        for (qsizetype page = 0; page < expected.size(); ++page)
            EXPECT_GE(CharacterAccuracy(expected[page], found[page]), 0.98) << found[page].toStdString();
        // A log entry per page with its confidence.
        const pb::LogEntries log = client.Log(task.id(), {pb::LOG_KIND_INFO}, 0, 100);
        // The pattern allows one digit for page and count, so it fits samples of up to nine pages.
        int pageEntries = 0;
        for (const pb::LogEntry& entry : log.entries())
            pageEntries +=
                QString::fromStdString(entry.text())
                    .contains(QRegularExpression(QStringLiteral("^Page \\d of \\d: .*mean confidence \\d+ %")));
        EXPECT_EQ(pageEntries, expected.size()) << client.LogText(task.id());
    }
    EXPECT_EQ(QDir(project.outputFolder).entryList({QStringLiteral("*.pdf")}, QDir::Files).size(), scans.size());
    // Three tasks, two executors: at most two engines, made once each.
    EXPECT_LE(OcrEngines::CreatedCount() - enginesBefore, 2);
    server.Stop();
    station.Stop();
}

TEST_F(OcrTest, APageBelowTheProjectsMinimumConfidenceIsAWarning)
{
    ProjectConfig project = OcrProject(root);
    // Set so high that a slightly imperfect scan falls below it. The limit only adds a warning:
    // the task still succeeds and its PDF is written.
    project.minConfidence = 99;
    const QString text = SampleDocuments::PageText(QStringLiteral("eng"), 3, 4);
    ASSERT_TRUE(SampleDocuments::ScannedPage(text, 3)
                    .copy(0, 0, 2480, 900)
                    .save(project.hotFolder + QStringLiteral("/note.png")));
    const Outcome run = Recognise(project, project.hotFolder + QStringLiteral("/note.png"));
    ASSERT_EQ(run.status, pb::TASK_STATUS_SUCCEEDED) << Joined(run.errors);
    ASSERT_EQ(run.warnings.size(), 1) << Joined(run.warnings);
    // The measured percentage is left open, as it depends on the engine and its language data; the
    // rest of the message is matched from end to end.
    EXPECT_TRUE(run.warnings[0].contains(QRegularExpression(
        QStringLiteral("^Page 1 \\(note.png\\): mean word confidence \\d+ % is below the project's 99 %$"))))
        << Joined(run.warnings);
    EXPECT_TRUE(QFileInfo::exists(project.outputFolder + QStringLiteral("/note.pdf")));
}

// Each fails fast with the page and the cause named and leaves no PDF and no
// partial file behind.
TEST_F(OcrTest, BadInputFailsItsTaskWithAReadableErrorAndLeavesNothing)
{
    const ProjectConfig project = OcrProject(root);
    const QString in = project.hotFolder;
    QImage small(900, 300, QImage::Format_Grayscale8);
    small.fill(255);
    const QByteArray tiff = SampleDocuments::MultiPageTiff({small, small});
    // Only the first quarter of the bytes is kept, and the case expects the failure while the
    // header is read, before any recognition.
    Write(in + QStringLiteral("/cut.tif"), tiff.left(tiff.size() / 4));
    QImage dot(1, 1, QImage::Format_RGB32);
    dot.fill(Qt::black);
    ASSERT_TRUE(dot.save(in + QStringLiteral("/dot.png")));
    // The size has to be judged from the header alone, as the file holds almost none of the 400
    // million pixels it declares.
    Write(in + QStringLiteral("/huge.bmp"), BmpHeader(20000, 20000));
    // The name says PNG but the content is text, so the check has to look at the bytes and not at
    // the suffix.
    Write(in + QStringLiteral("/letter.png"), "Dear customer, this is not an image.\n");
    QDir().mkpath(in + QStringLiteral("/notes"));
    Write(in + QStringLiteral("/notes/readme.txt"), "text\n");
    struct Case {
        const char* entry;
        const char* error;
    };
    const Case cases[] = {
        {"cut.tif", "Page 1 of 1 (cut.tif): its header cannot be read"},
        {"dot.png", "Page 1 of 1 (dot.png): 1 x 1 pixels is too small to hold text"},
        {"huge.bmp", "Page 1 of 1 (huge.bmp): 20000 x 20000 pixels is larger than a page may be"},
        {"letter.png", "Page 1 of 1 (letter.png): it is not a PNG, JPEG, TIFF or BMP image"},
        {"notes", "There is no image to recognise"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        const Outcome run = Recognise(project, in + QLatin1Char('/') + QLatin1String(c.entry));
        EXPECT_EQ(run.status, pb::TASK_STATUS_FAILED);
        // One cause gives one error, without follow-up messages.
        ASSERT_EQ(run.errors.size(), 1) << Joined(run.errors);
        EXPECT_TRUE(run.errors[0].startsWith(QLatin1String(c.error))) << run.errors[0].toStdString();
        // Hidden entries are listed too, so a partial file under a dot name would be found; "."
        // and ".." are left out because they would make each folder look filled. The cases share
        // this folder, so a leftover also fails those after it.
        EXPECT_TRUE(
            QDir(project.outputFolder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
    }
}

// A multi-page TIFF cut short fails at the page that is missing, not as a
// shorter PDF.
TEST_F(OcrTest, ATruncatedMultiPageTiffFailsNamingTheMissingPage)
{
    const ProjectConfig project = OcrProject(root);
    const QImage page =
        SampleDocuments::ScannedPage(SampleDocuments::PageText(QStringLiteral("eng"), 4, 3), 4).copy(0, 0, 2480, 700);
    const QByteArray tiff = SampleDocuments::MultiPageTiff({page, page});
    // The two pages are the same image, so three quarters of the file is roughly the whole first
    // page and half of the second.
    Write(project.hotFolder + QStringLiteral("/scan.tif"), tiff.left(tiff.size() * 3 / 4));
    const Outcome run = Recognise(project, project.hotFolder + QStringLiteral("/scan.tif"));
    EXPECT_EQ(run.status, pb::TASK_STATUS_FAILED);
    // The first page was recognised before the failure, and still no PDF with that page alone may
    // remain.
    EXPECT_EQ(run.lastDone, 1);
    ASSERT_EQ(run.errors.size(), 1);
    EXPECT_TRUE(run.errors[0].startsWith(QLatin1String("Page 2 of 2 (scan.tif page 2): ")))
        << run.errors[0].toStdString();
    EXPECT_TRUE(QDir(project.outputFolder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
}

// Cancelled while the first page is recognised: the engine stops inside the
// page and nothing is written.
TEST_F(OcrTest, CancelStopsWithinThePage)
{
    const ProjectConfig project = OcrProject(root);
    // A full page, not a strip as in the tests above: recognising it must take longer than the
    // delay before the cancel.
    const QImage page = SampleDocuments::ScannedPage(SampleDocuments::PageText(QStringLiteral("eng"), 5), 5);
    Write(project.hotFolder + QStringLiteral("/scan.tif"), SampleDocuments::MultiPageTiff({page, page}));
    CancelToken token;
    // Recognise blocks this thread until the job ends, so the cancel has to come from another one.
    std::thread canceller([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        token.Cancel();
    });
    const Outcome run = Recognise(project, project.hotFolder + QStringLiteral("/scan.tif"), token);
    // Joined before any check: the thread refers to the local token, and destroying a thread that
    // was not joined would end the whole program.
    canceller.join();
    EXPECT_EQ(run.status, pb::TASK_STATUS_CANCELED);
    // Progress was reported, but no page was finished: had the cancel waited for the end of the
    // page, this would be 1.
    EXPECT_EQ(run.lastDone, 0);
    EXPECT_TRUE(run.warnings.join(QString()).contains(QLatin1String("cancelled at page 1 of 2")));
    EXPECT_TRUE(QDir(project.outputFolder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
}

TEST_F(OcrTest, AMissingLanguageIsAConfigurationErrorAtStart)
{
    StationProjects::Set({OcrProject(root, {QStringLiteral("eng"), QStringLiteral("chi_tra_vert_x")})});
    InProcessDaemon station(StationOptions(QStringLiteral("Station 1"), 1));
    // The station refuses to start at all, so the problem shows before any task is sent to it.
    EXPECT_FALSE(station.Start());
    EXPECT_TRUE(station.Error().contains(QLatin1String("The project \"Scans\" recognises text")))
        << station.Error().toStdString();
    EXPECT_TRUE(station.Error().contains(QLatin1String("no language data for chi_tra_vert_x")));
    // The package name to install is derived from the language code, with hyphens in place of the
    // underscores.
    EXPECT_TRUE(station.Error().contains(QLatin1String("tesseract-ocr-chi-tra-vert-x")));
}
