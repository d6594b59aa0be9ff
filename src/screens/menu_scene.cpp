/*
 * Carries the frame step, picture loading, drawing helpers and exit hand-over that the concrete
 * menu screens build on. Update prepares the first input device and then runs the state machine,
 * whose states read Dir and Buttons, draw through Blit and step the fades. Pictures in the shared
 * slots and records in the two global vectors are both released by the destructor. A screen leaves
 * through LeaveTo, which stores the request and jumps to the last state; that state ends with
 * FinishExit, which makes the request current.
 */
#include "screens/menu_scene.h"

#include "graphics/dd_blt.h"
#include "graphics/dd_fade.h"
#include "sound_input/menu_cursor.h"
#include "kernel/close_request.h"
#include "kernel/scene_manager.h"
#include "sound_input/input.h"

namespace tv {

std::vector<DDSURFACEDATA> g_ScreenSurfaces;
std::vector<DDSURFACEINFO> g_ScreenSurfaceInfo;

namespace {

constexpr int kPageWidth = 640;
constexpr int kPageHeight = 480;

} // namespace

// Entries are matched by size and stay in the vector after their release, so indices returned by
// AddSurface do not shift.
void ReleaseMenuPageSurfaces()
{
    for (DDSURFACEDATA& sd : g_ScreenSurfaces)
        if (sd.nWidth == kPageWidth && sd.nHeight == kPageHeight) DDReleaseSurface(&sd);
}

cMenuScene::cMenuScene(int32_t type, uint16_t latchMask, cSlotList images)
    : m_nType(type), m_wLatchMask(latchMask), m_Images(images)
{
}

cMenuScene::~cMenuScene()
{
    for (int i = 0; i < m_Images.m_nCount; ++i) {
        const int slot = m_Images.m_pSlots[i];
        if (slot >= 0 && slot < SURFACE_SLOT_COUNT) DDReleaseSurface(&g_SurfaceSlots[slot]);
    }
    DDReleaseSurfaces(g_ScreenSurfaces);
    g_ScreenSurfaces.clear();
    g_ScreenSurfaceInfo.clear();
}

cPlayerInput& cMenuScene::Input()
{
    static cPlayerInput s_Neutral;
    // The shared fallback is reset on each call, because callers receive a writable reference and
    // could have changed it.
    if (g_PlayerInputs.empty()) {
        s_Neutral = cPlayerInput();
        return s_Neutral;
    }
    return g_PlayerInputs[0];
}

uint16_t cMenuScene::Dir() { return Input().m_wDir; }
uint16_t cMenuScene::Buttons() { return Input().m_wButtons; }

void cMenuScene::Update()
{
    if (!g_PlayerInputs.empty()) {
        cPlayerInput& in = g_PlayerInputs[0];
        in.MenuKeyRepeat();
        in.LatchButtons(m_wLatchMask);
    }
    RunStates();
}

bool cMenuScene::LoadImages()
{
    if (DDLoadSurfaces(g_SurfaceSlots, m_Images.m_pSlots, m_Images.m_nCount)) return true;
    RequestClose(true);
    return false;
}

int cMenuScene::AddSurface(int width, int height)
{
    if (g_ScreenSurfaces.empty()) {
        // Four reserved entries keep pointers from Surface valid while up to four records are
        // added; a fifth could reallocate the vector.
        g_ScreenSurfaces.reserve(4);
        g_ScreenSurfaceInfo.reserve(4);
    }
    if (!DDAddSurface(g_ScreenSurfaces, g_ScreenSurfaceInfo, width, height, 1, 0, 0, 0)) {
        RequestClose(true);
        return -1;
    }
    return static_cast<int>(g_ScreenSurfaces.size()) - 1;
}

int cMenuScene::AddPageSurface() { return AddSurface(kPageWidth, kPageHeight); }

DDSURFACEDATA* cMenuScene::Surface(int index)
{
    if (index < 0 || static_cast<size_t>(index) >= g_ScreenSurfaces.size()) return nullptr;
    return &g_ScreenSurfaces[static_cast<size_t>(index)];
}

bool cMenuScene::FadeInStep()
{
    return DDFadeIn(g_PalOut, 0, 255, 0, 0, 0, g_SceneManager.m_nFadeSpeed, g_PalTable, 0) != 0;
}

bool cMenuScene::FadeOutStep()
{
    return DDFadeOut(g_PalOut, 0, 255, 0, 0, 0, g_SceneManager.m_nFadeSpeed, g_PalTable, 0) != 0;
}

void cMenuScene::FinishExit(bool resetCursor)
{
    DDFillPal(&g_sdBackBuffer, kScreenChangeColour);
    if (resetCursor) g_MenuCursor.Reset();
    g_SceneManager.m_nCurrent = g_SceneManager.m_nRequested;
    g_SceneManager.m_nPrevious = m_nType;
}

void cMenuScene::LeaveTo(int32_t type)
{
    g_SceneManager.m_nRequested = type;
    // With a three-entry table this selects state 2, so a screen must keep its exit state last.
    m_nState = static_cast<int32_t>(m_StateTable.size()) - 1;
}

void cMenuScene::Blit(int slot, int x, int y, int w, int h, int srcX, int srcY, int key)
{
    if (slot < 0 || slot >= SURFACE_SLOT_COUNT) return;
    DDBltFast(&g_sdBackBuffer, x, y, w, h, &g_SurfaceSlots[slot], srcX, srcY, key);
}

void cMenuScene::DrawCursor32(int x, int y) { Blit(kSlotAccessory, x, y, 32, 32, 0, 0); }

void cMenuScene::DrawPointer(int x, int y) { DrawPointer(x, y, 64); }

void cMenuScene::DrawPointer(int x, int y, int srcX) { Blit(kSlotAccessory, x, y, 16, 16, srcX, 0); }

bool cMenuScene::IsEightBit() { return g_nDDBpp == 8; }

} // namespace tv
