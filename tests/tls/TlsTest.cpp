// TLS end to end: the console's client module against daemons with
// certificates from a throw-away CA, client certificates, the server's TLS
// channel to a station, and the daemons' checks of their TLS files.

#include "DaemonCommandLine.h"
#include "DaemonHost.h"
#include "DaemonProcess.h"
#include "KSetup.h"
#include "RemotingTestSupport.h"
#include "TlsTestPki.h"

#include "docuvane_remoting_v1.grpc.pb.h"

#include <QFile>

#include <map>
#include <set>

#include <google/protobuf/descriptor.h>
#include <grpcpp/create_channel.h>
#include <grpcpp/generic/generic_stub.h>
#include <grpcpp/security/credentials.h>
#include <gtest/gtest.h>

// Null until the global test environment has created the certificates, which happens when tests
// run, not when they are registered. Read it only from inside a running test or its helpers, not
// from a static initialiser.
extern TlsTestPki* TestPki;

using namespace RemotingTest;
namespace pb = docuvane::remoting::v1;
using KObj::CArray;
using KObj::CPtr;

namespace {

// A file that cannot be opened gives an empty array, the same as an empty file, so a wrong path
// shows up later as a failed connection and not here.
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What the tests themselves use to reach a TLS daemon.
std::shared_ptr<grpc::ChannelCredentials> TestCredentials(bool clientCertificate)
{
    grpc::SslCredentialsOptions options;
    options.pem_root_certs = ReadAll(TestPki->CaFile()).toStdString();
    // Without this pair the client presents no certificate at all, which is enough for a daemon
    // started without --tls-client-ca.
    if (clientCertificate) {
        options.pem_cert_chain = ReadAll(TestPki->ClientCert()).toStdString();
        options.pem_private_key = ReadAll(TestPki->ClientKey()).toStdString();
    }
    return grpc::SslCredentials(options);
}

// Trusts the same test CA as TestCredentials but presents the pair it is given, so that a test can
// choose which certificate holder it speaks as.
std::shared_ptr<grpc::ChannelCredentials> CredentialsWith(const QString& cert, const QString& key)
{
    grpc::SslCredentialsOptions options;
    options.pem_root_certs = ReadAll(TestPki->CaFile()).toStdString();
    options.pem_cert_chain = ReadAll(cert).toStdString();
    options.pem_private_key = ReadAll(key).toStdString();
    return grpc::SslCredentials(options);
}

// Every unary method of a service called with an empty request; the status
// of each by method name.
std::map<std::string, grpc::Status> CallEveryUnaryMethod(const std::string& target,
                                                         const std::shared_ptr<grpc::ChannelCredentials>& credentials,
                                                         const google::protobuf::ServiceDescriptor& service)
{
    grpc::ChannelArguments args;
    // The target is an address with a port; with the override gRPC compares the certificate with
    // "localhost", one of the names in the server certificate.
    args.SetSslTargetNameOverride("localhost");
    // A generic stub sends raw bytes to a method path, so the methods come from the descriptor and
    // one added to the service later is called without a change here.
    grpc::GenericStub stub(grpc::CreateCustomChannel(target, credentials, args));
    std::map<std::string, grpc::Status> statuses;
    for (int i = 0; i < service.method_count(); ++i) {
        const google::protobuf::MethodDescriptor& method = *service.method(i);
        // Streaming methods need another kind of call and are left out of the result. The viewer
        // test tries RunTask by itself.
        if (method.client_streaming() || method.server_streaming())
            continue;
        // A ClientContext serves one call only, so each method gets its own. The deadline makes a
        // method that does not answer end with an error status after five seconds.
        grpc::ClientContext context;
        context.set_deadline(std::chrono::system_clock::now() + std::chrono::seconds(5));
        // With a queue for each call, the only event that can arrive is the end of this call, so
        // the tag needs no check.
        grpc::CompletionQueue queue;
        // Only an unknown field (number 1000, value 0): every request type
        // parses it as its empty message, and gRPC sends no empty buffer.
        grpc::Slice bytes(std::string("\xC0\x3E\x00", 3));
        grpc::ByteBuffer request(&bytes, 1);
        grpc::ByteBuffer reply;
        grpc::Status status;
        // The path has the form /package.Service/Method, for example
        // /docuvane.remoting.v1.BackgroundTasksManager/SubmitTask. PrepareUnaryCall only sets the
        // call up; nothing is sent before StartCall.
        auto call = stub.PrepareUnaryCall(&context, "/" + service.full_name() + "/" + method.name(), request, &queue);
        call->StartCall();
        call->Finish(&reply, &status, reinterpret_cast<void*>(1));
        void* tag = nullptr;
        bool ok = false;
        // Blocks until Finish has completed. Until then reply and status belong to gRPC and must
        // neither be read nor go out of scope.
        queue.Next(&tag, &ok);
        // gRPC wants a completion queue shut down and drained before it is destroyed; the empty
        // loop ends when Next returns false.
        queue.Shutdown();
        while (queue.Next(&tag, &ok)) {
        }
        statuses[method.name()] = status;
    }
    return statuses;
}

// Looks the service up among the descriptors compiled into the program. The pool owns the result
// and keeps it until the program ends, so callers may hold the plain pointer. An unknown name
// records a test failure and gives null.
const google::protobuf::ServiceDescriptor* Service(const char* name)
{
    const google::protobuf::ServiceDescriptor* service =
        google::protobuf::DescriptorPool::generated_pool()->FindServiceByName(name);
    EXPECT_NE(service, nullptr) << name;
    return service;
}

QStringList ServesWith(const QString& cert, const QString& key)
{
    return {QStringLiteral("--tls-cert"), cert, QStringLiteral("--tls-key"), key};
}

QStringList ServesTls()
{
    return ServesWith(TestPki->ServerCert(), TestPki->ServerKey());
}

// Starts a daemon and hands its ownership to the caller. The probe credentials must suit the
// arguments: null for a plain port, a client certificate where --tls-client-ca is given. A failed
// start is only an EXPECT, because ASSERT cannot be used in a function that returns a value;
// callers therefore assert IsRunning themselves.
std::unique_ptr<DaemonProcess> StartDaemon(DaemonProcess::TRole role, const QStringList& args,
                                           std::shared_ptr<grpc::ChannelCredentials> probe,
                                           std::string certificateName = {})
{
    auto daemon = std::make_unique<DaemonProcess>(role, args);
    // Set before Start, so that the probe already has the credentials and the expected certificate
    // name when the daemon comes up.
    daemon->SetProbeCredentials(std::move(probe), std::move(certificateName));
    EXPECT_TRUE(daemon->Start()) << daemon->GetError().toStdString();
    return daemon;
}

// Puts one task on the server by a direct gRPC call, without the console's client module, so that
// UseServer has something known to find. The credentials must match what the daemon asks for.
void SubmitTask(const DaemonProcess& daemon, const std::shared_ptr<grpc::ChannelCredentials>& credentials)
{
    auto stub =
        pb::BackgroundTasksManager::NewStub(grpc::CreateChannel(daemon.GetAddress().toStdString(), credentials));
    grpc::ClientContext context;
    context.set_deadline(std::chrono::system_clock::now() + std::chrono::seconds(10));
    pb::SubmitTaskRequest request;
    request.set_name("over TLS");
    request.mutable_creator()->set_user_name("anna");
    // 1000 pages at 1000 ms each come to about 17 minutes of work, far longer than the test that
    // looks for the task.
    request.mutable_synthetic()->set_pages(1000);
    request.mutable_synthetic()->set_page_millis(1000);
    pb::Id reply;
    const grpc::Status status = stub->SubmitTask(&context, request, &reply);
    // ASSERT leaves only this helper; the calling test goes on and then fails on the number of
    // tasks.
    ASSERT_TRUE(status.ok()) << status.error_message();
}

struct Failure {
    bool network = false; // CKorvoNetException rather than a plain CException
    QString text;
};

// Runs the call and turns what it throws into a value that a table of cases can compare.
// Exceptions of other types pass through and fail the test.
Failure FailureOf(const std::function<void()>& call)
{
    try {
        // The network exception has to be caught first: as a kind of CException it would otherwise
        // land in the general handler and lose its network mark.
        call();
    } catch (const KorvoNet::CKorvoNetException& e) {
        return {true, e.GetText()};
    } catch (const KObj::CException& e) {
        return {false, e.GetText()};
    }
    // The marker comes with network false, just like a settings error, so a test must look at the
    // text as well to tell success from a plain CException.
    return {false, QStringLiteral("(nothing thrown)")};
}

// Lists stations and tasks through the console's clients.
void UseServer(const QString& address, int protocol, int expectedTasks)
{
    SCOPED_TRACE(address.toStdString());
    auto server = NewServerClient();
    server->Connect(address, protocol);
    CArray<CPtr<Quellar::IStationInfo>> stations;
    server->GetStations(stations);
    EXPECT_EQ(server->GetServerState(), 0);
    auto tasks = NewTasksClient();
    tasks->Connect(address, protocol);
    CArray<CPtr<Quellar::IBackgroundTask>> list;
    tasks->GetTasks(list);
    // Ends the helper on a mismatch, because the next line reads the first element. Callers
    // therefore expect at least one task, the one from SubmitTask.
    ASSERT_EQ(list.size(), expectedTasks);
    EXPECT_EQ(list.first()->GetName(), QStringLiteral("over TLS"));
}

class Tls : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes the framework skip the test body, so the tests may use
        // TestPki without checking it again.
        ASSERT_TRUE(TestPki);
        LoadRemotingModule();
    }
};

} // namespace

