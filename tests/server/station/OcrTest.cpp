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

struct Outcome {
    pb::TaskStatus status = pb::TASK_STATUS_FAILED;
    QStringList infos, warnings, errors;
    int lastDone = -1, lastLeft = -1;
};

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
    sink.progress = [&](int, int done, int left) {
        run.lastDone = done;
        run.lastLeft = left;
        if (onProgress)
            onProgress(done);
    };
    sink.log = [&](pb::LogKind kind, const QString& text) {
        (kind == pb::LOG_KIND_ERROR ? run.errors : kind == pb::LOG_KIND_WARNING ? run.warnings : run.infos) << text;
    };
    QStringList files;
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

void Write(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    ASSERT_TRUE(file.commit());
}

QString PdfText(const QString& pdf)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

QString Words(QString text)
{
    return text.replace(QRegularExpression(QStringLiteral("\\s+")), QStringLiteral(" ")).trimmed();
}

// 1 - edit distance / length of the expected text, over characters.
double CharacterAccuracy(const QString& expected, const QString& found)
{
    const QString a = Words(expected), b = Words(found);
    std::vector<int> previous(b.size() + 1), current(b.size() + 1);
    for (qsizetype j = 0; j <= b.size(); ++j)
        previous[j] = static_cast<int>(j);
    for (qsizetype i = 1; i <= a.size(); ++i) {
        current[0] = static_cast<int>(i);
        for (qsizetype j = 1; j <= b.size(); ++j)
            current[j] = std::min({previous[j] + 1, current[j - 1] + 1, previous[j - 1] + (a[i - 1] != b[j - 1])});
        std::swap(previous, current);
    }
    return a.isEmpty() ? 0 : 1.0 - double(previous[b.size()]) / a.size();
}

class OcrTest : public ::testing::Test {
protected:
    QTemporaryDir folder;
    QString root = folder.path();
};

} // namespace

TEST_F(OcrTest, ScansBecomeSearchablePdfsWhoseTextLayerMatchesTheDrawnText)
{
    const ProjectConfig project = OcrProject(root, {QStringLiteral("deu"), QStringLiteral("eng")});
    const QString english = SampleDocuments::PageText(QStringLiteral("eng"), 1, 12);
    const QString german = SampleDocuments::PageText(QStringLiteral("deu"), 2, 12);
    const QImage englishPage = SampleDocuments::ScannedPage(english, 1);
    const QImage germanPage = SampleDocuments::ScannedPage(german, 2);
    ASSERT_FALSE(englishPage.isNull());
    ASSERT_TRUE(englishPage.save(project.hotFolder + QStringLiteral("/letter.png")));
    Write(project.hotFolder + QStringLiteral("/brief.tif"), SampleDocuments::MultiPageTiff({germanPage, englishPage}));

    const Outcome png = Recognise(project, project.hotFolder + QStringLiteral("/letter.png"));
    EXPECT_EQ(png.status, pb::TASK_STATUS_SUCCEEDED) << png.errors.join(QLatin1Char('\n')).toStdString();
    const Outcome tiff = Recognise(project, project.hotFolder + QStringLiteral("/brief.tif"));
    ASSERT_EQ(tiff.status, pb::TASK_STATUS_SUCCEEDED) << tiff.errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(tiff.lastDone, 2);
    EXPECT_EQ(tiff.lastLeft, 0);
    EXPECT_TRUE(tiff.warnings.isEmpty()) << tiff.warnings.join(QLatin1Char('\n')).toStdString();
    const QStringList pageEntries = tiff.infos.filter(QRegularExpression(QStringLiteral("^Page \\d of 2: brief.tif page \\d, 2480 x 3508 pixels, \\d+ words, mean confidence \\d+ %")));
    EXPECT_EQ(pageEntries.size(), 2) << tiff.infos.join(QLatin1Char('\n')).toStdString();

    const QString letterText = PdfText(project.outputFolder + QStringLiteral("/letter.pdf"));
    const QStringList briefPages = PdfText(project.outputFolder + QStringLiteral("/brief.pdf")).split(QLatin1Char('\f'));
    ASSERT_GE(briefPages.size(), 2);
    EXPECT_GE(CharacterAccuracy(english, letterText), 0.98) << letterText.toStdString();
    EXPECT_GE(CharacterAccuracy(german, briefPages[0]), 0.98) << briefPages[0].toStdString();
    EXPECT_GE(CharacterAccuracy(english, briefPages[1]), 0.98) << briefPages[1].toStdString();
    EXPECT_TRUE(briefPages[0].contains(QStringLiteral("Grüßen")) || briefPages[0].contains(QStringLiteral("für")));
}
