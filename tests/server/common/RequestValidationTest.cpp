// Malformed requests to the tasks manager: each gets a clear status and
// changes nothing.

#include "OutsideText.h"
#include "RequestRules.h"
#include "ServerTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Sends bad ids, enum values, counts and texts to in-process daemons over gRPC, then checks the
// status code, the message and that stored state is unchanged. The request tables hold callables
// that run only when the loop reaches them; a typical one builds a usable request and spoils a
// single field, so the refusal points at that field. Two tests also call the text helpers
// directly, for escaping and for limits counted in characters. One test talks to a station that
// has not been configured and expects it to turn work away.
TEST(RequestValidationTest, MalformedTaskRequestsAreRefusedWithoutEffect)
{
    Daemon::ServerConfig config;
    // The server starts stopped and the task is expected to stay pending, so its state can be
    // compared before and after the refused calls.
    config.startStopped = true;
    InProcessDaemon server(ServerOptions(config));
    ASSERT_TRUE(server.Start());
    Client client(server.Target());
    const std::string task = client.Submit(QStringLiteral("kept"));
    // An id is 16 bytes long, and the calls below need a real one, so the test stops here without
    // it.
    ASSERT_EQ(task.size(), 16u);
    const std::string before = client.Task(task).SerializeAsString();
    // This id has the right length but belongs to no task. It passes the length check and must end
    // in NOT_FOUND, not INVALID_ARGUMENT.
    const std::string unknown(16, '\x7f');

    using Call = std::function<grpc::Status()>;
    // The request is usable before change runs, so what change spoils is the only reason to refuse
    // it. The callable is kept in the table and runs later, so it holds its own copy of change.
    auto submit = [&](std::function<void(pb::SubmitTaskRequest&)> change) -> Call {
        return [&client, change] {
            pb::SubmitTaskRequest request = WorkRequest(QStringLiteral("new"), 1, 1);
            change(request);
            pb::Id id;
            return client.tasks->SubmitTask(Client::Context().get(), request, &id);
        };
    };
    // The value is a plain int so that a row can send a number the enum does not define.
    auto priority = [&](const std::string& id, int value) -> Call {
        return [&client, id, value] {
            pb::SetTaskPriorityRequest request;
            request.set_id(id);
            request.set_priority(static_cast<pb::TaskPriority>(value));
            pb::Empty reply;
            return client.tasks->SetTaskPriority(Client::Context().get(), request, &reply);
        };
    };
    // change runs last, so a row can replace any default set here, even the id.
    auto log = [&](std::function<void(pb::GetLogEntriesRequest&)> change) -> Call {
        return [&client, task, change] {
            pb::GetLogEntriesRequest request;
            request.set_id(task);
            request.set_all_kinds(true);
            request.set_max_count(10);
            change(request);
            pb::LogEntries reply;
            return client.tasks->GetLogEntries(Client::Context().get(), request, &reply);
        };
    };
    auto byId = [&](const std::string& id) -> Call {
        return [&client, id] {
            pb::Id request;
            request.set_value(id);
            pb::Task reply;
            return client.tasks->GetTask(Client::Context().get(), request, &reply);
        };
    };
    struct Case {
        const char* what;
        Call call;
        grpc::StatusCode code;
    };
    // The id rows separate form from existence: 3 or 17 bytes give INVALID_ARGUMENT, 16 unknown
    // bytes give NOT_FOUND. The "priority 5" row uses the existing task, so only the value is at
    // fault there.
    const Case cases[] = {
        {"empty name", submit([](auto& r) { r.set_name(""); }), grpc::StatusCode::INVALID_ARGUMENT},
        {"huge name", submit([](auto& r) { r.set_name(std::string(100000, 'n')); }),
         grpc::StatusCode::INVALID_ARGUMENT},
        {"type 15", submit([](auto& r) { r.set_task_type(15); }), grpc::StatusCode::INVALID_ARGUMENT},
        {"priority 3", submit([](auto& r) { r.set_priority(static_cast<pb::TaskPriority>(3)); }),
         grpc::StatusCode::INVALID_ARGUMENT},
        {"negative pages", submit([](auto& r) { r.mutable_synthetic()->set_pages(-1); }),
         grpc::StatusCode::INVALID_ARGUMENT},
        {"outcome 9",
         submit([](auto& r) { r.mutable_synthetic()->set_outcome(static_cast<pb::SyntheticWork::Outcome>(9)); }),
         grpc::StatusCode::INVALID_ARGUMENT},
        {"priority of unknown task", priority(unknown, 0), grpc::StatusCode::NOT_FOUND},
        {"priority with short id", priority("abc", 0), grpc::StatusCode::INVALID_ARGUMENT},
        {"priority 5", priority(task, 5), grpc::StatusCode::INVALID_ARGUMENT},
        {"log kind 3", log([](auto& r) {
             // With all kinds requested the list of kinds might not matter, so the flag is turned
             // off before the undefined kind is added.
             r.set_all_kinds(false);
             r.add_kinds(static_cast<pb::LogKind>(3));
         }),
         grpc::StatusCode::INVALID_ARGUMENT},
        {"log from -1", log([](auto& r) { r.set_first(-1); }), grpc::StatusCode::INVALID_ARGUMENT},
        {"log count -1", log([](auto& r) { r.set_max_count(-1); }), grpc::StatusCode::INVALID_ARGUMENT},
        {"log of unknown task", log([&](auto& r) { r.set_id(unknown); }), grpc::StatusCode::NOT_FOUND},
        {"task with 17-byte id", byId(std::string(17, 'a')), grpc::StatusCode::INVALID_ARGUMENT},
        {"unknown task", byId(unknown), grpc::StatusCode::NOT_FOUND},
    };
    for (const Case& c : cases) {
        const grpc::Status status = c.call();
        EXPECT_EQ(status.error_code(), c.code) << c.what << ": " << status.error_message();
        EXPECT_FALSE(status.error_message().empty()) << c.what;
    }
    // Still one task: none of the refused submissions left anything behind.
    EXPECT_EQ(client.Tasks().size(), 1u);
    // Comparing the serialized bytes covers every field of the task at once, including those the
    // rows did not aim at.
    EXPECT_EQ(client.Task(task).SerializeAsString(), before);

    // The id is valid and the task exists, so the 5000-character reason is the only fault. The
    // status check afterwards shows that the refused call did not cancel the task.
    pb::CancelTaskRequest cancel;
    cancel.set_id(task);
    cancel.set_reason(std::string(5000, 'r'));
    pb::Empty reply;
    EXPECT_EQ(client.tasks->CancelTask(Client::Context().get(), cancel, &reply).error_code(),
              grpc::StatusCode::INVALID_ARGUMENT);
    EXPECT_EQ(client.Status(task), pb::TASK_STATUS_PENDING);
}

