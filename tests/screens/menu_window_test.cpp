// Command lists as menus show them (enabled commands only, in list order), the command
// window and the system-text window drawn through font 1 on the box-glyph engine.
#include <gtest/gtest.h>

#include "graphics/font_fixture.h"
#include "screens/command_menu.h"
#include "screens/system_data.h"
#include "kernel/close_request.h"
#include "support/logged_fixture.h"

namespace tv {
namespace {

std::vector<cCmd> Commands(std::initializer_list<std::pair<const char*, uint32_t>> items)
{
    std::vector<cCmd> list;
    for (const auto& [label, enabled] : items) list.emplace_back(label, enabled);
    return list;
}

class MenuCommandList : public test::cLoggedGameRootFixture {};

TEST_F(MenuCommandList, MenuRowsMapToEnabledCommandsOnly)
{
    // Kinds 1 and 3 are hidden: the menu's rows 0, 1, 2 are kinds 0, 2, 4.
    const std::vector<cCmd> list =
        Commands({{"Start", 1}, {"Hidden", 0}, {"Load", 1}, {"Gone", 0}, {"Quit", 1}});
    EXPECT_EQ(cCmd::GetCmdCount(list), 3);
    const int want[] = {0, 2, 4};
    for (int row = 0; row < 3; ++row) EXPECT_EQ(cCmd::GetCmdNum(row, list), want[row]) << row;
    EXPECT_TRUE(m_pBoxes->Boxes().empty());
}

TEST_F(MenuCommandList, RowWithoutCommandIsZeroAndToldOnlyWhileDebugging)
{
    // Zero is also the kind of the first command, so the result alone does not tell a missing row
    // from row 0; here kind 0 itself is disabled and still comes back.
    const std::vector<cCmd> allOff = Commands({{"A", 0}, {"B", 0}});
    const std::vector<cCmd> empty;
    EXPECT_EQ(cCmd::GetCmdCount(allOff), 0);
    EXPECT_EQ(cCmd::GetCmdCount(empty), 0);

    EXPECT_EQ(cCmd::GetCmdNum(0, allOff), 0);
    EXPECT_EQ(cCmd::GetCmdNum(0, empty), 0);
    EXPECT_EQ(cCmd::GetCmdNum(-1, Commands({{"A", 1}})), 0);
    EXPECT_TRUE(m_pBoxes->Boxes().empty()) << "silent while the error log is off";

    SetErrorLog(1, "EC_Game.txt");
    // Row 2 is one past the last of two enabled commands. With the error log on the result stays
    // 0, but one box now tells of it, and the program is not asked to close.
    EXPECT_EQ(cCmd::GetCmdNum(2, Commands({{"A", 1}, {"B", 1}})), 0);
    const auto boxes = m_pBoxes->Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].m_strText, "cCmd::GetCmdNum 番号が不正です！");
    EXPECT_FALSE(IsCloseRequested());
}

TEST_F(MenuCommandList, WindowLeftEdgeCentresOnTheWidestEnabledLabel)
{
    struct Case {
        std::vector<cCmd> list;
        int want;
    };
    // Half the window's width is taken off the centre: three characters and the pointer cell make
    // 4 x 16 = 64 dots, so the left edge is 320 - 32 = 288. The hidden eight-letter label must not
    // widen it, and with nothing to show not even the pointer cell is counted.
    const Case cases[] = {
        {Commands({{"AB", 1}, {"LONGLONG", 0}, {"あいう", 1}}), 320 - 16 * 4 / 2},   // 3 characters + pointer
        {Commands({{"", 1}, {"LONG", 0}}), 320},                                    // nothing to show
        {{}, 320},
    };
    for (const Case& c : cases) EXPECT_EQ(GetCmdWindowX(320, c.list), c.want);
}

class MenuWindowDraw : public test::cFontFixture {
protected:
    void SetUp() override
    {
        test::cFontFixture::SetUp();
        ASSERT_TRUE(Start(0, 8, 1));
        m_pWindow = Surface(128, 64);
        DDFillRectPal(m_pWindow, 0, 0, 128, 64, 3);
        // Font 1 on its 16-dot grid with 4-dot-high glyph boxes, frame 1 dot of colour 240.
        g_Fonts[1].Create("ＭＳ ゴシック", 0, 4, 16, 16, 241, m_pWindow, 1, 240, nullptr, 0);
        // The tests overwrite the global system texts, so they are saved here and TearDown puts
        // them back for whatever runs next in this process.
        m_SavedTexts = g_SystemData.m_Texts;
    }
    void TearDown() override
    {
        g_SystemData.m_Texts = m_SavedTexts;
        test::cFontFixture::TearDown();
    }

    // Draw calls of visible characters as "x,y:text".
    std::vector<std::string> Drawn() const
    {
        std::vector<std::string> out;
        for (const auto& call : m_Engine.m_vDrawn) {
            // Blank cells, such as the pointer column, are skipped, so the expected lists hold
            // visible glyphs only and a blank shows just as a shift in x.
            if (call.m_strText == " ") continue;
            out.push_back(std::to_string(call.m_nX) + "," + std::to_string(call.m_nY) + ":" + call.m_strText);
        }
        return out;
    }

    DDSURFACEDATA* m_pWindow = nullptr;
    std::vector<std::string> m_SavedTexts;
};

