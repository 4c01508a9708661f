// Thousands of requests with random field values, odd lengths and unknown
// enumeration values against a working installation: every one gets an answer,
// none brings a daemon down, and the server stays consistent.

#include "ServerTestSupport.h"

#include "ClaimLayout.h"
#include "StationProjects.h"

#include <grpcpp/create_channel.h>
#include <grpcpp/impl/codegen/client_unary_call.h>
#include <grpcpp/impl/codegen/rpc_method.h>

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>

#include <QDirIterator>
#include <QFile>
#include <QSaveFile>

#include <gtest/gtest.h>

#include <QUuid>
#include <climits>
#include <map>

#include <algorithm>
#include <random>

namespace {

namespace gp = google::protobuf;

// Fills messages through protobuf reflection, so new fields of the handled types are covered
// without a change here. Every choice comes from one seeded generator, which makes a run
// repeatable; an added or removed Pick shifts all the choices after it.
class RandomFiller {
public:
    RandomFiller(unsigned seed, std::vector<std::string> knownIds) : random(seed), ids(std::move(knownIds)) {}

    // Each field is skipped one time in four. A repeated field that is not skipped gets none to
    // three elements, the others one value. Nothing is cleared first, so on a message that already
    // holds values the skipped fields keep theirs.
    void Fill(gp::Message& message, int depth = 0)
    {
        const gp::Descriptor* descriptor = message.GetDescriptor();
        const gp::Reflection* reflection = message.GetReflection();
        for (int i = 0; i < descriptor->field_count(); ++i) {
            const gp::FieldDescriptor* field = descriptor->field(i);
            if (Pick(4) == 0)
                continue; // left at its default
            if (field->is_repeated()) {
                for (int n = Pick(4); n > 0; --n)
                    AddOne(message, reflection, field, depth);
            } else {
                SetOne(message, reflection, field, depth);
            }
        }
    }

    // Changes one field somewhere in a valid message.
    void MutateOne(gp::Message& message, int depth = 0)
    {
        const gp::Descriptor* descriptor = message.GetDescriptor();
        // Pick needs at least one candidate, so a message without fields is left as it is.
        if (descriptor->field_count() == 0)
            return;
        const gp::FieldDescriptor* field = descriptor->field(Pick(descriptor->field_count()));
        const gp::Reflection* reflection = message.GetReflection();
        // A nested message is entered half of the time, to change a single field deeper down;
        // otherwise SetOne fills it over as a whole. A repeated field keeps its elements and gets
        // at most one more.
        if (field->cpp_type() == gp::FieldDescriptor::CPPTYPE_MESSAGE && !field->is_repeated() && depth < 3 &&
            Pick(2) == 0)
            MutateOne(*reflection->MutableMessage(&message, field), depth + 1);
        else if (field->is_repeated())
            AddOne(message, reflection, field, depth);
        else
            SetOne(message, reflection, field, depth);
    }

    // Gives 0 to count - 1, both included, so Pick(4) == 0 is true one time in four. The count
    // must be at least 1.
    int Pick(int count) { return std::uniform_int_distribution<int>(0, count - 1)(random); }

private:
    // One time in three any 32-bit value, negative ones included; otherwise one from the list of
    // small numbers, single bits and the two ends of the int range, where range checks tend to go
    // wrong.
    int Number()
    {
        static const int interesting[] = {-1, 0,  1,    2,    3,      5,      14,      15,
                                          64, 65, 0x20, 0x40, 0x4000, 0x8000, INT_MIN, INT_MAX};
        return Pick(3) == 0 ? static_cast<int>(random()) : interesting[Pick(std::size(interesting))];
    }

    // Half of the time a real id, when there are any, so that requests get past the lookup and act
    // on existing tasks and stations. Otherwise random bytes, with 15, 16 and 17 among the lengths
    // because ids are 16 bytes long.
    std::string Bytes()
    {
        if (!ids.empty() && Pick(2) == 0)
            return ids[Pick(static_cast<int>(ids.size()))];
        static const int lengths[] = {0, 1, 15, 16, 17, 64};
        std::string bytes(lengths[Pick(std::size(lengths))], '\0');
        for (char& byte : bytes)
            byte = static_cast<char>(random());
        return bytes;
    }

