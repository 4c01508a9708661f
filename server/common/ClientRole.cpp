/*
 * Decides from a call's TLS certificate whether the caller may change anything. MayChange takes
 * the peer's PEM text from the gRPC auth context, parses it with OpenSSL and searches its subject
 * for the viewer unit, refusing the call when it is found. IsViewerCertificate runs the same
 * search on PEM text passed in directly.
 */
#include "ClientRole.h"

#include "RequestRules.h"

#include <grpc/grpc_security_constants.h>
#include <grpcpp/security/auth_context.h>

#include <openssl/bio.h>
#include <openssl/objects.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <memory>

namespace Daemon {

namespace {

// Lets unique_ptr release the certificate with X509_free on every return path.
struct CertificateDeleter {
    void operator()(X509* certificate) const { X509_free(certificate); }
};
using Certificate = std::unique_ptr<X509, CertificateDeleter>;

Certificate ParsePem(const std::string& pem)
{
    // The BIO reads the bytes of pem in place, so pem must stay alive until BIO_free. Text that
    // holds no certificate yields an empty pointer.
    BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
    if (!bio)
        return nullptr;
    Certificate certificate(PEM_read_bio_X509(bio, nullptr, nullptr, nullptr));
    BIO_free(bio);
    return certificate;
}

QString Subject(X509* certificate)
{
    BIO* bio = BIO_new(BIO_s_mem());
    if (!bio)
        return QString();
    // In the order the certificate holds them, as openssl shows them.
    X509_NAME_print_ex(bio, X509_get_subject_name(certificate), 0, XN_FLAG_RFC2253 & ~XN_FLAG_DN_REV);
    // Points into the BIO's own buffer, which has no terminating zero: the text is copied by its
    // length before the BIO is freed.
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    const QString text = QString::fromUtf8(data, static_cast<qsizetype>(size));
    BIO_free(bio);
    return text;
}

bool HasViewerUnit(X509* certificate)
{
    X509_NAME* subject = X509_get_subject_name(certificate);
    // A subject may hold several units. Each search resumes after the last index found, so
    // OU=staff followed by OU=Viewers still matches on the second round.
    for (int at = X509_NAME_get_index_by_NID(subject, NID_organizationalUnitName, -1); at >= 0;
         at = X509_NAME_get_index_by_NID(subject, NID_organizationalUnitName, at)) {
        // OpenSSL allocates this buffer on success, so it must go back through OPENSSL_free; a
        // negative length means there is nothing to free.
        unsigned char* utf8 = nullptr;
        const int length = ASN1_STRING_to_UTF8(&utf8, X509_NAME_ENTRY_get_data(X509_NAME_get_entry(subject, at)));
        if (length < 0)
            continue;
        const QString unit = QString::fromUtf8(reinterpret_cast<const char*>(utf8), length);
        OPENSSL_free(utf8);
        if (unit.compare(QLatin1String(ClientRole::ViewerUnit), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// The verified client certificate of the call, if there is one.
Certificate PeerCertificate(const grpc::ServerContextBase* context)
{
    if (!context)
        return nullptr;
    const std::shared_ptr<const grpc::AuthContext> auth = context->auth_context();
    if (!auth || !auth->IsPeerAuthenticated())
        return nullptr;
    // These values refer to memory of the auth context, so auth must stay in scope until the first
    // one is copied into a string.
    const std::vector<grpc::string_ref> pems = auth->FindPropertyValues(GRPC_X509_PEM_CERT_PROPERTY_NAME);
    if (pems.empty())
        return nullptr;
    return ParsePem(std::string(pems.front().data(), pems.front().size()));
}

} // namespace

bool ClientRole::IsViewerCertificate(const std::string& pem)
{
    const Certificate certificate = ParsePem(pem);
    return certificate && HasViewerUnit(certificate.get());
}

grpc::Status ClientRole::MayChange(const grpc::ServerContextBase* context, const char* action)
{
    const Certificate certificate = PeerCertificate(context);
    if (!certificate || !HasViewerUnit(certificate.get()))
        return grpc::Status::OK;
    // The three texts are filled in by one arg call, so a "%2" inside a subject is not taken for a
    // placeholder.
    return RequestRules::Fail(grpc::StatusCode::PERMISSION_DENIED,
                              QStringLiteral("The certificate \"%1\" is a viewer's (OU=%2): it may look at "
                                             "everything but not %3")
                                  .arg(Subject(certificate.get()), QLatin1String(ViewerUnit), QLatin1String(action)));
}

} // namespace Daemon
