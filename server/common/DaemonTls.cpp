/*
 * Loads PEM certificates and keys, tests them with OpenSSL and hands them to gRPC as credentials.
 * Both credential builders use ReadPair, which reads the certificate, then the key, then checks
 * that they belong together and that the certificate is valid now; the first failure stops the
 * sequence and supplies the error text. Parsed OpenSSL objects serve the checks alone, as gRPC
 * receives the PEM text. The builders overwrite their own key strings once these are no longer
 * needed.
 */
#include "DaemonTls.h"

#include "DaemonLog.h"

#include <grpcpp/security/credentials.h>
#include <grpcpp/security/server_credentials.h>

#include <openssl/bio.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <QFile>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Daemon {

namespace {

// PEM files are a few kilobytes; anything beyond this is the wrong file.
constexpr qint64 MaxPemBytes = 1024 * 1024;

// Reads the whole file through one descriptor, so that the mode checked is
// the mode of the file read.
bool ReadFile(const QString& path, const char* what, bool privateKey, std::string& data, QString& error)
{
    const QByteArray name = QFile::encodeName(path);
    // O_NOCTTY keeps a terminal named by mistake from becoming the controlling one; O_CLOEXEC
    // keeps the descriptor out of programs started later.
    const int fd = open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        error = QStringLiteral("Cannot open the %1 %2: %3")
                    .arg(QLatin1String(what), path, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    struct stat info {};
    // Directories, devices and pipes are refused before st_size is relied on as the length.
    bool ok = fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    if (!ok) {
        error = QStringLiteral("The %1 %2 is not a file").arg(QLatin1String(what), path);
    } else if (info.st_size > MaxPemBytes) {
        error = QStringLiteral("The %1 %2 is too large for a PEM file").arg(QLatin1String(what), path);
        ok = false;
    } else if (privateKey && (info.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        // One group or other bit is enough to refuse: mode 0640 leaves 0040 after the mask, 0600
        // leaves 0.
        error = QStringLiteral("The private key %1 is accessible to other users (mode %2); restrict it with "
                               "\"chmod 600 %1\"")
                    .arg(path)
                    .arg(info.st_mode & 07777, 4, 8, QLatin1Char('0'));
        ok = false;
    }
    if (ok) {
        // Sized once up front, so the bytes read are not copied about by a growing string.
        data.resize(static_cast<size_t>(info.st_size));
        size_t done = 0;
        while (done < data.size()) {
            const ssize_t got = read(fd, data.data() + done, data.size() - done);
            // A signal arrived before any byte did; read again.
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                break;
            done += static_cast<size_t>(got);
        }
        // A file that shrank since fstat ends early; the string is cut to what arrived, and the
        // callers' PEM parsing judges it.
        data.resize(done);
    }
    close(fd);
    return ok;
}

// Stands in for OpenSSL's default callback, which would prompt on the terminal. It supplies no
// password, so an encrypted key fails to parse.
int NoPassword(char*, int, int, void*)
{
    return 0;
}

struct BioDeleter {
    void operator()(BIO* bio) const { BIO_free(bio); }
};
using BioPtr = std::unique_ptr<BIO, BioDeleter>;

// The BIO reads the string's own memory without copying it, so pem must outlive the result.
BioPtr MemoryBio(const std::string& pem)
{
    return BioPtr(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
}

// Later certificates of a chain are not looked at. The caller frees the result, which is null when
// nothing parses.
X509* FirstCertificate(const std::string& pem)
{
    BioPtr bio = MemoryBio(pem);
    return bio ? PEM_read_bio_X509(bio.get(), nullptr, NoPassword, nullptr) : nullptr;
}

// The caller owns the key and frees it with EVP_PKEY_free.
EVP_PKEY* ParseKey(const std::string& pem)
{
    BioPtr bio = MemoryBio(pem);
    return bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, NoPassword, nullptr) : nullptr;
}

// Overwrites a string that held a private key.
void Wipe(std::string& secret)
{
    // The bytes go before clear(), which resets the length and leaves the buffer's content behind.
    // OPENSSL_cleanse is not optimized away as a plain memset could be.
    if (!secret.empty())
        OPENSSL_cleanse(secret.data(), secret.size());
    secret.clear();
}

QString TimeText(const ASN1_TIME* time)
{
    BioPtr bio(BIO_new(BIO_s_mem()));
    if (!bio || ASN1_TIME_print(bio.get(), time) != 1)
        return QStringLiteral("(unknown)");
    char* data = nullptr;
    // The pointer belongs to the BIO, so the text is copied into the QString before bio goes out
    // of scope.
    const long size = BIO_get_mem_data(bio.get(), &data);
    return QString::fromLatin1(data, static_cast<qsizetype>(size));
}

// Every handshake with an expired or not yet valid certificate fails; say so at start.
bool CheckValidity(const std::string& certPem, const QString& certFile, QString& error)
{
    // Null returns false without an error text; ReadPair gets here only after ReadCertificates has
    // parsed the same PEM.
    X509* certificate = FirstCertificate(certPem);
    if (!certificate)
        return false;
    const ASN1_TIME* notBefore = X509_get0_notBefore(certificate);
    const ASN1_TIME* notAfter = X509_get0_notAfter(certificate);
    bool valid = true;
    // X509_cmp_current_time gives -1 for a time up to now, 1 for a later one and 0 on error.
    // Counting 0 as a failure in both tests refuses a certificate whose dates cannot be read.
    if (X509_cmp_current_time(notAfter) <= 0) {
        error = QStringLiteral("The certificate %1 expired on %2").arg(certFile, TimeText(notAfter));
        valid = false;
    } else if (X509_cmp_current_time(notBefore) >= 0) {
        error = QStringLiteral("The certificate %1 is valid only from %2 on").arg(certFile, TimeText(notBefore));
        valid = false;
    } else {
        // 14 days are 1209600 seconds; an end at or before that moment brings the warning, but the
        // certificate is still accepted.
        time_t soon = time(nullptr) + DaemonTls::ExpiryWarningDays * 24 * 3600;
        if (X509_cmp_time(notAfter, &soon) <= 0)
            DaemonLog::Warning(
                QStringLiteral("The certificate %1 expires on %2; renew it").arg(certFile, TimeText(notAfter)));
    }
    X509_free(certificate);
    return valid;
}

bool ReadPair(const QString& certFile, const QString& keyFile, std::string& certPem, std::string& keyPem,
              QString& error)
{
    if (!DaemonTls::ReadCertificates(certFile, certPem, error) || !DaemonTls::ReadPrivateKey(keyFile, keyPem, error))
        return false;
    return DaemonTls::CheckPair(certPem, keyPem, certFile, keyFile, error) && CheckValidity(certPem, certFile, error);
}

} // namespace

bool DaemonTls::ReadCertificates(const QString& path, std::string& pem, QString& error)
{
    if (!ReadFile(path, "certificate file", false, pem, error))
        return false;
    X509* first = FirstCertificate(pem);
    // A failed parse leaves entries in this thread's OpenSSL error queue, where a later TLS call
    // could take them for its own.
    ERR_clear_error();
    if (!first) {
        error = QStringLiteral("The file %1 holds no PEM certificate").arg(path);
        return false;
    }
    X509_free(first);
    return true;
}

bool DaemonTls::ReadPrivateKey(const QString& path, std::string& pem, QString& error)
{
    if (!ReadFile(path, "private key", true, pem, error)) {
        Wipe(pem);
        return false;
    }
    EVP_PKEY* key = ParseKey(pem);
    ERR_clear_error();
    if (!key) {
        // Text that does not parse can still be secret, such as an encrypted key, so it is wiped
        // as well.
        Wipe(pem);
        error = QStringLiteral("The file %1 holds no unencrypted PEM private key").arg(path);
        return false;
    }
    EVP_PKEY_free(key);
    return true;
}

bool DaemonTls::CheckPair(const std::string& certPem, const std::string& keyPem, const QString& certFile,
                          const QString& keyFile, QString& error)
{
    X509* certificate = FirstCertificate(certPem);
    EVP_PKEY* key = ParseKey(keyPem);
    // A missing certificate or key counts as a mismatch, and the order keeps null away from
    // X509_check_private_key. Both free functions below accept null.
    const bool fits = certificate && key && X509_check_private_key(certificate, key) == 1;
    X509_free(certificate);
    EVP_PKEY_free(key);
    ERR_clear_error();
    if (!fits)
        error = QStringLiteral("The private key %1 does not belong to the certificate %2").arg(keyFile, certFile);
    return fits;
}

std::shared_ptr<grpc::ServerCredentials> DaemonTls::ServerCredentials(const TlsOptions& options, QString& error)
{
    grpc::SslServerCredentialsOptions ssl(GRPC_SSL_DONT_REQUEST_CLIENT_CERTIFICATE);
    grpc::SslServerCredentialsOptions::PemKeyCertPair pair;
    if (!ReadPair(options.certFile, options.keyFile, pair.cert_chain, pair.private_key, error)) {
        Wipe(pair.private_key);
        return nullptr;
    }
    if (!options.clientCaFile.isEmpty()) {
        if (!ReadCertificates(options.clientCaFile, ssl.pem_root_certs, error)) {
            Wipe(pair.private_key);
            return nullptr;
        }
        // Without a client CA no client certificate is asked for. With one, a client that shows
        // none, or one that does not verify against the CA, fails the handshake.
        ssl.client_certificate_request = GRPC_SSL_REQUEST_AND_REQUIRE_CLIENT_CERTIFICATE_AND_VERIFY;
    }
    // push_back copies the pair, so the key now exists twice here: the local copy goes at once,
    // the one in ssl after gRPC has built the credentials from it.
    ssl.pem_key_cert_pairs.push_back(pair);
    Wipe(pair.private_key);
    auto credentials = grpc::SslServerCredentials(ssl);
    Wipe(ssl.pem_key_cert_pairs.front().private_key);
    return credentials;
}

std::shared_ptr<grpc::ChannelCredentials> DaemonTls::StationCredentials(const TlsOptions& options, QString& error)
{
    grpc::SslCredentialsOptions ssl;
    if (!options.stationCaFile.isEmpty() && !ReadCertificates(options.stationCaFile, ssl.pem_root_certs, error))
        return nullptr;
    // A certificate named without its key file fails in ReadPair, because an empty path cannot be
    // opened.
    if (!options.stationCertFile.isEmpty() &&
        !ReadPair(options.stationCertFile, options.stationKeyFile, ssl.pem_cert_chain, ssl.pem_private_key, error)) {
        Wipe(ssl.pem_private_key);
        return nullptr;
    }
    auto credentials = grpc::SslCredentials(ssl);
    Wipe(ssl.pem_private_key);
    return credentials;
}

} // namespace Daemon
