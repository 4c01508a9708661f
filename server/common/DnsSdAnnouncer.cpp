/*
 * Publishes one DNS-SD service through Avahi and keeps it up to date. Start builds a State and its
 * poll thread; from then on Avahi's callbacks drive the work. A running client leads to Publish, a
 * name collision to Rename and back to Publish, and a client that is registering again to an
 * emptied group. The thread uses State without a lock of its own, so Stop ends the thread before
 * it frees anything.
 */
#include "DnsSdAnnouncer.h"

#include "DaemonLog.h"

#include <avahi-client/client.h>
#include <avahi-client/publish.h>
#include <avahi-common/alternative.h>
#include <avahi-common/error.h>
#include <avahi-common/malloc.h>
#include <avahi-common/thread-watch.h>

using Daemon::DaemonLog;

// Avahi keeps a raw pointer to this object as callback data, so it stays at one heap address and
// must outlive the client and the poll thread.
struct DnsSdAnnouncer::State {
    AvahiThreadedPoll* poll = nullptr;
    AvahiClient* client = nullptr;
    AvahiEntryGroup* group = nullptr;
    QByteArray type;
    QByteArray name;
    QByteArray tlsText;
    QByteArray nameText;
    int port = 0;

    void Publish()
    {
        if (!group)
            group = avahi_entry_group_new(client, &State::GroupChanged, this);
        // A group with entries is already published or on its way, so a repeated call changes
        // nothing.
        if (!group || !avahi_entry_group_is_empty(group))
            return;
        // The unspecified interface and protocol announce on all interfaces, over IPv4 and IPv6.
        // Null domain and host take the defaults, and the last null ends the TXT strings.
        int rc = avahi_entry_group_add_service(
            group, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC, AvahiPublishFlags(0), name.constData(), type.constData(),
            nullptr, nullptr, static_cast<uint16_t>(port), tlsText.constData(), nameText.constData(), nullptr);
        // A clash with a service on this machine shows here at once; one with another host arrives
        // later through GroupChanged.
        if (rc == AVAHI_ERR_COLLISION) {
            Rename();
            return;
        }
        if (rc >= 0)
            rc = avahi_entry_group_commit(group);
        if (rc < 0)
            DaemonLog::Warning(QStringLiteral("DNS-SD: cannot announce %1: %2")
                                   .arg(QString::fromUtf8(name), QString::fromUtf8(avahi_strerror(rc))));
    }

    // Another service on the network has the name: take the next one Avahi suggests.
    void Rename()
    {
        char* next = avahi_alternative_service_name(name.constData());
        // The assignment copies the text, so Avahi's buffer can be freed next.
        name = next;
        avahi_free(next);
        if (group)
            avahi_entry_group_reset(group);
        Publish();
    }

    static void GroupChanged(AvahiEntryGroup*, AvahiEntryGroupState groupState, void* data)
    {
        auto* self = static_cast<State*>(data);
        if (groupState == AVAHI_ENTRY_GROUP_COLLISION)
            self->Rename();
        else if (groupState == AVAHI_ENTRY_GROUP_ESTABLISHED)
            DaemonLog::Info(QStringLiteral("DNS-SD: announced as \"%1\" (%2)")
                                .arg(QString::fromUtf8(self->name), QString::fromUtf8(self->type)));
    }

    static void ClientChanged(AvahiClient* c, AvahiClientState clientState, void* data)
    {
        auto* self = static_cast<State*>(data);
        // Avahi can call this from inside avahi_client_new, before Start has the pointer, and
        // Publish needs it by then.
        self->client = c;
        if (clientState == AVAHI_CLIENT_S_RUNNING)
            self->Publish();
        else if (clientState == AVAHI_CLIENT_S_COLLISION || clientState == AVAHI_CLIENT_S_REGISTERING) {
            // The host name is being settled; the entries are dropped here and added again at the
            // next running state.
            if (self->group)
                avahi_entry_group_reset(self->group);
        }
    }
};

DnsSdAnnouncer::DnsSdAnnouncer() = default;

DnsSdAnnouncer::~DnsSdAnnouncer()
{
    Stop();
}

bool DnsSdAnnouncer::Start(const QString& type, const QString& name, int port, bool tls, QString& error)
{
    Stop();
    auto s = std::make_unique<State>();
    s->type = type.toUtf8();
    // DNS-SD instance names are at most 63 bytes.
    s->name = name.toUtf8().left(63);
    s->tlsText = tls ? "tls=1" : "tls=0";
    // A TXT string holds at most 255 bytes; the prefix and 200 bytes make 205.
    s->nameText = "name=" + name.toUtf8().left(200);
    s->port = port;
    s->poll = avahi_threaded_poll_new();
    if (!s->poll) {
        error = QStringLiteral("no Avahi poll");
        return false;
    }
    int rc = 0;
    // Without an Avahi daemon this fails at once instead of waiting for one.
    AvahiClient* client =
        avahi_client_new(avahi_threaded_poll_get(s->poll), AvahiClientFlags(0), &State::ClientChanged, s.get(), &rc);
    if (!client) {
        error = QString::fromUtf8(avahi_strerror(rc));
        avahi_threaded_poll_free(s->poll);
        return false;
    }
    s->client = client;
    if (avahi_threaded_poll_start(s->poll) < 0) {
        error = QStringLiteral("the Avahi thread did not start");
        // The client goes first, since its watches live in the poll.
        avahi_client_free(client);
        avahi_threaded_poll_free(s->poll);
        return false;
    }
    state = std::move(s);
    return true;
}

void DnsSdAnnouncer::Stop()
{
    if (!state)
        return;
    // Once this returns no callback runs, so the rest can be freed from this thread.
    avahi_threaded_poll_stop(state->poll);
    // Freeing the client withdraws the announcement.
    if (state->client)
        avahi_client_free(state->client);
    avahi_threaded_poll_free(state->poll);
    state.reset();
}
