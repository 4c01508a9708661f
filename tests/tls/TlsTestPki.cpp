/*
 * Makes the certificates for the TLS tests by running the openssl program in a temporary folder.
 * Create first makes two separate authorities and then signs the leaf certificates with them, each
 * step building on files the earlier ones left in the folder. Files are known by a base name:
 * .key, .csr, .ext and .pem belong together. The first step that fails ends the whole, and a
 * failed openssl run leaves its output in the error text.
 */
#include "TlsTestPki.h"

#include <QFile>
#include <QProcess>

namespace {

// Elliptic curve keys are quick to make. With -nodes the key is written without a passphrase, as
// nobody is there to type one.
const QStringList EcKey = {QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                           QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")};

} // namespace

bool TlsTestPki::Run(const QStringList& arguments, QString& error) const
{
    QProcess process;
    // Lets the arguments use bare file names such as ca.pem.
    process.setWorkingDirectory(dir.path());
    // openssl writes its complaints to the error stream; merged, they end up in the message below.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("openssl"), arguments);
    // waitForFinished is also false when openssl could not be started, so a missing program is
    // reported here too.
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        error = QStringLiteral("openssl %1 failed: %2 %3")
                    .arg(arguments.join(u' '), process.errorString(), QString::fromLocal8Bit(process.readAll()));
        return false;
    }
    return true;
}

// The -x509 switch makes the certificate self-signed. Its name.pem and name.key are what MakeLeaf
// later signs with.
bool TlsTestPki::MakeCa(const QString& name, QString& error) const
{
    return Run(QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + EcKey +
                   QStringList{QStringLiteral("-keyout"), name + QStringLiteral(".key"), QStringLiteral("-out"),
                               name + QStringLiteral(".pem"), QStringLiteral("-days"), QStringLiteral("2"),
                               QStringLiteral("-subj"), QStringLiteral("/CN=Ravelin test ") + name},
               error);
}

bool TlsTestPki::MakeLeaf(const QString& name, const QString& ca, const QString& subjectAltName, const QString& usage,
                          QString& error, int days, const QString& subject) const
{
    QFile extensions(dir.filePath(name + QStringLiteral(".ext")));
    if (!extensions.open(QIODevice::WriteOnly))
        return false;
    // Client certificates pass an empty name, because they are checked by issuer and subject and
    // not by host.
    if (!subjectAltName.isEmpty())
        extensions.write("subjectAltName=" + subjectAltName.toLatin1() + "\n");
    extensions.write("extendedKeyUsage=" + usage.toLatin1() + "\n");
    // Closing writes the text out before openssl reads the file.
    extensions.close();
    if (!Run(QStringList{QStringLiteral("req")} + EcKey +
                 QStringList{QStringLiteral("-keyout"), name + QStringLiteral(".key"), QStringLiteral("-out"),
                             name + QStringLiteral(".csr"), QStringLiteral("-subj"),
                             subject.isEmpty() ? QStringLiteral("/CN=") + name : subject},
             error))
        return false;
    // With days 0 the certificate ends at the moment it is signed and has expired by the time a
    // daemon loads it.
    if (!Run({QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), name + QStringLiteral(".csr"),
              QStringLiteral("-CA"), ca + QStringLiteral(".pem"), QStringLiteral("-CAkey"), ca + QStringLiteral(".key"),
              QStringLiteral("-CAcreateserial"), QStringLiteral("-out"), name + QStringLiteral(".pem"),
              QStringLiteral("-days"), QString::number(days), QStringLiteral("-extfile"),
              name + QStringLiteral(".ext")},
             error))
        return false;
    // The daemons refuse a key that other users can read.
    return QFile::setPermissions(dir.filePath(name + QStringLiteral(".key")), QFile::ReadOwner | QFile::WriteOwner);
}

bool TlsTestPki::Create(QString& error)
{
    if (!dir.isValid()) {
        error = QStringLiteral("no temporary folder");
        return false;
    }
    // The order matters: both authorities must exist before a leaf names them. The chain of &&
    // stops at the first failure and so keeps its error.
    return MakeCa(QStringLiteral("ca"), error) && MakeCa(QStringLiteral("strangerca"), error) &&
           MakeLeaf(QStringLiteral("server"), QStringLiteral("ca"), QStringLiteral("DNS:localhost,IP:127.0.0.1"),
                    QStringLiteral("serverAuth"), error) &&
           MakeLeaf(QStringLiteral("wrongname"), QStringLiteral("ca"), QStringLiteral("DNS:elsewhere.invalid"),
                    QStringLiteral("serverAuth"), error) &&
           MakeLeaf(QStringLiteral("expired"), QStringLiteral("ca"), QStringLiteral("DNS:localhost"),
                    QStringLiteral("serverAuth"), error, 0) &&
           MakeLeaf(QStringLiteral("client"), QStringLiteral("ca"), QString(), QStringLiteral("clientAuth"), error) &&
           MakeLeaf(QStringLiteral("viewer"), QStringLiteral("ca"), QString(), QStringLiteral("clientAuth"), error, 2,
                    QStringLiteral("/CN=Anna Viewer/OU=viewers/O=Ravelin test")) &&
           MakeLeaf(QStringLiteral("stranger"), QStringLiteral("strangerca"), QString(), QStringLiteral("clientAuth"),
                    error);
}
