/*
 * Implements copying through the base class so that a null source, a class without its own
 * Duplicate, or a Duplicate returning null ends in an internal error.
 */
#include "KObject.h"

namespace KObj {

CObject::~CObject() = default;

CPtr<CObject> CObject::Duplicate() const
{
    KORVO_INTERNAL_ERROR("KObject", QStringLiteral("object cannot be duplicated"));
}

CPtr<CObject> DuplicateObject(const CPtr<CObject>& source)
{
    if (!source)
        KORVO_INTERNAL_ERROR("KObject", QStringLiteral("null object duplicated"));
    CPtr<CObject> copy = source->Duplicate();
    if (!copy)
        KORVO_INTERNAL_ERROR("KObject", QStringLiteral("Duplicate returned null"));
    return copy;
}

} // namespace KObj