TEST(RequestValidationTest, OutsideTextIsEscapedInOneVisibleForm)
{
    // Valid UTF-8 such as c3 a9 passes through. The pair c2 85 decodes to one control character
    // and shows as a single \x85, while bytes that form no valid character are shown one by one,
    // so the cut sequence e2 82 becomes \xe2\x82.
    const struct {
        QByteArray text;
        const char* shown;
    } cases[] = {
        {"plain \xc3\xa9 text", "plain \xc3\xa9 text"},
        {"two\nlines\r", "two\\nlines\\r"},
        {"tab\there", "tab\\there"},
        {"\x1b[31mred", "\\x1b[31mred"},
        {QByteArray("nul\0", 4), "nul\\x00"},
        {"del\x7f", "del\\x7f"},
        {"c1 \xc2\x85 next line", "c1 \\x85 next line"},
        {"latin-1 \xe9t\xe9", "latin-1 \\xe9t\\xe9"},
        {"overlong \xc0\xaf", "overlong \\xc0\\xaf"},
        {"cut \xe2\x82", "cut \\xe2\\x82"},
        {"surrogate \xed\xa0\x80", "surrogate \\xed\\xa0\\x80"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Daemon::OutsideText::Escaped(c.text).toStdString(), QString::fromUtf8(c.shown).toStdString())
            << c.text.toHex().toStdString();
        // A text counts as clean exactly when escaping would leave it unchanged, so the expected
        // value comes from comparing the two columns.
        EXPECT_EQ(Daemon::OutsideText::IsClean(c.text), c.text == c.shown) << c.text.toHex().toStdString();
    }
}

