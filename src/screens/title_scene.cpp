/*
 * Runs the opening menu as a small state machine of fade-in, menu, two slot lists and fade-out.
 * Init turns the enabled commands into m_Kinds, which maps a menu row to its command kind; drawing
 * and confirming both go through it. The menu is kept in a surface of its own and copied to the
 * back buffer. The slot lists work on a pushed cursor level, so cancel can pop back to the menu
 * row that opened them.
 */
#include "screens/title_scene.h"

#include <algorithm>

#include "graphics/dd_blt.h"
#include "graphics/dd_helpers.h"
#include "graphics/font.h"
#include "graphics/text.h"
#include "screens/game_start.h"
#include "sound_input/menu_cursor.h"
#include "screens/save_data.h"
#include "screens/save_slots_view.h"
#include "screens/screen_host.h"
#include "screens/system_data.h"
#include "kernel/checked_access.h"
#include "kernel/close_request.h"
#include "kernel/game_session.h"
#include "kernel/scene_manager.h"
#include "sound_input/input.h"
#include "sound_input/sound.h"

namespace tv {

namespace {

constexpr int kRow = 32;

// Returns a reference, so a kind outside the list needs a string that outlives the call. The
// fallback row Init makes for an empty title list is such a case.
const std::string& TitleLabel(int kind)
{
    static const std::string s_Empty;
    const std::vector<cCmd>& menu = g_SystemData.m_TitleMenu;
    return kind >= 0 && static_cast<size_t>(kind) < menu.size() ? menu[static_cast<size_t>(kind)].m_sLabel : s_Empty;
}

void Thunk(cScene* s, void (cTitleScene::*state)()) { (static_cast<cTitleScene*>(s)->*state)(); }

} // namespace

bool OpenStageFromTitle() { return ScreenHost().OpenStage(); }

bool OpenReplayFromTitle() { return ScreenHost().OpenReplay(); }

cTitleScene::cTitleScene() : cMenuScene(SCENE_TITLE, kButtonConfirm | kButtonCancel, TitleSlots())
{
    // The positions are the values of m_nState used below: 0 fade-in, 1 menu, 2 new game slots, 3
    // continue slots, 4 exit.
    m_StateTable = {
        &cScene::CallStateFadeIn,
        [](cScene* s) { Thunk(s, &cTitleScene::StateMenu); },
        [](cScene* s) { Thunk(s, &cTitleScene::StateNewGameSlot); },
        [](cScene* s) { Thunk(s, &cTitleScene::StateContinueSlot); },
        &cScene::CallStateExit,
    };
}

void cTitleScene::Init()
{
    g_SceneManager.RequestBgm(static_cast<int32_t>(CheckedAt(g_SystemData.m_BgmIndex, 0, "screen music")),
                              CheckedAt(g_SystemData.m_BgmFlag, 0, "screen music"), 0);
    const bool pictures = LoadImages();
    g_MenuCursor.Reset();

    m_nCount = 0;
    const std::vector<cCmd>& menu = g_SystemData.m_TitleMenu;
    // m_Kinds is a fixed array, so a full one also ends the loop. With commands 0, 1, 5 and 6
    // enabled it holds those four numbers, and a last choice of 5 puts the cursor on row 2.
    for (size_t i = 0; i < menu.size() && m_nCount < kMaxCommands; ++i) {
        if (menu[i].m_bEnabled) m_Kinds[m_nCount++] = static_cast<int32_t>(i);
    }
    // StateMenu clamps the row to 0..m_nCount - 1, and std::clamp needs a lower bound no greater
    // than the upper, so at least one row must exist.
    if (m_nCount == 0) {
        m_Kinds[0] = GAMETYPE_NEW_STORY;
        m_nCount = 1;
    }
    // The row of the last choice: its position when that kind is listed, else the
    // row of that number (the first grid move wraps a row past the end).
    g_MenuCursor.Cur().nRow = g_GameType;
    for (int i = 0; i < m_nCount; ++i) {
        if (m_Kinds[i] == g_GameType) g_MenuCursor.Cur().nRow = i;
    }
    // The strips start 32 pixels inside the window, so this centres them on x 320: a strip 256
    // wide gives 160 and covers 192 to 448.
    if (g_SystemData.m_bTitlePictureMenu) m_nMenuX = 288 - g_SurfaceSlots[kSlotGameMode].nWidth / 2;
    // Without its pictures the screen is closing: a menu window drawn from them (as
    // large as they are) would only hold the close up.
    if (pictures) BuildMenuWindow();
    m_nSubState = 0;
}

// Needs m_Kinds filled, since the height comes from m_nCount. Text rows take 32 pixels a character
// after a left margin of 32: a longest label of 4 characters gives a width of 162.
void cTitleScene::BuildMenuWindow()
{
    int width = 0;
    if (g_SystemData.m_bTitlePictureMenu) {
        width = g_SurfaceSlots[kSlotGameMode].nWidth + 32;
    } else {
        int chars = 0;
        for (int i = 0; i < m_nCount; ++i) chars = std::max(chars, CountChars(TitleLabel(m_Kinds[i]).c_str()));
        width = 32 * chars + 34;
    }
    m_nWindow = AddSurface(width, kRow * m_nCount + 2);
    DrawMenuWindow();
}

// The source row of a strip is the kind, not the menu row, so the picture has to keep room for
// disabled commands: kind 5 on row 2 is read from y 160 and drawn at y 64.
void cTitleScene::DrawMenuWindow()
{
    DDSURFACEDATA* win = Surface(m_nWindow);
    if (!win) return;
    const int w = win->nWidth;
    const int h = win->nHeight;
    if (g_SystemData.m_bTitlePictureMenu) {
        DDFillPal(win, 0);
        DDSURFACEDATA* strips = &g_SurfaceSlots[kSlotGameMode];
        for (int i = 0; i < m_nCount; ++i)
            DDBltFast(win, 32, kRow * i, strips->nWidth, kRow, strips, 0, kRow * m_Kinds[i], 1);
    } else {
        DDBltFramed(win, 1, 1, w - 2, h - 2, &g_SurfaceSlots[kSlotWindow], 1, 240);
        for (int i = 0; i < m_nCount; ++i) g_Fonts[2].Draw(win, 32, kRow * i, TitleLabel(m_Kinds[i]).c_str());
    }
    win->bLost = 0;
}

void cTitleScene::DrawScreen()
{
    Blit(kSlotTitle, 0, 0, 640, 480, 0, 0, 0);
    DDSURFACEDATA* win = Surface(m_nWindow);
    if (win) {
        if (win->bLost) DrawMenuWindow();
        DDBltFast(&g_sdBackBuffer, m_nMenuX, m_nMenuY, win->nWidth, win->nHeight, win, 0, 0, 1);
    }
    ScreenHost().CycleColours();
}

void cTitleScene::StateFadeIn()
{
    if (IsEightBit()) DrawMenuWindow();
    DrawScreen();
    if (FadeInStep()) m_nState = 1;
}

void cTitleScene::StateExit()
{
    if (!FadeOutStep()) return;
    FinishExit(true);
}

void cTitleScene::StateMenu()
{
    const cPlayerInput& in = Input();
    g_MenuCursor.MoveGrid(in, m_nMenuX, m_nMenuY, 0, kRow, 1, m_nCount);
    PlayCursorSound(in.m_wDir, 2, 0);
    if (!(in.m_wButtons & kButtonConfirm)) {
        DrawScreen();
        DrawCursor32(g_MenuCursor.Cur().nX, g_MenuCursor.Cur().nY);
        return;
    }
    PlaySystemSound(kSoundConfirm);
    const int row = std::clamp(g_MenuCursor.Cur().nRow, 0, m_nCount - 1);
    const int kind = m_Kinds[row];
    // Kept globally, so the next Init can put the cursor back on this command.
    g_GameType = kind;
    switch (kind) {
    case GAMETYPE_NEW_STORY:
    case GAMETYPE_CONTINUE:
        SelectGameMode(0);
        // Saves the menu's cursor under a new level; sub-state 0 then makes StateSlots do its
        // set-up first.
        g_MenuCursor.Push(0);
        m_nSubState = 0;
        m_nState = kind == GAMETYPE_NEW_STORY ? 2 : 3;
        break;
    case GAMETYPE_CHALLENGE:
        SelectGameMode(1);
        // Without a loadable challenge save the progress starts empty, with one record pair per
        // challenge stage. The max keeps a negative count from becoming a huge size_t.
        if (!g_SaveData.LoadChallenge()) {
            g_SaveData.Reset();
            g_SaveData.m_ChallengeRecs.assign(
                static_cast<size_t>(std::max<int32_t>(g_SystemData.m_nChallengeStages, 0)), cSaveIntPair());
        }
        LeaveTo(SCENE_STAGE_SELECT);
        break;
    case GAMETYPE_FREE:
        SelectGameMode(2);
        // When no file was opened m_nState stays 1, so the menu simply goes on next frame.
        if (OpenStageFromTitle()) LeaveTo(SCENE_PLAY);
        break;
    case GAMETYPE_REPLAY:
        SelectGameMode(3);
        if (OpenReplayFromTitle()) LeaveTo(SCENE_PLAY);
        break;
    case GAMETYPE_OPTIONS:
        LeaveTo(SCENE_OPTION);
        break;
    case GAMETYPE_QUIT:
        RequestClose(false);
        break;
    default:
        break;
    }
}

void cTitleScene::StateNewGameSlot() { StateSlots(true); }

void cTitleScene::StateContinueSlot() { StateSlots(false); }

// Sub-state 0 prepares the list once, sub-state 1 runs it frame by frame. The cursor's nRow is an
// index into g_SaveSlots, not a row on the screen.
void cTitleScene::StateSlots(bool newGame)
{
    if (m_nSubState == 0) {
        if (newGame && !g_SystemData.m_bSaveSlots) {
            StartNewGame();
            LeaveTo(SCENE_WORLD_MAP);
            return;
        }
        ScanSaveSlots(g_SaveSlots);
        g_MenuCursor.Cur() = CursorPos{};
        m_nTop = 0;
        m_nSubState = 1;
    }
    const cPlayerInput& in = Input();
    const int total = static_cast<int>(g_SaveSlots.size());
    m_nRows = std::min(total, kSlotRows);
    g_MenuCursor.MoveList(in, 1, m_nTop, kTitleSlotY, 16, kTitleSlotX, m_nRows, total, 1);
    PlayCursorSound(in.m_wDir, 3, 0);

    if (in.m_wButtons & kButtonConfirm) {
        const int slot = g_MenuCursor.Cur().nRow;
        const bool used = slot >= 0 && slot < total && g_SaveSlots[static_cast<size_t>(slot)].m_bUsed != 0;
        // Refuses a used slot for a new game (true == true) and an empty one for continue (false
        // == false).
        if (used == newGame) {
            PlaySystemSound(kSoundRefused);
            return;
        }
        PlaySystemSound(kSoundConfirm);
        if (newGame) {
            StartNewGame();
            // Set after StartNewGame, so that nothing it prepares can overwrite the chosen slot.
            g_SaveData.m_bAutoSave = 1;
            g_SaveData.m_nSlot = slot;
        } else if (!g_SaveData.LoadFromSlot(slot)) {
            // A damaged save is not played as some other game: the player is told
            // and chooses again; the file stays as it is.
            ReportLoadFailure(StorySaveFileName(slot));
            // State and sub-state stay, so the list returns next frame with its cursor in place
            // and without a new scan.
            return;
        }
        LeaveTo(SCENE_WORLD_MAP);
        return;
    }
    if (in.m_wButtons & kButtonCancel) {
        PlaySystemSound(kSoundCancel);
        g_MenuCursor.Pop(1);
        m_nState = 1;
        m_nSubState = 0;
        return;
    }
    Blit(kSlotTitle, 0, 0, 640, 480, 0, 0, 0);
    ScreenHost().CycleColours();
    DrawSaveSlots(&g_sdBackBuffer, kTitleSlotX, kTitleSlotY, g_SaveSlots, m_nTop, m_nRows);
    DrawPointer(g_MenuCursor.Cur().nX, g_MenuCursor.Cur().nY);
}

} // namespace tv
