/*
 * Checks the 16-byte identifier: its hex form, its bytewise order, its hash and its generation.
 * Malformed text gives the null value, whereas a wrong byte count or a null pointer is an internal
 * error.
 */
#include "KException.h"
#include "KGuid.h"

#include <QSet>

#include <gtest/gtest.h>

using namespace KObj;

TEST(Guid, HexFormRoundTripsAndRejectsBadText)
{
    const QString hex = QStringLiteral("00112233445566778899aabbccddeeff");
    const CGuid id = CGuid::FromHex(hex);
    EXPECT_FALSE(id.IsNull());
    EXPECT_EQ(id.bytes[0], 0x00);
    EXPECT_EQ(id.bytes[15], 0xff);
    EXPECT_EQ(id.ToHex(), hex);
    EXPECT_EQ(CGuid::FromHex(hex.toUpper()), id);
    EXPECT_EQ(id.ToByteArray().size(), 16);

    // From the fourth text on the length is the right 32 characters, so only a look at the
    // characters can reject them; a number parser might accept "0x" or a plus sign.
    for (const char* bad :
         {"", "0011", "00112233445566778899aabbccddeeff00", "0011223344556677889 aabbccddeeff",
          "0x112233445566778899aabbccddeeff", "g0112233445566778899aabbccddeeff", "+0112233445566778899aabbccddeeff"})
        EXPECT_TRUE(CGuid::FromHex(QString::fromLatin1(bad)).IsNull()) << bad;
}

TEST(Guid, ComparesBytewiseAndHashesForMaps)
{
    unsigned char raw[16] = {};
    const CGuid zero = CGuid::FromBytes(raw, 16);
    EXPECT_TRUE(zero.IsNull());
    raw[15] = 1;
    const CGuid one = CGuid::FromBytes(raw, 16);
    raw[15] = 0;
    raw[0] = 1;
    const CGuid high = CGuid::FromBytes(raw, 16);
    EXPECT_NE(zero, one);
    // "one" differs from zero in the last byte and "high" in the first, so byte 0 weighs most in
    // the order.
    EXPECT_LT(zero, one);
    EXPECT_LT(one, high);
    EXPECT_EQ(one, CGuid::FromHex(one.ToHex()));
    EXPECT_EQ(qHash(one), qHash(CGuid::FromHex(one.ToHex())));
    EXPECT_EQ(HashMemoryBlock(one.bytes.data(), 16), HashMemoryBlock(CGuid(one).bytes.data(), 16));

    CMap<CGuid, int> map;
    QSet<CGuid> generated;
    for (int i = 0; i < 1000; ++i) {
        const CGuid id = CGuid::Generate();
        EXPECT_FALSE(id.IsNull());
        generated.insert(id);
        map.insert(id, i);
    }
    // The set drops duplicates, so a size of 1000 means that no two generated values were equal.
    EXPECT_EQ(generated.size(), 1000);
    EXPECT_EQ(map.size(), 1000);

    EXPECT_THROW(CGuid::FromBytes(raw, 15), CInternalError);
    EXPECT_THROW(CGuid::FromBytes(nullptr, 16), CInternalError);
}