    std::string Text()
    {
        static const int lengths[] = {0, 3, 12, 257, 5000};
        // Separators, dots, a blank and a percent sign are there for code that parses paths and
        // addresses. The last two characters take two and three bytes in UTF-8, so byte and
        // character lengths differ. Each is a single QChar, so picking by index never splits one,
        // and the result stays valid UTF-8, as a protobuf string field needs.
        static const QString alphabet = QStringLiteral("abcXYZ09.:-_[] /\\%\u00e9\u65e5");
        QString text;
        for (int i = lengths[Pick(std::size(lengths))]; i > 0; --i)
            text += alphabet[Pick(alphabet.size())];
        return text.toStdString();
    }

    // Sets a field that is not repeated. A field of a type not listed here keeps its value.
    void SetOne(gp::Message& message, const gp::Reflection* reflection, const gp::FieldDescriptor* field, int depth)
    {
        switch (field->cpp_type()) {
        case gp::FieldDescriptor::CPPTYPE_INT32:
            reflection->SetInt32(&message, field, Number());
            break;
        case gp::FieldDescriptor::CPPTYPE_UINT32:
            // Negative numbers wrap to large ones: -1 becomes 4294967295.
            reflection->SetUInt32(&message, field, static_cast<quint32>(Number()));
            break;
        case gp::FieldDescriptor::CPPTYPE_INT64:
            // The factor carries the values far beyond 32 bits, while even INT_MAX times it, about
            // 2.1e15, still fits into 64.
            reflection->SetInt64(&message, field, static_cast<qint64>(Number()) * 1000003);
            break;
        case gp::FieldDescriptor::CPPTYPE_BOOL:
            reflection->SetBool(&message, field, Pick(2) == 0);
            break;
        case gp::FieldDescriptor::CPPTYPE_ENUM:
            // Goes by number, not by a declared value, so the daemons also receive values their
            // enumerations do not know.
            reflection->SetEnumValue(&message, field, Number());
            break;
        case gp::FieldDescriptor::CPPTYPE_STRING:
            // Protobuf gives string and bytes fields the same C++ type; only the field's own type
            // tells them apart. Random bytes in a string field could be invalid UTF-8.
            reflection->SetString(&message, field, field->type() == gp::FieldDescriptor::TYPE_BYTES ? Bytes() : Text());
            break;
        case gp::FieldDescriptor::CPPTYPE_MESSAGE:
            // The limit ends the recursion for messages that contain themselves: with the
            // outermost at depth 0, messages down to depth 3 are filled and deeper ones left
            // alone.
            if (depth < 3)
                Fill(*reflection->MutableMessage(&message, field), depth + 1);
            break;
        default:
            break;
        }
    }

    // The counterpart of SetOne for repeated fields: it appends one element and leaves the
    // existing ones. Repeated fields of other types get none.
    void AddOne(gp::Message& message, const gp::Reflection* reflection, const gp::FieldDescriptor* field, int depth)
    {
        switch (field->cpp_type()) {
        case gp::FieldDescriptor::CPPTYPE_INT32:
            reflection->AddInt32(&message, field, Number());
            break;
        case gp::FieldDescriptor::CPPTYPE_ENUM:
            reflection->AddEnumValue(&message, field, Number());
            break;
        case gp::FieldDescriptor::CPPTYPE_STRING:
            reflection->AddString(&message, field, Text());
            break;
        case gp::FieldDescriptor::CPPTYPE_MESSAGE:
            if (depth < 3)
                Fill(*reflection->AddMessage(&message, field), depth + 1);
            break;
        default:
            break;
        }
    }

