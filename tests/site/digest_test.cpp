/*
 * Checks that a digest depends on the bytes added and not on how they were split, that fields keep
 * their borders where plain text does not, and that a digest's text form reads back as the same
 * value. Each test builds its own digests by chaining Add or AddField and ending in Value, so the
 * tests share no state.
 */
#include <gtest/gtest.h>

#include <string>

#include "site/digest.h"

namespace site {
namespace {

TEST(Digest, EachLaneIsTheReferenceXxh64)
{
    EXPECT_EQ(Digest::Xxh64("", 0), 0xEF46DB3751D8E999u);
    EXPECT_EQ(Digest::Xxh64("abc", 0), 0x44BC2CF5AD770999u);
}

// Bytes added in pieces give the digest of the whole, wherever the pieces
// end: inside a 32-byte stripe, on its edge, across several.
TEST(Digest, PiecesMakeTheDigestOfTheWhole)
{
    std::string text;
    // 37 is odd, so these 200 values all differ modulo 256: a byte dropped, repeated or moved
    // changes the text.
    for (int i = 0; i < 200; ++i)
        text += static_cast<char>(i * 37 + 11);
    const DigestValue whole = Digest().Add(text).Value();
    for (const std::size_t first : {0, 1, 7, 31, 32, 33, 64, 100, 199, 200})
        for (const std::size_t second : {0, 1, 5, 32, 63}) {
            SCOPED_TRACE(std::to_string(first) + " then " + std::to_string(second));
            // With first 199 and second 63 the sum is 262; cut stays at 200 and the last piece is
            // empty.
            const std::size_t cut = std::min(text.size(), first + second);
            Digest pieces;
            pieces.Add(std::string_view(text).substr(0, first)).Add(std::string_view(text).substr(first, cut - first));
            pieces.Add(std::string_view(text).substr(cut));
            EXPECT_EQ(pieces.Value(), whole);
        }
    EXPECT_NE(Digest().Add(text.substr(1)).Value(), whole);
}

TEST(Digest, FieldsDoNotRunIntoEachOther)
{
    EXPECT_NE(Digest().AddField("ab").AddField("c").Value(), Digest().AddField("a").AddField("bc").Value());
    EXPECT_NE(Digest().AddField("").AddField("x").Value(), Digest().AddField("x").AddField("").Value());
    EXPECT_EQ(Digest().Add("ab").Add("c").Value(), Digest().Add("a").Add("bc").Value());
}

TEST(Digest, TextRoundTripsAndRefusesWhatIsNoDigest)
{
    const DigestValue value = Digest().Add("unit A;").Value();
    EXPECT_EQ(value.Text().size(), 32u);
    EXPECT_EQ(DigestValue::FromText(value.Text()), value);
    EXPECT_EQ(DigestValue::FromText("00000000000000010000000000000002"), (DigestValue{1, 2}));
    // Among these are one digit too few, one too many, a letter beyond f and an upper-case A: hex
    // digits count in lower case only.
    for (const char* bad : {"", "0000000000000001000000000000000", "000000000000000100000000000000020",
                            "0000000000000001000000000000000G", "0000000000000001000000000000000A"})
        EXPECT_FALSE(DigestValue::FromText(bad)) << bad;
}

}  // namespace
}  // namespace site
