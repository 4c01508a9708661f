// Finding stations on the network with DNS-SD: a station daemon that
// announces itself is found by name and address through an Avahi daemon
// that the test runs on a D-Bus bus of its own; without an Avahi daemon the
// browse fails with a reason instead of waiting.

#include "NetworkStations.h"
#include "DaemonProcess.h"
#include "KMessage.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <memory>

#include <gtest/gtest.h>

namespace {

// A D-Bus bus and an Avahi daemon on loopback that belong to the test.
class PrivateAvahi {
public:
    ~PrivateAvahi()
    {
        // Avahi is stopped before the bus it is connected to. Each process gets three seconds to
        // end by itself and is then killed; the second wait lets it finish before its QProcess is
        // destroyed.
        for (QProcess* p : {&avahi, &bus}) {
            if (p->state() != QProcess::NotRunning) {
                p->terminate();
                if (!p->waitForFinished(3000))
                    p->kill();
                p->waitForFinished(3000);
            }
        }
    }

    // False with the reason when this machine does not let the test run one.
    bool Start(QString& why)
    {
        const QString dbus = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        // The sbin folders are often not in an ordinary user's PATH, so they are named here; a
        // given list is searched instead of PATH.
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("avahi-daemon"), {"/usr/sbin", "/sbin"});
        if (dbus.isEmpty() || daemon.isEmpty()) {
            why = QStringLiteral("dbus-daemon or avahi-daemon is not installed");
            return false;
        }
        // The socket lies in the test's own temporary folder, so the address cannot meet the
        // machine's real system bus.
        address = QStringLiteral("unix:path=") + dir.filePath(QStringLiteral("bus"));
        // The policy lets every user own names and send messages; without such rules the bus would
        // refuse Avahi its service name.
        Write(QStringLiteral("bus.conf"),
              QStringLiteral("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
                             "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                             "<busconfig><type>system</type><listen>%1</listen><auth>EXTERNAL</auth>"
                             "<policy context=\"default\"><allow user=\"*\"/><allow own=\"*\"/>"
                             "<allow send_destination=\"*\"/><allow receive_sender=\"*\"/></policy></busconfig>\n")
                  .arg(address));
        // Only the loopback interface is used, which keeps the test's announcements off the real
        // network.
        Write(QStringLiteral("avahi.conf"),
              QStringLiteral("[server]\nuse-ipv4=yes\nuse-ipv6=no\nallow-interfaces=lo\nenable-dbus=yes\n"
                             "[wide-area]\nenable-wide-area=no\n[publish]\npublish-workstation=no\n"));
        // Without forking, the bus stays the direct child of this QProcess, so the destructor's
        // terminate reaches it.
        bus.start(dbus, {QStringLiteral("--nofork"), QStringLiteral("--config-file=") + dir.filePath("bus.conf")});
        // A started process need not be listening yet. The socket file named in the address
        // appears once it does, so that is waited for as well.
        if (!bus.waitForStarted(5000) || !WaitFor([this] { return QFile::exists(dir.filePath("bus")); })) {
            why = QStringLiteral("the test's D-Bus bus did not start");
            return false;
        }
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Only the child's environment changes here; the test process itself is redirected later,
        // by SystemBus.
        env.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), address);
        avahi.setProcessEnvironment(env);
        avahi.setProcessChannelMode(QProcess::MergedChannels);
        avahi.start(daemon, {QStringLiteral("--no-drop-root"), QStringLiteral("--no-chroot"),
                             QStringLiteral("--no-rlimits"), QStringLiteral("-f"), dir.filePath("avahi.conf")});
        QByteArray output;
        // Output is gathered across reads because the message may arrive in pieces. The wait also
        // ends when the daemon exits, so the last check tells a finished startup from an early
        // exit.
        const bool up = avahi.waitForStarted(5000) && WaitFor([&] {
                            avahi.waitForReadyRead(100);
                            output += avahi.readAll();
                            return output.contains("Server startup complete") || avahi.state() == QProcess::NotRunning;
                        }) &&
                        output.contains("Server startup complete");
        if (!up) {
            why = QStringLiteral("avahi-daemon did not start here: ") + QString::fromLocal8Bit(output).trimmed();
            return false;
        }
        return true;
    }

    QString address;

