// The data-layer tests run with a Qt application object (the remoting client
// delivers its notifications through the event loop), the remoting module
// loaded from the executable's folder, and the English texts when the
// resource module is there.

#include "KException.h"
#include "KFactory.h"
#include "KLanguage.h"
#include "KResource.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    KObj::LoadModule(QStringLiteral("RPCClientWrappers.dll"));
    try {
        KObj::AddResourcePrefix(QStringLiteral("Saxtrel"), KObj::GetEXEDir());
        KObj::SetCurrentLanguageCode(KObj::LANG_English);
    } catch (const KObj::CException&) {
        // Without the module the texts show as their identifiers; the tests
        // compare against the same lookup, so they still hold.
    }
    return RUN_ALL_TESTS();
}
