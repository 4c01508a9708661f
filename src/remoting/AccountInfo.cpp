/*
 * Builds an account from two texts taken by value and moved in, and copies it whole.
 */
#include "AccountInfo.h"

namespace Remoting {

AccountInfo::AccountInfo(KObj::CUnicodeString user, KObj::CUnicodeString domainName)
    : userName(std::move(user)), domain(std::move(domainName))
{
}

KObj::CPtr<KObj::CObject> AccountInfo::Duplicate() const
{
    return std::make_shared<AccountInfo>(*this);
}

} // namespace Remoting