private:
    void Write(const QString& name, const QString& text)
    {
        QFile file(dir.filePath(name));
        if (file.open(QIODevice::WriteOnly))
            file.write(text.toUtf8());
    }
    // Polls about every 20 ms for up to ten seconds. The limit is looked at only between calls, so
    // a slow condition can overrun it.
    template <class F> static bool WaitFor(F&& done)
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 10000) {
            if (done())
                return true;
            QThread::msleep(20);
        }
        return false;
    }

    // Declared before the processes and so destroyed after them: the socket and configuration
    // files outlast both daemons.
    QTemporaryDir dir;
    QProcess bus;
    QProcess avahi;
};

// Points this process (and the daemons it starts) at another system bus.
class SystemBus {
public:
    // Keeps the old value for the destructor. Processes started while this object lives inherit
    // the new one.
    explicit SystemBus(const QString& address) : previous(qgetenv("DBUS_SYSTEM_BUS_ADDRESS"))
    {
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", address.toUtf8());
    }
    ~SystemBus()
    {
        // An unset variable and an empty one both read as empty here, and both end up unset.
        if (previous.isEmpty())
            qunsetenv("DBUS_SYSTEM_BUS_ADDRESS");
        else
            qputenv("DBUS_SYSTEM_BUS_ADDRESS", previous);
    }

private:
    QByteArray previous;
};

} // namespace

// One test: the D-Bus library reads the bus address once per process.
TEST(NetworkStationsTest, AnAnnouncedStationIsFoundAndWithoutAvahiTheBrowseSaysWhy)
{
    QTemporaryDir dir;
    auto expectNoAnswer = [] {
        KObj::CArray<TNetworkStation> found;
        KObj::CUnicodeString error;
        EXPECT_FALSE(NetworkStations::Browse(60000, found, error)) << "no Avahi daemon: a failure, not a wait";
        EXPECT_EQ(error, KObj::CMessage("MSG_ZOL_NO_DNS_SD_SERVICE").GetText()) << "the reason, in the user's words";
        EXPECT_TRUE(found.isEmpty());
    };
    // Held by pointer so that the test can end the daemons midway and browse once more without
    // them.
    auto avahi = std::make_unique<PrivateAvahi>();
    QString why;
    if (!avahi->Start(why)) {
        // No bus listens at this path, so the failure case is still checked before the skip, and a
        // system Avahi on this machine cannot answer instead.
        const SystemBus nowhere(QStringLiteral("unix:path=") + dir.filePath(QStringLiteral("no-bus")));
        expectNoAnswer();
        GTEST_SKIP() << why.toStdString();
    }
    // Set before the station starts, so that it inherits the address, and kept until the test
    // ends, so the last browse still aims at the private bus.
    const SystemBus bus(avahi->address);
    {
        // The inner block ends the station while Avahi is still running.
        DaemonProcess station(DaemonProcess::DR_Station,
                              {QStringLiteral("--name"), QStringLiteral("Station A"), QStringLiteral("--dns-sd")});
        ASSERT_TRUE(station.Start()) << station.GetError().toStdString();
        // The port is known only once the station runs. The host is the loopback address because
        // Avahi was limited to that interface and to IPv4.
        const QString address = QStringLiteral("127.0.0.1:%1").arg(station.GetPort());

        KObj::CArray<TNetworkStation> found;
        KObj::CUnicodeString error;
        QElapsedTimer timer;
        timer.start();
        bool seen = false;
        // The announcement may not be out at the first browse, so browsing repeats for up to 15
        // seconds. Finding nothing is allowed meanwhile, but a browse that fails ends the test at
        // once.
        while (!seen && timer.elapsed() < 15000) {
            ASSERT_TRUE(NetworkStations::Browse(2000, found, error)) << error.toStdString();
            for (const TNetworkStation& s : found)
                if (s.address == address) {
                    // The station is picked by address, since the port tells it apart, and its
                    // name is then checked separately.
                    seen = true;
                    EXPECT_EQ(s.name, QStringLiteral("Station A"));
                    EXPECT_FALSE(s.tls);
                }
        }
        EXPECT_TRUE(seen) << "not found among " << found.size();
    }
    // The Avahi daemon and its bus gone: the next browse fails with a reason.
    avahi.reset();
    // Browsing worked earlier in this same process, so this also covers a service lost after use,
    // not just one that was never there.
    expectNoAnswer();
}
