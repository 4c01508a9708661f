#pragma once
// Basic types of the foundation library. They are aliases of Qt and standard
// types, so the rest of the program speaks its own vocabulary while the
// storage, hashing and reference counting are Qt's and the standard library's.

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

namespace KObj {

using CUnicodeString = QString;
template <class T> using CArray = QList<T>;
template <class K, class V> using CMap = QHash<K, V>;
template <class T> using CPtr = std::shared_ptr<T>;

using int32 = std::int32_t;
using uint32 = std::uint32_t;
using int64 = std::int64_t;
using uint64 = std::uint64_t;

// Dynamic cast between interfaces of one reference-counted object.
template <class To, class From> CPtr<To> PtrCast(const CPtr<From>& from)
{
    return std::dynamic_pointer_cast<To>(from);
}

} // namespace KObj
