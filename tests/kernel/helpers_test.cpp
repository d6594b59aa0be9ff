/*
 * Pins exact results of the kernel's small helpers: bounded Shift-JIS formatting, number texts,
 * the random sequence, rectangle overlap and path names. The path helpers write into the caller's
 * string and return 1 or 0, so some tests preload that string with "old" or "untouched" to show
 * whether a call replaces it. Random state belongs to a thread, so those tests seed it or draw on
 * a new thread. The file searches run against real files in a temporary game folder.
 */
#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <thread>
#include <vector>

#include "kernel/helpers.h"
#include "support/temp_dir.h"
#include "support/u8.h"

namespace tv {

TEST(Formatting, BoundedAtACharacterBoundary)
{
    std::string text;
    FormatString(text, "%d-%s", 42, "ソ");
    EXPECT_EQ("42-ソ", text);
    AppendFormat(text, "[%03d]", 7);
    EXPECT_EQ("42-ソ[007]", text);

    std::string kana;
    for (int i = 0; i < 3000; ++i) kana += "ア";   // 6000 bytes
    FormatString(text, "%s", kana.c_str());
    EXPECT_EQ(kana.substr(0, 5118), text);   // 5119 would split a character
    // The one-byte prefix shifts the two-byte characters, so 1 + 5118 = 5119 bytes now fill the
    // limit exactly and nothing more is dropped.
    FormatString(text, "x%s", kana.c_str());
    EXPECT_EQ("x" + kana.substr(0, 5118), text);

    // The explicit length 7 keeps the zero byte and "def" in the string; without it the
    // constructor would stop at the zero and there would be nothing to cut.
    std::string raw("abc\0def", 7);
    EXPECT_EQ(3, SyncStringLength(raw));
    EXPECT_EQ("abc", raw);
}

TEST(Formatting, SubString)
{
    struct Case { int start; int count; const char* expected; };
    // A negative start uses up part of the count: -1 with 3 covers positions -1, 0 and 1, giving
    // "ab". A negative count means the rest of the text, and -5 with 3 leaves -2, hence all of it.
    // INT_MIN with INT_MAX leaves -1, the same case. With 1 and INT_MAX, start + count would
    // overflow an int.
    const Case cases[] = {
        {2, 3, "cde"}, {4, 10, "ef"}, {7, 1, ""}, {6, 1, ""}, {-1, 3, "ab"}, {-5, 3, "abcdef"},
        {0, 0, ""}, {0, -1, "abcdef"}, {3, -2, "def"}, {INT_MIN, INT_MAX, "abcdef"}, {1, INT_MAX, "bcdef"},
    };
    const std::string text = "abcdef";
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, SubString(text, c.start, c.count)) << c.start << "," << c.count;
    EXPECT_EQ("bc", SubString(std::string("abc\0xyz", 7), 1, 10));   // the text ends at the zero
}

TEST(Numbers, DigitCount)
{
    struct Case { int value; int digits; };
    // The sign is not counted. INT_MIN is here because its magnitude does not fit an int, so it
    // cannot simply be negated first.
    const Case cases[] = {{0, 1}, {9, 1}, {-9, 1}, {10, 2}, {-123, 3}, {1000000000, 10},
                          {INT_MAX, 10}, {INT_MIN, 10}};
    for (const Case& c : cases) EXPECT_EQ(c.digits, DigitCount(c.value)) << c.value;
}

TEST(Numbers, FormatNumber)
{
    struct Case { int value; int digits; bool keepZeros; bool plus; const char* expected; };
    // The width counts digits only and never cuts: the sign stands before the padding, so -5 in 3
    // gives "-  5" or "-005". INT_MIN has 10 digits, so width 12 adds two zeros after the minus.
    const Case cases[] = {
        {-5, 3, false, false, "-  5"}, {-5, 3, true, false, "-005"}, {12345, 2, false, false, "12345"},
        {5, 0, false, true, "+5"},     {7, 3, false, false, "  7"},  {0, 3, false, false, "  0"},
        {0, 0, false, true, "+0"},     {7, 2, true, false, "07"},    {-7, 0, false, true, "-7"},
        {1005, 6, false, false, "  1005"},
        {INT_MIN, 0, false, false, "-2147483648"}, {INT_MIN, 12, true, false, "-002147483648"},
    };
    for (const Case& c : cases) {
        std::string out = "old";
        FormatNumber(out, c.value, c.digits, c.keepZeros, c.plus);
        EXPECT_EQ(c.expected, out) << c.value << " " << c.digits;
    }
}