TEST_F(Tls, ConsoleWithTheCaFileWorks)
{
    auto daemon = StartDaemon(DaemonProcess::DR_Server, ServesTls(), TestCredentials(false));
    ASSERT_TRUE(daemon->IsRunning());
    SubmitTask(*daemon, TestCredentials(false));
    const QString port = QString::number(daemon->GetPort());
    {
        // The guard lives only in this block. The part below must get its CA file from the
        // settings and not from the environment.
        EnvGuard ca("RAVELIN_REMOTING_CA_FILE", TestPki->CaFile().toLocal8Bit());
        // The protocol value selects TLS, or the https scheme does; the
        // certificate names both localhost and 127.0.0.1.
        UseServer(QStringLiteral("127.0.0.1:") + port, 2, 1);
        UseServer(QStringLiteral("https://127.0.0.1:") + port, 1, 1);
        UseServer(QStringLiteral("localhost:") + port, 2, 1);
    }
    // The same through the settings: the protocol value and the CA file.
    const KObj::CSetup<KObj::int32> protocol(QStringLiteral("Remoting"), QStringLiteral("ServerProtocol"),
                                             KObj::ST_Installation, 0);
    const KObj::CSetup<KObj::CUnicodeString> caFile(QStringLiteral("Remoting"), QStringLiteral("CAFile"), KObj::ST_User,
                                                    {});
    // The two values live in different scopes, the protocol with the installation and the CA file
    // with the user, and the client has to bring both together.
    protocol.Set(2);
    caFile.Set(TestPki->CaFile());
    // Read back through the console's own settings object and then passed to Connect, so the whole
    // way from the stored value to the connection is covered.
    const int configured = NewProtocolSettings()->GetServerProtocol();
    EXPECT_EQ(configured, 2);
    UseServer(QStringLiteral("127.0.0.1:") + port, configured, 1);
    // The settings are shared by all tests of this program. A CA file left behind could give the
    // CA to the case that must fail without one.
    protocol.Remove();
    caFile.Remove();
}

