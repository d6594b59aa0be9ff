#pragma once
// The small records a stage embeds or lists: the rule that removes objects which
// leave the view, one background layer, and the editor's name of one stage variable.
#include <cstdint>
#include <string>
#include <vector>

#include "records/data_record.h"

namespace tv {

// Removal of objects beyond the view: four side switches, then four margins in
// blocks (32 dots) in the same order. Files before 125 hold only the left switch.
class cStageBlock : public cTypedRecord<cStageBlock> {
public:
    int32_t m_bOutLeft = 0;
    int32_t m_bOutRight = 0;
    int32_t m_bOutTop = 0;
    int32_t m_bOutBottom = 0;
    int32_t m_nOutLeft = 0;
    int32_t m_nOutRight = 0;
    int32_t m_nOutTop = 0;
    int32_t m_nOutBottom = 0;

    void Fields(cFieldVisitor& v, uint32_t version) override;

    // The eight members in member order.
    void Set(int32_t outLeft, int32_t outRight, int32_t outTop, int32_t outBottom,
             int32_t marginLeft, int32_t marginRight, int32_t marginTop, int32_t marginBottom);

    bool AnySide() const { return m_bOutLeft || m_bOutRight || m_bOutTop || m_bOutBottom; }

    // Whether an object whose edges (dots) are given is out: beyond a switched side
    // of the 640 x 480 view at (viewX, viewY) by more than that side's margin, or at
    // the stage's coordinate bounds (640 + the stage's bound values) on any side.
    // Active objects are never out; that test is the caller's.
    bool IsOut(double viewX, double viewY, double left, double top, double right,
               double bottom, int32_t boundX, int32_t boundY) const;
};

// One background layer: a plain fill or a tiled picture, with parallax factors or
// auto-scroll speeds.
class cStageBackground : public cTypedRecord<cStageBackground> {
public:
    int32_t m_bShown = 1;
    int32_t m_bFillColor = 0;
    int32_t m_nFillColor = 16;
    int32_t m_nLayer = 0;            // 0 behind the stage, 1 in front of the objects
    double m_dScrollX = 0.1;
    double m_dScrollY = 0.1;
    int32_t m_bAutoScrollX = 0;
    int32_t m_bAutoScrollY = 0;
    std::string m_strFile;
    double m_dOffsetX = 0;           // running offsets of auto-scrolled layers
    double m_dOffsetY = 0;

    void Fields(cFieldVisitor& v, uint32_t version) override;

    // The element new list entries copy: cleared, then shown, colour 16, factors 0.1.
    void SetDefaults();

    // One frame of auto-scroll: each auto-scrolled offset moves back by its speed
    // and wraps into [0, picture size); a picture size of 0 or less holds it at 0.
    void AdvanceOffsets(int32_t pictureWidth, int32_t pictureHeight);
};

// The editor's name of one stage variable.
class cVarName : public cTypedRecord<cVarName> {
public:
    std::string m_strName;

    void Fields(cFieldVisitor& v, uint32_t version) override;
};

// u32 count, the list emptied and filled with that many default layers, each loaded.
bool ReadStageBackgrounds(std::vector<cStageBackground>& list, cRecordReader& reader);
// u32 count, the list emptied and filled with that many empty names, each loaded.
bool ReadVarNames(std::vector<cVarName>& list, cRecordReader& reader);
// The list made n long; new layers are default layers.
void ResizeStageBackgrounds(std::vector<cStageBackground>& list, size_t n);

} // namespace tv
