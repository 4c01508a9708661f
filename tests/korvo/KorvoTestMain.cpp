// The foundation tests run with a QCoreApplication (translators need one),
// in UTC, with settings stores of their own, and with the resource module of
// the bin folder registered and English selected.

#include "KException.h"
#include "KFactory.h"
#include "KLanguage.h"
#include "KResource.h"
#include "SetupTestSupport.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    qputenv("TZ", "UTC");
    std::unique_ptr<QTemporaryDir> folder;
    if (int rc = SetupTest::Prepare(argc, argv, folder); rc >= 0)
        return rc;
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
