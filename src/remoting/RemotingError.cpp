/*
 * Builds the text and type of the exception a caller sees from a failed grpc::Status. Throw splits
 * on the status code: the codes IsTransportFailure accepts get a CKorvoNetException with a cause,
 * the others keep the service's own message or, when that is blank, the words of StatusName.
 * TransportCause yields the cause for code to branch on and DescribeTransportFailure the words for
 * people; both search gRPC's message text, so the order of their tests decides the result.
 * ThrowConnectFailure rewords a reset met while connecting and hands the rest to Throw. No state
 * is kept between calls.
 */
#include "RemotingError.h"

namespace Remoting {

namespace {

// Fallback words for a status without a message. Throw deals with the transport codes before it
// gets here, so they have no case of their own and would end in the default.
QString StatusName(grpc::StatusCode code)
{
    switch (code) {
    case grpc::StatusCode::INVALID_ARGUMENT:
        return QStringLiteral("the request was refused as invalid");
    case grpc::StatusCode::NOT_FOUND:
        return QStringLiteral("the object does not exist");
    case grpc::StatusCode::ALREADY_EXISTS:
        return QStringLiteral("the object exists already");
    case grpc::StatusCode::PERMISSION_DENIED:
    case grpc::StatusCode::UNAUTHENTICATED:
        return QStringLiteral("access was denied");
    case grpc::StatusCode::FAILED_PRECONDITION:
        return QStringLiteral("the operation is not possible in the current state");
    case grpc::StatusCode::OUT_OF_RANGE:
        return QStringLiteral("a value is out of range");
    case grpc::StatusCode::UNIMPLEMENTED:
        return QStringLiteral("the service does not offer this operation");
    case grpc::StatusCode::RESOURCE_EXHAUSTED:
        return QStringLiteral("the service or the message limit is exhausted");
    case grpc::StatusCode::ABORTED:
        return QStringLiteral("the operation was aborted");
    case grpc::StatusCode::INTERNAL:
    case grpc::StatusCode::DATA_LOSS:
        return QStringLiteral("the service failed internally");
    default:
        return QStringLiteral("the operation failed");
    }
}

// The transport's own text, after the words, for whoever has to dig further.
QString Technical(const grpc::Status& status)
{
    // simplified() also folds line breaks and runs of blanks, so a long gRPC text stays on one
    // line. An empty detail adds nothing, not even empty brackets.
    const QString detail = QString::fromStdString(status.error_message()).simplified();
    return detail.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(detail);
}

} // namespace

// RemotingConnection::Run asks this too before it runs the confirm hook, so a code added here
// changes both the exception type and when a service may be taken for gone.
bool RemotingError::IsTransportFailure(grpc::StatusCode code)
{
    return code == grpc::StatusCode::UNAVAILABLE || code == grpc::StatusCode::DEADLINE_EXCEEDED ||
           code == grpc::StatusCode::CANCELLED;
}

// Only UNAVAILABLE needs its text searched; a passed deadline is clear from the code alone, and
// CANCELLED ends as NC_Other. The markers are matched without regard to case.
KorvoNet::CKorvoNetException::TCause RemotingError::TransportCause(const grpc::Status& status)
{
    using Net = KorvoNet::CKorvoNetException;
    const QString detail = QString::fromStdString(status.error_message());
    const auto has = [&detail](const char* marker) {
        return detail.contains(QLatin1String(marker), Qt::CaseInsensitive);
    };
    switch (status.error_code()) {
    case grpc::StatusCode::DEADLINE_EXCEEDED:
        return Net::NC_Deadline;
    case grpc::StatusCode::UNAVAILABLE:
        break;
    default:
        return Net::NC_Other;
    }
    // TLS texts also mention the socket; they are none of these.
    if (has("certificate") || has("handshake") || has("wrong version number"))
        return Net::NC_Other;
    // Tested ahead of the reset markers: a text that names both keepalive and a closed transport
    // counts as keepalive.
    if (has("keepalive"))
        return Net::NC_Keepalive;
    // A local socket whose file is missing counts as refused, since in both cases nothing listens
    // there.
    if (has("refused") || has("No such file"))
        return Net::NC_Refused;
    if (has("reset") || has("Socket closed") || has("EOF") || has("GOAWAY") || has("Broken pipe") ||
        has("Connection closed") || has("Transport closed"))
        return Net::NC_Reset;
    return Net::NC_Other;
}

KObj::CUnicodeString RemotingError::DescribeTransportFailure(const grpc::Status& status, KObj::int32 timeoutMs)
{
    const QString detail = QString::fromStdString(status.error_message());
    switch (status.error_code()) {
    case grpc::StatusCode::DEADLINE_EXCEEDED:
        // Three significant digits without trailing zeros: 1500 ms reads "1.5 seconds", 30000 ms
        // "30 seconds".
        return QStringLiteral("no answer within %1 seconds").arg(timeoutMs / 1000.0, 0, 'g', 3);
    case grpc::StatusCode::CANCELLED:
        return QStringLiteral("the connection was closed");
    default:
        break;
    }
    // TLS first: these texts also mention the socket.
    if (detail.contains(QLatin1String("certificate verify failed"), Qt::CaseInsensitive))
        return QStringLiteral("its TLS certificate is not trusted (not issued by the CA of the setting "
                              "Remoting\\CAFile or the system's trusted authorities, or expired)");
    const qsizetype peerName = detail.indexOf(QLatin1String("Peer name "));
    if (peerName >= 0 && detail.contains(QLatin1String("not in peer certificate"))) {
        // 10 is the length of "Peer name ". The name runs to the next blank, so "Peer name host1
        // is not in peer certificate" gives "host1".
        const qsizetype nameStart = peerName + 10;
        const QString name = detail.mid(nameStart, detail.indexOf(u' ', nameStart) - nameStart);
        return QStringLiteral("its TLS certificate does not match the name %1").arg(name);
    }
    // Comes before the general handshake test, because a text may hold both phrases and this one
    // tells more.
    if (detail.contains(QLatin1String("wrong version number"), Qt::CaseInsensitive))
        return QStringLiteral("the TLS handshake failed: the service does not use TLS");
    if (detail.contains(QLatin1String("handshake failed"), Qt::CaseInsensitive))
        return QStringLiteral("the TLS handshake failed");
    // Reuses the classification so that words and cause agree. NC_Other falls through to the text
    // tests below, which refine the words only; the exception still carries NC_Other.
    switch (TransportCause(status)) {
    case KorvoNet::CKorvoNetException::NC_Keepalive:
        return QStringLiteral("the connection stopped answering its keepalive pings");
    case KorvoNet::CKorvoNetException::NC_Refused:
        return detail.contains(QLatin1String("No such file"), Qt::CaseInsensitive)
                   ? QStringLiteral("nothing listens at that socket")
                   : QStringLiteral("connection refused");
    case KorvoNet::CKorvoNetException::NC_Reset:
        return QStringLiteral("the connection was reset");
    default:
        break;
    }
    if (detail.contains(QLatin1String("DNS"), Qt::CaseInsensitive) ||
        detail.contains(QLatin1String("resolve"), Qt::CaseInsensitive))
        return QStringLiteral("the host name could not be resolved");
    if (detail.contains(QLatin1String("unreachable"), Qt::CaseInsensitive))
        return QStringLiteral("the network is unreachable");
    // "timeout" is a broad match; a keepalive text that contains it has already returned above.
    if (detail.contains(QLatin1String("timed out"), Qt::CaseInsensitive) ||
        detail.contains(QLatin1String("timeout"), Qt::CaseInsensitive))
        return QStringLiteral("the connection timed out");
    if (detail.contains(QLatin1String("Permission denied"), Qt::CaseInsensitive))
        return QStringLiteral("access to the socket was denied");
    return QStringLiteral("the service is not available");
}

void RemotingError::Throw(const grpc::Status& status, const KObj::CUnicodeString& service,
                          const KObj::CUnicodeString& address, KObj::int32 timeoutMs, bool serviceSilent,
                          KObj::int64 deadlineMs)
{
    if (IsTransportFailure(status.error_code())) {
        // Technical is appended after arg() has filled the places, so a percent sign in gRPC's
        // text is not taken for a placeholder.
        KorvoNet::CKorvoNetException failure(
            QStringLiteral("%1 at %2 is not reachable: %3")
                    .arg(service, address, DescribeTransportFailure(status, timeoutMs)) +
                Technical(status),
            TransportCause(status));
        // Lets a handler tell a hanging service from a lost connection without reading the text.
        // Both values keep their defaults, false and 0, when the failure comes through
        // ThrowConnectFailure.
        failure.SetServiceSilent(serviceSilent);
        failure.SetDeadlineMs(deadlineMs);
        throw failure;
    }
    // The daemons put a sentence for people into the message; show it as it is.
    QString cause = QString::fromStdString(status.error_message()).trimmed();
    // The message was trimmed first, so one of blanks only also gets the fallback words.
    if (cause.isEmpty())
        cause = StatusName(status.error_code());
    throw KObj::CException(QStringLiteral("%1 at %2 reports: %3").arg(service, address, cause));
}

void RemotingError::ThrowConnectFailure(const grpc::Status& status, const KObj::CUnicodeString& service,
                                        const KObj::CUnicodeString& address, KObj::int32 timeoutMs, bool tls)
{
    // A service that drops the connection while it is being opened most
    // likely speaks the other transport, or wants a client certificate.
    if (status.error_code() == grpc::StatusCode::UNAVAILABLE &&
        TransportCause(status) == KorvoNet::CKorvoNetException::NC_Reset) {
        // The status is the same either way; only the transport this side used tells which
        // mismatch is likely.
        const QString cause =
            tls ? QStringLiteral("the service closed the connection during the TLS handshake; it requires a client "
                                 "certificate that this console lacks (settings Remoting\\ClientCertFile and "
                                 "ClientKeyFile) or that it does not accept")
                : QStringLiteral("the connection was dropped; if the service uses TLS, connect with protocol "
                                 "value 2 or an https:// address");
        throw KorvoNet::CKorvoNetException(
            QStringLiteral("%1 at %2 is not reachable: %3").arg(service, address, cause) + Technical(status),
            KorvoNet::CKorvoNetException::NC_Reset);
    }
    // Refused, timed out, unresolved and non-transport failures need no guess about the other
    // transport.
    Throw(status, service, address, timeoutMs);
}

void RemotingError::ThrowNotConnected(const KObj::CUnicodeString& service)
{
    // Same type as a lost connection, so one handler can serve both. Run throws it before it
    // counts a round trip or sends anything.
    throw KorvoNet::CKorvoNetException(QStringLiteral("%1 is not connected").arg(service));
}

void RemotingError::ThrowBadReply(const KObj::CUnicodeString& service, const KObj::CUnicodeString& address,
                                  const KObj::CUnicodeString& what)
{
    // The transport worked and the service answered, so this is not reported as a
    // CKorvoNetException.
    throw KObj::CException(
        QStringLiteral("%1 at %2 sent an answer that cannot be used: %3").arg(service, address, what));
}

} // namespace Remoting
