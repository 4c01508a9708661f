/*
 * Prepares the process as TestMainSetup asks and then runs the tests. The environment is set
 * before the application object exists, so that the object already sees it. A failed set-up step
 * returns its own exit code before a test has run. The settings folder is declared before the
 * application and is therefore removed after it.
 */
#include "TestMain.h"

#include "KException.h"
#include "KFactory.h"
#include "KLanguage.h"
#include "KResource.h"
#include "SetupTestSupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>

int main(int argc, char** argv)
{
    const TTestMainSetup& setup = TestMainSetup;
    if (setup.prepare)
        setup.prepare();
    std::unique_ptr<QTemporaryDir> settingsFolder;
    if (setup.settingsWriter) {
        // A result of 0 or more ends the process here with that code, as for a run started as the
        // writer child; a negative one means the tests go on.
        if (int rc = SetupTest::Prepare(argc, argv, settingsFolder); rc >= 0)
            return rc;
    } else if (setup.privateSettings) {
        settingsFolder = std::make_unique<QTemporaryDir>();
        if (!settingsFolder->isValid())
            return 2;
        qputenv("XDG_CONFIG_HOME", settingsFolder->filePath(QStringLiteral("user")).toLocal8Bit());
        qputenv("XDG_CONFIG_DIRS", settingsFolder->filePath(QStringLiteral("installation")).toLocal8Bit());
    }
    const std::unique_ptr<QCoreApplication> app =
        setup.application ? setup.application(argc, argv) : std::make_unique<QCoreApplication>(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    for (const QString& module : setup.resourceModules) {
        try {
            KObj::AddResourcePrefix(module, KObj::GetEXEDir());
            if (module == QLatin1String("Saxtrel"))
                KObj::SetCurrentLanguageCode(KObj::LANG_English);
        } catch (const KObj::CException& e) {
            // Without the program's module texts show as their identifiers.
            if (setup.resourcesRequired) {
                std::fprintf(stderr, "%s\n", e.what());
                return 3;
            }
        }
    }
    if (setup.remotingModule)
        KObj::LoadModule(QStringLiteral("RPCClientWrappers.dll"));
    if (setup.start)
        setup.start();
    return RUN_ALL_TESTS();
}