TEST(RequestValidationTest, NamesWithControlCharactersAreRefusedNamingTheField)
{
    Daemon::ServerConfig config;
    config.startStopped = true;
    InProcessDaemon server(ServerOptions(config));
    ASSERT_TRUE(server.Start());
    Client client(server.Target());
    // The last row of the table below calls a station's own service, so a station runs next to the
    // server.
    InProcessDaemon station(StationOptions(QStringLiteral("Station"), 1));
    ASSERT_TRUE(station.Start());
    Client stationClient(station.Target());
    // These settings serve twice: as the valid base for the server name row and as the value the
    // name must still have at the end.
    const pb::ServerSettings settings = client.Settings();
    // The station settings row needs the id of a known station, or it could be refused for the id
    // and not for the name.
    const std::string stationId = client.AddStation(QStringLiteral("127.0.0.1:1"));
    using Call = std::function<grpc::Status()>;
    struct Case {
        const char* field;
        Call call;
    };
    // The length of 11 keeps the text after the inner NUL and takes in the literal's closing NUL
    // as well; without a length the string would end after "nul".
    const std::string bad[] = {std::string("a\nforged line"), std::string("nul\0inside", 11), "esc\x1b[2J"};
    for (const std::string& name : bad) {
        // The callables capture name by reference, so the table is built anew for each name and
        // used up within the same pass.
        const Case cases[] = {
            {"task name",
             [&] {
                 pb::SubmitTaskRequest request = WorkRequest(QStringLiteral("x"), 1, 1);
                 request.set_name(name);
                 pb::Id id;
                 return client.tasks->SubmitTask(Client::Context().get(), request, &id);
             }},
            {"server name",
             [&] {
                 pb::ServerSettings wanted = settings;
                 wanted.set_name(name);
                 pb::Empty reply;
                 return client.server->SetServerSettings(Client::Context().get(), wanted, &reply);
             }},
            {"station name",
             [&] {
                 pb::SetStationSettingsRequest request;
                 request.set_id(stationId);
                 request.mutable_settings()->set_name(name);
                 request.mutable_settings()->set_location("127.0.0.1:1");
                 request.mutable_settings()->set_priority(0x20);
                 pb::Empty reply;
                 return client.server->SetStationSettings(Client::Context().get(), request, &reply);
             }},
            {"server name",
             [&] {
                 pb::StationConfig request;
                 // Sixteen bytes, the length of an id, so the server name is what gets refused.
                 // The station test below shows a shorter id being refused.
                 request.set_station_id(std::string(16, 's'));
                 request.set_server_name(name);
                 request.mutable_settings()->set_name("Station");
                 request.mutable_settings()->set_location("127.0.0.1:1");
                 request.mutable_settings()->set_priority(0x20);
                 pb::StationConfigReply reply;
                 return stationClient.station->Configure(Client::Context().get(), request, &reply);
             }},
        };
        for (const Case& c : cases) {
            const grpc::Status status = c.call();
            EXPECT_EQ(status.error_code(), grpc::StatusCode::INVALID_ARGUMENT)
                << c.field << ": " << status.error_message();
            // The message has to name the field, so that the sender can tell which text was wrong.
            EXPECT_NE(status.error_message().find(c.field), std::string::npos) << status.error_message();
            // The message must not carry the raw control characters back. The length of 3 puts the
            // NUL into the searched set, which would otherwise end before it.
            EXPECT_EQ(status.error_message().find_first_of(std::string("\n\x1b\0", 3)), std::string::npos)
                << c.field << ": " << status.error_message();
        }
    }
    EXPECT_TRUE(client.Tasks().empty());
    EXPECT_EQ(client.Settings().name(), settings.name());

    // An address is refused with what was sent, escaped.
    pb::AddStationRequest add;
    add.set_name("127.0.0.1:1\n");
    pb::Id id;
    const grpc::Status refused = client.server->AddStation(Client::Context().get(), add, &id);
    EXPECT_EQ(refused.error_code(), grpc::StatusCode::INVALID_ARGUMENT);
    // The newline appears in the message as a backslash and an n, inside quotes.
    EXPECT_NE(refused.error_message().find("\"127.0.0.1:1\\n\""), std::string::npos) << refused.error_message();
}

