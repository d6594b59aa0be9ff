#pragma once
// The view of the play screen along one axis, with the geometry of the map along
// that axis. The play scene keeps one per axis; objects, blocks and drawing read the
// map size, border and row shift of the block map from them.
#include <cstdint>

namespace tv {

class cStageData;

inline constexpr int kBlockDots = 32;
inline constexpr int kMapBorderBlocks = 10;
// Largest stage side in blocks the geometry accepts from a file.
inline constexpr int kMaxStageBlocks = 8192;

struct ScrollAxis {
    double m_dPos = 0;        // view position (left or top edge) in map dots
    int m_bAtLimit = 0;       // the last clamp stopped the view at a limit
    int m_nAxis = 0;          // 0 horizontal, 1 vertical
    int m_nView = 0;          // 640 or 480
    int m_nMin = 0;           // the view stays inside [m_nMin, m_nMax]
    int m_nMax = 0;
    int m_nLo = 0;            // the stage proper without the border band
    int m_nHi = 0;
    int m_nBorder = 0;        // border band in blocks on each side
    int m_nExtent = 0;        // map extent in dots with both bands
    int m_nCells = 0;         // cells along the axis with both bands
    int m_nPitch = 0;         // horizontal: block-map row pitch; vertical: m_nCells
    int m_nShift = 0;         // horizontal: log2 of the pitch; vertical: 0
    double m_dAutoSpeed = 0;  // dots per sub-step, 0 when off
    int m_nAutoSpeed = 0;     // the speed as set, tenths of a dot per frame (kept while off)
    int m_bAutoScroll = 0;

    // Keeps the view inside the limits; the lower limit wins when they leave less
    // room than the view. Touching a limit counts as being at it.
    void Clamp();
    // One sub-step of auto-scroll, then Clamp.
    void Advance();
    // speed is in tenths of a dot per frame; subSteps the stage's sub-steps per frame.
    int SetAutoScroll(int bOn, int nSpeed, double dSubSteps);
    // Limit blocks count from the first block of the stage proper; the upper limit
    // includes the named block.
    void SetBounds(int nMinBlock, int nMaxBlock, int bLimitMin, int bLimitMax);

    // Whether the view is moving by auto-scroll now (a speed and not held at a limit).
    bool AutoScrolling() const { return m_dAutoSpeed != 0.0 && !m_bAtLimit; }
    // The axis has an auto-scroll speed, moving or resting at its limit: the camera
    // does not follow on it and the view's edges hold the hero.
    bool HasAutoSpeed() const { return m_dAutoSpeed != 0.0; }
};

// Number of halvings until the value reaches 0 (0 for values of 0 or less).
int BitLength(int nValue);

// The two axes as stage building sets them up from the stage: geometry, auto-scroll
// and limits. The view position is left at 0; stage building centres it on the hero.
void SetUpScrollAxes(ScrollAxis& x, ScrollAxis& y, const cStageData& stage);

// First view position: centred on the given box as far as the limits allow.
void CentreScrollOn(ScrollAxis& axis, double dPos, int nSize);

} // namespace tv
