#pragma once
// The account that created a task: a local value.

#include "Quellar.h"

namespace Remoting {

class AccountInfo : public Quellar::IAccountInfo {
public:
    AccountInfo(KObj::CUnicodeString userName, KObj::CUnicodeString domain);

    KObj::CUnicodeString GetUserName() const override { return userName; }
    KObj::CUnicodeString GetDomain() const override { return domain; }
    KObj::CPtr<KObj::CObject> Duplicate() const override;

private:
    KObj::CUnicodeString userName;
    KObj::CUnicodeString domain;
};

} // namespace Remoting