TEST(Random, SequenceFromStateOneAndPerThreadState)
{
    // Drawn on a new thread, whose state nobody has seeded or advanced, so these are the values an
    // unseeded thread starts with.
    std::vector<int> fresh;
    std::thread([&] {
        for (int i = 0; i < 5; ++i) fresh.push_back(NextRandom());
    }).join();
    EXPECT_EQ(std::vector<int>({41, 18467, 6334, 26500, 19169}), fresh);

    // Seeding and drawing on one thread leaves another thread's sequence alone.
    SeedRandom(1);
    EXPECT_EQ(41, NextRandom());
    int other = -1;
    std::thread([&] {
        SeedRandom(12345);
        NextRandom();
        other = NextRandom();
    }).join();
    // Still the second value after seed 1, although the other thread has reseeded and drawn twice
    // in between.
    EXPECT_EQ(18467, NextRandom());
    SeedRandom(12345);
    NextRandom();
    EXPECT_EQ(other, NextRandom());
}

TEST(Random, RandBetweenBoundsInEitherOrder)
{
    struct Case { int a; int b; int first; };   // first value after seeding 1 (draw 41)
    // Each first value is low + 41 % (high - low + 1), with the bounds sorted: 10 to 20 has 11
    // values, 41 % 11 = 8, so 18; -3 to 3 has 7, 41 % 7 = 6, so 3. From INT_MIN to INT_MAX there
    // are 2^32 values, a count that 32 bits cannot hold.
    const Case cases[] = {
        {10, 20, 18}, {20, 10, 18}, {-3, 3, 3}, {3, 3, 3},
        {0, INT_MAX, 41}, {INT_MIN, INT_MAX, INT_MIN + 41}, {INT_MAX, INT_MIN, INT_MIN + 41},
        {INT_MIN, INT_MIN + 10, INT_MIN + 8},
    };
    for (const Case& c : cases) {
        SeedRandom(1);
        EXPECT_EQ(c.first, RandBetween(c.a, c.b)) << c.a << "," << c.b;
    }
    // All four values from 2 to 5 must turn up, so neither end may be left out. The draws continue
    // from the seed 1 set above and are therefore the same in each test run.
    std::set<int> seen;
    for (int i = 0; i < 400; ++i) {
        int r = RandBetween(5, 2);
        ASSERT_TRUE(r >= 2 && r <= 5) << r;
        seen.insert(r);
        r = RandBetween(2, 5);
        ASSERT_TRUE(r >= 2 && r <= 5) << r;
    }
    EXPECT_EQ(4u, seen.size());
}

TEST(Geometry, RectOverlapsOnClosedIntervals)
{
    RectD a(0, 0, 10, 10);
    EXPECT_TRUE(a.Overlaps(RectD(10, 0, 20, 10)));    // shares an edge
    EXPECT_TRUE(a.Overlaps(RectD(10, 10, 20, 20)));   // shares a corner
    EXPECT_TRUE(a.Overlaps(RectD(2, 2, 3, 3)));       // inside
    // The gap need only be on one axis: here x starts at 10.5, past 10, while the y ranges are
    // equal.
    EXPECT_FALSE(a.Overlaps(RectD(10.5, 0, 20, 10)));
    EXPECT_FALSE(a.Overlaps(RectD(0, -5, 10, -0.1)));
    RectD zero;
    EXPECT_EQ(0.0, zero.m_dLeft + zero.m_dTop + zero.m_dRight + zero.m_dBottom);
    CollisionWork work;
    for (uint32_t w : work.m_aWords) EXPECT_EQ(0u, w);
}

TEST(PathNames, ExtensionsAndNumberedNames)
{
    struct Case { const char* path; const char* ext; int changed; const char* out; };
    // The last "." counts wherever it stands, as a backslash does not end the search. A null or
    // empty extension removes the dot as well, and a path without a dot is copied out unchanged
    // with result 0.
    const Case changes[] = {
        {"data\\a.b\\c", "x", 1, "data\\a.x"},   // the last "." is in a folder name
        {"s.stg4_003", "stg4", 1, "s.stg4"},
        {"a.txt", nullptr, 1, "a"},
        {"a.txt", "", 1, "a"},
        {"noext", "x", 0, "noext"},
    };
    for (const Case& c : changes) {
        std::string out = "old";
        EXPECT_EQ(c.changed, ChangeExtension(out, c.path, c.ext)) << c.path;
        EXPECT_EQ(c.out, out) << c.path;
    }

    std::string out;
    // The number goes in front of the last dot, so a version suffix such as "_870" stays with the
    // extension.
    EXPECT_EQ(1, MakeNumberedName(out, "rep.rpl4_870", 2));
    EXPECT_EQ("rep (2).rpl4_870", out);
    EXPECT_EQ(1, MakeNumberedName(out, "user_data\\表.dat", -1));
    EXPECT_EQ("user_data\\表 (-1).dat", out);
    EXPECT_EQ(0, MakeNumberedName(out, "noext", 2));
    EXPECT_EQ("noext", out);

    EXPECT_EQ(1, GetExtension(out, "a.b.c"));
    EXPECT_EQ("c", out);
    // Failure empties the output here, so the "c" from the call before must not survive.
    EXPECT_EQ(0, GetExtension(out, "abc"));
    EXPECT_EQ("", out);
    // The only dot is in the folder name, so the cut there takes the file name with it.
    std::string path = "dir.x\\file";
    EXPECT_EQ(1, RemoveExtension(path));
    EXPECT_EQ("dir", path);
    path = "file";
    EXPECT_EQ(0, RemoveExtensionStr(path));
    EXPECT_EQ("file", path);

    // No fixed path buffer: a long name keeps every byte.
    std::string longPath = std::string(300, 'd') + "\\" + std::string(300, 'f') + ".stg4";
    EXPECT_EQ(1, ChangeExtension(out, longPath, "rpl4"));
    EXPECT_EQ(longPath.substr(0, longPath.size() - 4) + "rpl4", out);
}

