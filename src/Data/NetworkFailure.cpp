/*
 * Searches a failure text for known fragments and puts the matching message in front of it.
 * Readable relies on Cause, which walks the table from the top and stops at the first hit.
 */
#include "NetworkFailure.h"

#include "KMessage.h"

using KObj::CMessage;
using KObj::CUnicodeString;

namespace {

// One message and the fragments that select it; a single fragment found anywhere in the text is
// enough.
struct TCause {
    const char* messageId;
    std::initializer_list<const char*> markers;
};

// In this order: the TLS texts also mention the connection, and a resolver
// failure may carry a timeout of its own.
const TCause causes[] = {
    {QT_TRID_NOOP("MSG_ZOL_CAUSE_TLS_CLIENT_CERT"),
     {"certificate required", "PEER_DID_NOT_RETURN_A_CERTIFICATE", "requires a client certificate",
      "client certificate that this console lacks"}},
    {QT_TRID_NOOP("MSG_ZOL_CAUSE_TLS_NAME_MISMATCH"),
     {"not in peer certificate", "does not match the name", "hostname mismatch", "Hostname verification"}},
    {QT_TRID_NOOP("MSG_ZOL_CAUSE_TLS_UNTRUSTED"),
     {"certificate verify failed", "CERTIFICATE_VERIFY_FAILED", "certificate is not trusted", "unknown ca",
      "self signed certificate", "self-signed certificate"}},
    {QT_TRID_NOOP("MSG_ZOL_CAUSE_NAME_NOT_FOUND"),
     {"ARES_ENOTFOUND", "ARES_SUCCESS", "DNS resolution failed", "Name or service not known", "could not be resolved",
      "Domain name not found", "nodename nor servname", "No address associated"}},
    {QT_TRID_NOOP("MSG_ZOL_CAUSE_REFUSED"), {"Connection refused", "connection refused", "ECONNREFUSED"}},
    {QT_TRID_NOOP("MSG_ZOL_CAUSE_NO_ANSWER"),
     {"Deadline Exceeded", "DEADLINE_EXCEEDED", "deadline exceeded", "no answer within", "timed out",
      "Timeout occurred"}},
};

} // namespace

CUnicodeString NetworkFailure::Cause(const CUnicodeString& technical)
{
    // Table order decides between several hits: a text with both "DNS resolution failed" and
    // "timed out" gets the name-not-found message, as that entry comes earlier. Case is ignored,
    // so a marker also matches its other capitalisations.
    for (const TCause& cause : causes)
        for (const char* marker : cause.markers)
            if (technical.contains(QLatin1String(marker), Qt::CaseInsensitive))
                return CMessage(cause.messageId).GetText();
    return {};
}

CUnicodeString NetworkFailure::Readable(const CUnicodeString& technical)
{
    // An empty cause means no marker matched, and the text is then returned without a prefix.
    const CUnicodeString cause = Cause(technical);
    return cause.isEmpty() ? technical : cause + QStringLiteral(": ") + technical;
}
