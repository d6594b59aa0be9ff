// What the play screen draws over the held stage on the game's own records: the pause
// menu's command window with the entries the game mode offers, the continue menu's
// text window, the menu pointer on the cursor's row, the key-hint line of test play and
// the registration hint of the result. Also the extra-life display's wait while the
// application is in the background.
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "graphics/menu_windows.h"
#include "graphics/text.h"
#include "base/clock.h"
#include "base/input_state.h"
#include "play/hero.h"
#include "play_run_world.h"
#include "kernel/app_flags.h"
#include "kernel/close_request.h"

namespace tv::test {
namespace {

constexpr int kSpace = 0x20;
constexpr uint32_t kPointerColour = 0xC0C0C0;   // Accessory.bmp of the screen world

class PlayMenus : public cPlayRunWorld {
protected:
    void SetUp() override
    {
        cPlayRunWorld::SetUp();
        g_SystemData.m_bPauseKey = 1;
    }
    void TearDown() override
    {
        SetKeyHeld(kSpace, false);
        g_bFreeStageStart = 0;
        g_bFromEditor = 0;
        cPlayRunWorld::TearDown();
    }
    void StartFreeStage()
    {
        g_GameType = GAMETYPE_FREE;
        g_GameMode = 2;
        WritePlayStage(true);
        EnterPlay();
    }
    void PressPause()
    {
        SetKeyHeld(kSpace, true);
        Frame();
        SetKeyHeld(kSpace, false);
        ASSERT_EQ(Play()->m_nState, PLAYSTATE_PAUSE);
    }
    // The text drawn in the last frame, one line per glyph row in top-to-bottom order,
    // keyed by the row's top; blanks left out.
    std::map<int, std::string> TakeRows()
    {
        std::map<int, std::vector<std::pair<int, std::string>>> cells;
        for (const auto& call : m_FontEngine.m_vDrawn) {
            if (call.m_strText == " ") continue;
            cells[call.m_nY].emplace_back(call.m_nX, call.m_strText);
        }
        m_FontEngine.m_vDrawn.clear();
        std::map<int, std::string> rows;
        for (auto& [y, row] : cells) {
            std::sort(row.begin(), row.end());
            for (const auto& cell : row) rows[y] += cell.second;
        }
        return rows;
    }
    // The rows that start at or below y0 and above y1.
    static std::vector<std::string> RowsBetween(const std::map<int, std::string>& rows, int y0, int y1)
    {
        std::vector<std::string> out;
        for (const auto& [y, text] : rows) {
            if (y >= y0 && y < y1) out.push_back(text);
        }
        return out;
    }
    // The left edge of the text drawn at or below y (before TakeRows clears it).
    int LeftOfTextBelow(int y) const
    {
        int left = 640;
        for (const auto& call : m_FontEngine.m_vDrawn) {
            if (call.m_nY >= y && call.m_strText != " ") left = std::min(left, call.m_nX);
        }
        return left;
    }
    // A pixel of the back buffer as it is shown.
    uint32_t PixelAt(int x, int y)
    {
        DDFlip(60);
        const std::vector<uint32_t> frame = m_Presenter.LastFrame();
        const size_t i = static_cast<size_t>(y) * 640 + static_cast<size_t>(x);
        return i < frame.size() ? frame[i] & 0xFFFFFFu : 0xFFFFFFFFu;
    }
};

TEST_F(PlayMenus, PauseMenuListsTheEntriesOfTheGameModeWithThePointerOnContinue)
{
    StartFreeStage();
    PressPause();
    const std::string quit = g_SystemData.m_Texts[19], cont = g_SystemData.m_Texts[20];
    const std::string retry = g_SystemData.m_Texts[21], map = g_SystemData.m_Texts[22];
    struct Case {
        const char* name;
        int32_t nMode;
        uint32_t bRetrySwitch, bMapSwitch;
        bool bCleared;
        std::vector<std::string> rows;
    };
    const Case cases[] = {
        {"free", 2, 0, 0, false, {quit, cont, retry}},
        {"story, not cleared", 0, 1, 1, false, {quit, cont}},
        {"story, cleared", 0, 1, 1, true, {quit, cont, retry, map}},
        {"story, cleared, switches off", 0, 0, 0, true, {quit, cont}},
        {"challenge, cleared", 1, 1, 1, true, {quit, cont, retry}},
    };
    g_SaveData.m_nStageNo = 1;
    g_SaveData.m_Flags.assign(10, 0);
    g_SaveData.m_ChallengeRecs.assign(10, cSaveIntPair());
    for (const Case& c : cases) {
        g_GameMode = c.nMode;
        g_SystemData.m_bStoryPauseRetry = g_SystemData.m_bChallengePauseRetry = c.bRetrySwitch;
        g_SystemData.m_bStoryPauseToMap = c.bMapSwitch;
        g_SaveData.m_Flags[1] = c.bCleared ? 1 : 0;
        g_SaveData.m_ChallengeRecs[0].m_nFirst = c.bCleared ? 1 : 0;
        TakeRows();
        Frame();
        ASSERT_EQ(Play()->m_nState, PLAYSTATE_PAUSE) << c.name;
        // The window is centred on x 320 over the widest entry plus the pointer column.
        std::vector<cCmd> list;
        for (const std::string& s : c.rows) list.emplace_back(s);
        const int x = GetCmdWindowX(320, list);
        EXPECT_EQ(g_PauseMenuPos.nX, x) << c.name;
        EXPECT_EQ(g_PauseMenuPos.nY, 272);
        EXPECT_EQ(RowsBetween(TakeRows(), 272, 272 + 16 * static_cast<int>(c.rows.size())), c.rows) << c.name;
        // The pointer on the continue row, in the window's first column.
        EXPECT_EQ(PixelAt(x + 8, 272 + 16 + 8), kPointerColour) << c.name;
        EXPECT_NE(PixelAt(x + 8, 272 + 8), kPointerColour) << c.name;
    }
}

TEST_F(PlayMenus, PointerFollowsTheCursorAndWraps)
{
    StartFreeStage();   // quit, continue, retry
    PressPause();
    Frame();
    const int x = g_PauseMenuPos.nX;
    const struct {
        uint16_t wDir;
        int nRow;
    } steps[] = {{kDirDown, 2}, {kDirDown, 0}, {kDirUp, 2}, {kDirUp, 1}};
    for (const auto& s : steps) {
        Frame(s.wDir, 0);
        Frame();
        EXPECT_EQ(g_MenuCursor.Cur().nRow, s.nRow);
        for (int row = 0; row < 3; ++row)
            EXPECT_EQ(PixelAt(x + 8, 272 + 16 * row + 8) == kPointerColour, row == s.nRow) << s.nRow << " " << row;
    }
}

TEST_F(PlayMenus, ContinueMenuShowsItsTwoTextsWithThePointer)
{
    g_GameType = GAMETYPE_NEW_STORY;
    g_GameMode = 0;
    g_SystemData.m_bStoryContinue = 1;
    WritePlayStage(false);
    g_SaveData.m_nStartLives = 3;
    EnterPlay();
    ASSERT_TRUE(RunToState(PLAYSTATE_CONTINUE, 600));
    Frame();
    const std::vector<std::string> texts = {g_SystemData.m_Texts[23], g_SystemData.m_Texts[24]};
    const int x = GetTextListX(320, texts, 1);
    EXPECT_EQ(g_ContinueMenuPos.nX, x);
    EXPECT_EQ(RowsBetween(TakeRows(), 272, 304), texts);
    EXPECT_EQ(PixelAt(x + 8, 272 + 8), kPointerColour);
    Frame(kDirDown, 0);
    Frame();
    EXPECT_EQ(PixelAt(x + 8, 272 + 16 + 8), kPointerColour);
    EXPECT_NE(PixelAt(x + 8, 272 + 8), kPointerColour);
}

TEST_F(PlayMenus, KeyHintLineOfTestPlay)
{
    StartFreeStage();
    const std::string editor = g_SystemData.m_Texts[26], stageFile = g_SystemData.m_Texts[27];
    struct Case {
        int32_t bFree, bEditor;
        std::vector<std::string> hint;
    };
    const Case cases[] = {
        {0, 0, {}},
        {0, 1, {editor}},
        {1, 0, {stageFile}},
        {1, 1, {stageFile}},
    };
    for (const Case& c : cases) {
        g_bFreeStageStart = c.bFree;
        g_bFromEditor = c.bEditor;
        TakeRows();
        Frame();
        ASSERT_EQ(Play()->m_nState, PLAYSTATE_PLAY);
        const int left = LeftOfTextBelow(456);
        EXPECT_EQ(RowsBetween(TakeRows(), 456, 480), c.hint) << c.bFree << c.bEditor;
        // Centred on x 320: 8 dots to the left per character (full-width glyphs fill
        // their cells).
        if (!c.hint.empty()) {
            EXPECT_EQ(left, 320 - 8 * CountChars(c.hint[0].c_str()));
        }
    }
    // The pause menu keeps the hint under its window, unless the paused stage is
    // hidden: then only the backgrounds and the colour overlay are drawn.
    g_bFreeStageStart = 0;
    g_bFromEditor = 1;
    PressPause();
    for (const int32_t bHide : {0, 1}) {
        Play()->World()->m_Display.m_bPauseHideStage = bHide;
        TakeRows();
        Frame();
        ASSERT_EQ(Play()->m_nState, PLAYSTATE_PAUSE);
        const std::vector<std::string> want = bHide ? std::vector<std::string>{} : std::vector<std::string>{editor};
        EXPECT_EQ(RowsBetween(TakeRows(), 456, 480), want) << bHide;
    }
}

TEST_F(PlayMenus, RegistrationHintOnlyWithARankingPlaceToEnterByHand)
{
    StartFreeStage();
    const std::string registerHint = g_SystemData.m_Texts[28];
    g_PlayStage.m_ResultLines.assign(5, 1);
    g_SystemData.m_GameModes[2].m_Genres.assign(5, 1);
    g_Ranking.SetDefaults();
    struct Case {
        int32_t bRankings;
        uint32_t nEntryMode;
        bool bHint;
    };
    // The automatic entry comes last: its confirm would ask for a name. A mode the
    // options file holds out of range is neither manual nor automatic.
    const Case cases[] = {{0, 0, false}, {1, 0, true}, {1, 1, true}, {1, 0xFFFFFFFFu, false}, {1, 2, false}};
    for (const Case& c : cases) {
        g_RankingEnabled = c.bRankings;
        g_OptionData.m_nRankEntryMode = c.nEntryMode;
        g_SaveData.m_nStageScore = 500;
        Play()->World()->m_nEndRequest = 1;
        Frame();
        ASSERT_EQ(Play()->m_nState, PLAYSTATE_STAGE_OVER);
        TakeRows();
        Frame();
        const std::vector<std::string> want = c.bHint ? std::vector<std::string>{registerHint}
                                                      : std::vector<std::string>{};
        const int left = LeftOfTextBelow(456);
        EXPECT_EQ(RowsBetween(TakeRows(), 456, 480), want) << c.bRankings << " " << c.nEntryMode;
        // Centred on x 320 (its first glyph is half-width, drawn a little into its cell).
        if (c.bHint) {
            EXPECT_NEAR(left, 320 - 8 * CountChars(registerHint.c_str()), 2);
        }
        if (c.nEntryMode >= 2) break;
        // On to the next attempt: the result is confirmed and the free stage starts over.
        for (int i = 0; i < 200 && Play()->m_nState == PLAYSTATE_STAGE_OVER; i += 2) Press(1);
        ASSERT_TRUE(RunToState(PLAYSTATE_PLAY, 20));
    }
}

// The extra-life display on a world whose waits are recorded, on a clock that moves
// only by the sleeps.
class ExtraLifeWait : public cPlayRunWorld {
protected:
    void SetUp() override
    {
        cPlayRunWorld::SetUp();
        SetClock(&m_Clock);
    }
    void TearDown() override
    {
        SetClock(nullptr);
        cPlayRunWorld::TearDown();
    }
    cVirtualClock m_Clock{1000};
};

class cTracedSounds final : public cPlayAudio {
public:
    explicit cTracedSounds(std::vector<std::string>& trace) : m_Trace(trace) {}
    void PlaySystemSound(int n) override { m_Trace.push_back("sound " + std::to_string(n)); }
    void PlayUserSound(int) override {}
    void RequestStageBgm(int, int) override {}
    std::vector<std::string>& m_Trace;
};

TEST_F(ExtraLifeWait, NextLifeWaitsWhileTheApplicationIsInactive)
{
    g_GameType = GAMETYPE_FREE;
    WritePlayStage(true);
    cStageWorld w(g_PlayStage, g_SystemData);
    cCurrentWorldScope scope(w);
    std::vector<std::string> trace;
    w.m_RunWait = [&](int nKind, int, int nFrames, int) {
        trace.push_back("wait " + std::to_string(nKind) + " " + std::to_string(nFrames));
        return 1;
    };
    // Inactive twice after the first mark, active after the second.
    std::vector<bool> answers = {false, false, true, true};
    size_t next = 0;
    auto active = [&] {
        const bool a = next < answers.size() ? answers[next] : true;
        ++next;
        trace.push_back(a ? "active" : "inactive");
        return a;
    };
    cSaveData save;
    save.m_nScore = 100;
    save.m_nStageScore = 200;   // two lives at a step of 100
    save.m_nLives = 3;
    cTracedSounds audio(trace);
    const uint64_t start = m_Clock.NowMs();
    EXPECT_EQ(AddStageScore(save, w, 1, 100, audio, [&] { return ShowExtraLifeAndWaitActive(w, active); }), 2);
    const std::vector<std::string> want = {"sound 15", "wait 4 30", "inactive", "inactive", "active",
                                           "sound 15", "wait 4 30", "active"};
    EXPECT_EQ(trace, want);
    EXPECT_EQ(m_Clock.NowMs() - start, 2u) << "one 1 ms sleep per inactive turn";
    EXPECT_EQ(save.m_nLives, 5);
    EXPECT_TRUE(w.m_Messages.empty()) << "each mark is removed after its wait";

    // A close while inactive ends the giving.
    trace.clear();
    next = 0;
    answers = {false};
    auto closing = [&] {
        ++next;
        if (next == 2) RequestClose(false);
        return false;
    };
    save.m_nScore = 100;
    save.m_nStageScore = 200;
    EXPECT_EQ(AddStageScore(save, w, 1, 100, audio, [&] { return ShowExtraLifeAndWaitActive(w, closing); }), 1);
    ResetCloseRequestsForTest();
}

} // namespace
} // namespace tv::test
