/*
 * Checks the conversions between Shift-JIS and UTF-8, the cutting of Shift-JIS text to a byte
 * limit, and case folding. The strict converters return an empty optional on bad input, while the
 * lossy ones put a substitute in its place and go on. Plain Japanese literals here serve as
 * Shift-JIS bytes and those wrapped in U8 as UTF-8, so the tests depend on the build encoding
 * ordinary strings as Shift-JIS.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "base/sjis.h"
#include "support/u8.h"

namespace tv {
using test::U8;

TEST(Sjis, ByteClasses)
{
    EXPECT_TRUE(IsSjisLead(0x81));
    EXPECT_TRUE(IsSjisLead(0x9F));
    EXPECT_TRUE(IsSjisLead(0xE0));
    EXPECT_TRUE(IsSjisLead(0xFC));
    EXPECT_FALSE(IsSjisLead(0x80));
    EXPECT_FALSE(IsSjisLead(0xA0));
    EXPECT_FALSE(IsSjisLead(0xB1));   // half-width katakana is a single byte
    EXPECT_FALSE(IsSjisLead(0xFD));
    EXPECT_TRUE(IsSjisTrail(0x40));
    // 0x5C is also the ASCII backslash, so a bytewise search for a path separator can hit the
    // second half of a character.
    EXPECT_TRUE(IsSjisTrail(0x5C));
    EXPECT_FALSE(IsSjisTrail(0x7F));
    EXPECT_TRUE(IsSjisTrail(0x80));
    EXPECT_TRUE(IsSjisTrail(0xFC));
    EXPECT_FALSE(IsSjisTrail(0x3F));
}

TEST(Sjis, ConversionsRoundTrip)
{
    struct Case { std::string sjis; std::string utf8; };
    const Case cases[] = {
        {"エラー", U8(u8"エラー")},
        {"ソ表", U8(u8"ソ表")},           // trail byte 0x5C
        {"a\\b~c", "a\\b~c"},             // backslash and tilde stay ASCII
        {"ｱｲｳ", U8(u8"ｱｲｳ")},             // half-width katakana
        {"ＡＢ①", U8(u8"ＡＢ①")},
        {"", ""},
    };
    for (const Case& c : cases) {
        auto utf8 = SjisToUtf8(c.sjis);
        ASSERT_TRUE(utf8.has_value()) << c.utf8;
        EXPECT_EQ(c.utf8, *utf8);
        auto back = Utf8ToSjis(c.utf8);
        ASSERT_TRUE(back.has_value()) << c.utf8;
        EXPECT_EQ(c.sjis, *back);
    }
}

TEST(Sjis, InvalidInputIsRefusedOrReplaced)
{
    EXPECT_FALSE(SjisToUtf8("a\x81").has_value());          // lead byte at the end
    EXPECT_FALSE(SjisToUtf8("\x81\x20").has_value());       // lead byte without trail
    EXPECT_FALSE(Utf8ToSjis("\xC3").has_value());           // cut UTF-8
    EXPECT_FALSE(Utf8ToSjis(U8(u8"\U0001F600")).has_value());   // no Shift-JIS form
    // Only the lead byte is replaced; the space after it is no trail byte and survives. The
    // literal is split because "\x20b" would be read as one longer hex escape.
    EXPECT_EQ("a" + U8(u8"\uFFFD") + " b", SjisToUtf8Lossy("a\x81\x20" "b"));
    EXPECT_EQ("a" + U8(u8"\uFFFD"), SjisToUtf8Lossy("a\x81"));
    // One question mark stands for the whole character, though it takes four bytes in UTF-8.
    EXPECT_EQ("a?" + std::string("エ"), Utf8ToSjisLossy("a" + U8(u8"\U0001F600") + U8(u8"エ")));
}

TEST(Sjis, CutNeverSplitsACharacter)
{
    struct Case { std::string text; size_t max; std::string expected; };
    // The limit counts bytes. "アイ" is four bytes, so a limit of 3 falls inside the second
    // character and the text drops to 2 bytes; "ｱイ" is one byte plus two, so a limit of 2 leaves
    // 1.
    const Case cases[] = {
        {"アイ", 3, "ア"},
        {"アイ", 4, "アイ"},
        {"aア", 2, "a"},
        {"ソ", 1, ""},
        {"abc", 5, "abc"},
        {"abc", 0, ""},
        {"\x81 ", 1, "\x81"},        // a lead byte without a trail is one byte
        {"\x81" "a", 1, ""},          // 'a' is a trail byte: one character
        {"ｱイ", 2, "ｱ"},
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        SjisTruncate(text, c.max);
        EXPECT_EQ(c.expected, text) << c.text << " / " << c.max;
    }
}

TEST(Sjis, DecodeUtf8IsStrict)
{
    EXPECT_EQ(std::u32string(U"a\u3042"), *DecodeUtf8(U8(u8"aあ")));
    EXPECT_FALSE(DecodeUtf8("\xC0\xAF").has_value());           // overlong '/'
    EXPECT_FALSE(DecodeUtf8("\xED\xA0\x80").has_value());       // surrogate
    EXPECT_FALSE(DecodeUtf8("\x95\x5C").has_value());           // raw Shift-JIS
    EXPECT_EQ(U'a', FoldCase(U'A'));
    EXPECT_EQ(U'\uFF41', FoldCase(U'\uFF21'));   // full-width A
    EXPECT_EQ(U'\u30A2', FoldCase(U'\u30A2'));   // kana unchanged
}

TEST(Sjis, ConvertersAreIndependentPerThread)
{
    std::vector<std::thread> threads;
    // Sized before the threads start and never resized; each thread writes only its own slot, and
    // the slots are read after the joins, so no lock is needed.
    std::vector<int> failures(4, 0);
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t, &failures] {
            for (int i = 0; i < 500; ++i) {
                auto u = SjisToUtf8("表示ソフト");
                auto s = u ? Utf8ToSjis(*u) : std::nullopt;
                if (!s || *s != "表示ソフト") ++failures[t];
            }
        });
    for (auto& th : threads) th.join();
    for (int f : failures) EXPECT_EQ(0, f);
}

} // namespace tv