    std::mt19937 random;
    std::vector<std::string> ids;

public:
    std::string RandomText() { return Text(); }
};

// Every unary call of the service with a random request; the answer is ignored.
// Half of the requests start from a valid one and change a field or two, so
// that the paths behind the checks are reached too.
int CallEverything(const std::shared_ptr<grpc::Channel>& channel, const gp::ServiceDescriptor* service,
                   RandomFiller& filler, const std::map<std::string, const gp::Message*>& seeds, int rounds)
{
    // Counts the calls that got an answer, whatever it said. The caller compares the sum with the
    // number of calls it expects to have been made.
    int answered = 0;
    for (int round = 0; round < rounds; ++round) {
        for (int m = 0; m < service->method_count(); ++m) {
            const gp::MethodDescriptor* method = service->method(m);
            // Streaming methods do not fit the unary call below. The test subtracts them when it
            // works out the expected number of calls.
            if (method->server_streaming() || method->client_streaming())
                continue;
            // The factory owns the prototype; New makes an empty message of the same type, which
            // belongs to this round.
            const gp::Message* prototype = gp::MessageFactory::generated_factory()->GetPrototype(method->input_type());
            std::unique_ptr<gp::Message> request(prototype->New());
            const auto seed = seeds.find(method->name());
            if (seed != seeds.end() && filler.Pick(2) == 0) {
                request->CopyFrom(*seed->second);
                // None, one or two changes, so some requests go out exactly as the valid one.
                for (int changes = filler.Pick(3); changes > 0; --changes)
                    filler.MutateOne(*request);
            } else {
                filler.Fill(*request);
            }
            std::unique_ptr<gp::Message> reply(
                gp::MessageFactory::generated_factory()->GetPrototype(method->output_type())->New());
            // The method's path as gRPC sends it, in the form /package.Service/Method. The string
            // must outlive the RpcMethod, which keeps only the pointer.
            const std::string path = "/" + service->full_name() + "/" + method->name();
            const grpc::internal::RpcMethod rpc(path.c_str(), grpc::internal::RpcMethod::NORMAL_RPC);
            auto context = Client::Context(3000);
            // Calling by path with the Message base class reaches each method found in the
            // descriptor, so a new unary method is tested without being named here.
            const grpc::Status status = grpc::internal::BlockingUnaryCall<gp::Message, gp::Message>(
                channel.get(), rpc, context.get(), *request, reply.get());
            // A refusal such as an invalid argument counts as an answer; a lost connection or
            // three seconds of silence does not. The bool adds 0 or 1.
            answered += status.error_code() != grpc::StatusCode::UNAVAILABLE &&
                        status.error_code() != grpc::StatusCode::DEADLINE_EXCEEDED;
        }
    }
    return answered;
}

TEST(RandomRequestTest, DaemonsAnswerEveryRequestAndStayConsistent)
{
    // The station has to run first, because the server's configuration needs its location.
    InProcessDaemon station(StationOptions(QStringLiteral("station"), 2));
    ASSERT_TRUE(station.Start());
    Daemon::ServerConfig config;
    QString error;
    ASSERT_TRUE(config.AddProject(QStringLiteral("Invoices"), error));
    config.AddStation(station.Location());
    InProcessDaemon server(ServerOptions(config));
    ASSERT_TRUE(server.Start());
    Client client(server.Target());
    // The ids of three real tasks and of the listed stations go to the filler, so that random
    // requests hit existing objects and not just unknown ones.
    std::vector<std::string> ids;
    for (int i = 0; i < 3; ++i)
        ids.push_back(client.Submit(QStringLiteral("seed %1").arg(i), 2, 10));
    pb::StationList stations;
    client.server->GetStations(Client::Context().get(), pb::Empty(), &stations);
    for (const pb::StationInfo& info : stations.stations())
        ids.push_back(info.id());

    // The seed is fixed, and the ids are handed over here, so they must have been collected by
    // now.
    RandomFiller filler(20261218, ids);
    pb::AddStationRequest addStation;
    addStation.set_name("127.0.0.1:9");
    pb::SubmitTaskRequest submit = WorkRequest(QStringLiteral("random"), 3, 5, 2);
    pb::SetStationSettingsRequest stationSettings;
    // Taken from the running server, like the server settings below, so the request is valid
    // before anything in it is changed.
    stationSettings.set_id(stations.stations(0).id());
    *stationSettings.mutable_settings() = stations.stations(0).settings();
    const pb::ServerSettings serverSettings = client.Settings();
    pb::StationConfig configure;
    configure.set_station_id(std::string(16, 's'));
    configure.mutable_settings()->set_name("random");
    configure.mutable_settings()->set_location("127.0.0.1:9");
    configure.mutable_settings()->set_priority(0x20);
    pb::GetLogEntriesRequest log;
    log.set_id(ids[0]);
    log.set_all_kinds(true);
    log.set_max_count(50);
    // The key is the method's name without its service, so a seed serves whichever service has a
    // method of that name. The map only points to the messages above, which must outlive the
    // calls.
    const std::map<std::string, const gp::Message*> seeds{{"AddStation", &addStation},
                                                          {"SubmitTask", &submit},
                                                          {"SetStationSettings", &stationSettings},
                                                          {"SetServerSettings", &serverSettings},
                                                          {"Configure", &configure},
                                                          {"GetLogEntries", &log}};
    auto channel = grpc::CreateChannel(server.Target(), grpc::InsecureChannelCredentials());
    // Any message leads to the descriptor of its .proto file, and from there the services are
    // found by name.
    const gp::FileDescriptor* file = pb::Empty::descriptor()->file();
    int calls = 0;
    int answered = 0;
    for (const char* name : {"ProcessingServer", "BackgroundTasksManager"}) {
        const gp::ServiceDescriptor* service = file->FindServiceByName(name);
        ASSERT_NE(service, nullptr);
        answered += CallEverything(channel, service, filler, seeds, 150);
        // One method in each of these two services is streaming and is skipped. With ten methods,
        // for example, 150 * 9 = 1350 answers are expected. A new streaming method changes the
        // figure.
        calls += 150 * (service->method_count() - 1);
    }
    auto stationChannel = grpc::CreateChannel(station.Target(), grpc::InsecureChannelCredentials());
    const gp::ServiceDescriptor* stationService = file->FindServiceByName("ProcessingStation");
    answered += CallEverything(stationChannel, stationService, filler, seeds, 150);
    // The station's service has two streaming methods, hence the 2 here.
    calls += 150 * (stationService->method_count() - 2);
    EXPECT_EQ(answered, calls);

    // Both still answer, and what the server lists is well formed.
    pb::HelloReply hello;
    EXPECT_TRUE(client.server->Hello(Client::Context().get(), pb::HelloRequest(), &hello).ok());
    EXPECT_TRUE(Client(station.Target()).station->Hello(Client::Context().get(), pb::HelloRequest(), &hello).ok());
    pb::StationList after;
    ASSERT_TRUE(client.server->GetStations(Client::Context().get(), pb::Empty(), &after).ok());
    // Number also sends values like INT_MIN, INT_MAX and 65, and names may be sent empty. Whatever
    // was accepted, the listed settings must lie within these bounds.
    for (const pb::StationInfo& info : after.stations()) {
        EXPECT_EQ(info.id().size(), 16u);
        EXPECT_GE(info.settings().max_executors(), -1);
        EXPECT_LE(info.settings().max_executors(), 64);
        EXPECT_FALSE(info.settings().name().empty());
    }
    // The same for the tasks: random types and priorities were submitted, but none outside the
    // known range may have got into the list.
    for (const pb::Task& task : client.Tasks()) {
        EXPECT_EQ(task.id().size(), 16u);
        EXPECT_GE(task.task_type(), 0);
        EXPECT_LE(task.task_type(), 14);
        EXPECT_TRUE(pb::TaskPriority_IsValid(task.state().priority()));
        EXPECT_TRUE(pb::TaskStatus_IsValid(task.state().status()));
    }
    EXPECT_TRUE(client.StopServer(0).ok());
}

// Lists what lies under root, hidden entries included: files with their size, folders by path
// alone. Comparing two lists shows what was added, removed or resized in between.
QStringList Snapshot(const QString& root, const QStringList& skipped)
{
    QStringList entries;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // A skipped path is compared as a prefix, so a folder is left out together with everything
        // in it.
        if (std::none_of(skipped.begin(), skipped.end(), [&](const QString& skip) { return path.startsWith(skip); }))
            entries << path + (it.fileInfo().isDir() ? QString() : QStringLiteral(" %1").arg(it.fileInfo().size()));
    }
    // The iterator promises no order, and two snapshots are compared as text.
    entries.sort();
    return entries;
}

