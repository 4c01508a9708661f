#pragma once
// Localized texts named by identifiers ("MSG_ZOL_CONFIRM_QUIT"). The texts
// are ID-based Qt translations from the catalogues in the resource module;
// parameters are substituted for %1, %2, ... in order. An identifier without
// a text shows as itself.

#include "KTypes.h"
#include "KorvoExport.h"

namespace KObj {

class KORVO_EXPORT CMessage {
public:
    explicit CMessage(const char* id);
    template <class... P> CMessage(const char* id, const P&... params) : CMessage(id) { (AddParam(params), ...); }

    CMessage& AddParam(const CUnicodeString& param);
    CMessage& AddParam(int param);

    CUnicodeString GetText() const;
    operator CUnicodeString() const { return GetText(); }

private:
    QByteArray id;
    CArray<CUnicodeString> params;
};

// The text of an identifier with its parameters substituted in order.
KORVO_EXPORT CUnicodeString FormatMessage(const char* id, const CArray<CUnicodeString>& params = {});

} // namespace KObj
