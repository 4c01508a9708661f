// The command-line, settings and start-up tests: a QCoreApplication, stores
// in a temporary folder, the resource module of the bin folder.

#include "KException.h"
#include "KFactory.h"
#include "KLanguage.h"
#include "KResource.h"
#include "SetupTestSupport.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    std::unique_ptr<QTemporaryDir> folder;
    if (int rc = SetupTest::Prepare(argc, argv, folder); rc >= 0)
        return rc;
    // The system language decides what code 0 means; pin it.
    qputenv("LANG", "C");
    qputenv("LC_ALL", "C");
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    try {
        KObj::AddResourcePrefix(QStringLiteral("Saxtrel"), KObj::GetEXEDir());
    } catch (const KObj::CException& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 3;
    }
    KObj::SetCurrentLanguageCode(KObj::LANG_English);
    return RUN_ALL_TESTS();
}
