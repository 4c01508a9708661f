// The TLS tests: a Qt application object for the client module, settings in a
// folder of their own, and one throw-away certificate authority for them all.

#include "TestMain.h"
#include "TlsTestPki.h"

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

const TTestMainSetup TestMainSetup = {
    .privateSettings = true,
    .start = [] { ::testing::AddGlobalTestEnvironment(new PkiEnvironment); },
};