TEST_F(MenuWindowDraw, CommandWindowListsEnabledLabelsAfterThePointerColumn)
{
    DDSURFACEDATA* sd = Surface(96, 48);
    m_Engine.m_vDrawn.clear();
    // The window starts at x 8 and the pointer cell takes 16 dots, so text begins at 24: "A" lands
    // at 24 + 2 = 26 and the full-width "あ" at 24 itself. The second visible label is one 16-dot
    // row down, at 4 + 16 = 20.
    DrawCmdWindow(sd, 8, 4, Commands({{"AB", 1}, {"XXXXXX", 0}, {"あいう", 1}}));

    // Half-width glyphs sit 2 dots into their cell; the hidden command takes no row.
    const std::vector<std::string> want = {"26,4:A", "42,4:B", "24,20:あ", "40,20:い", "56,20:う"};
    EXPECT_EQ(Drawn(), want);

    // Window of 16 x (3 + 1) by 16 x 2 at (8, 4), framed one dot outside.
    const std::vector<std::string> pic = Picture(sd);
    // The window covers x 8 to 71 and y 4 to 35, so its frame runs along x 7 and 72 and y 3 and
    // 36: 64 + 2 = 66 dots wide. Row 37 must be untouched.
    EXPECT_EQ(pic[3].substr(6, 68), "." + std::string(66, 'F') + ".");
    EXPECT_EQ(pic[36].substr(7, 66), std::string(66, 'F'));
    EXPECT_EQ(pic[10].substr(6, 68), ".F" + std::string(64, '3') + "F.");
    EXPECT_EQ(pic[4].substr(24, 5), "33##3") << "a glyph box over the window picture";
    EXPECT_EQ(pic[37], std::string(96, '.'));
}

TEST_F(MenuWindowDraw, CommandWindowWithoutVisibleLabelDrawsNothing)
{
    DDSURFACEDATA* sd = Surface(32, 16);
    m_Engine.m_vDrawn.clear();
    // An enabled command with an empty label counts as nothing to show, just like a hidden one or
    // an empty list: neither window nor frame may appear.
    DrawCmdWindow(sd, 0, 0, Commands({{"HIDDEN", 0}, {"", 1}}));
    DrawCmdWindow(sd, 0, 0, {});
    EXPECT_TRUE(m_Engine.m_vDrawn.empty());
    for (const std::string& row : Picture(sd)) EXPECT_EQ(row, std::string(32, '.'));
}

TEST_F(MenuWindowDraw, TextWindowShowsSystemTextsLiterally)
{
    g_SystemData.m_Texts.assign(kSystemTextCount, "");
    g_SystemData.m_Texts[10] = "OK";
    g_SystemData.m_Texts[11] = "50%d";
    // The longest text, "50%d", has 4 characters. With the pointer cell that is 5 x 16 = 80 dots,
    // giving 320 - 40 = 280; the last argument 0 leaves that cell out and gives 288.
    EXPECT_EQ(GetTextListX(320, 10, 2, 1), 320 - 16 * 5 / 2);
    EXPECT_EQ(GetTextListX(320, 10, 2, 0), 320 - 16 * 4 / 2);

    m_Engine.m_vDrawn.clear();
    DrawTextListWindow(100, 50, 10, 2, 1);
    // One blank cell for the pointer, then the text; a '%' is shown, not formatted.
    const std::vector<std::string> want = {"118,50:O", "134,50:K", "118,66:5", "134,66:0", "150,66:%", "166,66:d"};
    EXPECT_EQ(Drawn(), want);

    m_Engine.m_vDrawn.clear();
    DrawTextListWindow(100, 50, 10, 1, 0);
    // Without the pointer cell the text moves 16 dots left, from 118 to 102; the 2 dots left over
    // are the half-width glyph's offset in its cell.
    const std::vector<std::string> plain = {"102,50:O", "118,50:K"};
    EXPECT_EQ(Drawn(), plain);

    m_Engine.m_vDrawn.clear();
    DrawTextListWindow(100, 50, 10, 0, 1);
    EXPECT_TRUE(m_Engine.m_vDrawn.empty()) << "no texts, no window";
    EXPECT_FALSE(IsCloseRequested());
}

TEST_F(MenuWindowDraw, TextIndexPastTheListIsReportedAndReadsTextZero)
{
    g_SystemData.m_Texts.assign(kSystemTextCount, "");
    g_SystemData.m_Texts[0] = "ABCDEF";
    // The index is one past the last text. The width comes from text 0 instead, 6 x 16 = 96 dots,
    // so the edge is 320 - 48 = 272, and a fatal close is requested.
    EXPECT_EQ(GetTextListX(320, static_cast<int>(kSystemTextCount), 1, 0), 320 - 16 * 6 / 2);
    EXPECT_TRUE(IsFatalCloseRequested());

    // Clears the request made above, so the last check can only pass on one raised with the empty
    // list.
    ResetCloseRequestsForTest();
    g_SystemData.m_Texts.clear();
    // Only the pointer cell is left to measure, 16 / 2 = 8. Unlike GetCmdWindowX with nothing to
    // show, the pointer still counts here.
    EXPECT_EQ(GetTextListX(320, 0, 2, 1), 320 - 8) << "no texts: empty lines, no throw";
    EXPECT_NO_THROW(DrawTextListWindow(0, 0, 0, 2, 0));
    EXPECT_TRUE(IsFatalCloseRequested());
}

} // namespace
} // namespace tv
