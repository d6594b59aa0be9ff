/*
 * Tests the reading of System.ini at three levels: defaults taken from the key list, the parser on
 * text in memory, and ReadSystemIni on a file in the game folder. The parser returns 1 when the
 * text ends properly, by an Exit line, a zero byte or the entry limit, and 0 when it just runs
 * out. It changes settings that already hold defaults, so cases start from Defaults() and compare
 * whole structs. ReadSystemIni turns a 0 into defaults and a message box.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>

#include "support/scripted_message_box.h"
#include "base/message_box.h"
#include "kernel/close_request.h"
#include "kernel/log.h"
#include "shell/system_ini.h"
#include "support/logged_fixture.h"
#include "support/temp_dir.h"

namespace tv::test {
namespace {

SystemIniSettings Defaults()
{
    SystemIniSettings settings;
    SetSystemIniDefaults(settings, DefaultIniKeys());
    return settings;
}

// Built from the string's range and not from a C string, so a zero byte inside the text reaches
// the parser.
std::vector<uint8_t> Text(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

TEST(SystemIni, BuiltInDefaults)
{
    const SystemIniSettings s = Defaults();
    EXPECT_EQ(2, s.nDirect3D);
    EXPECT_EQ(0, s.nWindowMode);
    EXPECT_EQ(0, s.nBpp);
    EXPECT_EQ(2, s.nVSync);
    EXPECT_EQ(0, s.nD3DFontCache);
    EXPECT_EQ(1, s.nDDFontCache);
    EXPECT_EQ(0, s.nDDVideoStretch);
    EXPECT_EQ(1, s.nShowFps);
    EXPECT_EQ("", s.strFreeStage);
    EXPECT_EQ(0, s.nEnglish);
    EXPECT_EQ(1, s.nMidiDirectMusic);
}

TEST(SystemIni, ParsingRules)
{
    using Adjust = std::function<void(SystemIniSettings&)>;
    struct Case {
        const char* name;
        std::string text;
        int result;
        // Applied to a copy of the defaults to give the expected settings; null means that the
        // text changes nothing.
        Adjust adjust;
    };
    // The longest accepted FreeStage; one more character makes 260 and the line is ignored.
    const std::string long259(259, 'p');
    // A blank or a slash ends a value, while blanks inside a key are dropped. So "ShowFps = 2"
    // finds the key but has an empty value, which is read as 0 and not as the default 1. Numbers
    // stop at the first character that does not fit, as -7x gives -7, and are held to the 32-bit
    // range, as 99999999999 gives 2147483647.
    const Case cases[] = {
        {"one key and Exit", "WindowMode=1\nExit\n", 1, [](auto& s) { s.nWindowMode = 1; }},
        {"no Exit line", "WindowMode=1\n", 0, [](auto& s) { s.nWindowMode = 1; }},
        {"Exit without line feed", "WindowMode=1\nExit", 0, [](auto& s) { s.nWindowMode = 1; }},
        {"empty file", "", 0, nullptr},
        {"zero byte ends the file", std::string("WindowMode=1\n") + '\0' + "Bpp=8\n", 1,
         [](auto& s) { s.nWindowMode = 1; }},
        {"comment after a blank", "Bpp=16 // sixteen bits\nExit\n", 1, [](auto& s) { s.nBpp = 16; }},
        {"slash ends a value", "Bpp=16/x\nExit\n", 1, [](auto& s) { s.nBpp = 16; }},
        {"blank after = empties the value", "ShowFps = 2\nExit\n", 1, [](auto& s) { s.nShowFps = 0; }},
        {"blanks inside a key vanish", "Window Mode\t=1\nExit\n", 1, [](auto& s) { s.nWindowMode = 1; }},
        {"CR LF line ends", "Direct3D=1\r\nVSync=0\r\nExit\r\n", 1,
         [](auto& s) { s.nDirect3D = 1; s.nVSync = 0; }},
        {"CR stays in a text value", "FreeStage=data\\stg4\\a.stg4\r\nExit\r\n", 1,
         [](auto& s) { s.strFreeStage = "data\\stg4\\a.stg4\r"; }},
        {"keys are case-sensitive", "windowmode=1\nExit\n", 1, nullptr},
        {"unknown keys and lines without =", "Foo=3\nhello\nEnglish=1\nExit\n", 1,
         [](auto& s) { s.nEnglish = 1; }},
        {"text after Exit is not read", "Exit\nBpp=8\n", 1, nullptr},
        {"Exit inside a line is a key", "Exit=1\nBpp=8\nExit\n", 1, [](auto& s) { s.nBpp = 8; }},
        {"later lines win", "Bpp=8\nBpp=32\nExit\n", 1, [](auto& s) { s.nBpp = 32; }},
        {"not a number", "Bpp=abc\nMidi_DirectMusic=-7x\nExit\n", 1,
         [](auto& s) { s.nBpp = 0; s.nMidiDirectMusic = -7; }},
        {"huge numbers saturate", "Bpp=99999999999\nVSync=-99999999999999999999\nExit\n", 1,
         [](auto& s) { s.nBpp = std::numeric_limits<int32_t>::max(); s.nVSync = std::numeric_limits<int32_t>::min(); }},
        {"FreeStage of one character is ignored", "FreeStage=a\nExit\n", 1, nullptr},
        {"FreeStage of two characters", "FreeStage=ab\nExit\n", 1, [](auto& s) { s.strFreeStage = "ab"; }},
        {"FreeStage of 259 characters", "FreeStage=" + long259 + "\nExit\n", 1,
         [&](auto& s) { s.strFreeStage = long259; }},
        {"FreeStage of 260 characters is ignored", "FreeStage=" + long259 + "q\nExit\n", 1, nullptr},
        {"long key and value lines", std::string(5000, 'K') + "=" + std::string(5000, '9') + "\nShowFps=" +
             "1" + std::string(6000, '0') + "\nExit\n", 1,
         [](auto& s) { s.nShowFps = std::numeric_limits<int32_t>::max(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SystemIniSettings settings = Defaults();
        SystemIniSettings expected = Defaults();
        if (c.adjust) c.adjust(expected);
        EXPECT_EQ(c.result, ParseSystemIniText(Text(c.text), settings, DefaultIniKeys()));
        EXPECT_TRUE(settings == expected);
    }
}

TEST(SystemIni, EntryLimitEndsTheFileAsRead)
{
    SystemIniSettings settings = Defaults();
    EXPECT_EQ(1, ParseSystemIniText(Text(std::string(10000, '\n')), settings, DefaultIniKeys()));
    // One line fewer than the limit of 10000, so the text runs out without a proper end.
    EXPECT_EQ(0, ParseSystemIniText(Text(std::string(9999, '\n')), settings, DefaultIniKeys()));
    // The 9999 blank lines count as entries, so Bpp=8 is number 10000. It is still stored, and the
    // Exit line after it is not needed for the result 1.
    EXPECT_EQ(1, ParseSystemIniText(Text(std::string(9999, '\n') + "Bpp=8\nExit\n"), settings, DefaultIniKeys()));
    EXPECT_EQ(8, settings.nBpp);
}

TEST(SystemIni, KeyListDecidesNamesPositionsAndDefaults)
{
    std::vector<cIniKey> keys = DefaultIniKeys();
    // The position in the list decides which field is set, the name which line is matched. After
    // this change "Sync=0" sets nVSync and "VSync=2" is an unknown key.
    keys[INIKEY_VSYNC].SetInt("Sync", 1);
    keys[INIKEY_FREE_STAGE].SetText("FreeStage", "data\\stg4\\s.stg4");
    keys.push_back(cIniKey());
    // A key past the built-in positions has no field; its line is accepted without effect.
    keys.back().SetInt("Extra", 5);
    keys.push_back(cIniKey());
    keys.back().SetInt("Bpp", 0);   // a later duplicate never decides

    SystemIniSettings settings;
    SetSystemIniDefaults(settings, keys);
    EXPECT_EQ(1, settings.nVSync);
    EXPECT_EQ("data\\stg4\\s.stg4", settings.strFreeStage);

    EXPECT_EQ(1, ParseSystemIniText(Text("Sync=0\nVSync=2\nExtra=9\nBpp=16\nExit\n"), settings, keys));
    EXPECT_EQ(0, settings.nVSync);
    EXPECT_EQ(16, settings.nBpp);
}

TEST(SystemIni, ShortKeyListIsACheckedAccessFailure)
{
    ResetCloseRequestsForTest();
    std::vector<cIniKey> keys = DefaultIniKeys();
    // Keeps positions 0 to 8. The fields of the missing positions get 0 and not their usual
    // defaults, as nMidiDirectMusic shows, which is otherwise 1.
    keys.resize(9);
    SystemIniSettings settings;
    // Preset to a value that is no default, so the 0 below shows that the field was written.
    settings.nEnglish = 4;
    SetSystemIniDefaults(settings, keys);
    EXPECT_TRUE(IsFatalCloseRequested());
    EXPECT_EQ(2, settings.nDirect3D);
    EXPECT_EQ(0, settings.nEnglish);
    EXPECT_EQ(0, settings.nMidiDirectMusic);
    // The close request is process-wide and would otherwise still be set in the tests that follow.
    ResetCloseRequestsForTest();
}

class SystemIniFileTest : public test::cLoggedGameRootFixture {};

TEST_F(SystemIniFileTest, ReadFileOrFallBackToDefaultsWithMessage)
{
    SystemIniSettings settings;
    // There is no file yet, so this covers the missing file; the next call covers one without a
    // proper end.
    EXPECT_FALSE(ReadSystemIni(settings, DefaultIniKeys()));
    ASSERT_EQ(1u, m_pBoxes->Count());
    EXPECT_EQ("System.ini の読み込みに失敗しました！", m_pBoxes->Boxes()[0].m_strText);
    EXPECT_TRUE(settings == Defaults());

    m_Dir.WriteFile("System.ini", "WindowMode=1\n");   // no Exit: nothing of it is kept
    // The first read may have left the file cached as missing.
    InvalidatePathCache();
    EXPECT_FALSE(ReadSystemIni(settings, DefaultIniKeys()));
    EXPECT_EQ(2u, m_pBoxes->Count());
    EXPECT_EQ(0, settings.nWindowMode);

    m_Dir.WriteFile("System.ini", "WindowMode=1\nExit\n");
    EXPECT_TRUE(ReadSystemIni(settings, DefaultIniKeys()));
    // Still 2 from the failed reads: a good file shows no box.
    EXPECT_EQ(2u, m_pBoxes->Count());
    EXPECT_EQ(1, settings.nWindowMode);
}

} // namespace
} // namespace tv::test
