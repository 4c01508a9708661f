/*
 * Checks that an internal error carries its origin and reaches stderr, that exceptions can be read
 * through their common base, and that a warning goes to the installed handler or else to stderr.
 * The handler appends to a list at file scope, which the warning test reads back, so that test
 * also has to put the previous handler back.
 */
#include "KException.h"

#include <gtest/gtest.h>

using namespace KObj;

namespace {

QStringList reported;
void RecordWarning(const CException& e)
{
    reported << e.GetText();
}

} // namespace

TEST(InternalError, CarriesUnitAndLineAndIsLogged)
{
    ::testing::internal::CaptureStderr();
    int line = 0;
    try {
        // The macro records its own line, which is the one right below; nothing may be inserted
        // between these two statements.
        line = __LINE__ + 1;
        KORVO_INTERNAL_ERROR("SomeUnit", QStringLiteral("index 7 of 3"));
    } catch (const CInternalError& e) {
        EXPECT_EQ(e.GetUnit(), QStringLiteral("SomeUnit"));
        EXPECT_EQ(e.GetLine(), line);
        EXPECT_EQ(e.GetDetail(), QStringLiteral("index 7 of 3"));
        EXPECT_TRUE(e.GetText().contains(QStringLiteral("SomeUnit")));
        EXPECT_TRUE(e.GetText().contains(QString::number(line)));
    }
    const std::string logged = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(logged.find("SomeUnit"), std::string::npos) << logged;
    EXPECT_NE(logged.find(std::to_string(line)), std::string::npos) << logged;

    EXPECT_THROW(KORVO_CHECK(1 + 1 == 3, "SomeUnit"), CInternalError);
    EXPECT_NO_THROW(KORVO_CHECK(1 + 1 == 2, "SomeUnit"));
}

TEST(Exception, ClassesAndTexts)
{
    const KorvoNet::CKorvoNetException net(QStringLiteral("host:1 unavailable"));
    const CException& base = net;
    EXPECT_EQ(base.GetText(), QStringLiteral("host:1 unavailable"));
    EXPECT_STREQ(base.what(), "host:1 unavailable");
    EXPECT_FALSE(CMemoryException().GetText().isEmpty());
    EXPECT_THROW(GenerateCheck(CError(QStringLiteral("ERR_ZOL_INVALID_COMMAND_LINE"))), CError);
}

TEST(Warning, GoesToTheHandlerOrToStderr)
{
    TWarningHandler previous = SetWarningHandler(&RecordWarning);
    Warning(CException(QStringLiteral("first")));
    EXPECT_EQ(reported, QStringList{"first"});
    // SetWarningHandler returns the handler it replaces, so this one call both proves that
    // RecordWarning was active and removes it for what follows.
    EXPECT_EQ(SetWarningHandler(previous), &RecordWarning);

    ::testing::internal::CaptureStderr();
    Warning(CException(QStringLiteral("second")));
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("second"), std::string::npos);
    // Still one entry: the second warning went to stderr and did not reach the removed handler.
    EXPECT_EQ(reported.size(), 1);
}
