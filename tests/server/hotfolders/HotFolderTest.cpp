// Hot folders end to end in this process: a server with its database and a
// station that know the same projects; files and batches dropped into the hot
// folders become tasks that the station processes for real.

#include "ServerTestSupport.h"

#include "ClaimLayout.h"
#include "DaemonLog.h"
#include "ProcessingServerCore.h"
#include "SampleDocuments.h"
#include "ServerDatabase.h"
#include "StationPriority.h"
#include "StationProjects.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSaveFile>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace Daemon;

namespace {

// Counts page objects by searching the raw bytes, so it relies on the page dictionaries being
// uncompressed and spaced exactly as "/Type /Page". A file that cannot be opened gives -1, which
// no expected page count equals.
int PdfPages(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray bytes = file.readAll();
    int pages = 0;
    for (qsizetype at = bytes.indexOf("/Type /Page"); at >= 0; at = bytes.indexOf("/Type /Page", at + 1)) {
        // The match is 11 bytes long, so at + 11 is the byte right behind it. An "s" there means
        // the page tree node "/Type /Pages", which is not a page. At the end of the file mid() is
        // empty and the match counts.
        if (bytes.mid(at + 11, 1) != "s")
            ++pages;
    }
    return pages;
}

// QSaveFile writes under a temporary name and renames on commit, so a scan of a hot folder never
// finds the final name with half its content. Missing parent folders are made first, which lets
// tests drop files before a server has created anything.
void WriteFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    ASSERT_TRUE(file.commit());
}

// The account this process runs as, which the tasks must name as their creator. An account without
// a password entry, as in some containers, gives its numeric id instead.
QString UserName()
{
    const passwd* entry = getpwuid(getuid());
    return entry ? QString::fromLocal8Bit(entry->pw_name) : QString::number(getuid());
}

