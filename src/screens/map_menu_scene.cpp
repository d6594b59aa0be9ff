/*
 * Runs the world map's menu as a state machine: m_nState picks the handler from m_StateTable and
 * m_nSubState the step inside it. Init lists the enabled commands, StateMenu turns the chosen row
 * into a state, and the save, autosave and quit states either return through LeaveSubMenu or leave
 * the scene. All of them share g_MenuCursor as a stack: a level is pushed on entering a submenu or
 * question and popped on return, which restores the earlier position. A handler that changes state
 * usually returns before drawing, leaving the next picture to the new state.
 */
#include "screens/screen_host.h"
#include "screens/map_menu_scene.h"

#include <algorithm>

#include "graphics/dd_helpers.h"
#include "graphics/font.h"
#include "graphics/text.h"
#include "screens/command_menu.h"
#include "screens/game_start.h"
#include "sound_input/menu_cursor.h"
#include "screens/save_data.h"
#include "screens/save_slots_view.h"
#include "screens/system_data.h"
#include "kernel/checked_access.h"
#include "kernel/helpers.h"
#include "kernel/scene_manager.h"
#include "sound_input/input.h"
#include "sound_input/sound.h"

namespace tv {

namespace {

constexpr int kRow = 16;

// Adapts a member function to the table's entries, which take a cScene. The cast holds because
// this table is filled only by cMapMenuScene's own constructor.
void Thunk(cScene* s, void (cMapMenuScene::*state)()) { (static_cast<cMapMenuScene*>(s)->*state)(); }

} // namespace

cMapMenuScene::cMapMenuScene() : cMenuScene(SCENE_MAP_MENU, kButtonConfirm | kButtonCancel, MapMenuSlots())
{
    // The position is the value of m_nState: 0 fade in, 1 menu, 2 save, 3 autosave, 4 back to map,
    // 5 quit, 6 exit. Entries 2 to 5 must stay in the order of the commands in m_MapMenu, since
    // command k runs state k + 2.
    m_StateTable = {
        &cScene::CallStateFadeIn,
        [](cScene* s) { Thunk(s, &cMapMenuScene::StateMenu); },
        [](cScene* s) { Thunk(s, &cMapMenuScene::StateSave); },
        [](cScene* s) { Thunk(s, &cMapMenuScene::StateAutoSave); },
        [](cScene* s) { Thunk(s, &cMapMenuScene::StateBackToMap); },
        [](cScene* s) { Thunk(s, &cMapMenuScene::StateQuit); },
        &cScene::CallStateExit,
    };
}

void cMapMenuScene::Init()
{
    g_SceneManager.RequestBgm(static_cast<int32_t>(CheckedAt(g_SystemData.m_BgmIndex, 1, "screen music")),
                              CheckedAt(g_SystemData.m_BgmFlag, 1, "screen music"), 1);
    LoadImages();
    m_nCount = 0;
    const std::vector<cCmd>& menu = g_SystemData.m_MapMenu;
    // Rows are packed while m_Kinds keeps each command's number: with commands 0, 2 and 3 enabled,
    // row 1 holds 2. The limit keeps the writes inside m_Kinds.
    for (size_t i = 0; i < menu.size() && m_nCount < kMaxCommands; ++i)
        if (menu[i].m_bEnabled) m_Kinds[m_nCount++] = static_cast<int32_t>(i);
    // At least one row must exist, as StateMenu clamps the cursor to 0 .. m_nCount - 1.
    if (m_nCount == 0) {
        m_Kinds[0] = 0;
        m_nCount = 1;
    }
    g_MenuCursor.Reset();
}

void cMapMenuScene::DrawScreen()
{
    DDFillPal(&g_sdBackBuffer, kScreenChangeColour);
    const std::vector<cCmd>& menu = g_SystemData.m_MapMenu;
    int chars = 0;
    for (int i = 0; i < m_nCount; ++i) {
        const int kind = m_Kinds[i];
        // Command 0 can be listed by the fallback in Init even when the menu is empty; its row
        // then stays blank.
        if (static_cast<size_t>(kind) < menu.size())
            chars = std::max(chars, CountChars(menu[static_cast<size_t>(kind)].m_sLabel.c_str()));
    }
    Font& font = g_Fonts[1];
    // One column more than the widest label leaves room for the pointer: 6 characters and 3 rows
    // give a window of 112 x 48 dots.
    DDBltFramed(&g_sdBackBuffer, kMenuX, kMenuY, kRow * (chars + 1), kRow * m_nCount, &g_SurfaceSlots[kSlotWindow], 1,
                240);
    for (int i = 0; i < m_nCount; ++i) {
        const int kind = m_Kinds[i];
        if (static_cast<size_t>(kind) < menu.size())
            font.Draw(&g_sdBackBuffer, kMenuX + kRow, kMenuY + kRow * i, menu[static_cast<size_t>(kind)].m_sLabel.c_str());
    }
    if (g_SystemData.m_bMenuShowTotal && g_SaveData.m_nTotalScore > 0) {
        std::string line;
        FormatString(line, "%s%d", SystemText(4).c_str(), g_SaveData.m_nTotalScore);
        // Each character takes 16 dots, so half the width is 8 * n: a 5-character label with the
        // score 1234 makes n = 9, a box from 248 to 392 around the centre 320.
        const int n = CountChars(SystemText(4).c_str()) + DigitCount(g_SaveData.m_nTotalScore);
        FontPrintfCentered(font, &g_sdBackBuffer, 320 - 8 * n, kTotalY, 16 * n, kRow, "%s", line.c_str());
    }
    ScreenHost().CycleColours();
}

void cMapMenuScene::DrawSlotList()
{
    DDFillPal(&g_sdBackBuffer, kScreenChangeColour);
    DrawSaveSlots(&g_sdBackBuffer, kSlotX, kSlotY, g_SaveSlots, m_nTop, m_nRows);
}

void cMapMenuScene::StateFadeIn()
{
    DrawScreen();
    DrawPointer(kMenuX, kMenuY);
    if (FadeInStep()) m_nState = 1;
}

void cMapMenuScene::StateExit()
{
    // The scene is finished only on the frame in which the fade reports its end.
    if (!FadeOutStep()) return;
    // The menu keeps its cursor: the world map resets it when it starts.
    FinishExit(false);
    m_nState = -1;
}

void cMapMenuScene::StateMenu()
{
    const cPlayerInput& in = Input();
    g_MenuCursor.MoveGrid(in, kMenuX, kMenuY, 0, kRow, 1, m_nCount);
    PlayCursorSound(in.m_wDir, 2, 0);
    if (in.m_wButtons & kButtonConfirm) {
        PlaySystemSound(kSoundConfirm);
        // The row must be taken before the Push below, which opens a new cursor level.
        const int row = std::clamp(g_MenuCursor.Cur().nRow, 0, m_nCount - 1);
        // Command 2, for example, gives state 4, back to the map. The sub-state is cleared so that
        // the new state runs its setup.
        m_nState = m_Kinds[row] + 2;
        m_nSubState = 0;
        g_MenuCursor.Push(0);
        return;
    }
    if (in.m_wButtons & kButtonCancel) {
        PlaySystemSound(kSoundCancel);
        m_nSubState = 0;
        // Goes straight to StateBackToMap without a Push, because the menu is not returned to from
        // there.
        m_nState = 4;
        return;
    }
    DrawScreen();
    DrawPointer(g_MenuCursor.Cur().nX, g_MenuCursor.Cur().nY);
}

// Undoes the Push made in StateMenu, so it must run once for each submenu entered that way.
void cMapMenuScene::LeaveSubMenu()
{
    g_MenuCursor.Pop(1);
    m_nSubState = 0;
    m_nState = 1;
}

// Sub-state 0 prepares the list, 1 moves in it and 2 asks for confirmation. The setup runs on into
// step 1 in the same frame, so no frame goes undrawn.
void cMapMenuScene::StateSave()
{
    const int total = static_cast<int>(g_SaveSlots.size());
    if (m_nSubState == 0) {
        g_MenuCursor.Cur() = CursorPos{};
        g_MenuCursor.Cur().nRow = g_SaveData.m_nSlot;
        m_nTop = g_SaveData.m_nSlot;
        // The slots are scanned once on entry, not on each frame.
        ScanSaveSlots(g_SaveSlots);
        m_nRows = std::min(total, kSlotRows);
        m_nSubState = 1;
    }
    const cPlayerInput& in = Input();
    if (m_nSubState == 1) {
        g_MenuCursor.MoveList(in, 1, m_nTop, kSlotY, kRow, kSlotX, m_nRows, total, 1);
        PlayCursorSound(in.m_wDir, 3, 0);
        if (in.m_wButtons & kButtonConfirm) {
            PlaySystemSound(kSoundConfirm);
            // The list position stays below the question's own cursor level; Below() reads the
            // chosen slot from it.
            g_MenuCursor.Push(0);
            // The question starts on row 1, which does not save, so a second press of confirm
            // cannot overwrite a slot by accident.
            g_MenuCursor.Cur().nRow = 1;
            m_nSubState = 2;
            return;
        }
        if (in.m_wButtons & kButtonCancel) {
            PlaySystemSound(kSoundCancel);
            LeaveSubMenu();
            return;
        }
        DrawSlotList();
        DrawPointer(g_MenuCursor.Cur().nX, g_MenuCursor.Cur().nY);
        return;
    }
    // The yes/no question under the list.
    const int x = GetTextListX(320, 12, 2, 1);
    g_MenuCursor.MoveGrid(in, x, kSaveMenuY, 0, kRow, 1, 2);
    PlayCursorSound(in.m_wDir, 2, 0);
    if (in.m_wButtons & (kButtonConfirm | kButtonCancel)) {
        // Confirm wins when both buttons are down; cancel counts only without it.
        if (!(in.m_wButtons & kButtonConfirm)) {
            PlaySystemSound(kSoundCancel);
        } else if (g_MenuCursor.Cur().nRow == 0) {
            const CursorPos* list = g_MenuCursor.Below();
            const int slot = list ? list->nRow : -1;
            // The save records its own slot; a failed write keeps the old one.
            const int32_t previous = g_SaveData.m_nSlot;
            g_SaveData.m_nSlot = slot;
            if (SaveProgressToSlot(slot)) {
                PlaySystemSound(kSoundSaved);
            } else {
                g_SaveData.m_nSlot = previous;
                PlaySystemSound(kSoundRefused);
            }
        } else {
            PlaySystemSound(kSoundConfirm);
        }
        // Each answer returns to the list at the same slot. Going to step 1 and not 0 keeps the
        // cursor and avoids another scan.
        g_MenuCursor.Pop(1);
        m_nSubState = 1;
        return;
    }
    DrawSlotList();
    DrawTextListWindow(x, kSaveMenuY, 12, 2, 1);
    // Two pointers are drawn: one on the slot in question, one on the answer.
    if (const CursorPos* list = g_MenuCursor.Below()) DrawPointer(list->nX, list->nY, 80);
    DrawPointer(g_MenuCursor.Cur().nX, g_MenuCursor.Cur().nY);
}

void cMapMenuScene::StateAutoSave()
{
    const cPlayerInput& in = Input();
    if (m_nSubState == 0) {
        g_MenuCursor.Cur() = CursorPos{};
        // The cursor starts on the current setting: row 0 is on, row 1 off.
        g_MenuCursor.Cur().nRow = g_SaveData.m_bAutoSave ? 0 : 1;
        // A slot of -1 means that the game has none yet. Autosave has nowhere to write then, so
        // step 2 shows only a notice, which either button closes.
        m_nSubState = g_SaveData.m_nSlot == -1 ? 2 : 1;
    }
    if (m_nSubState == 2) {
        const int x = GetTextListX(320, 16, 1, 0);
        if (in.m_wButtons & kButtonConfirm) {
            PlaySystemSound(kSoundConfirm);
            LeaveSubMenu();
            return;
        }
        if (in.m_wButtons & kButtonCancel) {
            PlaySystemSound(kSoundCancel);
            LeaveSubMenu();
            return;
        }
        DDFillPal(&g_sdBackBuffer, kScreenChangeColour);
        DrawTextListWindow(x, kNoSlotY, 16, 1, 0);
        return;
    }
    const int x = GetTextListX(320, 14, 2, 1);
    g_MenuCursor.MoveGrid(in, x, kAutoSaveMenuY, 0, kRow, 1, 2);
    PlayCursorSound(in.m_wDir, 2, 0);
    if (in.m_wButtons & kButtonConfirm) {
        PlaySystemSound(kSoundConfirm);
        if (g_MenuCursor.Cur().nRow == 0) {
            // The switch goes on before the save, so the slot written now (and the game
            // continued from it) keeps autosaving.
            g_SaveData.m_bAutoSave = 1;
            // The result is not needed here: a failure has shown its box, and the switch stays on
            // in g_SaveData.
            SaveProgressToSlot(g_SaveData.m_nSlot);
        } else {
            // Switching off writes no slot; the change is held in g_SaveData.
            g_SaveData.m_bAutoSave = 0;
        }
        LeaveSubMenu();
        return;
    }
    // Cancel leaves the autosave switch as it was.
    if (in.m_wButtons & kButtonCancel) {
        PlaySystemSound(kSoundCancel);
        LeaveSubMenu();
        return;
    }
    DDFillPal(&g_sdBackBuffer, kScreenChangeColour);
    DrawTextListWindow(x, kAutoSaveMenuY, 14, 2, 1);
    DrawPointer(g_MenuCursor.Cur().nX, g_MenuCursor.Cur().nY);
}

void cMapMenuScene::StateBackToMap()
{
    m_nSubState = 0;
    // The menu's Push needs no matching Pop here, since the world map resets the cursor when it
    // starts.
    LeaveTo(SCENE_WORLD_MAP);
}

void cMapMenuScene::StateQuit()
{
    const cPlayerInput& in = Input();
    if (m_nSubState == 0) {
        g_MenuCursor.Cur() = CursorPos{};
        // Starts on the row that stays in the menu, so leaving for the title takes a deliberate
        // move to row 0.
        g_MenuCursor.Cur().nRow = 1;
        m_nSubState = 1;
    }
    const int x = GetTextListX(320, 17, 2, 1);
    g_MenuCursor.MoveGrid(in, x, kQuitMenuY, 0, kRow, 1, 2);
    PlayCursorSound(in.m_wDir, 2, 0);
    if (in.m_wButtons & kButtonConfirm) {
        PlaySystemSound(kSoundConfirm);
        if (g_MenuCursor.Cur().nRow == 0) {
            LeaveTo(SCENE_TITLE);
            return;
        }
        // Row 1 goes back to the menu just as cancel does, but with the confirm sound.
        LeaveSubMenu();
        return;
    }
    if (in.m_wButtons & kButtonCancel) {
        PlaySystemSound(kSoundCancel);
        LeaveSubMenu();
        return;
    }
    DDFillPal(&g_sdBackBuffer, kScreenChangeColour);
    DrawTextListWindow(x, kQuitMenuY, 17, 2, 1);
    DrawPointer(g_MenuCursor.Cur().nX, g_MenuCursor.Cur().nY);
}

} // namespace tv
