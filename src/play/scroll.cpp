#include "play/scroll.h"

#include <cstdint>

#include "records/stage_data.h"

namespace tv {

static_assert(kMaxAreaDots == (kMaxStageBlocks + 2 * kMapBorderBlocks) * kBlockDots,
              "stage hit areas are bounded to the widest map");

void ScrollAxis::Clamp()
{
    if (m_dPos <= m_nMin) {
        m_dPos = m_nMin;
        m_bAtLimit = 1;
    } else if (m_dPos + m_nView < m_nMax) {
        m_bAtLimit = 0;
    } else {
        m_dPos = m_nMax - m_nView;
        if (m_dPos < m_nMin) m_dPos = m_nMin;
        m_bAtLimit = 1;
    }
}

void ScrollAxis::Advance()
{
    m_dPos += m_dAutoSpeed;
    Clamp();
}

int ScrollAxis::SetAutoScroll(int bOn, int nSpeed, double dSubSteps)
{
    m_nAutoSpeed = nSpeed;
    if (bOn) {
        m_dAutoSpeed = nSpeed * 0.1 / dSubSteps;
        m_bAutoScroll = 1;
    } else {
        m_dAutoSpeed = 0.0;
        m_bAutoScroll = 0;
    }
    return 0;
}

namespace {

// Limit blocks come from the stage file; a hostile value stops at the map's edge
// (border included), so the view's and the objects' positions derived from the
// limits stay in the range the map's geometry keeps free of overflow.
int BlockEdge(int lo, int hi, int64_t blocks)
{
    const int64_t v = lo + blocks * kBlockDots;
    const int64_t extent = static_cast<int64_t>(hi) + lo;
    if (v > extent) return static_cast<int>(extent);
    return v < 0 ? 0 : static_cast<int>(v);
}

} // namespace

void ScrollAxis::SetBounds(int nMinBlock, int nMaxBlock, int bLimitMin, int bLimitMax)
{
    m_nMin = bLimitMin ? BlockEdge(m_nLo, m_nHi, nMinBlock) : m_nLo;
    if (bLimitMax) {
        m_nMax = BlockEdge(m_nLo, m_nHi, static_cast<int64_t>(nMaxBlock) + 1);
        if (m_nMax < m_nMin) m_nMax = m_nMin;
    } else {
        m_nMax = m_nHi;
    }
}

int BitLength(int nValue)
{
    int n = 0;
    while (nValue > 0) {
        nValue /= 2;
        ++n;
    }
    return n;
}

namespace {

void SetUpAxis(ScrollAxis& a, int axis, int view, int blocks, int dots)
{
    a = ScrollAxis{};
    a.m_nAxis = axis;
    a.m_nView = view;
    a.m_nBorder = kMapBorderBlocks;
    a.m_nCells = blocks + 2 * kMapBorderBlocks;
    a.m_nExtent = dots + 2 * kMapBorderBlocks * kBlockDots;
    a.m_nLo = kMapBorderBlocks * kBlockDots;
    a.m_nHi = (blocks + kMapBorderBlocks) * kBlockDots;
    if (a.m_nHi < 0) a.m_nHi = 0;
}

// A stage file's sizes are outside input: block counts are kept where the geometry
// cannot overflow, and a size in dots that disagrees with the block count (beyond it
// or negative) is taken from the blocks, so the map extent never runs past the cells.
int SaneBlocks(int blocks)
{
    if (blocks < 0) return 0;
    return blocks > kMaxStageBlocks ? kMaxStageBlocks : blocks;
}

int SaneDots(int dots, int blocks)
{
    return (dots < 0 || dots > blocks * kBlockDots) ? blocks * kBlockDots : dots;
}

} // namespace

void SetUpScrollAxes(ScrollAxis& x, ScrollAxis& y, const cStageData& stage)
{
    const int w = SaneBlocks(stage.m_nStageW);
    const int h = SaneBlocks(stage.m_nStageH);
    SetUpAxis(x, 0, 640, w, SaneDots(stage.m_nBoundX, w));
    SetUpAxis(y, 1, 480, h, SaneDots(stage.m_nBoundY, h));
    x.m_nShift = BitLength(w + 19);
    x.m_nPitch = 1 << x.m_nShift;
    y.m_nShift = 0;
    y.m_nPitch = h + 2 * kMapBorderBlocks;
    x.SetAutoScroll(stage.m_bAutoScrollX, stage.m_nAutoScrollX, stage.m_dSubSteps);
    y.SetAutoScroll(stage.m_bAutoScrollY, stage.m_nAutoScrollY, stage.m_dSubSteps);
    x.SetBounds(stage.m_nLimitLeft, stage.m_nLimitRight, stage.m_bLimitLeft, stage.m_bLimitRight);
    y.SetBounds(stage.m_nLimitTop, stage.m_nLimitBottom, stage.m_bLimitTop, stage.m_bLimitBottom);
}

void CentreScrollOn(ScrollAxis& axis, double dPos, int nSize)
{
    axis.m_dPos = dPos - axis.m_nView / 2 + nSize / 2;
    axis.Clamp();
}

} // namespace tv
