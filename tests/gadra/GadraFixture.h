/*
 * Gives the Gadra tests a live application object whose overrides write down what the framework
 * hands them, so that a test can compare plain lists afterwards. Commands arrive through the
 * message map, exceptions through WindowProcExceptionHandler and idle rounds through OnIdle; two
 * switches, idleMore and throwInHandler, change how the overrides answer. Each test gets a new
 * fixture object, so the lists start out empty, while the resource prefix is registered once for
 * the process.
 */
#pragma once
// A test application (it records what reaches its exception handler and
// handles one command of its own) and the fixtures' resource module.

#include "CCmdUI.h"
#include "CWinApp.h"
#include "CWnd.h"
#include "KException.h"
#include "KResource.h"
#include "testing/CScriptedPromptService.h"

#include <QCoreApplication>
#include <QStringList>

#include <gtest/gtest.h>

namespace GadraTest {

using namespace Gadra;

enum : int {
    ID_FRAME_CMD = 100,
    ID_VIEW_CMD = 101,
    ID_APP_CMD = 102,
    ID_NO_HANDLER = 103,
    ID_CHECKED = 104,
    ID_THROWS = 105,
    ID_FIRST_ACTION = 110
};

class CTestApp : public CWinApp {
public:
    const CMessageMap* GetMessageMap() const override
    {
        // Built on the first call and shared by all instances; it starts from the base class's
        // map, so the base's entries stay reachable.
        static const CMessageMap map = CMessageMap(CWinApp::GetMessageMap())
                                           .Command(ID_APP_CMD, &CTestApp::OnAppCommand)
                                           .Command(ID_VIEW_CMD, &CTestApp::OnViewCommandAtApp);
        return &map;
    }
    void WindowProcExceptionHandler(const KObj::CException& exception, CWnd* wnd, unsigned message, std::uintptr_t,
                                    std::intptr_t) override
    {
        exceptions.append(exception.GetText());
        // The text is already recorded here, but the window and message are not: with the switch
        // on, exceptions grows while the two other lists stay as they were.
        if (throwInHandler)
            throw KObj::CException(QStringLiteral("handler failed too"));
        exceptionWnds.append(wnd);
        exceptionMessages.append(message);
    }
    bool OnIdle(int idleCount) override
    {
        idleCounts.append(idleCount);
        CWinApp::OnIdle(idleCount);
        // True asks for another round. With idleMore = 2, counts 0 and 1 give true and 2 gives
        // false, three rounds in all; the default 0 stops after the first.
        return idleCount < idleMore;
    }
    void OnAppCommand() { calls.append(QStringLiteral("app")); }
    void OnViewCommandAtApp() { calls.append(QStringLiteral("app:view")); }

    QStringList calls;
    KObj::CArray<int> idleCounts;
    int idleMore = 0;
    QStringList exceptions;
    KObj::CArray<CWnd*> exceptionWnds;
    KObj::CArray<unsigned> exceptionMessages;
    bool throwInHandler = false;
};

class GadraFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Several suites use this fixture in one process, so a prefix left by an earlier suite is
        // not added again.
        if (!KObj::IsResourcePrefixRegistered(QStringLiteral("GadraTest")))
            KObj::AddResourcePrefix(QStringLiteral("GadraTest"), QCoreApplication::applicationDirPath());
    }

    // Declared before prompts, so it is constructed first and destroyed last.
    CTestApp app;
    CScriptedPromptService prompts;
};

} // namespace GadraTest
