/*
 * Loads, saves and repairs item definitions and fills them from another palette entry where they
 * inherit. After a complete read, the graphic is migrated, the switched groups are copied from the
 * source, and validation comes last so that copied values are checked too. Palette indices inside
 * the commands are checked by a separate pass.
 */
#include "records/item_def.h"

#include <algorithm>
#include <array>

#include "records/block_def.h"
#include "records/palette_refs.h"
#include "records/record_lists.h"

namespace tv {

void cItemDef::Fields(cFieldVisitor& v, uint32_t)
{
    v.U8(m_byInheritSource);
    v.I16(m_wInheritIndex);
    v.U8(m_byCondMode);
    v.U8(m_byCondLatch);
    v.I16(m_wOffsetX);
    v.I16(m_wOffsetY);
    v.I16(m_wGraphicIndex);
    v.U8(m_byGraphicKind);
    v.I16(m_wGraphicFrame);
    v.U8(m_byZ);
    v.U8(m_byHidden);
    v.U8(m_byMarkShow);
    v.I16(m_wMark);
    // Stored the other way round from how they are held.
    v.U8(m_byGetDisplay);
    v.U8(m_byTakeRule);
    v.U8(m_byGiant);
    v.I16(m_wSound);
    v.Str(m_strName);
}

void cItemDef::SetDefaults()
{
    Clear();
    // One switch per inheritance group, all off, so a new item copies nothing.
    m_vInheritFlags.assign(kItemInheritGroups, 0);
    m_byGraphicKind = 2;
    m_wGraphicIndex = 0;
    m_byGetDisplay = 1;
    m_byGiant = 1;
    m_byZ = 6;
}

void cItemDef::Load(cRecordReader& reader)
{
    LoadBody(reader);
    LoadCellPosition(reader, m_wX, m_wY);
    LoadSwitchesAndConds(reader, m_vInheritFlags, m_vConds);
    ReadCommandList(reader, m_vCommands);
    // Covers all the reads above, including the command list whose result is not tested.
    if (!reader.Ok()) return;
    // Done before inheritance so that it converts the item's own stored graphic; an inherited
    // graphic replaces it afterwards.
    m_wGraphicIndex = MigrateShotChipGraphic(reader.Version(), m_byGraphicKind, m_wGraphicIndex);
    ApplyInheritance();
    Validate();
}

void cItemDef::Save(cRecordWriter& writer)
{
    Validate();
    SaveBody(writer);
    SaveCellPosition(writer, m_wX, m_wY);
    SaveSwitchesAndConds(writer, m_vInheritFlags, m_vConds);
    SaveRecordList(writer, m_vCommands);
}

namespace {

using ItemGroupCopy = void (*)(cItemDef&, const cItemDef&);

// One copy per inheritance group; the position is the number of its switch.
const std::array<ItemGroupCopy, kItemInheritGroups> kItemGroupCopies = {{
    [](cItemDef& d, const cItemDef& s) { d.m_strName = s.m_strName; },
    [](cItemDef& d, const cItemDef& s) {
        // The conditions travel with their mode and latch, so an inherited list keeps the way it
        // is evaluated.
        d.m_vConds = s.m_vConds;
        d.m_byCondMode = s.m_byCondMode;
        d.m_byCondLatch = s.m_byCondLatch;
    },
    [](cItemDef& d, const cItemDef& s) { d.m_wOffsetX = s.m_wOffsetX; },
    [](cItemDef& d, const cItemDef& s) { d.m_wOffsetY = s.m_wOffsetY; },
    [](cItemDef& d, const cItemDef& s) {
        // Kind, index and frame stay together because the kind decides what the index refers to;
        // kind 4, for instance, means a bitmap.
        d.m_byGraphicKind = s.m_byGraphicKind;
        d.m_wGraphicIndex = s.m_wGraphicIndex;
        d.m_wGraphicFrame = s.m_wGraphicFrame;
    },
    [](cItemDef& d, const cItemDef& s) { d.m_byZ = s.m_byZ; },
    [](cItemDef& d, const cItemDef& s) { d.m_byHidden = s.m_byHidden; },
    [](cItemDef& d, const cItemDef& s) {
        d.m_byMarkShow = s.m_byMarkShow;
        d.m_wMark = s.m_wMark;
    },
    [](cItemDef& d, const cItemDef& s) { d.m_byGiant = s.m_byGiant; },
    [](cItemDef& d, const cItemDef& s) { d.m_byTakeRule = s.m_byTakeRule; },
    [](cItemDef& d, const cItemDef& s) { d.m_byGetDisplay = s.m_byGetDisplay; },
    [](cItemDef& d, const cItemDef& s) { d.m_wSound = s.m_wSound; },
    [](cItemDef& d, const cItemDef& s) { d.m_vCommands = s.m_vCommands; },
}};

} // namespace

void cItemDef::ApplyInheritance()
{
    // Index 0 means no inheritance here, although GetItemDef accepts it as an ordinary entry.
    if (m_wInheritIndex == 0 || m_byInheritSource == PALETTE_NONE) return;
    if (!IsPaletteNumber(m_byInheritSource)) return;   // names itself: nothing changes
    const cPaletteLists lists = PaletteLists(m_byInheritSource);
    if (!lists.pItems || !IndexInRange(m_wInheritIndex, lists.pItems->size())) {
        // The item keeps its own values when the source does not exist.
        m_byInheritSource = PALETTE_NONE;
        return;
    }
    const cItemDef& source = (*lists.pItems)[static_cast<size_t>(m_wInheritIndex)];
    if (&source == this) return;
    // The switch list may be shorter than the table: with 10 switches only groups 0 to 9 can be
    // copied.
    const size_t groups = std::min(m_vInheritFlags.size(), kItemGroupCopies.size());
    for (size_t i = 0; i < groups; ++i) {
        // Copies the source as it stands now. Its own reference is not followed, so a chain
        // depends on the source having been resolved earlier.
        if (m_vInheritFlags[i]) kItemGroupCopies[i](*this, source);
    }
}

void cItemDef::Validate()
{
    if (IsPaletteNumber(m_byInheritSource) &&
        !IndexInRange(m_wInheritIndex, PaletteItemCount(m_byInheritSource))) {
        m_byInheritSource = PALETTE_NONE;
        m_wInheritIndex = 0;
    }
    // Read as signed, so 0 and everything from 128 up become 1; 200, for example, counts as -56.
    if (static_cast<int8_t>(m_byGiant) <= 0) m_byGiant = 1;
    // The sound index is checked only once the database is in memory.
    if (const cCommandLimits* limits = GetCommandLimits()) {
        RepairDbIndex(m_wSound, "its sound", *limits, DbList::Sound);
        // Drawn from the bitmap it names, which must be there.
        if (m_byGraphicKind == 4) RepairBitmapIndex(m_wGraphicIndex, *limits);
    }
    for (cFlowCommand& command : m_vCommands) command.Validate();
}

void cItemDef::ValidatePalette()
{
    const cPaletteCounts counts = CurrentPaletteCounts();
    for (size_t i = 0; i < m_vCommands.size(); ++i) {
        cRepairSite site(cFlowCommand::kRepairSiteName, i + cFlowCommand::kRepairSiteFirst);
        m_vCommands[i].ValidatePalette(counts);
    }
}

const cItemDef* GetItemDef(int kind, int16_t index)
{
    // Compared before the cast to 8 bits, which would turn 256 into 0.
    if (kind != PALETTE_COMMON && kind != PALETTE_STAGE) return nullptr;
    const cPaletteLists lists = PaletteLists(static_cast<uint8_t>(kind));
    if (!lists.pItems || !IndexInRange(index, lists.pItems->size())) return nullptr;
    // Points into the palette's own list, so it must not be held across a change to that list.
    return &(*lists.pItems)[static_cast<size_t>(index)];
}

} // namespace tv
