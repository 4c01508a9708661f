#include "BenchGuiMain.h"

#include "BenchSupport.h"
#include "BlockingRunner.h"
#include "CGadraApplication.h"
#include "KException.h"
#include "KFactory.h"
#include "KLanguage.h"
#include "KResource.h"

namespace benchsupport {

int RunGuiBenchmarks(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The console's own application and runner of long work, so that what
    // is measured waits for the server as the console does.
    Gadra::CGadraApplication app(argc, argv);
    Gadra::CBlockingRunner blockingRunner;
    KObj::LoadModule(QStringLiteral("RPCClientWrappers.dll"));
    try {
        KObj::AddResourcePrefix(QStringLiteral("Saxtrel"), KObj::GetEXEDir());
        KObj::SetCurrentLanguageCode(KObj::LANG_English);
    } catch (const KObj::CException&) {
    }
    return RunBenchmarks(argc, argv);
}

} // namespace benchsupport
