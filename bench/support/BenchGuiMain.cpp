#include "BenchGuiMain.h"

#include "BenchSupport.h"
#include "KException.h"
#include "KFactory.h"
#include "KLanguage.h"
#include "KResource.h"

#include <QApplication>

namespace benchsupport {

int RunGuiBenchmarks(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    KObj::LoadModule(QStringLiteral("RPCClientWrappers.dll"));
    try {
        KObj::AddResourcePrefix(QStringLiteral("Saxtrel"), KObj::GetEXEDir());
        KObj::SetCurrentLanguageCode(KObj::LANG_English);
    } catch (const KObj::CException&) {
    }
    return RunBenchmarks(argc, argv);
}

} // namespace benchsupport
