/*
 * Builds a list of enabled settings, lets the player edit them directly in the global option
 * record and saves that record on the way out. Init fills m_Kinds and draws the page surface;
 * StateMenu then moves between choosing a row (sub-state 1) and changing its value (sub-state 2)
 * through m_pValue, m_nMin and m_nMax. DrawPage renders the list when its content changes or its
 * surface is lost, and DrawFrame copies the result to the back buffer. Entering sub-state 2 pushes
 * a cursor level, so leaving it has to pop one.
 */
#include "screens/option_scene.h"

#include <algorithm>

#include "graphics/dd_blt.h"
#include "graphics/font.h"
#include "graphics/text.h"
#include "sound_input/menu_cursor.h"
#include "screens/option_data.h"
#include "screens/screen_host.h"
#include "screens/system_data.h"
#include "kernel/checked_access.h"
#include "kernel/scene_manager.h"
#include "sound_input/input.h"
#include "sound_input/sound.h"

namespace tv {

namespace {

constexpr int kRow = 16;

enum eOptionKind : int32_t {
    OPTION_PALETTE = 0,
    OPTION_BGM = 1,
    OPTION_VOLUME = 2,
    OPTION_RANK_MODE = 3,
    OPTION_NAME = 4,
    OPTION_BACK = 5,
};

// The state table holds plain cScene callbacks, so the cast is valid only while the table belongs
// to a cOptionScene.
void Thunk(cScene* s, void (cOptionScene::*state)()) { (static_cast<cOptionScene*>(s)->*state)(); }

const std::string& OptionLabel(int kind)
{
    static const std::string s_Empty;
    const std::vector<cCmd>& menu = g_SystemData.m_OptionMenu;
    return kind >= 0 && static_cast<size_t>(kind) < menu.size() ? menu[static_cast<size_t>(kind)].m_sLabel : s_Empty;
}

} // namespace

void ApplyTitleBgmOption()
{
    cScreenHost& host = ScreenHost();
    const bool running = host.IsMusicRunning();
    bool changed = false;
    if (running && !g_OptionData.m_bBgm) {
        host.ReleaseMusic();
        changed = true;
    } else if (!running && g_OptionData.m_bBgm) {
        host.StartTitleMusic();
        changed = true;
    }
    if (changed) {
        g_SceneManager.m_nLastBgmIndex = 0;
        g_SceneManager.m_byLastBgmFlag = 0;
    }
}

void ApplySoundVolumeStep(uint32_t step)
{
    // A sound may have several voices, and each is given the volume separately. A step of 15 is
    // treated as 10.
    const int32_t volume = SoundVolumeStep(static_cast<int>(std::min(step, kSeVolumeSteps - 1)));
    for (DSSOUNDDATA& entry : g_SoundTable)
        for (size_t v = 0; v < entry.m_vVoices.size(); ++v) DSSetVolume(entry, static_cast<int>(v), volume, 0);
}

cOptionScene::cOptionScene() : cMenuScene(SCENE_OPTION, kButtonConfirm | kButtonCancel, OptionSlots())
{
    m_StateTable = {
        &cScene::CallStateFadeIn,
        [](cScene* s) { Thunk(s, &cOptionScene::StateMenu); },
        &cScene::CallStateExit,
    };
}

void cOptionScene::Init()
{
    g_SceneManager.RequestBgm(static_cast<int32_t>(CheckedAt(g_SystemData.m_BgmIndex, 3, "screen music")),
                              CheckedAt(g_SystemData.m_BgmFlag, 3, "screen music"), 3);
    LoadImages();
    g_MenuCursor.Reset();
    m_nCount = 0;
    const std::vector<cCmd>& menu = g_SystemData.m_OptionMenu;
    // The stored kind is the entry's index in the system list, not its row: with only entry 1
    // disabled, row 1 holds kind 2.
    for (size_t i = 0; i < menu.size() && m_nCount < kMaxEntries; ++i)
        if (menu[i].m_bEnabled) m_Kinds[m_nCount++] = static_cast<int32_t>(i);
    // An empty list would leave the cursor and the row clamp in StateMenu without a valid row, so
    // the palette entry is put in.
    if (m_nCount == 0) {
        m_Kinds[0] = OPTION_PALETTE;
        m_nCount = 1;
    }
    m_nPage = AddPageSurface();
    DrawPage();
    m_nSubState = 0;
}

void cOptionScene::StateFadeIn()
{
    if (IsEightBit()) DrawPage();
    DrawFrame();
    if (FadeInStep()) m_nState = 1;
}

void cOptionScene::StateExit()
{
    if (!FadeOutStep()) return;
    // Music is switched and the file written once, after the fade has finished; the result of the
    // save does not hold up the exit.
    ApplyTitleBgmOption();
    SaveOptionData();
    FinishExit(true);
}

void cOptionScene::ApplyValue()
{
    if (m_nEditKind == OPTION_PALETTE) ScreenHost().LoadPalette(static_cast<int>(g_OptionData.m_nPalette));
    if (m_nEditKind == OPTION_VOLUME) ApplySoundVolumeStep(g_OptionData.m_nSeVolume);
}

void cOptionScene::StateMenu()
{
    const cPlayerInput& in = Input();
    if (m_nSubState == 0) {
        g_MenuCursor.Cur() = CursorPos{};
        m_nSubState = 1;
    }
    if (m_nSubState == 1) {
        g_MenuCursor.MoveGrid(in, kListX, kListY, 0, kRow, 1, m_nCount);
        PlayCursorSound(in.m_wDir, 2, 0);
        if (in.m_wButtons & kButtonConfirm) {
            PlaySystemSound(kSoundConfirm);
            // The cursor row indexes m_Kinds, so it is held within the rows that Init filled.
            const int row = std::clamp(g_MenuCursor.Cur().nRow, 0, m_nCount - 1);
            m_nEditKind = m_Kinds[row];
            switch (m_nEditKind) {
            case OPTION_PALETTE: m_pValue = &g_OptionData.m_nPalette; m_nMin = 0; m_nMax = 23; break;
            case OPTION_BGM: m_pValue = &g_OptionData.m_bBgm; m_nMin = 0; m_nMax = 1; break;
            case OPTION_VOLUME: m_pValue = &g_OptionData.m_nSeVolume; m_nMin = 0; m_nMax = 10; break;
            case OPTION_RANK_MODE: m_pValue = &g_OptionData.m_nRankEntryMode; m_nMin = 0; m_nMax = 3; break;
            case OPTION_NAME:
                // The name goes to the host's editor by reference, so it needs neither m_pValue
                // nor sub-state 2; the page is redrawn afterwards to show the new text.
                ScreenHost().EditName(g_OptionData.m_sName);
                DrawPage();
                DrawFrame();
                DrawPointer(g_MenuCursor.Cur().nX, g_MenuCursor.Cur().nY);
                return;
            // Kind 5 and anything above it leave for the title.
            default:
                m_nSubState = 0;
                LeaveTo(SCENE_TITLE);
                return;
            }
            // Edits write straight into the option record, so the old value is kept for cancel to
            // put back.
            m_nBefore = static_cast<int32_t>(*m_pValue);
            // The list position moves one level down, where Below finds it for the two pointers
            // drawn during editing.
            g_MenuCursor.Push(0);
            m_nSubState = 2;
            return;
        }
        if (in.m_wButtons & kButtonCancel) {
            PlaySystemSound(kSoundCancel);
            m_nSubState = 0;
            LeaveTo(SCENE_TITLE);
            return;
        }
        DrawFrame();
        DrawPointer(g_MenuCursor.Cur().nX, g_MenuCursor.Cur().nY);
        return;
    }

    // Editing one value.
    if (!m_pValue) {
        m_nSubState = 1;
        return;
    }
    auto change = [&](int32_t delta) {
        int32_t v = static_cast<int32_t>(*m_pValue) + delta;
        // Stepping past one end wraps to the other: palette 23 plus 1 gives 24 and becomes 0,
        // while 0 minus 1 becomes 23. The sum is signed so that -1 can be recognised.
        if (v > m_nMax) v = m_nMin;
        if (v < m_nMin) v = m_nMax;
        *m_pValue = static_cast<uint32_t>(v);
        ApplyValue();
        DrawPage();
    };
    if (in.m_wDir & kDirUp) change(1);
    if (in.m_wDir & kDirDown) change(-1);
    PlayCursorSound(in.m_wDir, 2, 0);
    if (in.m_wButtons & kButtonConfirm) {
        PlaySystemSound(kSoundConfirm);
        g_MenuCursor.Pop(1);
        m_nSubState = 1;
        return;
    }
    if (in.m_wButtons & kButtonCancel) {
        PlaySystemSound(kSoundCancel);
        *m_pValue = static_cast<uint32_t>(m_nBefore);
        // The restored value must be applied again, because each step had already changed the live
        // palette or volume.
        ApplyValue();
        g_MenuCursor.Pop(1);
        m_nSubState = 1;
        DrawPage();
        return;
    }
    DrawFrame();
    if (const CursorPos* list = g_MenuCursor.Below()) {
        DrawPointer(list->nX, list->nY, 80);
        DrawPointer(192, list->nY);
    }
}

void cOptionScene::DrawPage()
{
    DDSURFACEDATA* page = Surface(m_nPage);
    if (!page) return;
    DDFillPal(page, 0);
    Font& big = g_Fonts[2];
    Font& font = g_Fonts[1];
    big.DrawWindow(page, 1, 1, 638, 478);
    const std::vector<cCmd>& title = g_SystemData.m_TitleMenu;
    if (title.size() > 5) {
        const std::string& heading = title[5].m_sLabel;
        // Each counted character moves the start 16 pixels left of the middle, so a heading of
        // five characters starts at x 240.
        big.Draw(page, 320 - 16 * CountChars(heading.c_str()), 32, heading.c_str());
    }
    for (int i = 0; i < m_nCount; ++i) {
        const int y = kListY + kRow * i;
        const int kind = m_Kinds[i];
        font.Draw(page, 64, y, OptionLabel(kind).c_str());
        switch (kind) {
        case OPTION_PALETTE: FontPrintf(font, page, kValueX, y, "%u", g_OptionData.m_nPalette); break;
        case OPTION_BGM: font.Draw(page, kValueX, y, g_OptionData.m_bBgm ? "ON" : "OFF"); break;
        case OPTION_VOLUME: FontPrintf(font, page, kValueX, y, "%u", g_OptionData.m_nSeVolume); break;
        case OPTION_RANK_MODE:
            if (!g_SystemData.m_RankingModeNames.empty())
                font.Draw(page, kValueX, y,
                          CheckedAt(g_SystemData.m_RankingModeNames, static_cast<int>(g_OptionData.m_nRankEntryMode), "ranking entry mode")
                              .c_str());
            break;
        case OPTION_NAME: {
            // The font object is shared, so its symbol setting is put back once the name is drawn;
            // otherwise later text would inherit the change.
            const int saved = font.m_bSymbol;
            if (g_SystemData.m_bFontOption) font.m_bSymbol = 0;
            font.Draw(page, kValueX, y, g_OptionData.m_sName.c_str());
            font.m_bSymbol = saved;
            break;
        }
        default: break;
        }
    }
    // Clearing the mark keeps DrawFrame from redrawing an intact page on the next frame.
    page->bLost = 0;
}

void cOptionScene::DrawFrame()
{
    DDSURFACEDATA* page = Surface(m_nPage);
    if (page) {
        if (page->bLost) DrawPage();
        DDBltFast(&g_sdBackBuffer, 0, 0, 640, 480, page, 0, 0, 0);
    }
    ScreenHost().CycleColours();
}

} // namespace tv
