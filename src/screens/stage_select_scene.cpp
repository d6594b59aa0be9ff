/*
 * Runs the challenge stage list as a small state machine: fade in, choose, fade out. The list is
 * painted on an off-screen page that is rebuilt when its content changes, and each frame copies
 * that page to the back buffer and puts the cursor on top. The highlighted row is also written to
 * g_SaveData as the current stage, which selects the ranking to load. Confirming loads the stage
 * file first and fills in the play progress only if that succeeds.
 */
#include "screens/screen_host.h"
#include "screens/stage_select_scene.h"

#include <algorithm>

#include "graphics/dd_blt.h"
#include "graphics/font.h"
#include "graphics/text.h"
#include "records/data_paths.h"
#include "records/stage_data.h"
#include "records/stage_file.h"
#include "screens/command_menu.h"
#include "screens/game_start.h"
#include "sound_input/menu_cursor.h"
#include "screens/ranking_view.h"
#include "screens/save_data.h"
#include "screens/system_data.h"
#include "kernel/checked_access.h"
#include "kernel/game_session.h"
#include "kernel/helpers.h"
#include "kernel/log.h"
#include "kernel/scene_manager.h"
#include "sound_input/input.h"
#include "sound_input/sound.h"

namespace tv {

int32_t cStageSelectScene::s_nRememberedRow = 0;
int32_t cStageSelectScene::s_nRememberedTop = 0;

namespace {

// The downcast holds because only this class's own state table calls it.
void Thunk(cScene* s, void (cStageSelectScene::*state)()) { (static_cast<cStageSelectScene*>(s)->*state)(); }

bool ChallengeRankingOn()
{
    // Entry 1 is the challenge mode; a table with fewer than two entries counts as ranking
    // switched off.
    return g_SystemData.m_GameModes.size() > 1 && g_SystemData.m_GameModes[1].m_bRanking != 0;
}

} // namespace

std::string ChallengeStageFileName(int stage)
{
    // The number is padded to two digits but not cut: stage 7 gives "07-1." and stage 123 gives
    // "123-1." before the extension.
    std::string name;
    FormatString(name, "%s%02d-1.%s", g_DataPaths[DATAPATH_CHALLENGE_STAGE_PREFIX].c_str(), stage,
                 g_DataExts[DATAEXT_STAGE].c_str());
    return name;
}

cStageSelectScene::cStageSelectScene() : cMenuScene(SCENE_STAGE_SELECT, 15, OptionSlots())
{
    // The order is the meaning of m_nState: 0 fades in, 1 is the list, 2 fades out. StateFadeIn
    // sets the 1 by number, so entries must not be moved.
    m_StateTable = {
        &cScene::CallStateFadeIn,
        [](cScene* s) { Thunk(s, &cStageSelectScene::StateSelect); },
        &cScene::CallStateExit,
    };
}

// Works out how many stages may be listed and how many rows are on screen from m_nTop. With 25
// listed and m_nTop at 18, 25 is below 28, so 7 rows are drawn; with m_nTop at 15 all 10 are. A
// negative count is treated as an empty list.
void cStageSelectScene::CountListed()
{
    m_nListed = g_SystemData.m_bAllChallengeOpen ? g_SystemData.m_nChallengeStages : g_SaveData.m_nChallengeOpen;
    m_nListed = std::max(m_nListed, 0);
    m_nRows = m_nListed < m_nTop + kRows ? std::max(m_nListed - m_nTop, 0) : kRows;
}

void cStageSelectScene::StageInformation(int stage)
{
    // The stage is set before the ranking is loaded because the lookup reads its key from these
    // g_SaveData fields.
    g_SaveData.SetCurrentStage(ChallengeStageFileName(stage), 0, 0, 0);
    if (g_RankingEnabled)
        LoadRanking(g_Ranking, g_GameMode, g_SaveData.m_sStageFile, g_SaveData.m_nEntryVarFlag,
                    g_SaveData.m_nEntryVar, g_SaveData.m_nEntryValue);
}

void cStageSelectScene::Init()
{
    g_SceneManager.RequestBgm(static_cast<int32_t>(CheckedAt(g_SystemData.m_BgmIndex, 2, "screen music")),
                              CheckedAt(g_SystemData.m_BgmFlag, 2, "screen music"), 2);
    LoadImages();
    g_MenuCursor.Reset();
    g_MenuCursor.Cur().nRow = s_nRememberedRow;
    m_nTop = s_nRememberedTop;
    g_MenuCursor.Cur().nX = kListX;
    // Only the offset from the scroll top counts on screen: row 12 with top 5 puts the cursor at
    // 160 + 32 * 7 = 384.
    g_MenuCursor.Cur().nY = kListY + kRowStep * (g_MenuCursor.Cur().nRow - m_nTop);
    StageInformation(g_MenuCursor.Cur().nRow + 1);
    // DrawPage needs both m_nRows from this call and the page surface added next, so it comes
    // last.
    CountListed();
    m_nPage = AddPageSurface();
    DrawPage();
}

void cStageSelectScene::StateFadeIn()
{
    if (IsEightBit()) DrawPage();
    DrawFrame();
    if (FadeInStep()) m_nState = 1;
}

void cStageSelectScene::StateExit()
{
    if (!FadeOutStep()) return;
    FinishExit(true);
}

void cStageSelectScene::StateSelect()
{
    // Counted before the move because MoveList takes the row and list totals, and again after it
    // because scrolling changes m_nTop.
    CountListed();
    const cPlayerInput& in = Input();
    g_MenuCursor.MoveList(in, 1, m_nTop, kListY, kRowStep, kListX, m_nRows, m_nListed, 1);
    CountListed();
    PlayCursorSound(in.m_wDir, 3, 0);
    const int row = g_MenuCursor.Cur().nRow;
    if (in.m_wDir) {
        // Rows count from 0 and stages from 1, hence the + 1 here and at the confirm below.
        StageInformation(row + 1);
        DrawPage();
    }
    if (in.m_wButtons & kButtonConfirm) {
        // With an empty list row 0 would still name stage 1, so this check keeps a locked stage
        // from being started.
        if (m_nListed <= 0) {
            PlaySystemSound(kSoundRefused);
            return;
        }
        const std::string name = ChallengeStageFileName(row + 1);
        // A file that fails to load leaves the player on the list, with the progress fields below
        // untouched.
        if (!LoadStageFile(name, true, &g_LoadedStage, &g_LoadedHeroDef)) {
            PlaySystemSound(kSoundRefused);
            ErrorBoxF("ステージファイル %s が読み込めません！", name.c_str());
            return;
        }
        PlaySystemSound(kSoundConfirm);
        g_SaveData.SetCurrentStage(g_PlayStage.m_strPath, 0, 0, 0);
        g_SaveData.m_nArea = 1;
        g_SaveData.m_nStageNo = row + 1;
        SetModeStartLives(1);
        g_SaveData.m_bAreaStage = 1;
        s_nRememberedRow = row;
        s_nRememberedTop = m_nTop;
        LeaveTo(SCENE_PLAY);
        g_SceneManager.m_nPrevious = SCENE_STAGE_SELECT;
        return;
    }
    if (in.m_wButtons & kButtonCancel) {
        PlaySystemSound(kSoundCancel);
        LeaveTo(SCENE_TITLE);
        g_SceneManager.m_nPrevious = SCENE_STAGE_SELECT;
        return;
    }
    const uint16_t buttons = in.m_wButtons;
    if (buttons & kButtonRankView) {
        if (ChallengeRankingOn()) {
            PlaySystemSound(kSoundRanking);
            g_SaveData.m_bRankView = g_SaveData.m_bRankView ? 0 : 1;
            DrawPage();
        } else {
            // The best-score heading in DrawPage tests only this flag, so a value left over from
            // when ranking was on would keep it hidden.
            g_SaveData.m_bRankView = 0;
        }
    }
    if ((buttons & kButtonRankGenre) && ChallengeRankingOn()) {
        // The mode is clamped before the cast, since a negative one would turn into a huge
        // unsigned index. With fewer than two genres there is nothing to step through.
        if (g_SystemData.CountRankingGenres(static_cast<size_t>(std::max(g_GameMode, 0))) >= 2) {
            PlaySystemSound(kSoundRanking);
            g_SaveData.NextRankingGenre(g_GameMode, 1);
        }
        DrawPage();
    }
    DrawFrame();
    // The page copy covers the whole 640 x 480 screen, so the cursor has to be drawn after it.
    DrawCursor32(g_MenuCursor.Cur().nX, g_MenuCursor.Cur().nY);
}

void cStageSelectScene::DrawPage()
{
    DDSURFACEDATA* page = Surface(m_nPage);
    if (!page) return;
    DDFillPal(page, 0);
    Font& big = g_Fonts[2];
    big.DrawWindow(page, 1, 1, 638, 478);
    const std::vector<cCmd>& title = g_SystemData.m_TitleMenu;
    if (title.size() > 2) {
        const std::string& heading = title[2].m_sLabel;
        // Centred on x = 320 by taking off half of 32 dots per character: 6 characters start at
        // 224. The total below does the same with 16-dot characters.
        big.Draw(page, 320 - 16 * CountChars(heading.c_str()), 32, heading.c_str());
    }
    if (g_SystemData.m_bSelectShowTotal && g_SaveData.m_nTotalScore > 0) {
        std::string line;
        FormatString(line, "%s%d", SystemText(4).c_str(), g_SaveData.m_nTotalScore);
        g_Fonts[1].Draw(page, 320 - 8 * CountChars(line.c_str()), 88, line.c_str());
    }
    if (!g_SaveData.m_bRankView && g_SystemData.m_bSelectShowHigh)
        FontPrintf(big, page, 32, 128, "         %s", SystemText(3).c_str());
    const std::string& stageText = SystemText(0);
    const int textChars = CountChars(stageText.c_str());
    for (int i = 0; i < m_nRows; ++i) {
        const int y = kListY + kRowStep * i;
        const int n = m_nTop + i;
        FontPrintf(big, page, 64, y, "%s%d", stageText.c_str(), n + 1);
        // A stage without a record still shows its number, but no cleared mark or score.
        if (n < 0 || static_cast<size_t>(n) >= g_SaveData.m_ChallengeRecs.size()) continue;
        const cSaveIntPair& rec = g_SaveData.m_ChallengeRecs[static_cast<size_t>(n)];
        // The columns follow the length of the stage text. With 5 characters the text ends at 224,
        // the mark stands at 288, which leaves 64 dots for the number, and the score starts at
        // 352.
        if (rec.m_nFirst) DDBltFast(page, 32 * (textChars + 4), y, 32, 32, &g_SurfaceSlots[kSlotAccessory], 96, 0, 1);
        if (g_SystemData.m_bSelectShowHigh) FontPrintf(big, page, 32 * textChars + 192, y, "%d", rec.m_nSecond);
    }
    if (ChallengeRankingOn() && g_SaveData.m_bRankView)
        DrawRanking(g_Ranking, page, kRankingX, kRankingY, g_SaveData.m_nRankGenre, -1);
    // Marks the page as up to date; DrawFrame repaints it whenever bLost is set, as the surface's
    // content is then gone.
    page->bLost = 0;
}

void cStageSelectScene::DrawFrame()
{
    DDSURFACEDATA* page = Surface(m_nPage);
    if (page) {
        if (page->bLost) DrawPage();
        DDBltFast(&g_sdBackBuffer, 0, 0, 640, 480, page, 0, 0, 0);
    }
    ScreenHost().CycleColours();
}

} // namespace tv
