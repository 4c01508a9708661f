#pragma once
// A throw-away certificate authority made at test time with the openssl
// command: a server certificate for localhost and 127.0.0.1, one for another
// name, and client certificates from this CA and from a stranger CA. Keys are
// mode 0600, as the daemons demand.

#include <QString>
#include <QTemporaryDir>

class TlsTestPki {
public:
    // Makes every file; false with openssl's output in error.
    bool Create(QString& error);

    QString Path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    QString CaFile() const { return Path("ca.pem"); }
    QString ServerCert() const { return Path("server.pem"); }
    QString ServerKey() const { return Path("server.key"); }
    // Valid, but for "elsewhere.invalid" only.
    QString WrongNameCert() const { return Path("wrongname.pem"); }
    QString WrongNameKey() const { return Path("wrongname.key"); }
    // Expired the moment it was made.
    QString ExpiredCert() const { return Path("expired.pem"); }
    QString ExpiredKey() const { return Path("expired.key"); }
    QString ClientCert() const { return Path("client.pem"); }
    QString ClientKey() const { return Path("client.key"); }
    // From the daemons' CA, with OU=viewers in its subject: read-only.
    QString ViewerCert() const { return Path("viewer.pem"); }
    QString ViewerKey() const { return Path("viewer.key"); }
    // Signed by another CA that no daemon trusts.
    QString StrangerCert() const { return Path("stranger.pem"); }
    QString StrangerKey() const { return Path("stranger.key"); }

private:
    bool Run(const QStringList& arguments, QString& error) const;
    bool MakeCa(const QString& name, QString& error) const;
    bool MakeLeaf(const QString& name, const QString& ca, const QString& subjectAltName, const QString& usage,
                  QString& error, int days = 2, const QString& subject = QString()) const;

    QTemporaryDir dir;
};
