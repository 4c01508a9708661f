#include "HotFolder.h"

namespace Remoting {

HotFolder::HotFolder(KObj::CUnicodeString name, bool isEnabled, bool isTestProject, KObj::CUnicodeString why)
    : projectName(std::move(name)), enabled(isEnabled), testProject(isTestProject), problem(std::move(why))
{
}

KObj::CPtr<KObj::CObject> HotFolder::Duplicate() const
{
    return std::make_shared<HotFolder>(*this);
}

} // namespace Remoting
