#pragma once
// What the five menu screens share: the per-frame input preparation of device 0
// (menu key repeat, then the button latch of the screen's own mask), the sub-state,
// the screen's own picture records, the fades at the scene manager's speed and the
// common end of an exit state.
#include <cstdint>
#include <vector>

#include "graphics/dd.h"
#include "graphics/dd_surface.h"
#include "graphics/slots.h"
#include "kernel/scene.h"

namespace tv {

class cPlayerInput;

// The picture records a menu screen makes for itself (menu window, pages, the
// ranking window), kept where the surface recovery finds them. A screen releases
// its records when it ends, so at most one screen's records exist at a time.
extern std::vector<DDSURFACEDATA> g_ScreenSurfaces;
extern std::vector<DDSURFACEINFO> g_ScreenSurfaceInfo;

// Play is left: the page surface of the menu screens (the 640 x 480 record of their own
// that the options and stage select screens draw their list into) is released. The
// screen that made it released it when it ended, and no menu screen exists while play
// does, so nothing a screen still holds is freed.
void ReleaseMenuPageSurfaces();

// Picture slots the screens draw from.
inline constexpr int kSlotWindow = 45;
inline constexpr int kSlotTitle = 47;
inline constexpr int kSlotGameMode = 48;
inline constexpr int kSlotAccessory = 49;
inline constexpr int kSlotMapChip = 52;
inline constexpr int kSlotMapEvent = 53;
inline constexpr int kSlotMapBack = 54;
inline constexpr int kSlotWork = 67;

// Button bits of the menus.
inline constexpr uint16_t kButtonConfirm = 1;
inline constexpr uint16_t kButtonCancel = 2;
inline constexpr uint16_t kButtonRankView = 4;
inline constexpr uint16_t kButtonRankGenre = 8;

// System sounds of the menus.
inline constexpr int kSoundConfirm = 1;
inline constexpr int kSoundCancel = 2;
inline constexpr int kSoundRefused = 3;
inline constexpr int kSoundMapMenu = 4;
inline constexpr int kSoundSaved = 5;
inline constexpr int kSoundRanking = 6;

// The palette colour every screen change leaves on the back buffer.
inline constexpr uint32_t kScreenChangeColour = 16;

class cMenuScene : public cScene {
public:
    cMenuScene(int32_t type, uint16_t latchMask, cSlotList images);
    ~cMenuScene() override;

    // Input preparation, then the state machine.
    void Update() override;

    int32_t m_nSubState = 0;

protected:
    // Input device 0 after this frame's preparation (a neutral input when the program
    // has no input device).
    cPlayerInput& Input();
    uint16_t Dir();
    uint16_t Buttons();

    // Loads the screen's picture slots; false (and the window closing) on failure.
    bool LoadImages();
    // Adds a picture record of the screen's own; -1 (and the window closing) on failure.
    int AddSurface(int width, int height);
    // The screen's 640 x 480 page, a record of its own as above.
    int AddPageSurface();
    DDSURFACEDATA* Surface(int index);

    // One step of the screen fade; true once it has finished.
    static bool FadeInStep();
    static bool FadeOutStep();
    // After the fade-out: the back buffer in colour 16, the menu cursor reset when
    // asked, the requested screen made current and this screen's type left as the
    // previous one.
    void FinishExit(bool resetCursor);
    // The next screen, and the exit state (the last of the table).
    void LeaveTo(int32_t type);

    static void Blit(int slot, int x, int y, int w, int h, int srcX, int srcY, int key = 1);
    // The 32 x 32 cursor (0, 0) and the 16 x 16 pointer (64, 0) of Accessory.bmp.
    static void DrawCursor32(int x, int y);
    static void DrawPointer(int x, int y);
    static void DrawPointer(int x, int y, int srcX);
    static bool IsEightBit();

    const int32_t m_nType;

private:
    const uint16_t m_wLatchMask;
    const cSlotList m_Images;
};

} // namespace tv
