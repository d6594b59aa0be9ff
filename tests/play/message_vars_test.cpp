#include <gtest/gtest.h>

#include <vector>

#include "play/message_vars.h"

namespace tv::test {
namespace {

TEST(MessageVarsTest, FieldsExpandAsTheirOptionsSay)
{
    std::vector<int32_t> common(1001, 0);
    std::vector<int32_t> stage(1000, 0);
    common[12] = 42;
    common[7] = -5;
    common[1000] = 9;
    common[20] = 0;
    common[21] = INT32_MIN;
    stage[3] = 7;
    stage[999] = 123;
    struct Case {
        const char* pText;
        const char* pExpected;
    };
    const Case cases[] = {
        {"#C12_5Z", "00042"},
        {"#C12_5", "   42"},
        {"#C12", "42"},
        {"#c12_p", "+42"},
        {"#S3_P", "+7"},
        {"#C7_3", "-  5"},
        {"#C7_3Z", "-005"},
        {"#C7_1", "-5"},
        {"#C20_3", "  0"},
        {"#C21", "-2147483648"},
        {"#C12_35", "   42"},               // the last width digit wins
        {"#C12.", "42"},                    // a closing dot belongs to the field
        {"#C12a", "42a"},
        {"#C12_5Z.!", "00042!"},
        {"#12C", "42"},                     // mark and number in either order
        {"#SC12", "42"},                     // common wins over stage
        {"HP #C12/#C1000", "HP 42/9"},
        {"#C0", "#C0"},                     // not a variable number
        {"#C1001", "#C1001"},
        {"#S1000", "#S1000"},               // stage variables end at 999
        {"#S999", "123"},
        {"#12", "#12"},                     // no mark
        {"#C", "#C"},
        {"#C99999999999999", "#C99999999999999"},
        {"##C12", "#42"},
        {"#C12#S3", "427"},
        {"金#C12円", "金42円"},              // Shift-JIS pairs around a field
        {"\x83\x43#C12", "\x83\x43" "42"},  // a pair whose trail byte is "C"
        {"#\x83\x43" "12", "#\x83\x43" "12"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pText);
        std::string text = c.pText;
        ExpandMessageVars(text, common, stage);
        EXPECT_EQ(c.pExpected, text);
    }
}

} // namespace
} // namespace tv::test
