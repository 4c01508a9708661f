/*
 * Builds 16-byte identifiers from raw bytes, hex text or a new random UUID, and turns them back
 * into hex or bytes. The hex and random paths both end in FromBytes, which checks the size before
 * copying.
 */
#include "KGuid.h"
#include "KException.h"

#include <QUuid>

#include <cctype>

namespace KObj {

CGuid CGuid::FromBytes(const void* data, std::size_t size)
{
    if (size != 16 || !data)
        KORVO_INTERNAL_ERROR("KGuid", QStringLiteral("identifier of %1 bytes").arg(size));
    CGuid id;
    std::memcpy(id.bytes.data(), data, 16);
    return id;
}

CGuid CGuid::FromHex(const CUnicodeString& hex)
{
    if (hex.size() != 32)
        return {};
    // QByteArray::fromHex skips characters that are not hex digits, so they are turned away first.
    // A character beyond ASCII is tested as 'g', which fails like other non-hex text.
    for (QChar c : hex)
        if (!isxdigit(c.unicode() < 128 ? c.toLatin1() : 'g'))
            return {};
    const QByteArray raw = QByteArray::fromHex(hex.toLatin1());
    return FromBytes(raw.constData(), static_cast<std::size_t>(raw.size()));
}

CGuid CGuid::Generate()
{
    const QByteArray raw = QUuid::createUuid().toRfc4122();
    return FromBytes(raw.constData(), static_cast<std::size_t>(raw.size()));
}

bool CGuid::IsNull() const
{
    for (unsigned char b : bytes)
        if (b)
            return false;
    return true;
}

CUnicodeString CGuid::ToHex() const
{
    return QString::fromLatin1(ToByteArray().toHex());
}

QByteArray CGuid::ToByteArray() const
{
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), 16);
}

uint32 HashMemoryBlock(const void* data, std::size_t size)
{
    const size_t h = qHashBits(data, size, 0);
    // Folds the upper half of a 64-bit hash into the lower, so that both count: 0x0000000100000002
    // gives 3.
    return static_cast<uint32>(h ^ (static_cast<uint64>(h) >> 32));
}

size_t qHash(const CGuid& id, size_t seed) noexcept
{
    return qHashBits(id.bytes.data(), 16, seed);
}

} // namespace KObj