// The members are destroyed in reverse order: client, server, station and last the temporary
// folder, so the daemons are gone before their files are. The projects' positions matter too:
// Scans is 0 and Texts is 1, and the restart test uses both indexes.
class HotFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = folder.path();
        const QString script = root + QStringLiteral("/tool.sh");
        // The first argument is the output folder. Each further argument goes on a line of its own
        // in args.txt, so the number of lines shows how many arguments arrived. The echoed word
        // must turn up in the task's log.
        WriteFile(script,
                  "#!/bin/sh\nout=\"$1\"; shift\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$out/args.txt\"\n"
                  "echo converted\n");
        // The new file is not executable, and the command is this path itself rather than a shell
        // with a script, so the execute bit has to be set.
        QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QString failing = root + QStringLiteral("/fail.sh");
        WriteFile(failing, "#!/bin/sh\necho 'no licence' >&2\nexit 3\n");
        QFile::setPermissions(failing, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QString slow = root + QStringLiteral("/slow.sh");
        // Sleeps far longer than the project's limit of 1 s and also longer than the 15 s a test
        // waits, so its task can only be seen to finish if the limit cuts it off.
        WriteFile(slow, "#!/bin/sh\nsleep 30\n");
        QFile::setPermissions(slow, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        AddProject(QStringLiteral("Scans"), PK_Pdf, {}, true);
        AddProject(QStringLiteral("Texts"), PK_Text, {}, true);
        AddProject(QStringLiteral("Tool"), PK_Command, {script, QStringLiteral("{output}"), QStringLiteral("{files}")},
                   true);
        AddProject(QStringLiteral("Failing"), PK_Command, {failing}, true);
        AddProject(QStringLiteral("Slow"), PK_Command, {slow}, true, 1);
        AddProject(QStringLiteral("Off"), PK_Pdf, {}, false);
        // Notes the nice level it runs at (field 19 of its stat line).
        const QString nice = root + QStringLiteral("/nice.sh");
        // cut counts single spaces, and the second field of the stat line is the process name. The
        // script's name must therefore stay free of spaces, or field 19 would be another value.
        WriteFile(nice, "#!/bin/sh\ncut -d' ' -f19 /proc/$$/stat > \"$1/nice.txt\"\n");
        QFile::setPermissions(nice, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        AddProject(QStringLiteral("Nice"), PK_Command, {nice, QStringLiteral("{output}")}, true);
        // The station is handed no projects when it is created, so they have to be set here, after
        // the last AddProject and before StartInstallation. The server gets the same list through
        // its config.
        StationProjects::Set(config.projects);
        config.dataFolder = root + QStringLiteral("/data");
        // Short times keep the tests quick. The tests that expect nothing to happen compute their
        // waits from these two values, so they follow when the values change.
        config.scanIntervalMillis = 50;
        config.settleMillis = 150;
    }
    // The projects are set through a static call and not held by the fixture, so they are cleared
    // here to keep them from reaching the next test.
    void TearDown() override { StationProjects::Set({}); }

    // Adds the project and its hot folder switch together, so an index means the same project in
    // both lists. The four folders are derived from the name alone, which is why In(), Out() and
    // the literal paths in the tests can rebuild them. The default limit of 60 s lies well above
    // the tests' waits of 15 s.
    void AddProject(const QString& name, TProcessorKind processor, QStringList command, bool enabled,
                    int timeoutSeconds = 60)
    {
        ProjectConfig project;
        project.name = name;
        project.hotFolder = root + QStringLiteral("/in/") + name;
        project.outputFolder = root + QStringLiteral("/out/") + name;
        project.processedFolder = root + QStringLiteral("/processed/") + name;
        project.failedFolder = root + QStringLiteral("/failed/") + name;
        project.processor = processor;
        project.command = std::move(command);
        project.timeoutSeconds = timeoutSeconds;
        // An arbitrary value that the first test expects to find again in each task it checks.
        project.taskType = 3;
        project.Complete();
        config.projects << project;
        pb::HotFolder hotFolder;
        hotFolder.set_project_name(name.toStdString());
        hotFolder.set_enabled(enabled);
        config.hotFolders << hotFolder;
    }

    // The station starts first because the server's configuration needs its location, which is
    // read only after the start. Tests that want something in place at the server's first scan
    // must plant it before this call.
    void StartInstallation()
    {
        station = std::make_unique<InProcessDaemon>(StationOptions(QStringLiteral("Station 1"), 2));
        ASSERT_TRUE(station->Start()) << station->Error().toStdString();
        // The station goes into a copy, so config itself stays without one. A test that starts a
        // second server has to add the station again.
        ServerConfig withStation = config;
        withStation.AddStation(station->Location());
        server = std::make_unique<InProcessDaemon>(ServerOptions(withStation));
        ASSERT_TRUE(server->Start()) << server->Error().toStdString();
        client = std::make_unique<Client>(server->Target());
    }

    QString In(const QString& project) const { return root + QStringLiteral("/in/") + project; }
    QString Out(const QString& project) const { return root + QStringLiteral("/out/") + project; }

    // The task named name once it has finished.
    bool WaitForFinished(const QString& name, pb::Task& found, int timeoutMs = 15000)
    {
        // Polls the server's task list and compares names only, so the first finished task of that
        // name wins. Where two projects get a file of the same name, the project path has to be
        // compared instead. found is set only when this returns true.
        return WaitFor(
            [&] {
                for (const pb::Task& task : client->Tasks()) {
                    // Counts on the finished states being numbered from SUCCEEDED upwards. A
                    // failed task ends the wait as well, so callers that care check the status
                    // themselves.
                    if (task.name() == name.toStdString() && task.state().status() >= pb::TASK_STATUS_SUCCEEDED) {
                        found = task;
                        return true;
                    }
                }
                return false;
            },
            timeoutMs);
    }

    // Fetches the task's entries of one kind and keeps just their texts, in the order of the
    // reply.
    std::vector<std::string> LogTexts(const pb::Task& task, pb::LogKind kind)
    {
        std::vector<std::string> texts;
        const pb::LogEntries log = client->Log(task.id(), {kind}, 0, 1000);
        for (const pb::LogEntry& entry : log.entries())
            texts.push_back(entry.text());
        return texts;
    }

    // Must stay the first member: it is then destroyed last and removes the folder after both
    // daemons have gone.
    QTemporaryDir folder;
    QString root;
    ServerConfig config;
    std::unique_ptr<InProcessDaemon> station;
    std::unique_ptr<InProcessDaemon> server;
    std::unique_ptr<Client> client;
};

} // namespace

