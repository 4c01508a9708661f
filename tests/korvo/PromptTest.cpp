/*
 * Checks the replaceable service behind MessageBox and the hook behind CWaitCursor. Without a
 * replacement, prompts go to stderr and are answered with the choice that changes least. Both the
 * service and the hook are global to the process, so each test that sets one also puts it back.
 */
#include "GadraPrompt.h"

#include <gtest/gtest.h>

using namespace Gadra;

namespace {

// The hook is a plain function without a context argument, so its calls are recorded in a global
// list.
QList<bool> waitCursor;
void RecordWaitCursor(bool on)
{
    waitCursor << on;
}

// Answers with fixed values that differ from the default service's, which shows who replied.
class CountingPrompt : public IPromptService {
public:
    int MessageBox(CWnd*, const CUnicodeString& text, const CUnicodeString&, unsigned) override
    {
        texts << text;
        return IDYES;
    }
    int MessageBoxWithCheck(CWnd*, const CUnicodeString&, const CUnicodeString&, unsigned, const CUnicodeString&,
                            bool&) override
    {
        return IDOK;
    }
    bool GetSaveFileName(CWnd*, const TSaveFileRequest&, CUnicodeString&) override { return true; }
    QStringList texts;
};

} // namespace

TEST(DefaultPrompt, AnswersWithTheSafeButtonOnStderr)
{
    struct Case {
        unsigned flags;
        int answer;
    } cases[] = {
        {MB_OK, IDOK},
        {MB_OK | MB_ICONERROR, IDOK},
        {MB_YESNO | MB_ICONQUESTION, IDNO},
        {MB_YESNO | MB_ICONWARNING, IDNO},
        {MB_OKCANCEL, IDCANCEL},
        {0x3, IDCANCEL}, // Yes/No/Cancel
        {0x5, IDCANCEL}, // Retry/Cancel
        {0x2, 3},        // Abort/Retry/Ignore: Abort
    };
    for (const Case& c : cases) {
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(MessageBox(nullptr, QStringLiteral("Stop the server?"), QStringLiteral("Title"), c.flags), c.answer)
            << c.flags;
        EXPECT_NE(::testing::internal::GetCapturedStderr().find("Stop the server?"), std::string::npos);
    }
    ::testing::internal::CaptureStderr();
    // Starts as true to show that the default service leaves the caller's check mark alone.
    bool checked = true;
    EXPECT_EQ(GetPromptService().MessageBoxWithCheck(nullptr, QStringLiteral("q"), {}, MB_YESNO,
                                                     QStringLiteral("Do not ask again"), checked),
              IDNO);
    ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(checked);
    CUnicodeString path = QStringLiteral("unchanged");
    EXPECT_FALSE(GetPromptService().GetSaveFileName(nullptr, {}, path));
    EXPECT_EQ(path, QStringLiteral("unchanged"));
}

TEST(PromptService, IsReplaceable)
{
    CountingPrompt counting;
    IPromptService* previous = SetPromptService(&counting);
    EXPECT_EQ(MessageBox(nullptr, QStringLiteral("hello")), IDYES);
    EXPECT_EQ(counting.texts, QStringList{"hello"});
    // The replacement is a local object, so it must be taken out before it goes out of scope.
    EXPECT_EQ(SetPromptService(previous), &counting);
    EXPECT_NE(&GetPromptService(), &counting);
}

TEST(WaitCursor, CallsTheHookAroundItsScope)
{
    {
        CWaitCursor none;
    } // without a hook: nothing happens
    SetWaitCursorHook(&RecordWaitCursor);
    {
        CWaitCursor outer;
        CWaitCursor inner;
        // Nested cursors each call the hook; the inner one is not swallowed by the outer.
        EXPECT_EQ(waitCursor, (QList<bool>{true, true}));
    }
    // Clearing the hook keeps later cursors from adding to the list.
    SetWaitCursorHook(nullptr);
    EXPECT_EQ(waitCursor, (QList<bool>{true, true, false, false}));
}
