#pragma once
// The blit device's end of frame. DDFlip calls DDPresentBlitDevice under the blit
// device; the frame pacing before it belongs to the frame loop.
#include "graphics/dd.h"

namespace tv {

// Full screen presents by copying the back buffer onto the primary instead of flipping.
extern int g_bDDBltPresent;
// The window's area on the primary surface (empty: the whole primary).
extern gfx::cGfxRect g_rcDDClient;

// The start-up's rule: 1 in a window or without vertical sync; in full screen with
// vertical sync 1 only when the display's refresh rate is below the frame rate.
void DDChooseBltPresent(int nFrameRate);
// What the present asks of the play screen: the frame rate of the stage it runs, 0
// when no play screen exists. Above 60 the present neither waits for the vertical
// blank nor flips. The composition root connects it; while nothing is connected the
// first use logs once and the present waits and flips as for a stage at 60.
class cStageFrameRateSource {
public:
    virtual ~cStageFrameRateSource() = default;
    virtual int StageFrameRate() = 0;
};
void DDSetStageFrameRateSource(cStageFrameRateSource* pSource);
cStageFrameRateSource* DDStageFrameRateSource();
// Presents the back buffer; always 1 (lost surfaces are restored by the next frame).
int DDPresentBlitDevice();

} // namespace tv
