#pragma once
// The reference-counted object base. Every remote object and every object
// made by the class-name factory derives (virtually) from CObject.

#include "KTypes.h"
#include "KorvoExport.h"

namespace KObj {

class KORVO_EXPORT CObject {
public:
    virtual ~CObject();

    // An independent copy for local edits. Value-like objects (settings,
    // info records) override it; the default raises an internal error,
    // since duplicating a connection or a window makes no sense.
    virtual CPtr<CObject> Duplicate() const;
};

// Copies an object through its Duplicate and casts the copy back to T.
// A null source, or a copy that is not a T, is an internal error.
KORVO_EXPORT CPtr<CObject> DuplicateObject(const CPtr<CObject>& source);

template <class T> CPtr<T> DuplicateAs(const CPtr<T>& source);

} // namespace KObj

#include "KException.h"

namespace KObj {

template <class T> CPtr<T> DuplicateAs(const CPtr<T>& source)
{
    CPtr<CObject> copy = DuplicateObject(std::dynamic_pointer_cast<CObject>(source));
    CPtr<T> typed = std::dynamic_pointer_cast<T>(copy);
    if (!typed)
        KORVO_INTERNAL_ERROR("Korvo");
    return typed;
}

} // namespace KObj
