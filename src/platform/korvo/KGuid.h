#pragma once
// The 16-byte identifiers of stations and tasks: compared byte by byte,
// hashed over their 16 bytes with HashMemoryBlock.

#include "KTypes.h"
#include "KorvoExport.h"

#include <array>
#include <cstring>

namespace KObj {

struct KORVO_EXPORT CGuid {
    std::array<unsigned char, 16> bytes{};

    static CGuid FromBytes(const void* data, std::size_t size); // size must be 16, else internal error
    static CGuid FromHex(const CUnicodeString& hex);            // 32 hex digits; bad text gives a null id
    static CGuid Generate();                                    // a new random (v4) id

    bool IsNull() const;
    CUnicodeString ToHex() const; // 32 lower-case hex digits, for logs
    QByteArray ToByteArray() const;

    friend bool operator==(const CGuid& a, const CGuid& b)
    {
        return std::memcmp(a.bytes.data(), b.bytes.data(), 16) == 0;
    }
    friend bool operator!=(const CGuid& a, const CGuid& b) { return !(a == b); }
    friend bool operator<(const CGuid& a, const CGuid& b)
    {
        return std::memcmp(a.bytes.data(), b.bytes.data(), 16) < 0;
    }
};

KORVO_EXPORT uint32 HashMemoryBlock(const void* data, std::size_t size);
KORVO_EXPORT size_t qHash(const CGuid& id, size_t seed = 0) noexcept;

} // namespace KObj
