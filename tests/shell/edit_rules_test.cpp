/*
 * Runs the edit box's text rules and the dialog's key rules over tables of cases, with no window
 * or dialog host. Each change case gives the text before, the state shown after the edit and the
 * state that must result. The counting test pins the lengths and read limits behind those results.
 */
#include <gtest/gtest.h>

#include "shell/edit_rules.h"
#include "shell/ui_widgets.h"

namespace tv {
namespace {

// Shift-JIS double-byte characters (literals are compiled as Shift-JIS).
const std::string kA = "あ";
const std::string kI = "い";
const std::string kU = "う";

struct sEditCase {
    const char* name;
    sEditLimits limits;
    // A refused change puts this text back, with the caret at its end unless Backspace was the
    // key.
    std::string previous;
    // The two numbers are byte offsets, so a caret after one double-byte character stands at 2.
    sEditState shown;
    bool backspace;
    // While setting up, an overlong text is cut to fit, since the previous text can be just as
    // long.
    bool settingUp;
    sEditState expected;
};

// The name box: read size 4, 3 characters on 1 line, double-byte characters count one.
constexpr sEditLimits kNameBox{4, 3, 1, true};

TEST(EditRules, ChangeCheckTable)
{
    // Two limits apply. The name box reads at most 6 bytes, whole characters only, so eight bytes
    // of double-byte text become three characters and fit; six single bytes pass the read but make
    // six characters, over the three allowed, and are refused.
    const sEditCase cases[] = {
        {"fourth character refused, caret at the end", kNameBox, "abc", {"abcd", 4, 4}, false, false, {"abc", 3, 3}},
        {"double-byte third character accepted", kNameBox, "ab", {"ab" + kA, 4, 4}, false, false, {"ab" + kA, 4, 4}},
        {"second double-byte character refused", kNameBox, "ab" + kA, {"ab" + kA + kI, 6, 6}, false, false,
         {"ab" + kA, 4, 4}},
        {"six single bytes pasted: refused whole", kNameBox, "", {"abcdef", 6, 6}, false, false, {"", 0, 0}},
        {"four double-byte characters pasted: three kept", kNameBox, "", {kA + kI + kU + kA, 8, 8}, false, false,
         {kA + kI + kU, 6, 6}},
        {"typing over the selection replaces it", kNameBox, "aaa", {"b", 1, 1}, false, false, {"b", 1, 1}},
        {"three double-byte characters are 6 bytes", kNameBox, "", {kA + kI + kU, 6, 6}, false, false,
         {kA + kI + kU, 6, 6}},
        {"the read never splits a character", kNameBox, "", {"a" + kA + kI + kU, 7, 7}, false, false,
         {"a" + kA + kI, 5, 5}},
        {"everything deleted", kNameBox, "abc", {"", 0, 0}, true, false, {"", 0, 0}},
        {"without counting, lengths are bytes", {4, 3, 1, false}, "", {kA + kI, 4, 4}, false, false, {kA, 2, 2}},
        {"a long line wraps when lines are left", {0, 5, 2, false}, "", {"abcdefg", 7, 7}, false, false,
         {"abcde\r\nfg", 9, 9}},
        {"the overflow joins the next line", {0, 5, 3, false}, "abcde\r\nxy", {"abcdeZ\r\nxy", 6, 6}, false, false,
         {"abcde\r\nZxy", 8, 8}},
        {"too many lines while setting up: the bound text is trimmed", {4, 3, 1, true}, "abcdef", {"abcdef", 6, 6},
         false, true, {"abc", 3, 3}},
        {"Backspace joining two full lines is refused", {0, 5, 3, false}, "abcde\r\nfgh", {"abcdefgh", 5, 5}, true,
         false, {"abcde\r\nfgh", 5, 5}},
        {"Backspace joining short lines is allowed", {0, 5, 3, false}, "ab\r\ncd", {"abcd", 2, 2}, true, false,
         {"abcd", 2, 2}},
        {"a selection end between CR and LF moves past the LF", {0, 5, 3, false}, "ab", {"ab\r\ncd", 3, 3}, false,
         false, {"ab\r\ncd", 4, 4}},
    };
    for (const sEditCase& c : cases) {
        EXPECT_EQ(c.expected, CheckEditChange(c.previous, c.shown, c.limits, c.backspace, c.settingUp)) << c.name;
    }
}

TEST(EditRules, CountingAndReadLimits)
{
    // With counting, the line feed adds nothing and the double-byte character counts one; in bytes
    // the sum is 1 + 2 + 1 + 1.
    EXPECT_EQ(3u, EditLength("a" + kA + "\n" + "b", true));
    EXPECT_EQ(5u, EditLength("a" + kA + "\n" + "b", false));
    // A lone lead byte is one character.
    EXPECT_EQ(2u, EditLength(std::string("a\x82"), true));
    EXPECT_EQ(0u, EditLineCount(""));
    EXPECT_EQ(2u, EditLineCount("a\r\nb"));
    // 2 x 4 - 1 = 7, less the terminator: room for exactly three double-byte characters.
    EXPECT_EQ(6u, ReadByteLimit(EffectiveLimits(kNameBox)));
    // The defaults: 4096 characters, and 2 x 4096 - 1 with counting, less the terminator.
    EXPECT_EQ(4095u, ReadByteLimit(EffectiveLimits({})));
    EXPECT_EQ(8190u, ReadByteLimit(EffectiveLimits({0, 0, 0, true})));
}

TEST(DialogKeys, KeyRulesTable)
{
    // During a composition Enter, Tab and Backspace belong to the input method, so Enter does not
    // press the default button; Escape is ignored either way.
    struct sKeyCase {
        int vk;
        bool composing;
        eUiKeyAction action;
    } cases[] = {
        {kVkEscape, false, eUiKeyAction::Ignore},       {kVkEscape, true, eUiKeyAction::Ignore},
        {kVkReturn, false, eUiKeyAction::PressDefault}, {kVkReturn, true, eUiKeyAction::ToInputMethod},
        {kVkTab, false, eUiKeyAction::MoveFocus},       {kVkTab, true, eUiKeyAction::ToInputMethod},
        {'A', false, eUiKeyAction::ToControl},          {kVkBack, true, eUiKeyAction::ToInputMethod},
    };
    for (const sKeyCase& c : cases) EXPECT_EQ(c.action, UiKeyAction(c.vk, c.composing)) << c.vk << " " << c.composing;
}

} // namespace
} // namespace tv
