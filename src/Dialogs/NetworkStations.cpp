/*
 * Runs one time-limited DNS-SD browse through Avahi and turns each resolved service into a station
 * with a host:port address. Browse iterates a poll of its own, from which the callbacks are
 * called: Browsed starts a resolver for each new service, and Resolved records the answer and
 * frees that resolver. All three share one TBrowse on Browse's stack, so the client must be freed
 * before Browse returns. The browse is complete when Avahi has reported all it knows for now and
 * no resolver is pending.
 */
#include "NetworkStations.h"

#include "KMessage.h"

#include <avahi-client/client.h>
#include <avahi-client/lookup.h>
#include <avahi-common/error.h>
#include <avahi-common/malloc.h>
#include <avahi-common/simple-watch.h>

#include <QElapsedTimer>

#include <algorithm>

using KObj::CArray;
using KObj::CMessage;
using KObj::CUnicodeString;

namespace {

struct TBrowse {
    AvahiClient* client = nullptr;
    CArray<TNetworkStation>* found = nullptr;
    // Resolvers started but not yet answered; Browsed raises it and Resolved lowers it. It is
    // needed beside allForNow, because the last services can be announced before their addresses
    // are known.
    int pendingResolvers = 0;
    bool allForNow = false;
    bool failed = false;
};

// Why the network could not be asked, in the interface language where it
// is the common case: nothing serves DNS-SD on this computer.
CUnicodeString Reason(int avahiError)
{
    if (avahiError == AVAHI_ERR_NO_DAEMON)
        return CMessage("MSG_ZOL_NO_DNS_SD_SERVICE").GetText();
    return QString::fromUtf8(avahi_strerror(avahiError));
}

// Gives an empty string for a missing key, a key without a value or an entry that cannot be split;
// an entry "tls=1" asked for "tls" gives "1".
QString TxtValue(AvahiStringList* txt, const char* key)
{
    AvahiStringList* entry = avahi_string_list_find(txt, key);
    if (!entry)
        return {};
    char* name = nullptr;
    char* value = nullptr;
    size_t size = 0;
    if (avahi_string_list_get_pair(entry, &name, &value, &size) < 0)
        return {};
    // TXT values are counted bytes, so the size is passed along. The text is copied here, before
    // the buffers that Avahi allocated are released with its own avahi_free.
    const QString text = value ? QString::fromUtf8(value, static_cast<qsizetype>(size)) : QString();
    avahi_free(name);
    avahi_free(value);
    return text;
}

void Resolved(AvahiServiceResolver* resolver, AvahiIfIndex, AvahiProtocol, AvahiResolverEvent event, const char* name,
              const char*, const char*, const char*, const AvahiAddress* address, uint16_t port, AvahiStringList* txt,
              AvahiLookupResultFlags, void* data)
{
    auto* browse = static_cast<TBrowse*>(data);
    if (event == AVAHI_RESOLVER_FOUND && address) {
        char text[AVAHI_ADDRESS_STR_MAX] = {};
        avahi_address_snprint(text, sizeof text, address);
        const QString host = QString::fromLatin1(text);
        TNetworkStation station;
        station.name = QString::fromUtf8(name);
        // A "name" entry in the TXT record takes precedence over the service name.
        const QString ownName = TxtValue(txt, "name");
        if (!ownName.isEmpty())
            station.name = ownName;
        // The brackets keep the colons of an IPv6 address apart from the port: fe80::1 with port
        // 4000 becomes [fe80::1]:4000.
        station.address =
            (address->proto == AVAHI_PROTO_INET6 ? u'[' + host + u']' : host) + u':' + QString::number(port);
        station.tls = TxtValue(txt, "tls") == QLatin1String("1");
        // The same address can be resolved more than once, for instance through several
        // interfaces; the first answer is kept.
        const bool known = std::any_of(browse->found->begin(), browse->found->end(),
                                       [&](const TNetworkStation& s) { return s.address == station.address; });
        if (!known)
            browse->found->append(station);
    }
    // Done for a failed resolution too, or Browse would wait out its whole time limit. Each
    // resolver is freed after its first event, so it is counted down once.
    --browse->pendingResolvers;
    avahi_service_resolver_free(resolver);
}

void Browsed(AvahiServiceBrowser*, AvahiIfIndex interface, AvahiProtocol protocol, AvahiBrowserEvent event,
             const char* name, const char* type, const char* domain, AvahiLookupResultFlags, void* data)
{
    auto* browse = static_cast<TBrowse*>(data);
    switch (event) {
    // Only a resolver that was really created is counted, since one that was not would never call
    // Resolved to lower the count.
    case AVAHI_BROWSER_NEW:
        // IPv4 answers first: an address people can type and every station listens on.
        if (avahi_service_resolver_new(browse->client, interface, protocol, name, type, domain, AVAHI_PROTO_UNSPEC,
                                       AvahiLookupFlags(0), &Resolved, browse))
            ++browse->pendingResolvers;
        break;
    case AVAHI_BROWSER_ALL_FOR_NOW:
        browse->allForNow = true;
        break;
    case AVAHI_BROWSER_FAILURE:
        browse->failed = true;
        break;
    // Other events, such as a service going away, leave the stations already found in place.
    default:
        break;
    }
}

} // namespace

bool NetworkStations::Browse(int timeoutMs, CArray<TNetworkStation>& found, CUnicodeString& error)
{
    found.clear();
    AvahiSimplePoll* poll = avahi_simple_poll_new();
    if (!poll) {
        error = QStringLiteral("no Avahi poll");
        return false;
    }
    TBrowse browse;
    browse.found = &found;
    int rc = 0;
    // Fails at once when no Avahi daemon runs (no waiting for one to appear).
    browse.client = avahi_client_new(avahi_simple_poll_get(poll), AvahiClientFlags(0), nullptr, nullptr, &rc);
    if (!browse.client) {
        error = Reason(rc);
        avahi_simple_poll_free(poll);
        return false;
    }
    AvahiServiceBrowser* browser = avahi_service_browser_new(
        browse.client, AVAHI_IF_UNSPEC, AVAHI_PROTO_INET, serviceType, nullptr, AvahiLookupFlags(0), &Browsed, &browse);
    // Without a browser the loop is skipped, but the clean-up at the end still runs.
    bool ok = browser != nullptr;
    if (!ok)
        error = Reason(avahi_client_errno(browse.client));
    QElapsedTimer timer;
    timer.start();
    while (ok && !browse.failed && !(browse.allForNow && browse.pendingResolvers == 0)) {
        const qint64 left = timeoutMs - timer.elapsed();
        // Reaching the limit is not a failure: ok stays true and the stations found so far are
        // returned.
        if (left <= 0)
            break;
        // Waits at most 100 ms at a time and never past the limit: with 1500 ms allowed and 1450
        // elapsed, it waits at most 50.
        if (avahi_simple_poll_iterate(poll, static_cast<int>(std::min<qint64>(left, 100))) != 0)
            break;
    }
    // The error code belongs to the client, so it is read before the client is freed.
    if (browse.failed) {
        error = Reason(avahi_client_errno(browse.client));
        ok = false;
    }
    if (browser)
        avahi_service_browser_free(browser);
    // Freeing the client frees resolvers still pending.
    avahi_client_free(browse.client);
    // The poll goes last because the client was created on it.
    avahi_simple_poll_free(poll);
    return ok;
}
