// Shift-JIS counting of the text layout: half-width katakana, 0x5C as a trail byte,
// line ends, lone lead bytes, and the bounded copy of the formatting buffers.
#include <gtest/gtest.h>

#include <string>

#include "graphics/text.h"

namespace tv::test {
namespace {

TEST(TextCounting, CharactersAndLineLengths)
{
    struct Case { const char* text; int chars; int line; };
    const Case cases[] = {
        {"", 0, 0},
        {"abc", 3, 3},
        {"\xB1\xB2\xB3", 3, 3},           // half-width katakana are single bytes
        {"表示", 2, 4},                    // 95 5C 8E A6: 0x5C is the trail of 表
        {"表\n", 1, 2},
        {"a\nbc", 3, 1},
        {"\n\n", 0, 0},
        {"\x81", 1, 1},                   // lead byte at the end: one single byte
        {"\x81\n" "a", 2, 1},            // lead byte before a line end
        {"\x81\x7F", 2, 2},               // 0x7F is no trail byte
        {"ア\xA0" "あ", 3, 5},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CountChars(c.text), c.chars) << c.text;
        EXPECT_EQ(LineLength(c.text), c.line) << c.text;
    }
}

TEST(TextCounting, DoubleByteTest)
{
    EXPECT_EQ(IsDBCS("表"), 1);
    EXPECT_EQ(IsDBCS("\x95\x5C"), 1);
    EXPECT_EQ(IsDBCS("\xE0\x40"), 1);
    EXPECT_EQ(IsDBCS("\xFC\xFC"), 1);
    EXPECT_EQ(IsDBCS("\x81"), 0);
    EXPECT_EQ(IsDBCS("\x81\x7F"), 0);
    EXPECT_EQ(IsDBCS("\xA0\x40"), 0);
    EXPECT_EQ(IsDBCS("\xB1\xB2"), 0);
    EXPECT_EQ(IsDBCS("\\"), 0);
    EXPECT_EQ(IsDBCS(""), 0);
}

TEST(TextCounting, BoundedCopyCutsAtCharacterBoundaries)
{
    char buf[4];
    CopyTextBounded(buf, sizeof buf, "aあい");
    EXPECT_EQ(std::string(buf), "aあ");
    CopyTextBounded(buf, 3, "aあ");
    EXPECT_EQ(std::string(buf), "a") << "never half a character";
    CopyTextBounded(buf, sizeof buf, "表\\x");
    EXPECT_EQ(std::string(buf), "表\\");
    CopyTextBounded(buf, sizeof buf, nullptr);
    EXPECT_EQ(std::string(buf), "");
}

} // namespace
} // namespace tv::test