TEST_F(HotFolderTest, DroppedFilesAndBatchesAreProcessedWithTheirLogsAndOriginalsMoveOn)
{
    StartInstallation();
    QString error;
    // Links never reach a processor, on their own or inside a batch.
    WriteFile(root + QStringLiteral("/secret.txt"), "secret\n");
    // The batch is built beside the hot folders and then renamed into place in one step, so a scan
    // cannot take it with pages missing. The rename needs the folder of Scans to exist, and
    // nothing here creates it before StartInstallation.
    ASSERT_TRUE(SampleDocuments::WriteImageBatch(root, QStringLiteral("batch-a"), 3, error)) << error.toStdString();
    // This fourth page is a link. The batch must still come out with 3 pages and without a
    // warning, which the table below and the counts at the end check.
    ASSERT_TRUE(QFile::link(root + QStringLiteral("/secret.txt"), root + QStringLiteral("/batch-a/page-04.png")));
    ASSERT_TRUE(
        QFile::rename(root + QStringLiteral("/batch-a"), In(QStringLiteral("Scans")) + QStringLiteral("/batch-a")));
    QImage tiny(16, 16, QImage::Format_RGB32);
    tiny.fill(Qt::gray);
    ASSERT_TRUE(tiny.save(In(QStringLiteral("Scans")) + QStringLiteral("/tiny.png")));
    // The name and the first bytes look like a PNG, but nothing in it can be decoded, so the task
    // has to fail and leave its original in failed/.
    WriteFile(In(QStringLiteral("Scans")) + QStringLiteral("/broken.png"), "\x89PNG but not really");
    // The bytes fc and df are two Latin-1 letters and not valid UTF-8. The literal is split
    // because the following "e" is a hex digit and would otherwise be read as part of the escape.
    WriteFile(In(QStringLiteral("Texts")) + QStringLiteral("/latin.txt"), "Gr\xfc\xdf"
                                                                          "e\r\n");
    ASSERT_TRUE(
        QFile::link(root + QStringLiteral("/secret.txt"), In(QStringLiteral("Texts")) + QStringLiteral("/link.txt")));

    struct Case {
        QString name;
        QString project;
        pb::TaskStatus status;
        QString output; // relative to the project's output folder; empty: none
        int pdfPages;   // -1: not a PDF
        bool warnings;
        bool errors;
    };
    // One row for each outcome: a plain success, two successes with a warning and a failure. The
    // rows may finish in any sequence, since each is waited for by its own name.
    const Case cases[] = {
        {QStringLiteral("batch-a"), QStringLiteral("Scans"), pb::TASK_STATUS_SUCCEEDED, QStringLiteral("batch-a.pdf"),
         3, false, false},
        {QStringLiteral("tiny.png"), QStringLiteral("Scans"), pb::TASK_STATUS_SUCCEEDED, QStringLiteral("tiny.pdf"), 1,
         true, false},
        {QStringLiteral("broken.png"), QStringLiteral("Scans"), pb::TASK_STATUS_FAILED, QString(), -1, false, true},
        {QStringLiteral("latin.txt"), QStringLiteral("Texts"), pb::TASK_STATUS_SUCCEEDED, QStringLiteral("latin.txt"),
         -1, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        pb::Task task;
        ASSERT_TRUE(WaitForFinished(c.name, task));
        EXPECT_EQ(task.state().status(), c.status);
        // A single file counts as a batch of its own, so the batch name equals the task's name for
        // files and folders alike.
        EXPECT_EQ(task.batch_name(), c.name.toStdString());
        EXPECT_EQ(task.project_path(), In(c.project).toStdString());
        EXPECT_EQ(task.creator().user_name(), UserName().toStdString());
        EXPECT_EQ(task.task_type(), 3);
        // The task records the station's location here, not the display name "Station 1" it was
        // started with.
        EXPECT_EQ(task.state().station_name(), station->Location().toStdString());
        EXPECT_EQ(task.state().has_warnings(), c.warnings);
        EXPECT_EQ(task.state().has_errors(), c.errors);
        if (!c.output.isEmpty()) {
            EXPECT_TRUE(QFileInfo::exists(Out(c.project) + QLatin1Char('/') + c.output));
        }
        if (c.pdfPages >= 0) {
            EXPECT_EQ(PdfPages(Out(c.project) + QLatin1Char('/') + c.output), c.pdfPages);
        }
        // The status decides where the original goes. tiny.png succeeds and ends in
        // processed/Scans/tiny.png, while broken.png fails and ends in failed/Scans/broken.png.
        const QString kept =
            root +
            (c.status == pb::TASK_STATUS_SUCCEEDED ? QStringLiteral("/processed/") : QStringLiteral("/failed/")) +
            c.project + QLatin1Char('/') + c.name;
        // The task can show as finished before its original has been moved, hence the wait. The
        // hot folder needs none: the entry left it when it was claimed into the work area.
        EXPECT_TRUE(WaitFor([&] { return QFileInfo::exists(kept); })) << kept.toStdString();
        EXPECT_FALSE(QFileInfo::exists(In(c.project) + QLatin1Char('/') + c.name));
    }
    pb::Task batch;
    ASSERT_TRUE(WaitForFinished(QStringLiteral("batch-a"), batch));
    // Three, not four: the linked page is neither done nor left over.
    EXPECT_EQ(batch.state().done_count(), 3);
    EXPECT_EQ(batch.state().left_count(), 0);
    const std::vector<std::string> infos = LogTexts(batch, pb::LOG_KIND_INFO);
    for (int page = 1; page <= 3; ++page) {
        const std::string prefix = "Page " + std::to_string(page) + " of 3: batch-a/page-0" + std::to_string(page);
        EXPECT_TRUE(std::any_of(infos.begin(), infos.end(), [&](const std::string& text) {
            // rfind with position 0 can only match at the start, so this is a "starts with" test.
            // Whatever the message says after the page's name is left open.
            return text.rfind(prefix, 0) == 0;
        })) << prefix;
    }
    // The link on its own was not claimed: it still lies in the hot folder, is still a link and
    // produced no output.
    EXPECT_TRUE(QFileInfo(In(QStringLiteral("Texts")) + QStringLiteral("/link.txt")).isSymLink());
    EXPECT_FALSE(QFileInfo::exists(Out(QStringLiteral("Texts")) + QStringLiteral("/link.txt")));
    QFile text(Out(QStringLiteral("Texts")) + QStringLiteral("/latin.txt"));
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    // The text comes out as UTF-8, so fc becomes c3 bc and df becomes c3 9f, and the CRLF has
    // turned into a single LF.
    EXPECT_EQ(text.readAll(), QByteArray("Gr\xc3\xbc\xc3\x9f"
                                         "e\n"));
    // The work areas are empty again.
    EXPECT_TRUE(WaitFor([&] {
        // A finished task's claim folder goes away after the original has moved, so this too may
        // take a moment.
        return QDir(In(QStringLiteral("Scans")) + QStringLiteral("/.docuvane-work"))
            .entryList(QDir::NoDotAndDotDot | QDir::AllEntries)
            .isEmpty();
    }));
}

TEST_F(HotFolderTest, CommandsGetThePathsAsSeparateArgumentsAndTheirFailuresAndTimeLimits)
{
    StartInstallation();
    // A name a shell would split and run; here it is one argument.
    const QString tricky = QStringLiteral("a b; touch pwned $(id).txt");
    WriteFile(In(QStringLiteral("Tool")) + QLatin1Char('/') + tricky, "x");
    WriteFile(In(QStringLiteral("Failing")) + QStringLiteral("/doc.txt"), "x");
    // Both files are called doc.txt on purpose of the lookup further down, which has to tell the
    // two tasks apart by their project.
    WriteFile(In(QStringLiteral("Slow")) + QStringLiteral("/doc.txt"), "x");

    pb::Task task;
    ASSERT_TRUE(WaitForFinished(tricky, task));
    EXPECT_EQ(task.state().status(), pb::TASK_STATUS_SUCCEEDED);
    QFile args(Out(QStringLiteral("Tool")) + QStringLiteral("/args.txt"));
    ASSERT_TRUE(args.open(QIODevice::ReadOnly));
    // A name split at its spaces would give several lines here, a name passed whole gives one.
    const QStringList lines = QString::fromUtf8(args.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 1);
    // Only the end is compared, because the tool is given the entry's path inside its claim
    // folder, which contains an id the test does not know.
    EXPECT_TRUE(lines[0].endsWith(QLatin1Char('/') + tricky)) << lines[0].toStdString();
    // Had a shell run the part behind the semicolon, touch would have left files such as "pwned".
    // They are looked for in the two folders named here.
    EXPECT_TRUE(QDir(root).entryList({QStringLiteral("pwned*")}).isEmpty());
    EXPECT_TRUE(QDir(Out(QStringLiteral("Tool"))).entryList({QStringLiteral("pwned*")}).isEmpty());
    const std::vector<std::string> infos = LogTexts(task, pb::LOG_KIND_INFO);
    // What a command prints to its standard output becomes info entries of the task's log.
    EXPECT_NE(std::find(infos.begin(), infos.end(), "converted"), infos.end());

    struct Case {
        QString project;
        std::string error;
    };
    const Case failures[] = {{QStringLiteral("Failing"), "ended with exit code 3"},
                             {QStringLiteral("Slow"), "did not finish within 1 s"}};
    for (const Case& c : failures) {
        SCOPED_TRACE(c.project.toStdString());
        pb::Task failed;
        ASSERT_TRUE(WaitFor(
            [&] {
                for (const pb::Task& candidate : client->Tasks()) {
                    // WaitForFinished would return whichever doc.txt finished first, so this wait
                    // compares the project's hot folder.
                    if (candidate.project_path() == In(c.project).toStdString() &&
                        candidate.state().status() >= pb::TASK_STATUS_SUCCEEDED) {
                        failed = candidate;
                        return true;
                    }
                }
                return false;
            },
            15000));
        EXPECT_EQ(failed.state().status(), pb::TASK_STATUS_FAILED);
        const std::vector<std::string> errors = LogTexts(failed, pb::LOG_KIND_ERROR);
        EXPECT_TRUE(std::any_of(errors.begin(), errors.end(),
                                [&](const std::string& text) { return text.find(c.error) != std::string::npos; }));
        // A command that fails or is cut off still gives its original back, in the project's
        // folder under failed/.
        EXPECT_TRUE(WaitFor([&] { return QFileInfo::exists(root + "/failed/" + c.project + "/doc.txt"); }));
    }
}

TEST_F(HotFolderTest, ASwitchedOffHotFolderTakesNothingUntilItIsSwitchedOn)
{
    StartInstallation();
    // The content is no image. That does not matter here, since the test asks whether the entry is
    // taken and not how its task ends.
    WriteFile(In(QStringLiteral("Off")) + QStringLiteral("/page.png"), "x");
    // 150 + 6 * 50 = 450 ms, long enough for an entry in a watched folder to settle and be taken.
    std::this_thread::sleep_for(std::chrono::milliseconds(config.settleMillis + 6 * config.scanIntervalMillis));
    EXPECT_TRUE(client->Tasks().empty());
    EXPECT_TRUE(QFileInfo::exists(In(QStringLiteral("Off")) + QStringLiteral("/page.png")));

    // Stopped servers watch nothing either.
    ASSERT_TRUE(client->StopServer(0).ok());
    pb::ServerSettings settings = client->Settings();
    // Switching everything on while the server is stopped separates the two conditions: the folder
    // is now enabled, so only the stop can keep the entry where it is.
    for (pb::HotFolder& hotFolder : *settings.mutable_hot_folders())
        hotFolder.set_enabled(true);
    pb::Empty reply;
    ASSERT_TRUE(client->server->SetServerSettings(Client::Context().get(), settings, &reply).ok());
    std::this_thread::sleep_for(std::chrono::milliseconds(config.settleMillis + 6 * config.scanIntervalMillis));
    EXPECT_TRUE(client->Tasks().empty());

    ASSERT_TRUE(client->StartServer().ok());
    pb::Task task;
    ASSERT_TRUE(WaitForFinished(QStringLiteral("page.png"), task));
    EXPECT_FALSE(QFileInfo::exists(In(QStringLiteral("Off")) + QStringLiteral("/page.png")));
}

// Finishes one task, changes settings, stops the server, plants two claim folders as a crash could
// leave them and starts a second server on the same data folder.
TEST_F(HotFolderTest, ARestartKeepsSettingsStationsAndFinishedTasksAndReturnsClaimsWithoutATask)
{
    StartInstallation();
    WriteFile(In(QStringLiteral("Texts")) + QStringLiteral("/a.txt"), "hello\n");
    pb::Task done;
    ASSERT_TRUE(WaitForFinished(QStringLiteral("a.txt"), done));
    // Only the total is needed. The second server must report the same number, so neither lost nor
    // repeated entries go unnoticed.
    const int logTotal = client->Log(done.id(), {}, 0, 0, true).total();
    ASSERT_GT(logTotal, 0);
    pb::ServerSettings settings = client->Settings();
    settings.set_description("kept across restarts");
    // Index 0 is Scans, which this test does not use. Texts has to stay on, because the orphan
    // must still be processed after the restart.
    settings.mutable_hot_folders(0)->set_enabled(false);
    pb::Empty reply;
    ASSERT_TRUE(client->server->SetServerSettings(Client::Context().get(), settings, &reply).ok());
    // Nothing in this test runs at that address. The station is there to carry settings that the
    // second server has to read back.
    const std::string added = client->AddStation(QStringLiteral("scanner-pc:47199"));
    pb::StationSettings stationSettings = client->Station(added).settings();
    stationSettings.set_max_executors(3);
    stationSettings.set_priority(0x4000);
    ASSERT_TRUE(client->SetStationSettings(added, stationSettings).ok());
    // The server must be down before the claim folders are planted and the database is opened from
    // here, so that the next start is the first to see them.
    server->Stop();

    // A claim whose task row was never written (the server died in between).
    const ProjectConfig& texts = config.projects[1];
    // A made-up id in the place of a real one. No row in the database carries it, which is what
    // makes this claim an orphan.
    const QString orphan = ClaimLayout::ClaimFolder(texts, QStringLiteral("00000000000000000000000000000001"));
    WriteFile(orphan + QStringLiteral("/orphan.txt"), "again\n");
    // The finished task's claim folder as a server killed between moving the
    // original to processed/ and removing the folder leaves it: empty.
    QString doneClaim;
    {
        // The block closes the database again before the second server opens it.
        ServerDatabase db;
        QString error;
        ASSERT_TRUE(db.Open(config.dataFolder, error)) << error.toStdString();
        // There is no condition on the row because a.txt is the only task so far.
        ServerDatabase::Statement claims(db.Handle(), "SELECT claim FROM tasks");
        ASSERT_TRUE(claims.Step());
        doneClaim = ClaimLayout::ClaimFolder(texts, QString::fromStdString(claims.Blob(0)));
    }
    // After an orderly end the claim folder is gone. This confirms that the empty one made next
    // really restores the state before the removal.
    ASSERT_FALSE(QFileInfo::exists(doneClaim));
    ASSERT_TRUE(QDir().mkpath(doneClaim));

    ServerConfig again = config;
    // The same location again, as a server started twice with one configuration would see it. The
    // station count below depends on it.
    again.AddStation(station->Location());
    server = std::make_unique<InProcessDaemon>(ServerOptions(again));
    ASSERT_TRUE(server->Start()) << server->Error().toStdString();
    client = std::make_unique<Client>(server->Target());

    const pb::ServerSettings kept = client->Settings();
    EXPECT_EQ(kept.description(), "kept across restarts");
    EXPECT_FALSE(kept.hot_folders(0).enabled());
    EXPECT_EQ(client->Station(added).settings().max_executors(), 3);
    EXPECT_EQ(client->Station(added).settings().priority(), 0x4000);
    pb::StationList stations;
    client->server->GetStations(Client::Context().get(), pb::Empty(), &stations);
    // One from the configuration and one added by the client.
    EXPECT_EQ(stations.stations_size(), 2); // the configured one is not added twice
    const pb::Task restored = client->Task(done.id());
    EXPECT_EQ(restored.state().status(), pb::TASK_STATUS_SUCCEEDED);
    EXPECT_EQ(client->Log(done.id(), {}, 0, 0, true).total(), logTotal);
    pb::Task orphanTask;
    ASSERT_TRUE(WaitForFinished(QStringLiteral("orphan.txt"), orphanTask));
    EXPECT_EQ(orphanTask.state().status(), pb::TASK_STATUS_SUCCEEDED);
    // The entry went back to the hot folder and was claimed anew from there, so nothing is left
    // under the made-up id.
    EXPECT_FALSE(QFileInfo::exists(orphan));
    EXPECT_TRUE(WaitFor([&] { return !QFileInfo::exists(doneClaim); })) << doneClaim.toStdString();
    // Clearing the empty claim folder leaves the original of the finished task where it was.
    EXPECT_TRUE(QFileInfo::exists(root + QStringLiteral("/processed/Texts/a.txt")));
}

TEST_F(HotFolderTest, TheStationsPriorityClassIsTheNiceLevelOfTheCommandsItRuns)
{
    StartInstallation();
    pb::StationList stations;
    client->server->GetStations(Client::Context().get(), pb::Empty(), &stations);
    ASSERT_EQ(stations.stations_size(), 1);
    // The present settings are read first and sent back with one change, so the others keep their
    // values.
    pb::StationSettings settings = stations.stations(0).settings();
    settings.set_priority(0x4000);
    ASSERT_TRUE(client->SetStationSettings(stations.stations(0).id(), settings).ok());
    // The station has its new settings once Configure has reached it.
    ASSERT_TRUE(WaitFor([&] {
        pb::StationInfo info;
        // Asks the station itself and not the server, whose answer would only show what it has
        // stored. A file dropped too early could run at the old level.
        Client(station->Target()).station->GetStationInfo(Client::Context().get(), pb::Empty(), &info);
        return info.settings().priority() == 0x4000;
    }));
    WriteFile(In(QStringLiteral("Nice")) + QStringLiteral("/doc.txt"), "x");
    pb::Task task;
    ASSERT_TRUE(WaitForFinished(QStringLiteral("doc.txt"), task));
    EXPECT_EQ(task.state().status(), pb::TASK_STATUS_SUCCEEDED);
    QFile nice(Out(QStringLiteral("Nice")) + QStringLiteral("/nice.txt"));
    ASSERT_TRUE(nice.open(QIODevice::ReadOnly));
    // An ordinary process can raise its nice level but not lower it, and a command inherits the
    // level it starts from. Run at 0 the test expects 10, run at 15 it expects 15.
    EXPECT_EQ(nice.readAll().trimmed().toInt(), qMax(10, StationPriority::CurrentNiceLevel()));
}

TEST(StationPriorityTest, PriorityClassesSetTheWorkThreadsNiceLevel)
{
    EXPECT_EQ(StationPriority::NiceLevel(0x4000), 10);
    EXPECT_EQ(StationPriority::NiceLevel(0x20), 0);
    // Only the mapping is checked for this class. Applying a negative level usually needs
    // privileges the test may not have.
    EXPECT_EQ(StationPriority::NiceLevel(0x8000), -5);
    const int before = StationPriority::CurrentNiceLevel();
    // Outside the range of nice levels, so a thread that never stored its level cannot pass by
    // chance.
    int inside = -100;
    // The level is changed in a thread of its own because an ordinary account could not lower it
    // again afterwards.
    std::thread worker([&] {
        QString problem;
        EXPECT_TRUE(StationPriority::ApplyToThisThread(0x4000, problem)) << problem.toStdString();
        inside = StationPriority::CurrentNiceLevel();
    });
    worker.join();
    EXPECT_EQ(inside, qMax(before, 10));
    EXPECT_EQ(StationPriority::CurrentNiceLevel(), before); // only that thread
}

namespace {

// The daemon's log at info level, captured from stderr while it lives.
class CapturedLog {
public:
    // Remembers the level before changing it. GoogleTest allows one capture of stderr at a time,
    // so two of these must not live at once.
    CapturedLog() : level(DaemonLog::GetLevel())
    {
        DaemonLog::SetLevel(LL_Info);
        testing::internal::CaptureStderr();
    }
    ~CapturedLog()
    {
        // Ends the capture and gives stderr back. The text itself is dropped.
        testing::internal::GetCapturedStderr();
        DaemonLog::SetLevel(level);
    }
    // What was logged since the last time.
    QString Take()
    {
        // Reading the text ends the capture, so a new one has to begin at once. Each call
        // therefore returns just its own stretch of the log, which lets a test count messages per
        // round.
        const QString text = QString::fromStdString(testing::internal::GetCapturedStderr());
        testing::internal::CaptureStderr();
        return text;
    }

private:
    TLogLevel level;
};

// Plants a file, a named pipe or a link where the work area belongs.
bool Plant(const QString& kind, const QString& path)
{
    // mkfifo and symlink take the name as bytes in the file system's encoding.
    const QByteArray name = QFile::encodeName(path);
    if (kind == QLatin1String("file"))
        return QFile(path).open(QIODevice::WriteOnly);
    if (kind == QLatin1String("named pipe"))
        return mkfifo(name.constData(), 0644) == 0;
    // Any other kind becomes a link. It points to a real folder, so a check that follows links
    // would take it for a usable work area.
    return symlink("/tmp", name.constData()) == 0;
}

// An empty text means that the server reports no problem.
std::string StateDetails(Client& client)
{
    pb::ServerStateReply reply;
    EXPECT_TRUE(client.server->GetServerState(Client::Context().get(), pb::Empty(), &reply).ok());
    return reply.details();
}

std::string HotFolderProblem(Client& client, const std::string& project)
{
    const pb::ServerSettings settings = client.Settings();
    for (const pb::HotFolder& hotFolder : settings.hot_folders()) {
        if (hotFolder.project_name() == project)
            return hotFolder.problem();
    }
    // Not empty, so a misspelt project cannot pass where a test expects no problem.
    return "no such hot folder";
}

} // namespace

TEST_F(HotFolderTest, AWorkAreaThatCannotBeUsedIsReportedAndTakenUpAgainOnceItIsFreed)
{
    const QString work = In(QStringLiteral("Texts")) + QStringLiteral("/.docuvane-work");
    QDir().mkpath(In(QStringLiteral("Texts")));
    // Planted before the server starts, so the first round covers a work area that was blocked
    // from the beginning.
    ASSERT_TRUE(Plant(QStringLiteral("file"), work));
    CapturedLog captured;
    StartInstallation();
    // The number of tasks finished in earlier rounds, which is all the server may list while an
    // entry is waiting.
    size_t taken = 0;
    // These words serve twice: Plant chooses by them, and the server's message must contain them
    // after "is a".
    for (const char* kind : {"file", "named pipe", "symbolic link"}) {
        SCOPED_TRACE(kind);
        // A name of its own for each round, so the wait cannot find the task of an earlier one.
        const QString name = QStringLiteral("waiting for a %1.txt").arg(QLatin1String(kind));
        // isDir follows links, so a link to a folder has to be ruled out separately. In the first
        // round the planted file is still there and the step is skipped.
        if (QFileInfo(work).isDir() && !QFileInfo(work).isSymLink()) {
            // Freed by the round before: taken away again while the server watches.
            ASSERT_TRUE(WaitFor([&] { return QDir().rmdir(work) && Plant(QString::fromLatin1(kind), work); }));
        }
        WriteFile(In(QStringLiteral("Texts")) + QLatin1Char('/') + name, "text");
        ASSERT_TRUE(WaitFor([&] {
            return StateDetails(*client).find(std::string("is a ") + kind) != std::string::npos;
        })) << StateDetails(*client);
        const std::string details = StateDetails(*client);
        EXPECT_NE(details.find("Hot folder \"Texts\" takes no entries"), std::string::npos) << details;
        EXPECT_NE(HotFolderProblem(*client, "Texts").find(std::string("is a ") + kind), std::string::npos);
        // The problem belongs to one hot folder and does not spread to the others.
        EXPECT_EQ(HotFolderProblem(*client, "Scans"), "");
        // Many scans later the entry still waits untouched, and the log said it once.
        std::this_thread::sleep_for(std::chrono::milliseconds(config.settleMillis + 10 * config.scanIntervalMillis));
        EXPECT_EQ(client->Tasks().size(), taken) << "an entry was taken";
        EXPECT_TRUE(QFileInfo::exists(In(QStringLiteral("Texts")) + QLatin1Char('/') + name));
        const QString log = captured.Take();
        // Take returns only what came since the last round, so the one message expected is this
        // round's.
        EXPECT_EQ(log.count(QStringLiteral("takes no entries")), 1) << log.toStdString();
        EXPECT_FALSE(log.contains(QLatin1String("Cannot create the hot folder"))) << log.toStdString();

        // unlink removes the file, the pipe or the link itself and never the folder a link points
        // to. The server has to notice by itself, without a restart.
        ASSERT_EQ(unlink(QFile::encodeName(work).constData()), 0);
        pb::Task task;
        ASSERT_TRUE(WaitForFinished(name, task)) << StateDetails(*client);
        EXPECT_EQ(task.state().status(), pb::TASK_STATUS_SUCCEEDED) << client->LogText(task.id());
        EXPECT_EQ(StateDetails(*client), "");
        EXPECT_EQ(HotFolderProblem(*client, "Texts"), "");
        ++taken;
    }
    // Each round takes the log before the work area is freed, so the message about the last
    // freeing is still in here.
    const QString log = captured.Take();
    EXPECT_TRUE(log.contains(QLatin1String("can be used again"))) << log.toStdString();
}

TEST_F(HotFolderTest, EntriesWhoseNamesCannotBeHandledAreRenamedAndBecomeTasks)
{
    StartInstallation();
    CapturedLog captured;
    // Kept as bytes, because the first name below is not valid UTF-8 and would not survive the way
    // through a QString.
    const QByteArray folder = QFile::encodeName(In(QStringLiteral("Texts")));
    QDir().mkpath(In(QStringLiteral("Texts")));
    struct Case {
        QByteArray name;
        QString taskName;
        const char* logged; // the original, escaped
    };
    // A byte that is not UTF-8, a newline and an escape character each become one underscore. The
    // last name has 240 + 4 = 244 bytes and is cut to 196 + 4 = 200, keeping its ending; of its
    // logged form only the tail is compared.
    const Case cases[] = {
        {"caf\xe9.txt", QStringLiteral("caf_.txt"), "\"caf\\xe9.txt\""},
        {"two\nlines.txt", QStringLiteral("two_lines.txt"), "\"two\\nlines.txt\""},
        {"\x1b[2Jclear.txt", QStringLiteral("_[2Jclear.txt"), "\"\\x1b[2Jclear.txt\""},
        {QByteArray(240, 'n') + ".txt", QString(196, QLatin1Char('n')) + QStringLiteral(".txt"), "nnnn.txt\""},
    };
    for (const Case& c : cases) {
        const QByteArray path = folder + '/' + c.name;
        // The system call takes the raw bytes, which Qt's file classes would re-encode. O_EXCL
        // makes sure that the file is new.
        const int fd = open(path.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        ASSERT_GE(fd, 0) << c.logged;
        ASSERT_EQ(write(fd, "text", 4), 4);
        close(fd);
    }
    for (const Case& c : cases) {
        pb::Task task;
        ASSERT_TRUE(WaitForFinished(c.taskName, task)) << c.logged;
        EXPECT_EQ(task.state().status(), pb::TASK_STATUS_SUCCEEDED) << client->LogText(task.id());
    }
    // Taken once after all four tasks have finished, so the log holds the messages of all the
    // renames.
    const QString log = captured.Take();
    for (const Case& c : cases)
        EXPECT_TRUE(log.contains(QLatin1String(c.logged))) << c.logged << "\n" << log.toStdString();
    // No line of the log starts with what followed the newline.
    EXPECT_FALSE(log.contains(QLatin1String("\nlines.txt"))) << log.toStdString();
    // A raw escape character would let a file name control the terminal that shows the log.
    EXPECT_FALSE(log.contains(QLatin1Char('\x1b')));
}
