// A station's stopped reason and other failure texts say the cause in words
// first and keep the technical text after it.

#include "NetworkFailure.h"
#include "KMessage.h"
#include "StationRecord.h"

#include <gtest/gtest.h>

namespace {
// Checks that a technical error text is matched to a known cause, and that the readable form puts
// the cause before the unchanged technical text. The expected causes are looked up by message id
// through Msg, so rewording a message does not break the tests.
QString Msg(const char* id)
{
    return KObj::CMessage(id).GetText();
}
} // namespace

TEST(NetworkFailureTest, NamesTheCauseBeforeTheTechnicalText)
{
    // The first three rows share the wording "does not answer" but expect three different causes,
    // so the matching has to go by the more specific part behind it.
    const struct {
        const char* technical;
        const char* cause; // null: no cause known, the text stays as it is
    } cases[] = {
        {"The station daemon at nowhere.invalid:47101 does not answer: DNS resolution failed for "
         "nowhere.invalid:47101: "
         "C-ares status is not ARES_SUCCESS qtype=AAAA name=nowhere.invalid is_balancer=0: Domain name not found",
         "MSG_ZOL_CAUSE_NAME_NOT_FOUND"},
        {"The station daemon at 127.0.0.1:1 does not answer: failed to connect to all addresses; last error: UNKNOWN: "
         "ipv4:127.0.0.1:1: Failed to connect to remote host: Connection refused",
         "MSG_ZOL_CAUSE_REFUSED"},
        {"The station daemon at 10.1.2.3:47101 does not answer: Deadline Exceeded", "MSG_ZOL_CAUSE_NO_ANSWER"},
        {"handshake failed: ssl_transport_security.cc:1456] Handshake failed with fatal error SSL_ERROR_SSL: "
         "error:1000007d:SSL routines:OPENSSL_internal:CERTIFICATE_VERIFY_FAILED",
         "MSG_ZOL_CAUSE_TLS_UNTRUSTED"},
        {"Peer name station.example is not in peer certificate", "MSG_ZOL_CAUSE_TLS_NAME_MISMATCH"},
        {"error:10000410:SSL routines:OPENSSL_internal:SSLV3_ALERT_HANDSHAKE_FAILURE: "
         "PEER_DID_NOT_RETURN_A_CERTIFICATE",
         "MSG_ZOL_CAUSE_TLS_CLIENT_CERT"},
        {"disk full", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        // Adds the row's text to a failure message, since all rows fail on the same lines.
        SCOPED_TRACE(c.technical);
        const QString technical = QString::fromUtf8(c.technical);
        if (!c.cause) {
            // An unknown text has an empty cause, and the readable form must then add no ": " in
            // front. The empty text follows the same path and stays empty.
            EXPECT_TRUE(NetworkFailure::Cause(technical).isEmpty());
            EXPECT_EQ(NetworkFailure::Readable(technical), technical);
            continue;
        }
        EXPECT_EQ(NetworkFailure::Cause(technical), Msg(c.cause));
        EXPECT_EQ(NetworkFailure::Readable(technical), Msg(c.cause) + QStringLiteral(": ") + technical);
    }
}
