#pragma once
// The display objects of the play screen: message windows, icons and marks
// (cMessageObj), effect animations (cEffectObj) and shown pictures (cPictureObj). The
// stage world owns their lists; the play-screen drawing draws each once per frame with
// the hold flag (1 while the screen is held: timers and animations stand still unless
// the object counts while paused) and removes it when its draw answers 1.
#include <cstdint>
#include <string>

#include "graphics/anim_pattern.h"
#include "graphics/dd.h"

namespace tv {

class cStageWorld;

// Message kinds.
inline constexpr int MESSAGE_TEXT = 1;
inline constexpr int MESSAGE_ICON = 2;
inline constexpr int MESSAGE_MARK = 3;

// What a message is made with (the message command, the item display, the tally).
struct cMessageParams {
    int nType = MESSAGE_TEXT;
    std::string strText;
    int nIconKind = 0, nIconIndex = 0, nIconSub = 0;
    int nPosMode = 0;            // 0-8
    int nCellX = 0, nCellY = 0;
    int nOffX = 0, nOffY = 0;
    int bClamp = 0;
    int bFixed = 0;
    int nLifeMode = 0;           // 2 timed
    int nFrames = 0;
    int bCountWhilePaused = 0;
    int nCharaId = 0;
    int bNoOpening = 0;
    int bExpand = 0;
    int bRefresh = 0;
    int nRefreshFrames = 0;
    int bWindow = 0;
    int bHasId = 0;
    int nId = 0;
    int bReuseSurface = 0;       // the caller has set m_pSurface
};

class cMessageObj {
public:
    DDSURFACEDATA* m_pSurface = nullptr;   // text messages: a record of Off_Msg
    int m_nSurfaceInfo = 0;
    int m_nType = MESSAGE_TEXT;
    std::string m_Text;                    // as shown
    std::string m_Template;                // before expansion
    int m_nIconKind = 0, m_nIconIndex = 0, m_nIconSub = 0;
    int m_bExpand = 0;
    int m_bRefresh = 0;
    int m_nRefreshFrames = 0;
    int m_bWindow = 0;
    int m_nPosMode = 0;
    int m_nCellX = 0, m_nCellY = 0;
    int m_nOffX = 0, m_nOffY = 0;
    int m_nWidth = 0, m_nHeight = 0;
    int m_nTextX = 1, m_nTextY = 1;        // where the text starts in the message's box
    int m_bClamp = 0;
    int m_nLifeMode = 0;
    int m_bFixed = 0;
    int m_bPosKept = 0, m_nKeptX = 0, m_nKeptY = 0;
    int m_bHasId = 0, m_nId = 0;
    int m_nCharaId = 0;
    int m_nFrames = 0;
    int m_bCountWhilePaused = 0;
    int m_bOpening = 0;
    double m_dOpening = 0.0;
    int32_t m_nObjectId = 0;

    // Fills the members; expands and measures the text; a text message takes a pool
    // surface (at the pool's end, or m_pSurface when reused) and renders into it.
    // false when the surface could not be made (the close has been requested).
    bool Init(const cMessageParams& p, cStageWorld& world);
    // Width and height of a text in the message font as it is drawn, with a one-dot
    // border all round (2 more each way).
    static void MeasureText(const std::string& text, int& w, int& h);
    // The same, and where in that box the text is drawn from: (1, 1), or further in
    // when a glyph reaches left of or above its place by more than the border.
    static void LayOutText(const std::string& text, int& w, int& h, int& x, int& y);
    // A window's frame lies around its box: the surface has that band on every side.
    int FrameBand() const;
    int SurfaceWidth() const { return m_nWidth + 2 * FrameBand(); }
    int SurfaceHeight() const { return m_nHeight + 2 * FrameBand(); }
    // A surface of the message's size at pool position index (past the end: appended).
    bool AllocSurface(int index);
    void Render(DDSURFACEDATA* lpSD);
    // 1: the message has ended (its surface has gone back to the pool).
    int Draw(DDSURFACEDATA* lpDstSD, int hold, cStageWorld& world);
    // This frame's screen position (kept positions remembered, clamped); false when the
    // character it follows is gone.
    bool ScreenPosition(cStageWorld& world, int& x, int& y);
    // Gives the text surface back to the pool.
    void ReleaseSurface();

private:
    bool RemakeSurface();
};

// An effect animation of Effect.dat at a stage position, played once.
class cEffectObj {
public:
    int m_nEffect = 0;            // the low 16 bits are the effect index
    double m_dX = 0.0, m_dY = 0.0;
    int m_nW = 0, m_nH = 0;
    int m_bScaled = 0;
    cAnimPattern m_Anim;
    int m_nReserved[3] = {0, 0, 0};
    int m_bRunWhileHeld = 0;
    int32_t m_nObjectId = 0;

    cEffectObj() = default;
    // A placed effect; an index outside the effect list goes through checked access.
    cEffectObj(int nEffect, double dX, double dY, int nW, int nH, int bRunWhileHeld);
    // A hit spark centred on the overlap of the victim's and the shot's rectangles,
    // jittered by up to 4 dots (4 x scale for scalable sparks) on both axes: two
    // random numbers of the calling thread.
    void MakeHitSpark(int nEffect, double vLeft, double vTop, double vRight, double vBottom, double rLeft,
                      double rTop, double rRight, double rBottom, int nScale);
    void SetFrames(int nEffect);
    int Draw(DDSURFACEDATA* lpDstSD, int hold, cStageWorld& world);
};

// A picture of Picture.dat shown on a drawing layer.
class cPictureObj {
public:
    int m_nPicture = 0;
    int m_nPosKind = 0;           // 0 screen centre, 1 and 2 on a character, 3 screen cell, 4 stage cell, 5+ stage dots
    int m_nX = 0, m_nY = 0;
    int m_nOffX = 0, m_nOffY = 0;
    int m_nW = 0, m_nH = 0;
    int m_bScaled = 0;
    int m_nLayer = 0;             // 0 behind the blocks, 1 in front
    int m_nLifeMode = 0;          // 2 timed
    int m_nCharaId = 0;
    int m_nFrames = 0;
    int m_bCountWhilePaused = 0;
    int m_bFixed = 0;
    int m_bPosKept = 0, m_nKeptX = 0, m_nKeptY = 0;
    int m_nValue1 = 0, m_nValue2 = 0;   // kept for the picture command
    double m_dAnchorX = 0.0, m_dAnchorY = 0.0;
    int32_t m_nObjectId = 0;

    void Init(int nPicture, int nKind, int nX, int nY, int nOffX, int nOffY, int nPicW, int nPicH, int bFixed,
              int nLayer, int nPercent, int nLifeMode, int nFrames, int bCountWhilePaused, int nCharaId, int nValue1,
              int nValue2);
    // The character's centre in stage dots (the last known one when it is gone).
    void GetAnchor(int& x, int& y);
    int Draw(DDSURFACEDATA* lpDstSD, DDSURFACEDATA* lpPictureSD, int hold, cStageWorld& world);
};

} // namespace tv
