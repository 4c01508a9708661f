#pragma once
// Says in words why a service could not be reached, from the technical text
// of the failure (a resolver's, a TLS library's or the transport's). The
// technical text stays, second, for whoever has to dig further.

#include "KTypes.h"

class NetworkFailure {
public:
    // The cause in words ("The name was not found"), or empty when the text
    // names none of the causes known here.
    static KObj::CUnicodeString Cause(const KObj::CUnicodeString& technical);
    // "cause: technical text" when the cause is known, otherwise the text as it is.
    static KObj::CUnicodeString Readable(const KObj::CUnicodeString& technical);
};