TEST(RequestValidationTest, StationRefusesWorkUntilAServerConfiguresIt)
{
    InProcessDaemon station(StationOptions(QStringLiteral("station"), 1));
    ASSERT_TRUE(station.Start());
    Client client(station.Target());

    pb::StationInfo info;
    ASSERT_TRUE(client.station->GetStationInfo(Client::Context().get(), pb::Empty(), &info).ok());
    // A station that no server has configured reports itself as stopped.
    EXPECT_EQ(info.status(), pb::STATION_STATUS_STOPPED);

    pb::RunTaskRequest run;
    run.mutable_task()->set_id(std::string(16, 'a'));
    run.mutable_task()->set_name("direct");
    run.mutable_synthetic()->set_pages(1);
    // The context needs a name here because it must outlive the reader. In the unary calls a
    // temporary is enough, since it lives until the call has returned.
    auto context = Client::Context();
    auto reader = client.station->RunTask(context.get(), run);
    pb::TaskEvent event;
    // The stream ends without a single event, and the reason comes only from Finish.
    EXPECT_FALSE(reader->Read(&event));
    EXPECT_EQ(reader->Finish().error_code(), grpc::StatusCode::FAILED_PRECONDITION);

    pb::StationConfig config;
    // Five bytes instead of sixteen, so the configuration is refused and the station is still
    // without a server for the next check.
    config.set_station_id("short");
    pb::StationConfigReply reply;
    EXPECT_EQ(client.station->Configure(Client::Context().get(), config, &reply).error_code(),
              grpc::StatusCode::INVALID_ARGUMENT);

    pb::Id id;
    // The request itself is well formed; the refusal is about the daemon it was sent to, hence
    // FAILED_PRECONDITION and not INVALID_ARGUMENT.
    EXPECT_EQ(
        client.tasks->SubmitTask(Client::Context().get(), WorkRequest(QStringLiteral("x"), 1, 1), &id).error_code(),
        grpc::StatusCode::FAILED_PRECONDITION);
}

// Limits are in characters as people count them: a character outside the
// basic plane (two UTF-16 units, four UTF-8 bytes) is one.
TEST(RequestValidationTest, TextLimitsCountCharacters)
{
    // One character, but a surrogate pair in a QString, so size() reports 2 for it.
    const QString emoji = QString::fromUcs4(U"\U0001F600");
    const QString accented = QStringLiteral("\u00e9"); // two bytes of UTF-8
    auto times = [](const QString& text, int count) { return text.repeated(count); };
    struct Case {
        const char* what;
        QString text;
        int limit;
        bool accepted;
    };
    // The rows tell characters from units and bytes. 129 emoji are 258 UTF-16 units and 516 bytes,
    // yet well under a limit of 256, and 4096 accented letters take 8192 bytes. The mixed text has
    // 128 pairs, which is 256 characters, and one more emoji makes 257.
    const Case cases[] = {
        {"ASCII at the limit", times(QStringLiteral("a"), 256), 256, true},
        {"ASCII over the limit", times(QStringLiteral("a"), 257), 256, false},
        {"emoji at the limit", times(emoji, 256), 256, true},
        {"129 emoji under the limit", times(emoji, 129), 256, true},
        {"emoji over the limit", times(emoji, 257), 256, false},
        {"two-byte characters at the limit", times(accented, 4096), 4096, true},
        {"mixed at the limit", times(emoji + QStringLiteral("a"), 128), 256, true},
        {"mixed over the limit", times(emoji + QStringLiteral("a"), 128) + emoji, 256, false},
    };
    for (const Case& c : cases) {
        const grpc::Status status = Daemon::RequestRules::CheckText(c.text.toStdString(), "name", c.limit, true);
        EXPECT_EQ(status.ok(), c.accepted) << c.what << ": " << status.error_message();
        if (!c.accepted) {
            // The message states the limit in characters, the same measure the check uses.
            EXPECT_NE(status.error_message().find("longer than " + std::to_string(c.limit) + " characters"),
                      std::string::npos)
                << c.what;
        }
    }

    // Cutting to a limit keeps whole characters.
    const QString cut = Daemon::RequestRules::LeftChars(times(emoji, 300), 256);
    // 256 emoji are 512 units; a cut at 256 units would keep only 128 of them.
    EXPECT_EQ(cut, times(emoji, 256));
    // The cut falls between the letter and the emoji, so no half of the surrogate pair may remain.
    EXPECT_EQ(Daemon::RequestRules::LeftChars(QStringLiteral("a") + emoji, 1), QStringLiteral("a"));
    // A text shorter than the limit comes back whole, without padding.
    EXPECT_EQ(Daemon::RequestRules::LeftChars(QStringLiteral("ab"), 5), QStringLiteral("ab"));

    // And end to end: a task name of 256 emoji is taken and kept whole.
    Daemon::ServerConfig config;
    config.startStopped = true;
    InProcessDaemon server(ServerOptions(config));
    ASSERT_TRUE(server.Start());
    Client client(server.Target());
    // The name is 1024 bytes of UTF-8, so a limit in bytes anywhere on the way would refuse or
    // shorten it.
    const std::string id = client.Submit(times(emoji, 256));
    ASSERT_EQ(id.size(), 16u);
    EXPECT_EQ(QString::fromStdString(client.Task(id).name()), times(emoji, 256));
}

} // namespace
