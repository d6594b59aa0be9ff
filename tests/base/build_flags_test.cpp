#include <gtest/gtest.h>
#include <cstring>

// The data files hold Shift-JIS text and the program compares against its own
// literals byte for byte, so narrow literals must be compiled as Shift-JIS.
TEST(BuildFlags, NarrowLiteralsAreShiftJis)
{
    const char text[] = "エラー";
    const unsigned char expected[] = {0x83, 0x47, 0x83, 0x89, 0x81, 0x5B};
    ASSERT_EQ(sizeof(text) - 1, sizeof(expected));
    EXPECT_EQ(0, std::memcmp(text, expected, sizeof(expected)));
}
