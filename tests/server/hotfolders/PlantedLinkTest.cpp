// Links planted where the installation keeps its work (a claim folder, the
// work area, a claimed entry, processed/, the output's partial and final
// files) are refused and left alone: nothing outside is read, moved or
// written through them, at start-up recovery and in a run.

#include "ServerTestSupport.h"

#include "CancelToken.h"
#include "ClaimLayout.h"
#include "DocumentJob.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace Daemon;

namespace {

// A fixed id, so that the tests can plant things at a claim's place without claiming an entry
// first.
const QString Claim = QStringLiteral("0123456789abcdef0123456789abcdef");

// The folder outside stands for everything beyond the installation. It holds just secret.txt with
// a known content, so a file added, moved away or overwritten through a link shows up.
class PlantedLinkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = folder.path();
        outside = root + QStringLiteral("/outside");
        QDir().mkpath(outside);
        Write(outside + QStringLiteral("/secret.txt"), "secret");
        project.name = QStringLiteral("Docs");
        project.hotFolder = root + QStringLiteral("/in");
        project.outputFolder = root + QStringLiteral("/out");
        project.processedFolder = root + QStringLiteral("/processed");
        project.failedFolder = root + QStringLiteral("/failed");
        project.processor = PK_Text;
        project.Complete();
        // The work area and the output folder exist from the start. processed/ is not created, so
        // a case can put a link in its place.
        QDir().mkpath(project.WorkFolder());
        QDir().mkpath(project.outputFolder);
    }

    static void Write(const QString& path, const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // The target comes first, as in QFile::link. It need not exist, which the case with the
    // dangling link makes use of.
    static void Link(const QString& target, const QString& link)
    {
        QDir().mkpath(QFileInfo(link).absolutePath());
        ASSERT_TRUE(QFile::link(target, link)) << link.toStdString();
    }
    QString ClaimFolder() const { return ClaimLayout::ClaimFolder(project, Claim); }
    QStringList Names(const QString& path) const
    {
        // Hidden is needed for names that start with a dot, such as the work area, and System for
        // links whose target is missing. Without them a leftover could escape the comparisons.
        return QDir(path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
    }

    // Runs the job directly in this thread, without server or station. The texts of all log kinds
    // are collected in log, progress is ignored and the token is never cancelled.
    pb::TaskStatus Run(QStringList& log)
    {
        CancelToken token;
        SyntheticJob::Sink sink;
        sink.progress = [](int, int, int) {};
        sink.log = [&log](pb::LogKind, const QString& text) { log << text; };
        return DocumentJob::Run(project, Claim, token, sink);
    }

    QTemporaryDir folder;
    QString root;
    QString outside;
    ProjectConfig project;
};

TEST_F(PlantedLinkTest, LinksAreRefusedAndLeftAlone)
{
    // plant puts the link in place, check makes the calls that must refuse it, and the loop at the
    // end makes the checks common to all cases.
    struct Case {
        const char* what;
        std::function<void()> plant;
        QString link; // must still be there afterwards
        std::function<void()> check;
    };
    // Declared before the table because the cases hold references to it. The loop clears it for
    // each case.
    QStringList log;
    const Case cases[] = {
        {"a claim folder that is a link, at recovery", [&] { Link(outside, ClaimFolder()); }, ClaimFolder(),
         [&] {
             QStringList links;
             // The link is not among the claims but is reported in the second list, so a caller
             // can tell a refused link from no claim at all.
             EXPECT_TRUE(ClaimLayout::Claims(project, &links).isEmpty());
             EXPECT_EQ(links, QStringList{ClaimFolder()});
             QString error;
             EXPECT_FALSE(ClaimLayout::Unclaim(project, Claim, error));
             EXPECT_TRUE(error.contains(QLatin1String("symbolic link"))) << error.toStdString();
             // Nothing from the linked folder was returned to the hot folder: secret.txt would be
             // listed here.
             EXPECT_EQ(Names(project.hotFolder), QStringList{QStringLiteral(".docuvane-work")});
         }},
        {"a claim folder that is a link, in a run", [&] { Link(outside, ClaimFolder()); }, ClaimFolder(),
         [&] {
             EXPECT_EQ(Run(log), pb::TASK_STATUS_FAILED);
             EXPECT_TRUE(log.join(u'\n').contains(QLatin1String("symbolic link"))) << log.join(u'\n').toStdString();
             EXPECT_TRUE(Names(project.outputFolder).isEmpty());
         }},
        {"a claimed entry that is a link",
         [&] {
             // The claim folder is a real one this time and only the entry inside it is a link, so
             // a check of the folder alone would not be enough.
             QDir().mkpath(ClaimFolder());
             Link(outside + QStringLiteral("/secret.txt"), ClaimFolder() + QStringLiteral("/doc.txt"));
         },
         ClaimFolder() + QStringLiteral("/doc.txt"),
         [&] {
             EXPECT_EQ(Run(log), pb::TASK_STATUS_FAILED);
             EXPECT_TRUE(Names(project.outputFolder).isEmpty());
             QString error;
             EXPECT_FALSE(ClaimLayout::Unclaim(project, Claim, error));
             // Moving the entry on is refused just like returning it. The message checked next is
             // the one from this call, the last to use error.
             EXPECT_FALSE(ClaimLayout::Dispose(project, Claim, true, error));
             EXPECT_TRUE(error.contains(QLatin1String("symbolic link"))) << error.toStdString();
             EXPECT_TRUE(ClaimLayout::ClaimedEntry(project, Claim).isEmpty());
         }},
        {"the work area that is a link",
         [&] {
             // SetUp and the loop create a real work area, which has to make room for the link.
             QDir(project.WorkFolder()).removeRecursively();
             Link(outside, project.WorkFolder());
         },
         project.WorkFolder(),
         [&] {
             Write(project.hotFolder + QStringLiteral("/new.txt"), "new");
             QString claim;
             QString error;
             EXPECT_FALSE(ClaimLayout::Claim(project, QStringLiteral("new.txt"), claim, error));
             EXPECT_TRUE(error.contains(QLatin1String("symbolic link"))) << error.toStdString();
             // Refused before anything moved: the entry waits in the hot folder under its own
             // name.
             EXPECT_TRUE(QFile::exists(project.hotFolder + QStringLiteral("/new.txt")));
             QStringList links;
             ClaimLayout::Claims(project, &links);
             // Here the list names the work area itself and not a claim inside it.
             EXPECT_EQ(links, QStringList{project.WorkFolder()});
         }},
        {"processed/ that is a link",
         [&] {
             // The claim and its entry are real and only the destination is a link. A refusal must
             // leave the entry in its claim folder, so the original is not lost.
             Write(ClaimFolder() + QStringLiteral("/doc.txt"), "mine");
             Link(outside, project.processedFolder);
         },
         project.processedFolder,
         [&] {
             QString error;
             EXPECT_FALSE(ClaimLayout::Dispose(project, Claim, true, error));
             EXPECT_TRUE(error.contains(QLatin1String("symbolic link"))) << error.toStdString();
             EXPECT_TRUE(QFile::exists(ClaimFolder() + QStringLiteral("/doc.txt")));
         }},
        {"a link where the PDF's partial file goes",
         [&] {
             // Changes the project shared by all cases, which is why the loop sets the processor
             // back each time.
             project.processor = PK_Pdf;
             QImage page(100, 100, QImage::Format_RGB32);
             page.fill(Qt::white);
             QDir().mkpath(ClaimFolder());
             ASSERT_TRUE(page.save(ClaimFolder() + QStringLiteral("/scan.png")));
             // The partial file's name follows from the output's, scan.pdf giving .scan.pdf.part,
             // so it can be occupied in advance. Writing through this link would overwrite
             // secret.txt.
             Link(outside + QStringLiteral("/secret.txt"), project.outputFolder + QStringLiteral("/.scan.pdf.part"));
         },
         project.outputFolder + QStringLiteral("/.scan.pdf.part"),
         [&] {
             EXPECT_EQ(Run(log), pb::TASK_STATUS_FAILED);
             EXPECT_FALSE(QFile::exists(project.outputFolder + QStringLiteral("/scan.pdf")));
         }},
        {"a dangling link where the text goes",
         [&] {
             Write(ClaimFolder() + QStringLiteral("/a.txt"), "text");
             // An existence test that follows links reports nothing here and would take the name
             // as free. Writing to it would then create new.txt outside.
             Link(outside + QStringLiteral("/new.txt"), project.outputFolder + QStringLiteral("/a.txt"));
         },
         project.outputFolder + QStringLiteral("/a.txt"),
         [&] {
             // The one case that succeeds: the link only occupies a name, so the text goes to the
             // next one, "a (2).txt".
             EXPECT_EQ(Run(log), pb::TASK_STATUS_SUCCEEDED) << log.join(u'\n').toStdString();
             QFile written(project.outputFolder + QStringLiteral("/a (2).txt"));
             ASSERT_TRUE(written.open(QIODevice::ReadOnly));
             EXPECT_EQ(written.readAll(), "text");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh installation for each case.
        for (const QString& path : {project.hotFolder, project.outputFolder, project.processedFolder}) {
            // A link has to be removed as such first. Clearing the folder through it would delete
            // the content of outside.
            if (QFileInfo(path).isSymLink())
                QFile::remove(path);
            QDir(path).removeRecursively();
        }
        // The PDF case changes it, and the cases after it expect text.
        project.processor = PK_Text;
        QDir().mkpath(project.WorkFolder());
        QDir().mkpath(project.outputFolder);
        log.clear();
        c.plant();
        c.check();
        // isSymLink looks at the link itself, so this also holds for the one whose target does not
        // exist.
        EXPECT_TRUE(QFileInfo(c.link).isSymLink()) << "the link is left alone";
        // The list shows files added or taken away outside, and the content read next shows
        // whether the secret was overwritten.
        EXPECT_EQ(Names(outside), QStringList{QStringLiteral("secret.txt")});
        QFile secret(outside + QStringLiteral("/secret.txt"));
        ASSERT_TRUE(secret.open(QIODevice::ReadOnly));
        EXPECT_EQ(secret.readAll(), "secret");
    }
}

// The server's start: a planted claim link is not returned as an unfinished
// claim, so nothing outside becomes a task.
TEST_F(PlantedLinkTest, TheServerStartLeavesAPlantedClaimAlone)
{
    // In place before the server starts, so its recovery of unfinished claims meets it.
    Link(outside, ClaimFolder());
    ServerConfig config;
    config.projects << project;
    pb::HotFolder hotFolder;
    hotFolder.set_project_name(project.name.toStdString());
    hotFolder.set_enabled(true);
    // The hot folder is switched on, so a secret.txt returned to it would be claimed by the next
    // scans. No station is configured, since the test only looks at whether a task appears.
    config.hotFolders << hotFolder;
    config.scanIntervalMillis = 50;
    config.settleMillis = 50;
    InProcessDaemon server(ServerOptions(config));
    ASSERT_TRUE(server.Start()) << server.Error().toStdString();
    Client client(server.Target());
    // The condition never holds, so this simply waits its 400 ms, about eight scan intervals of 50
    // ms.
    WaitFor([] { return false; }, 400); // some scans
    EXPECT_TRUE(client.Tasks().empty());
    // Only the work area is there, so recovery did not move secret.txt into the hot folder either.
    EXPECT_EQ(Names(project.hotFolder), QStringList{QStringLiteral(".docuvane-work")});
    EXPECT_TRUE(QFileInfo(ClaimFolder()).isSymLink());
    EXPECT_EQ(Names(outside), QStringList{QStringLiteral("secret.txt")});
}

} // namespace
