// A module for the loader tests: registers one class when it is loaded and
// counts how often its entry point ran.
#include "KFactory.h"

namespace {

class CModuleObject : public KObj::CObject {};

int initCount = 0;

} // namespace

KORVO_MODULE_INIT
{
    ++initCount;
    KObj::RegisterObjectClass(QStringLiteral("KorvoTest.ModuleObject"),
                              [] { return std::make_shared<CModuleObject>(); });
}

extern "C" Q_DECL_EXPORT int KorvoTestModuleInitCount()
{
    return initCount;
}