TEST(PathNames, StripDirectory)
{
    struct Case { std::string path; std::string expected; };
    // In Shift-JIS the second byte of some characters, 表 and ソ among them, equals the backslash,
    // so the search must step by whole characters. A separator that ends the path does not count,
    // which is why "a\b\" gives "b\" and not an empty name.
    const Case cases[] = {
        {"bmp\\chara\\hero.bmp", "hero.bmp"},
        {"bmp/hero.bmp", "hero.bmp"},
        {"ソフト.bmp", "ソフト.bmp"},               // 83 5C is one character
        {"bmp\\表示ソ", "表示ソ"},
        {"dir\\", "dir\\"},                          // a separator in the last byte
        {"a\\b\\", "b\\"},
        {"\\", "\\"},
        {"x", "x"},
        {"", ""},
        {std::string(400, 'd') + "\\name", "name"},
    };
    for (const Case& c : cases) {
        std::string path = c.path;
        StripDirectory(path);
        EXPECT_EQ(c.expected, path) << c.path;
    }
}

// Gives the tests a temporary game folder to fill with files and to resolve paths against.
class PathHelpersTest : public test::cGameRootFixture {};

TEST_F(PathHelpersTest, FindNewestVersionFile)
{
    // Only 001 and 010 are candidates for "s". The suffix 01a is not a number, 0999 has four
    // digits and t is another name; accepting 0999 or the t file would beat 010.
    m_Dir.WriteFile("s.stg4_001", "1");
    m_Dir.WriteFile("s.stg4_010", "10");
    m_Dir.WriteFile("s.stg4_01a", "");
    m_Dir.WriteFile("s.stg4_0999", "");
    m_Dir.WriteFile("t.stg4_999", "");
    m_Dir.WriteFile("data/stg4/Area.STG4_002", "");

    std::string out = "untouched";
    EXPECT_EQ(1, FindNewestVersionFile(out, "s.stg4", "stg4"));
    EXPECT_EQ("s.stg4_010", out);
    EXPECT_EQ(1, FindNewestVersionFile(out, "s.stg4_003", "stg4"));   // whatever extension it had
    EXPECT_EQ("s.stg4_010", out);
    // The file on disk is spelt Area.STG4_002: the match ignores case, and the result keeps the
    // caller's spelling and extension.
    EXPECT_EQ(1, FindNewestVersionFileStr(out, "DATA\\stg4\\area.xyz", "stg4"));
    EXPECT_EQ("DATA\\stg4\\area.stg4_002", out);

    out = "untouched";
    EXPECT_EQ(0, FindNewestVersionFile(out, "u.stg4", "stg4"));
    EXPECT_EQ("untouched", out);
    // On failure the Str variant still leaves the path with its new extension, whereas the other
    // leaves its output alone.
    EXPECT_EQ(0, FindNewestVersionFileStr(out, "nofolder\\u.dat", "stg4"));
    EXPECT_EQ("nofolder\\u.stg4", out);
}

TEST_F(PathHelpersTest, AbsoluteAndRelativePaths)
{
    const std::string root = m_Dir.Path().string();   // ASCII temp folder
    std::string path = "Report_Game.txt";
    EXPECT_EQ(1, ToAbsolutePath(path));
    EXPECT_EQ(root + "/Report_Game.txt", path);
    EXPECT_EQ(1, ToAbsolutePath(path));   // already absolute
    EXPECT_EQ(root + "/Report_Game.txt", path);
    EXPECT_EQ(1, ToRelativePath(path));
    EXPECT_EQ("Report_Game.txt", path);

    // The "." and ".." parts are resolved and backslashes become "/", while the 5C byte inside ソ
    // must not be taken for a separator.
    path = ".\\user_data\\..\\bmp\\ソフト.bmp";
    EXPECT_EQ(1, ToAbsolutePath(path));
    EXPECT_EQ(root + "/bmp/ソフト.bmp", path);
    EXPECT_EQ(1, ToRelativePathStr(path));
    EXPECT_EQ("bmp\\ソフト.bmp", path);   // no ".\" prefix

    path = "data\\x.dat";
    EXPECT_EQ(1, ToRelativePath(path));
    EXPECT_EQ("data\\x.dat", path);
    // A path outside the game folder cannot be made relative: the result is 0 and the text stays
    // as it was.
    path = "C:\\game\\x.dat";
    EXPECT_EQ(0, ToRelativePath(path));
    EXPECT_EQ("C:\\game\\x.dat", path);
}

} // namespace tv
