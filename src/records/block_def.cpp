/*
 * Stores a block definition, fills it from a palette entry and repairs its references. The body
 * goes through Fields, while cell position, inheritance switches and conditions follow it through
 * helpers that read and write in the same order. After a good read, Load migrates the graphic
 * number, copies the switched groups from the palette and validates the result, in that order. The
 * inheritance therefore needs the palette lists to be available when a block is loaded.
 */
#include "records/block_def.h"

#include <algorithm>
#include <array>

#include "records/palette_refs.h"
#include "records/record_lists.h"

namespace tv {

void cBlockDef::Fields(cFieldVisitor& v, uint32_t)
{
    v.U8(m_byInheritSource);
    v.I16(m_wInheritIndex);
    v.U8(m_byCondMode);
    v.U8(m_byCondLatch);
    v.I16(m_wGraphicIndex);
    v.U8(m_byGraphicKind);
    v.I16(m_wGraphicFrame);
    v.U8(m_byFront);
    v.U8(m_byHidden);
    v.U8(m_byMarkShow);
    v.I16(m_wMark);
    v.U8(m_byHit);
    v.I8(m_byPassGroup);
    v.U8(m_byFloorEffect);
    v.I32(m_nFloorValue);
    v.U8(m_byItemSource);
    v.I16(m_wItemIndex);
    v.U8(m_byNoSummon);
    v.Str(m_strName);
}

void cBlockDef::SetDefaults()
{
    Clear();
    m_byHit = 1;
    m_vInheritFlags.assign(kBlockInheritGroups, 0);
    m_byPassGroup = -1;
    m_wGraphicIndex = 0;
}

int16_t MigrateShotChipGraphic(uint32_t fileVersion, uint8_t graphicKind, int16_t graphicIndex)
{
    if (fileVersion >= 219 || graphicKind != 3) return graphicIndex;
    // The sum is made in 32 bits, so 32767 + 1 cannot wrap before the cap. Index 5 becomes 6, 118
    // becomes 119, and 119 stays 119.
    const int32_t moved = graphicIndex + 1;
    return static_cast<int16_t>(moved > 119 ? 119 : moved);
}

bool ReadCondList(cRecordReader& reader, std::vector<cCond>& conds)
{
    return LoadRecordListRefill(reader, conds);
}

void LoadCellPosition(cRecordReader& reader, int16_t& x, int16_t& y)
{
    reader.ReadBytes(&x, 2);
    reader.ReadBytes(&y, 2);
}

void SaveCellPosition(cRecordWriter& writer, int16_t& x, int16_t& y)
{
    writer.WriteBytes(&x, 2);
    writer.WriteBytes(&y, 2);
}

void LoadSwitchesAndConds(cRecordReader& reader, std::vector<uint8_t>& switches, std::vector<cCond>& conds)
{
    LoadPlainList(reader, switches);
    // The result is dropped here; a caller learns of a failed read from reader.Ok().
    ReadCondList(reader, conds);
}

void SaveSwitchesAndConds(cRecordWriter& writer, std::vector<uint8_t>& switches, std::vector<cCond>& conds)
{
    SavePlainList(writer, switches);
    SaveRecordList(writer, conds);
}

void cBlockDef::Load(cRecordReader& reader)
{
    LoadBody(reader);
    LoadCellPosition(reader, m_wX, m_wY);
    LoadSwitchesAndConds(reader, m_vInheritFlags, m_vConds);
    if (!reader.Ok()) return;
    // Migration must see the number this file stored. After inheritance the index may be the
    // palette entry's, which this file's version says nothing about.
    m_wGraphicIndex = MigrateShotChipGraphic(reader.Version(), m_byGraphicKind, m_wGraphicIndex);
    ApplyInheritance();
    Validate();
}

void cBlockDef::Save(cRecordWriter& writer)
{
    // Saving can change the block in memory too, since the repairs are made on the record itself.
    Validate();
    SaveBody(writer);
    SaveCellPosition(writer, m_wX, m_wY);
    SaveSwitchesAndConds(writer, m_vInheritFlags, m_vConds);
}

namespace {

using BlockGroupCopy = void (*)(cBlockDef&, const cBlockDef&);

// One copy per inheritance group; the position is the number of its switch.
const std::array<BlockGroupCopy, kBlockInheritGroups> kBlockGroupCopies = {{
    [](cBlockDef& d, const cBlockDef& s) { d.m_strName = s.m_strName; },
    [](cBlockDef& d, const cBlockDef& s) {
        d.m_vConds = s.m_vConds;
        d.m_byCondMode = s.m_byCondMode;
        d.m_byCondLatch = s.m_byCondLatch;
    },
    [](cBlockDef& d, const cBlockDef& s) {
        d.m_byGraphicKind = s.m_byGraphicKind;
        d.m_wGraphicIndex = s.m_wGraphicIndex;
        d.m_wGraphicFrame = s.m_wGraphicFrame;
    },
    [](cBlockDef& d, const cBlockDef& s) { d.m_byFront = s.m_byFront; },
    [](cBlockDef& d, const cBlockDef& s) { d.m_byHidden = s.m_byHidden; },
    [](cBlockDef& d, const cBlockDef& s) {
        d.m_byMarkShow = s.m_byMarkShow;
        d.m_wMark = s.m_wMark;
    },
    [](cBlockDef& d, const cBlockDef& s) { d.m_byHit = s.m_byHit; },
    [](cBlockDef& d, const cBlockDef& s) { d.m_byPassGroup = s.m_byPassGroup; },
    [](cBlockDef& d, const cBlockDef& s) {
        d.m_byFloorEffect = s.m_byFloorEffect;
        d.m_nFloorValue = s.m_nFloorValue;
    },
    [](cBlockDef& d, const cBlockDef& s) {
        d.m_byItemSource = s.m_byItemSource;
        d.m_wItemIndex = s.m_wItemIndex;
    },
    [](cBlockDef& d, const cBlockDef& s) { d.m_byNoSummon = s.m_byNoSummon; },
}};

} // namespace

void cBlockDef::ApplyInheritance()
{
    if (m_wInheritIndex == 0 || m_byInheritSource == PALETTE_NONE) return;
    // Any other palette number names the definition itself: nothing changes.
    if (!IsPaletteNumber(m_byInheritSource)) return;
    const cPaletteLists lists = PaletteLists(m_byInheritSource);
    if (!lists.pBlocks || !IndexInRange(m_wInheritIndex, lists.pBlocks->size())) {
        // The block keeps its own values, and the index is left as it was.
        m_byInheritSource = PALETTE_NONE;
        return;
    }
    // Only what the source holds at this moment is copied; the source's own inheritance is not
    // followed here.
    const cBlockDef& source = (*lists.pBlocks)[static_cast<size_t>(m_wInheritIndex)];
    if (&source == this) return;
    // The switch list comes from the file and may have another length than the table. Switches
    // that are absent count as off and surplus ones are ignored.
    const size_t groups = std::min(m_vInheritFlags.size(), kBlockGroupCopies.size());
    for (size_t i = 0; i < groups; ++i) {
        if (m_vInheritFlags[i]) kBlockGroupCopies[i](*this, source);
    }
}

void cBlockDef::Validate()
{
    // The whole reference is reset here, index included, where ApplyInheritance cancels the source
    // alone.
    if (IsPaletteNumber(m_byInheritSource) &&
        !IndexInRange(m_wInheritIndex, PaletteBlockCount(m_byInheritSource))) {
        m_byInheritSource = PALETTE_NONE;
        m_wInheritIndex = 0;
    }
    // A block drawn from a bitmap the list does not hold is repaired first, so that
    // a block repaired to entry 0 (no graphic) is the empty block it then stands for
    // whenever it is checked again.
    const cCommandLimits* limits = GetCommandLimits();
    // Without limits the bitmap index is left unchecked, so a later Validate can still alter it.
    if (limits && m_byGraphicKind == 4 && m_wGraphicIndex != 0) RepairBitmapIndex(m_wGraphicIndex, *limits);
    // SetDefaults pairs graphic 0 with m_byHit 1, so a block left at its defaults becomes passable
    // the first time it is validated.
    if (m_wGraphicIndex == 0) {
        m_byHit = 0;
        m_byNoSummon = 0;
    }
}

// Validate does not include this check, and neither Load nor Save runs it, so a caller that needs
// the item reference checked must ask for it.
void cBlockDef::ValidateItemRef()
{
    if (IsPaletteNumber(m_byItemSource) &&
        !IndexInRange(m_wItemIndex, PaletteItemCount(m_byItemSource))) {
        m_byItemSource = PALETTE_NONE;
        m_wItemIndex = 0;
    }
}

} // namespace tv
