/*
 * Describes three stage records to a field visitor and holds the arithmetic for two of them: the
 * out-of-view test and the auto-scroll step. The order of visits in each Fields() is the file
 * layout, so fields may not be reordered, and version tests keep older layouts readable. Reading
 * and resizing the background list share one default layer, so new entries start out alike.
 */
#include "records/stage_sub.h"

#include <cmath>

#include "records/record_lists.h"

namespace tv {

void cStageBlock::Fields(cFieldVisitor& v, uint32_t version)
{
    v.I32(m_bOutLeft);
    // In older files these three switches are not visited, so they stay as they were before the
    // call.
    if (version >= 125) {
        v.I32(m_bOutRight);
        v.I32(m_bOutTop);
        v.I32(m_bOutBottom);
    }
    v.I32(m_nOutLeft);
    v.I32(m_nOutRight);
    v.I32(m_nOutTop);
    v.I32(m_nOutBottom);
}

void cStageBlock::Set(int32_t outLeft, int32_t outRight, int32_t outTop, int32_t outBottom,
                      int32_t marginLeft, int32_t marginRight, int32_t marginTop,
                      int32_t marginBottom)
{
    m_bOutLeft = outLeft;
    m_bOutRight = outRight;
    m_bOutTop = outTop;
    m_bOutBottom = outBottom;
    m_nOutLeft = marginLeft;
    m_nOutRight = marginRight;
    m_nOutTop = marginTop;
    m_nOutBottom = marginBottom;
}

bool cStageBlock::IsOut(double viewX, double viewY, double left, double top, double right,
                        double bottom, int32_t boundX, int32_t boundY) const
{
    // The view edges are truncated to whole dots before the compare, as the play
    // code has always done; margins are whole blocks.
    auto edge = [](double value) { return static_cast<double>(static_cast<int64_t>(value)); };
    // With viewX 100 and a left margin of 2 the edge is 100 - 64 = 36, so an object whose right
    // edge is 36 or less is out. A right margin of 2 puts the other edge at 100 + 640 + 64 = 804.
    if (m_bOutLeft && edge(viewX - 32.0 * m_nOutLeft) >= right) return true;
    if (m_bOutRight && left >= edge(viewX + 640.0 + 32.0 * m_nOutRight)) return true;
    if (m_bOutTop && edge(viewY - 32.0 * m_nOutTop) >= bottom) return true;
    if (m_bOutBottom && top >= edge(viewY + 480.0 + 32.0 * m_nOutBottom)) return true;
    // The stage bounds apply whatever the switches say: a boundX of 360 gives a limit of 999, and
    // touching it already counts as out.
    const double limitX = 640.0 + boundX - 1.0;
    const double limitY = 640.0 + boundY - 1.0;
    return left <= 0 || right >= limitX || top <= 0 || bottom >= limitY;
}

void cStageBackground::Fields(cFieldVisitor& v, uint32_t version)
{
    if (version >= 62) v.I32(m_bShown);
    v.I32(m_bFillColor);
    v.I32(m_nFillColor);
    v.I32(m_nLayer);
    if (version >= 61) {
        v.F64(m_dScrollX);
        v.F64(m_dScrollY);
        v.I32(m_bAutoScrollX);
        v.I32(m_bAutoScrollY);
    }
    if (version >= 62) {
        v.F64(m_dOffsetX);
        v.F64(m_dOffsetY);
    } else {
        // Two words of the early layout that nothing reads any more.
        v.Skip32();
        v.Skip32();
    }
    v.Str(m_strFile);
}

void cStageBackground::SetDefaults()
{
    // Must come first, or it would undo the values set below.
    Clear();
    m_bShown = 1;
    m_nFillColor = 16;
    m_dScrollX = 0.1;
    m_dScrollY = 0.1;
}

namespace {

// Steps the offset back and wraps it: offset 5, speed 8, size 640 gives -3, then 637. A negative
// speed moves forward: 636 with speed -8 gives 644, then 4.
double WrapOffset(double offset, double speed, int32_t size)
{
    if (size <= 0) return 0;
    const double span = size;
    double next = std::fmod(offset - speed, span);
    // A NaN or infinite input ends up here; without the test the NaN would stay in the offset on
    // each later frame.
    if (std::isnan(next)) return 0;
    if (next < 0) next += span;
    if (next >= span) next = 0;   // -tiny + span rounds up to span
    return next;
}

} // namespace

void cStageBackground::AdvanceOffsets(int32_t pictureWidth, int32_t pictureHeight)
{
    if (m_bAutoScrollX) m_dOffsetX = WrapOffset(m_dOffsetX, m_dScrollX, pictureWidth);
    if (m_bAutoScrollY) m_dOffsetY = WrapOffset(m_dOffsetY, m_dScrollY, pictureHeight);
}

void cVarName::Fields(cFieldVisitor& v, uint32_t)
{
    v.Str(m_strName);
}

namespace {

cStageBackground DefaultBackground()
{
    cStageBackground layer;
    layer.SetDefaults();
    return layer;
}

} // namespace

bool ReadStageBackgrounds(std::vector<cStageBackground>& list, cRecordReader& reader)
{
    return LoadRecordListRefill(reader, list, DefaultBackground());
}

bool ReadVarNames(std::vector<cVarName>& list, cRecordReader& reader)
{
    return LoadRecordListRefill(reader, list, cVarName());
}

void ResizeStageBackgrounds(std::vector<cStageBackground>& list, size_t n)
{
    // Only added entries copy the default layer; those kept are unchanged.
    list.resize(n, DefaultBackground());
}

} // namespace tv
