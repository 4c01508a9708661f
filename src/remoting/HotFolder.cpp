/*
 * Builds hot folder values and copies them through the copy constructor, so changing a duplicate
 * leaves its source alone.
 */
#include "HotFolder.h"

namespace Remoting {

HotFolder::HotFolder(KObj::CUnicodeString name, bool isEnabled, bool isTestProject)
    : projectName(std::move(name)), enabled(isEnabled), testProject(isTestProject)
{
}

KObj::CPtr<KObj::CObject> HotFolder::Duplicate() const
{
    return std::make_shared<HotFolder>(*this);
}

} // namespace Remoting
