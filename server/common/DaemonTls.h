#pragma once
// The daemons' TLS material: reads the PEM files named on the command line,
// checks them before gRPC sees them (a bad file is an error naming the file,
// not a listener that silently fails) and builds the credentials for the
// listening port and for the server's channels to its stations. Key material
// is never logged nor put into an error text.

#include <QString>

#include <memory>
#include <string>

namespace grpc {
class ChannelCredentials;
class ServerCredentials;
} // namespace grpc

namespace Daemon {

struct TlsOptions {
    QString certFile;     // --tls-cert: this daemon's certificate chain
    QString keyFile;      // --tls-key: its private key
    QString clientCaFile; // --tls-client-ca: only clients with a certificate from this CA get in
    // The server's side of its channels to the stations:
    QString stationCaFile;   // --station-ca: the CA of the stations' certificates; selects TLS
    QString stationCertFile; // --station-cert / --station-key: for stations that require a client certificate
    QString stationKeyFile;

    bool Listens() const { return !certFile.isEmpty(); }
    bool ToStations() const { return !stationCaFile.isEmpty() || !stationCertFile.isEmpty(); }
};

class DaemonTls {
public:
    // A certificate this close to its end is worth a warning at start.
    static constexpr int ExpiryWarningDays = 14;

    // Certificates (a chain or a CA bundle) in PEM; at least one must parse.
    static bool ReadCertificates(const QString& path, std::string& pem, QString& error);
    // A private key in PEM. Refused when group or others have any access to
    // the file: a key that others can read is no longer private.
    static bool ReadPrivateKey(const QString& path, std::string& pem, QString& error);
    // Whether the key belongs to the first certificate of the chain. The
    // credentials also refuse a certificate that has expired or is not valid
    // yet, and warn when it expires within ExpiryWarningDays.
    static bool CheckPair(const std::string& certPem, const std::string& keyPem, const QString& certFile,
                          const QString& keyFile, QString& error);

    // The listening port's credentials; null with an error when the files are unfit.
    static std::shared_ptr<grpc::ServerCredentials> ServerCredentials(const TlsOptions& options, QString& error);
    // The credentials of the channels to the stations; null with an error
    // when the files are unfit. Without --station-ca the system's trusted
    // certificates are used.
    static std::shared_ptr<grpc::ChannelCredentials> StationCredentials(const TlsOptions& options, QString& error);
};

} // namespace Daemon
