// The TLS tests: a Qt application object for the client module, settings in a
// folder of their own, and one throw-away certificate authority for them all.

#include "TlsTestPki.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TlsTestPki* TestPki = nullptr;

namespace {

// Made when tests run, not when they are only listed.
class PkiEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(pki.Create(error)) << error.toStdString();
        TestPki = &pki;
    }

private:
    TlsTestPki pki;
};

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.filePath(QStringLiteral("user")).toLocal8Bit());
    qputenv("XDG_CONFIG_DIRS", config.filePath(QStringLiteral("installation")).toLocal8Bit());
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new PkiEnvironment);
    return RUN_ALL_TESTS();
}
