#pragma once
// The stage picture of the play screen: background layers with parallax and
// auto-scroll, the block layers, the picture layers, the status bar and the time, the
// change-screen-colour overlay, the display objects and the whole-screen effects, in
// the order the play scene composes a frame. Drawing changes game state (block
// conditions are evaluated, display timers advance, finished objects are removed), so
// it runs headless too. Every part takes the hold flag: nothing advances while held.
#include <cstdint>
#include <functional>
#include <list>
#include <vector>

#include "graphics/dd.h"
#include "graphics/dd_surface.h"
#include "play/play_display.h"
#include "records/effect_states.h"
#include "records/stage_sub.h"

namespace tv {

class cStageWorld;

// The change-screen-colour overlay.
struct ScreenColor {
    int32_t m_bColourSet = 0;
    uint8_t m_R = 0, m_G = 0, m_B = 0;
    int32_t m_nLevel = 0;         // percent of full opacity
    int32_t m_bRestore = 0;
    int32_t m_nFrames = 0;
    int32_t m_bBlink = 0;
    int32_t m_nRepeats = 0;
    int32_t m_bOn = 0;
    int32_t m_nFrameCount = 0;
    int32_t m_nRepeatsDone = 0;
    int32_t m_nAlpha = 0;         // 0..255, 255 invisible
    uint8_t m_PrevR = 0, m_PrevG = 0, m_PrevB = 0;
    int32_t m_nPrevLevel = 0;
    int32_t m_nPrevAlpha = 0;

    // The command's parameters: red, green, blue, level %, restore, time in tenths,
    // blink, repeat count.
    void Set(const int32_t (&params)[8]);
};

// The play screen's drawing state of one stage.
struct cPlayScreen {
    std::vector<cStageBackground> m_Backgrounds;   // the stage's layers with their running offsets
    ScreenColor m_ScreenColor;
    cScreenEffectState m_ScreenEffect;
    // Picture surfaces, one per picture object of m_Pictures in the same order.
    std::list<DDSURFACEDATA> m_PictureSurfaces;
    std::list<DDSURFACEINFO> m_PictureInfos;
};

// Background slots 55..62 hold the stage's layer pictures.
inline constexpr int kBackgroundSlot = 55;

void ScrollBackgrounds(cStageWorld& w);
void DrawBackgrounds(cStageWorld& w, DDSURFACEDATA* pSurface, int nKey);
void DrawBlocks(cStageWorld& w, DDSURFACEDATA* pSurface, int nLayer);
void DrawPictures(cStageWorld& w, DDSURFACEDATA* pSurface, int nKey, int bHold);
void DrawEffects(cStageWorld& w, DDSURFACEDATA* pSurface, int bHold);
void DrawMessages(cStageWorld& w, DDSURFACEDATA* pSurface, int bHold);
void DrawStatusBar(cStageWorld& w, DDSURFACEDATA* pSurface);
// The space before, between and after the shown entries (0 when none is shown).
int StatusBarGap(const std::vector<cHudEntry>& hud);
void DrawTime(cStageWorld& w, DDSURFACEDATA* pSurface, int bSound);
void DrawScreenColor(cStageWorld& w, int bHold);

// Releases every picture surface and deletes every picture object (stage building).
void ClearPictures(cStageWorld& w);

// Screen effects: the frame start redirects drawing to the virtual back buffer while an
// effect runs (render device); the dispatcher runs the handler of the effect's kind and
// ends the effect when it reports the end.
void BeginScreenEffectFrame(cStageWorld& w);
void RunScreenEffect(cStageWorld& w, int bHold);
inline constexpr int kScreenEffectKinds = 14;
using ScreenEffectHandler = int (*)(cStageWorld& w, int bHold);
extern const ScreenEffectHandler ScreenEffectTable[kScreenEffectKinds];

// One frame in the play screen's order. bPauseState: the play scene is in its pause
// state (no background scroll; with the pause-hides-stage switch and bPartial only the
// front backgrounds and the screen colour follow the back ones).
struct cPlayFrameOptions {
    int bHold = 0;
    int bPauseState = 0;
    int bPartial = 0;
    int bTimeSound = 1;
    // The play scene's object passes (hero, items, characters, shots, by group when the
    // stage draws by group), with the removal of finished death displays.
    std::function<void()> drawObjects;
    // The play scene's key-hint line, over the stage picture and under the colour
    // overlay.
    std::function<void()> drawHint;
    // The colour cycling of the frame, just before the screen colour.
    std::function<void()> cycleColours;
};
void DrawPlayFrame(cStageWorld& w, DDSURFACEDATA* pSurface, const cPlayFrameOptions& options);

// The sprite batch around the characters of one drawing group (render device only;
// none while bPlain, the system's plain-character-drawing switch, is on). It sorts,
// with the character pictures, then the shot cells, then the marks registered as groups
// in that order: the ungrouped sprites (items held up, effects) come first and every
// sheet's sprites then draw together, sheet after sheet.
class cCharaBatch {
public:
    explicit cCharaBatch(int bPlain);
    ~cCharaBatch();
    cCharaBatch(const cCharaBatch&) = delete;
    cCharaBatch& operator=(const cCharaBatch&) = delete;

private:
    bool m_bOpen = false;
};

} // namespace tv