// Hot-folder tasks name a project and a claim; whatever a client puts there,
// a station runs only its own project's command, on files in that project's
// work area, and writes only to that project's output folder.
TEST(RandomRequestTest, HotFolderRequestsReachOnlyTheStationsOwnFoldersAndCommand)
{
    QTemporaryDir folder;
    const QString root = folder.path();
    auto writeScript = [&](const QString& path, const QByteArray& text) {
        QSaveFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        // QSaveFile writes to a temporary file and puts it in place on commit, so the permissions
        // can be set only after that.
        ASSERT_TRUE(file.commit());
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    };
    // The project's own command. It appends each argument to ran.log on a line of its own, so the
    // test can later check each path the station handed to it.
    writeScript(root + "/tool.sh", "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> " +
                                       QFile::encodeName(root) + "/ran.log\n");
    // No project names this script. If a request got it to run, the file other-ran would give that
    // away.
    writeScript(root + "/other.sh", "#!/bin/sh\ntouch " + QFile::encodeName(root) + "/other-ran\n");
    // A decoy with the layout of a real claim, but outside the project's folders. Some of the
    // names and claims below lead to it if they are joined to a path unchecked.
    QDir().mkpath(root + "/outside/Tool/.docuvane-work/0123456789abcdef0123456789abcdef");
    writeScript(root + "/outside/Tool/.docuvane-work/0123456789abcdef0123456789abcdef/doc.txt", "x");
    Daemon::ProjectConfig project;
    project.name = QStringLiteral("Tool");
    project.hotFolder = root + "/in/Tool";
    project.outputFolder = root + "/out/Tool";
    project.processor = Daemon::PK_Command;
    project.command = QStringList{root + "/tool.sh", QStringLiteral("{files}")};
    project.Complete();
    QString claim;
    QString error;
    QDir().mkpath(project.hotFolder);
    writeScript(project.hotFolder + "/doc.txt", "x");
    // A real claim, so that some requests can succeed. Without one, a station that refused
    // everything would pass too.
    ASSERT_TRUE(Daemon::ClaimLayout::Claim(project, QStringLiteral("doc.txt"), claim, error));
    ASSERT_FALSE(Daemon::ClaimLayout::ClaimedEntry(project, claim).isEmpty()) << claim.toStdString();
    // The table is static, and the station runs in this process, so it is set before the station
    // starts and emptied at the end, lest later tests in the same process see this project.
    Daemon::StationProjects::Set({project});

    InProcessDaemon station(StationOptions(QStringLiteral("station"), 4));
    ASSERT_TRUE(station.Start());
    Client client(station.Target());
    pb::StationConfig configure;
    configure.set_station_id(std::string(16, 's'));
    configure.mutable_settings()->set_name("random");
    configure.mutable_settings()->set_location("127.0.0.1:9");
    configure.mutable_settings()->set_max_executors(4);
    configure.mutable_settings()->set_priority(0x20);
    pb::StationConfigReply configured;
    // The station gets its settings, with four executors, before the first task is sent.
    ASSERT_TRUE(client.station->Configure(Client::Context().get(), configure, &configured).ok());

    // The places a genuine request may change: the work area, the output folder and the tool's
    // log. Anything else under root has to stay as it is.
    const QStringList skipped{project.WorkFolder(), project.outputFolder, root + "/ran.log"};
    // The output folder itself is skipped, but its parent out is not. Both must exist before the
    // snapshot, or their creation would count as a change.
    QDir().mkpath(project.outputFolder);
    const QStringList before = Snapshot(root, skipped);
    RandomFiller filler(4711, {});
    // The right name, then near misses: other case, steps up the tree, empty, a trailing newline,
    // and a path to the decoy.
    const std::vector<std::string> projects{"Tool", "tool", "../Tool", "Tool/..", "", "/", "Tool\n", "outside/Tool"};
    // The real claim and variations of it. The third goes three folders up from
    // in/Tool/.docuvane-work, which is root, and then down into the decoy; the fourth is the
    // decoy's bare name. The one cut to 31 characters is one short.
    const std::vector<std::string> claims{claim.toStdString(),
                                          claim.toUpper().toStdString(),
                                          "../../../outside/Tool/.docuvane-work/0123456789abcdef0123456789abcdef",
                                          "0123456789abcdef0123456789abcdef",
                                          claim.toStdString() + "/../" + claim.toStdString(),
                                          "../" + claim.toStdString(),
                                          claim.toStdString().substr(0, 31),
                                          claim.toStdString() + "\n",
                                          ""};
    int ran = 0;
    for (int i = 0; i < 300; ++i) {
        pb::RunTaskRequest request;
        // Sixteen bytes, the length of an id, and new for each request, so that none is turned
        // down as a repeat.
        request.mutable_task()->set_id(QUuid::createUuid().toRfc4122().toStdString());
        request.mutable_task()->set_name("fuzz");
        // One request in three carries 15, just above the highest type, 14, that the other test
        // allows in the server's list.
        request.mutable_task()->set_task_type(filler.Pick(3) == 0 ? 15 : 0);
        request.mutable_synthetic()->set_pages(1);
        request.mutable_document()->set_project(filler.Pick(4) == 0 ? filler.RandomText()
                                                                    : projects[filler.Pick(int(projects.size()))]);
        request.mutable_document()->set_claim(filler.Pick(4) == 0 ? filler.RandomText()
                                                                  : claims[filler.Pick(int(claims.size()))]);
        // Every tenth request is made genuine after the random values are set, 30 of the 300, so
        // the command is sure to be asked for.
        if (i % 10 == 0) {
            request.mutable_task()->set_task_type(0);
            request.mutable_document()->set_project("Tool");
            request.mutable_document()->set_claim(claim.toStdString());
        }
        auto context = Client::Context(5000);
        auto reader = client.station->RunTask(context.get(), request);
        pb::TaskEvent event;
        // Reads to the end of the stream, as Finish needs. The last event received stays in the
        // variable, and its result is judged below.
        while (reader->Read(&event)) {
        }
        const grpc::Status status = reader->Finish();
        // A request may be refused in any way, but the station must still be there to do it.
        EXPECT_NE(status.error_code(), grpc::StatusCode::UNAVAILABLE);
        ran += status.ok() && event.has_result() && event.result().status() == pb::TASK_STATUS_SUCCEEDED;
    }
    EXPECT_GT(ran, 0); // the genuine requests ran
    // Compared as text, so that a failure prints the paths that differ.
    EXPECT_EQ(Snapshot(root, skipped).join(QLatin1Char('\n')).toStdString(),
              before.join(QLatin1Char('\n')).toStdString());
    EXPECT_FALSE(QFile::exists(root + "/other-ran"));
    QFile log(root + "/ran.log");
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    // Each argument the tool was ever given must be the claimed document itself. One line with
    // another path would mean that a request had steered the command elsewhere.
    for (const QString& line : QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        EXPECT_EQ(line, Daemon::ClaimLayout::ClaimFolder(project, claim) + "/doc.txt");
    Daemon::StationProjects::Set({});
}

} // namespace