TEST_F(Tls, FailuresNameTheAddressAndTheCause)
{
    auto tls = StartDaemon(DaemonProcess::DR_Server, ServesTls(), TestCredentials(false));
    // The probe is told to expect elsewhere.invalid, the name in this certificate, so the daemon
    // counts as started. Only the console, which compares the certificate with the address it
    // dials, has to fail.
    auto wrongName =
        StartDaemon(DaemonProcess::DR_Server, ServesWith(TestPki->WrongNameCert(), TestPki->WrongNameKey()),
                    TestCredentials(false), "elsewhere.invalid");
    auto plain = StartDaemon(DaemonProcess::DR_Server, {}, nullptr);
    ASSERT_TRUE(tls->IsRunning() && wrongName->IsRunning() && plain->IsRunning());
    // This file does not exist, while server.ext does: it is the plain text extension file left
    // over from making the server certificate. The two keep "cannot be read" apart from "not a PEM
    // file".
    const QString missing = TestPki->Path("missing.pem");
    const QString notPem = TestPki->Path("server.ext");
    const struct {
        const char* what;
        const DaemonProcess* daemon;
        int protocol;
        QString caFile;
        bool network;
        const char* textPart;
    } cases[] = {
        {"no CA file: the system store does not know the test CA", tls.get(), 2, {}, true, "not trusted"},
        {"certificate for another name", wrongName.get(), 2, TestPki->CaFile(), true, "does not match"},
        {"TLS client, plain daemon", plain.get(), 2, TestPki->CaFile(), true, "TLS handshake failed"},
        {"plain client, TLS daemon", tls.get(), 1, TestPki->CaFile(), true, "if the service uses TLS"},
        {"CA file missing", tls.get(), 2, missing, false, "cannot be read"},
        {"CA file not PEM", tls.get(), 2, notPem, false, "not a PEM file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EnvGuard ca("RAVELIN_REMOTING_CA_FILE", c.caFile.toLocal8Bit());
        // Connect itself has to report the failure; no later call is needed to bring it out.
        const Failure failure = FailureOf([&] { NewServerClient()->Connect(c.daemon->GetAddress(), c.protocol); });
        // Failures of the connection count as network errors, an unusable CA file does not. For
        // the missing file the expected result is network false with "cannot be read" in the text.
        EXPECT_EQ(failure.network, c.network) << failure.text.toStdString();
        // This also catches a Connect that succeeds by mistake, since the marker text holds no
        // address.
        EXPECT_TRUE(failure.text.contains(c.daemon->GetAddress())) << failure.text.toStdString();
        EXPECT_TRUE(failure.text.contains(QLatin1String(c.textPart))) << failure.text.toStdString();
    }
}

TEST_F(Tls, DaemonRequiringClientCertificatesAdmitsOnlyKnownConsoles)
{
    QStringList args = ServesTls();
    args << QStringLiteral("--tls-client-ca") << TestPki->CaFile();
    // The probe is a client like any other and needs a certificate of the daemon's CA, or it would
    // be refused too.
    auto daemon = StartDaemon(DaemonProcess::DR_Station, args, TestCredentials(true));
    ASSERT_TRUE(daemon->IsRunning());
    EnvGuard ca("RAVELIN_REMOTING_CA_FILE", TestPki->CaFile().toLocal8Bit());
    const struct {
        const char* what;
        QString cert;
        QString key;
        bool admitted;
    } cases[] = {
        {"no client certificate", {}, {}, false},
        {"certificate of a CA the daemon does not trust", TestPki->StrangerCert(), TestPki->StrangerKey(), false},
        {"certificate of the daemon's CA", TestPki->ClientCert(), TestPki->ClientKey(), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Both variables change together for each case, and the station client is created only
        // after them, so it cannot carry over the certificate of the case before.
        EnvGuard cert("RAVELIN_REMOTING_CLIENT_CERT_FILE", c.cert.toLocal8Bit());
        EnvGuard key("RAVELIN_REMOTING_CLIENT_KEY_FILE", c.key.toLocal8Bit());
        auto station = NewStationClient();
        const Failure failure = FailureOf([&] { station->Connect(daemon->GetAddress(), 2); });
        if (c.admitted) {
            EXPECT_EQ(failure.text, QStringLiteral("(nothing thrown)"));
            EXPECT_EQ(station->GetStationInfo()->GetStatus(), 1);
        } else {
            // A refused certificate has to show as a network failure whose text points to the
            // client certificate, whether none was sent or one of another CA.
            EXPECT_TRUE(failure.network) << failure.text.toStdString();
            EXPECT_TRUE(failure.text.contains(daemon->GetAddress())) << failure.text.toStdString();
            EXPECT_TRUE(failure.text.contains(QLatin1String("client certificate"))) << failure.text.toStdString();
        }
    }
    // Half a client certificate is a mistake in the settings, not a network failure.
    EnvGuard cert("RAVELIN_REMOTING_CLIENT_CERT_FILE", TestPki->ClientCert().toLocal8Bit());
    // The certificate stays set while the key is emptied, which makes the incomplete pair.
    EnvGuard key("RAVELIN_REMOTING_CLIENT_KEY_FILE", "");
    const Failure half = FailureOf([&] { NewStationClient()->Connect(daemon->GetAddress(), 2); });
    EXPECT_FALSE(half.network);
    // The message has to name the setting that is missing, here the key, so that the user knows
    // which half to add.
    EXPECT_TRUE(half.text.contains(QLatin1String("ClientKeyFile"))) << half.text.toStdString();
}

// With client certificates required, a certificate with OU=viewers reads
// everything and changes nothing; any other certificate of the CA administers.
TEST_F(Tls, ViewerCertificatesReadEverythingAndChangeNothing)
{
    QStringList args = ServesTls();
    args << QStringLiteral("--tls-client-ca") << TestPki->CaFile();
    auto server = StartDaemon(DaemonProcess::DR_Server, args, TestCredentials(true), "localhost");
    auto station = StartDaemon(DaemonProcess::DR_Station, args, TestCredentials(true), "localhost");
    ASSERT_TRUE(server->IsRunning() && station->IsRunning());
    const auto viewer = CredentialsWith(TestPki->ViewerCert(), TestPki->ViewerKey());
    const auto administrator = CredentialsWith(TestPki->ClientCert(), TestPki->ClientKey());

    // What reads; every other method of the services changes something.
    const std::set<std::string> reading = {"Hello",      "GetServerSettings", "GetServerState", "GetStations",
                                           "GetTasks",   "GetTaskChanges",    "GetTask",        "GetLogEntries",
                                           "RefreshLog", "GetStationInfo"};
    // Owns nothing: the daemons live until the end of the test and the descriptors belong to the
    // generated pool.
    struct Target {
        const DaemonProcess& daemon;
        const google::protobuf::ServiceDescriptor* service;
    };
    const Target targets[] = {
        {*server, Service(pb::ProcessingServer::service_full_name())},
        {*server, Service(pb::BackgroundTasksManager::service_full_name())},
        {*station, Service(pb::ProcessingStation::service_full_name())},
    };
    int changing = 0;
    for (const Target& target : targets) {
        const std::string address = target.daemon.GetAddress().toStdString();
        // A method that is not in the reading list counts as changing. One newly added to a
        // service thus fails here until the daemon refuses it to viewers or it is listed as
        // reading.
        for (const auto& [method, status] : CallEveryUnaryMethod(address, viewer, *target.service)) {
            SCOPED_TRACE(target.service->name() + "." + method);
            if (reading.count(method)) {
                // Only a refusal counts. The request is empty, so a reading method may well answer
                // with some other error.
                EXPECT_NE(status.error_code(), grpc::StatusCode::PERMISSION_DENIED) << status.error_message();
                continue;
            }
            ++changing;
            // The refusal has to come even for an empty request, so the permission must be decided
            // before the daemon complains about the contents.
            EXPECT_EQ(status.error_code(), grpc::StatusCode::PERMISSION_DENIED) << status.error_message();
            // The subject is expected in the order in which the certificate was made: CN, then OU,
            // then O.
            EXPECT_NE(status.error_message().find("\"CN=Anna Viewer,OU=viewers,O=Ravelin test\" is a viewer's"),
                      std::string::npos)
                << status.error_message();
        }
    }
    // Keeps the loop from passing without having tested much, for example if the descriptors
    // listed few methods or the reading list had grown too far.
    EXPECT_GE(changing, 15);

    // The station's task stream is refused the same way.
    {
        grpc::ChannelArguments channelArgs;
        channelArgs.SetSslTargetNameOverride("localhost");
        auto stub = pb::ProcessingStation::NewStub(
            grpc::CreateCustomChannel(station->GetAddress().toStdString(), viewer, channelArgs));
        grpc::ClientContext context;
        context.set_deadline(std::chrono::system_clock::now() + std::chrono::seconds(5));
        // Starting the stream reports no error yet. The refusal shows when the first Read returns
        // false, and Finish then gives the reason.
        auto reader = stub->RunTask(&context, pb::RunTaskRequest());
        pb::TaskEvent event;
        EXPECT_FALSE(reader->Read(&event));
        EXPECT_EQ(reader->Finish().error_code(), grpc::StatusCode::PERMISSION_DENIED);
    }

    // Nothing changed: the administrator's certificate may do it all.
    for (const Target& target : targets) {
        // Runs after the viewer's calls because these are let through and may really change the
        // daemons. Other errors are accepted, as the requests are empty.
        for (const auto& [method, status] :
             CallEveryUnaryMethod(target.daemon.GetAddress().toStdString(), administrator, *target.service)) {
            SCOPED_TRACE(target.service->name() + "." + method);
            EXPECT_NE(status.error_code(), grpc::StatusCode::PERMISSION_DENIED) << status.error_message();
        }
    }

    // The console shows the refusal as it shows any refused command, and reads on.
    EnvGuard ca("RAVELIN_REMOTING_CA_FILE", TestPki->CaFile().toLocal8Bit());
    EnvGuard cert("RAVELIN_REMOTING_CLIENT_CERT_FILE", TestPki->ViewerCert().toLocal8Bit());
    EnvGuard key("RAVELIN_REMOTING_CLIENT_KEY_FILE", TestPki->ViewerKey().toLocal8Bit());
    auto console = NewServerClient();
    console->Connect(server->GetAddress(), 2);
    // Read here and not assumed, since the administrator's calls above may have changed the state.
    // What matters is that it is the same before and after the refused command.
    const int state = console->GetServerState();
    const Failure refused = FailureOf([&] { console->StopServer(-1); });
    // The server was reached and gave an answer, so the refusal must not look like a lost
    // connection.
    EXPECT_FALSE(refused.network) << refused.text.toStdString();
    EXPECT_TRUE(refused.text.contains(QLatin1String("is a viewer's"))) << refused.text.toStdString();
    // The text has to hold both parts, what could not be done and the reason the server gave for
    // it.
    EXPECT_TRUE(refused.text.contains(QLatin1String("not stop the server"))) << refused.text.toStdString();
    EXPECT_EQ(console->GetServerState(), state);
    CArray<CPtr<Quellar::IStationInfo>> stations;
    // Has no EXPECT of its own: an exception from this call would fail the test, which shows that
    // reading still works after a refusal.
    console->GetStations(stations);
}

TEST_F(Tls, ServerReachesATlsStation)
{
    // The station asks for client certificates, so the server has to prove itself as well as check
    // the station; hence the CA, certificate and key among its --station switches.
    QStringList stationArgs = ServesTls();
    stationArgs << QStringLiteral("--tls-client-ca") << TestPki->CaFile();
    auto station = StartDaemon(DaemonProcess::DR_Station, stationArgs, TestCredentials(true));
    ASSERT_TRUE(station->IsRunning());
    const QString location = station->GetAddress();
    // Only the channel to the station uses TLS. The server's own port is plain, so the probe is
    // null and the console connects with protocol 1.
    auto secured = StartDaemon(DaemonProcess::DR_Server,
                               {QStringLiteral("--station"), location, QStringLiteral("--station-ca"),
                                TestPki->CaFile(), QStringLiteral("--station-cert"), TestPki->ClientCert(),
                                QStringLiteral("--station-key"), TestPki->ClientKey()},
                               nullptr);
    // A server without the station's CA must not get through.
    auto unsecured = StartDaemon(DaemonProcess::DR_Server, {QStringLiteral("--station"), location}, nullptr);
    ASSERT_TRUE(secured->IsRunning() && unsecured->IsRunning());

    // Asks a server for its view of the station, with a new client each time. The result -1 stands
    // for any number of stations other than one; it matches neither status awaited below, so the
    // wait goes on.
    auto statusAt = [](const DaemonProcess& server, QString& details) {
        auto client = NewServerClient();
        client->Connect(server.GetAddress(), 1);
        CArray<CPtr<Quellar::IStationInfo>> stations;
        client->GetStations(stations);
        if (stations.size() != 1)
            return -1;
        details = stations.first()->GetStatusDetails();
        return stations.first()->GetStatus();
    };
    QString details;
    EXPECT_TRUE(WaitFor([&] { return statusAt(*secured, details) == 0; }, 10000)) << details.toStdString();
    // Status 1 alone does not end the wait; the server must also say in the details what went
    // wrong.
    EXPECT_TRUE(WaitFor([&] { return statusAt(*unsecured, details) == 1 && !details.isEmpty(); }, 10000))
        << details.toStdString();
}

TEST(TlsDaemon, RefusesUnfitTlsFiles)
{
    ASSERT_TRUE(TestPki);
    const QString openKey = TestPki->Path("open.key");
    // QFile::copy does not overwrite, so a file left by an earlier run of this test would make it
    // fail.
    QFile::remove(openKey);
    ASSERT_TRUE(QFile::copy(TestPki->ServerKey(), openKey));
    // Group read is the only thing wrong with this copy; the key itself still belongs to the
    // server certificate.
    ASSERT_TRUE(QFile::setPermissions(openKey, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    const QString serverKeyText = QString::fromLatin1(ReadAll(TestPki->ServerKey()));
    const QString cert = TestPki->ServerCert();
    const QString key = TestPki->ServerKey();
    const QString notPem = TestPki->Path("server.ext");
    // Not PEM, but private enough to be read.
    const QString notPemKey = TestPki->Path("notpem.key");
    QFile::remove(notPemKey);
    ASSERT_TRUE(QFile::copy(notPem, notPemKey));
    // With owner-only permissions the file passes the check on access, and the daemon gets as far
    // as finding no key in it.
    ASSERT_TRUE(QFile::setPermissions(notPemKey, QFile::ReadOwner | QFile::WriteOwner));
    const struct {
        const char* what;
        QStringList args;
        const char* textPart; // null: starts
    } cases[] = {
        {"key readable by its group", {"--tls-cert", cert, "--tls-key", openKey}, "accessible to other users"},
        {"key of another certificate", {"--tls-cert", cert, "--tls-key", TestPki->ClientKey()}, "does not belong"},
        {"expired certificate",
         {"--tls-cert", TestPki->ExpiredCert(), "--tls-key", TestPki->ExpiredKey()},
         "expired on"},
        {"certificate file not PEM", {"--tls-cert", notPem, "--tls-key", key}, "no PEM certificate"},
        {"key file not PEM", {"--tls-cert", cert, "--tls-key", notPemKey}, "no unencrypted PEM private key"},
        {"certificate file missing", {"--tls-cert", TestPki->Path("none.pem"), "--tls-key", key}, "Cannot open"},
        {"client CA not PEM", {"--tls-cert", cert, "--tls-key", key, "--tls-client-ca", notPem}, "no PEM certificate"},
        {"certificate without key", {"--tls-cert", cert}, "go together"},
        {"client CA without certificate", {"--tls-client-ca", cert}, "needs --tls-cert"},
        {"beyond loopback without TLS", {"--listen", "0.0.0.0:0"}, "without TLS"},
        {"beyond loopback with TLS", {"--listen", "0.0.0.0:0", "--tls-cert", cert, "--tls-key", key}, nullptr},
        {"station channel certificate without key", {"--station-cert", cert}, "go together"},
        {"station CA not PEM", {"--station-ca", notPem}, "no PEM certificate"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Daemon::DaemonOptions options;
        QString error;
        // The station switches belong to the server; the others fit both.
        const bool server = c.args.first().startsWith(QLatin1String("--station"));
        // Every case starts with a free loopback port. A case with a --listen of its own adds it
        // after this one, and the later switch has to win for the loopback cases to work.
        QStringList args{server ? QStringLiteral("server") : QStringLiteral("station"), QStringLiteral("--listen"),
                         QStringLiteral("127.0.0.1:0")};
        args << c.args;
        // A case may be refused while its switches are parsed or when the host starts. Both steps
        // write to the same error, and started stays true only if both succeed.
        bool started = Daemon::DaemonCommandLine::Parse(args, options, error);
        std::unique_ptr<Daemon::DaemonHost> host;
        if (started) {
            // Made only from options that parsed. The host is destroyed at the end of each round,
            // before the next case starts its own.
            host = std::make_unique<Daemon::DaemonHost>(options);
            started = host->Start(error);
        }
        if (!c.textPart) {
            EXPECT_TRUE(started) << error.toStdString();
            continue;
        }
        EXPECT_FALSE(started);
        // The error may name files but not quote them. A BEGIN line is 27 characters and a line
        // break, so the 20 characters from position 40 lie in the encoded body and would give away
        // a quoted key even without that line.
        EXPECT_TRUE(error.contains(QLatin1String(c.textPart))) << error.toStdString();
        EXPECT_FALSE(error.contains(QLatin1String("BEGIN")) || error.contains(serverKeyText.mid(40, 20)))
            << "key material in the error: " << error.toStdString();
    }
}
