/*
 * Stores a character definition, brings older files up to date, fills it from a palette entry and
 * repairs what is out of range. Load reads the body, cell position, held item, switches,
 * conditions and flows, then migrates, inherits and validates; Save validates first and writes the
 * same parts in the same order. The inheritance switches tie the steps together, as each one
 * selects the copy at its own position in a table, so migration must line them up before they are
 * used. Palette references inside the flows are checked by a separate pass, and clone offsets are
 * worked out on request.
 */
#include "records/chara_def.h"

#include <algorithm>
#include <array>

#include "records/block_def.h"
#include "records/palette_refs.h"
#include "records/record_lists.h"

namespace tv {

void cCharaDef::Fields(cFieldVisitor& v, uint32_t version)
{
    v.U8(m_byInheritSource);
    v.I16(m_wInheritIndex);
    v.U8(m_byCondMode);
    v.U8(m_byCondLatch);
    v.U8(m_byDirection);
    v.U8(m_byCloneCount);
    v.I16(m_wCloneBaseX);
    v.I16(m_wCloneStepX);
    v.I16(m_wCloneBaseY);
    v.I16(m_wCloneStepY);
    v.U8(m_byCloneMirrorX);
    v.U8(m_byCloneMirrorY);
    v.I16(m_wGraphicIndex);
    v.U8(m_byGraphicKind);
    v.I16(m_wGraphicFrame);
    v.I16(m_wAnimeSet);
    v.U8(m_byZ);
    v.U8(m_byTransparent);
    v.I16(m_wCharaEffect);
    // Older files do not hold this byte. Reading it from them would shift every field after it, so
    // the version test must stay in step with Migrate, which supplies the value instead.
    if (version >= 196) v.U8(m_byCharaEffectMode);
    v.U8(m_byCharaEffectRepeat);
    v.I16(m_wDeathEffect);
    if (version >= 196) v.U8(m_byDeathEffectMode);
    v.U8(m_byMarkShow);
    v.I16(m_wMarkNo);
    v.U8(m_byKind);
    v.U8(m_byPlayerNo);
    v.U8(m_byGroup);
    v.U8(m_byCharaId);
    v.U8(m_byFlying);
    v.U8(m_byFixedFacing);
    v.U8(m_byInvincible);
    if (version >= 285) v.U8(m_byInvincibleTint);
    v.U8(m_byBlockChara);
    v.U8(m_byGiant);
    if (version >= 210) v.U8(m_byScrollSync);
    v.U8(m_bySightShape);
    v.U8(m_bySight);
    v.I32(m_nMaxHp);
    v.I32(m_nMaxSp);
    v.I16(m_wStop);
    if (version >= 201) v.U8(m_byHitRangeKind);
    v.I32(m_nPower);
    v.I8(m_byImpact);
    v.I16(m_wEffect);
    if (version >= 168) v.I32(m_nDefence);
    v.U8(m_byImpactResist);
    v.I32(m_nScore);
    v.U8(m_byFlag176);
    v.U8(m_byGroupActivate);
    v.I16(m_wActivateGroup);
    v.U8(m_byActiveRange);
    v.U8(m_byActivateMode);
    v.Str(m_strName);
}

void cCharaDef::SetDefaults()
{
    // Clearing comes first, as it would undo the values set below.
    Clear();
    m_nHeldItem = 0;
    m_vInheritFlags.assign(kCharaInheritGroups, 0);
    m_byKind = 1;
    m_byGroup = 1;
    m_byZ = 3;
    m_byCharaEffectRepeat = 1;
    m_nMaxHp = 10;
    m_nDefence = 0;
    m_byGraphicKind = 1;
    m_wGraphicIndex = 0;
    m_byGiant = 1;
    m_wStop = 10;
    m_byFixedFacing = 1;
    m_byFlag176 = 1;
}

// Puts a switch that is on at position p and moves the later ones up by one, keeping the list at
// its fixed length.
void InsertInheritFlag(std::vector<uint8_t>& flags, size_t p)
{
    // Padding first makes p a valid place to insert even when the file held a short list. With
    // such a list, the last entry cut off at the end is padding and not a stored switch.
    flags.resize(kCharaInheritGroups, 0);
    if (p >= kCharaInheritGroups) return;
    flags.insert(flags.begin() + static_cast<std::ptrdiff_t>(p), 1);
    flags.resize(kCharaInheritGroups);
}

void cCharaDef::Migrate(uint32_t fileVersion)
{
    // Version steps run from oldest to newest, and the insert positions depend on it, because each
    // is the place the switch had at that version. In a file before 168 the defence switch goes in
    // at 27, the insert at 24 moves it to 28 and the one at 21 to 29, its place in the copy table.
    // Another order would leave switches beside the wrong groups.
    if (fileVersion >= g_DataVersion) return;
    // Each field added later gets a switch that is on, so old files inherit it.
    if (fileVersion < 168) {
        m_nDefence = 0;
        InsertInheritFlag(m_vInheritFlags, 27);
    }
    // No switch is inserted for the two modes, since they are copied under the existing switches
    // of their effects, 13 and 14.
    if (fileVersion < 196) {
        m_byCharaEffectMode = 0;
        m_byDeathEffectMode = 0;
    }
    if (fileVersion < 201) {
        // The 0 also keeps such a file out of the renumbering below, which touches only kinds from
        // 2 up.
        m_byHitRangeKind = 0;
        InsertInheritFlag(m_vInheritFlags, 24);
    }
    // A range kind was added after the first; later kinds moved up by one.
    if (fileVersion < 206 && static_cast<int8_t>(m_byHitRangeKind) >= 2) ++m_byHitRangeKind;
    if (fileVersion < 210) {
        m_byScrollSync = 0;
        InsertInheritFlag(m_vInheritFlags, 21);
    }
    m_wGraphicIndex = MigrateShotChipGraphic(fileVersion, m_byGraphicKind, m_wGraphicIndex);
    // The tint shares switch 18 with m_byInvincible, so it needs a value but no new switch.
    if (fileVersion < 285) m_byInvincibleTint = 1;
}

void cCharaDef::Load(cRecordReader& reader)
{
    LoadBody(reader);
    LoadCellPosition(reader, m_wX, m_wY);
    reader.ReadBytes(&m_nHeldItem, 4);
    LoadSwitchesAndConds(reader, m_vInheritFlags, m_vConds);
    ReadFlowList(reader, m_vFlows);
    // After a failed read the record stays as far as it was filled, with no migration, inheritance
    // or repair.
    if (!reader.Ok()) return;
    if (ShouldPruneTestPlayFlows()) PruneTestPlayFlows(m_vFlows);
    // This must precede ApplyInheritance: with the switches of an old file not yet moved, the
    // copies would be taken from the wrong groups. Validation comes last so that inherited values
    // are checked as well.
    Migrate(reader.Version());
    ApplyInheritance();
    Validate();
}

void cCharaDef::Save(cRecordWriter& writer)
{
    // This works on the record itself, so saving also removes empty flows from the definition in
    // memory.
    Validate();
    SaveBody(writer);
    SaveCellPosition(writer, m_wX, m_wY);
    writer.WriteBytes(&m_nHeldItem, 4);
    SaveSwitchesAndConds(writer, m_vInheritFlags, m_vConds);
    SaveRecordList(writer, m_vFlows);
}

namespace {

using CharaGroupCopy = void (*)(cCharaDef&, const cCharaDef&);

// Works only where the target is called d and the source s, as in the table's functions.
#define TV_COPY(member) d.member = s.member

// One copy per inheritance group; the position is the number of its switch.
const std::array<CharaGroupCopy, kCharaInheritGroups> kCharaGroupCopies = {{
    [](cCharaDef& d, const cCharaDef& s) { TV_COPY(m_strName); },
    [](cCharaDef& d, const cCharaDef& s) { TV_COPY(m_byKind); TV_COPY(m_byPlayerNo); },
    [](cCharaDef& d, const cCharaDef& s) { TV_COPY(m_byGroup); },
    [](cCharaDef& d, const cCharaDef& s) { TV_COPY(m_byCharaId); },
    [](cCharaDef& d, const cCharaDef& s) {
        TV_COPY(m_vConds); TV_COPY(m_byCondMode); TV_COPY(m_byCondLatch);
    },
    [](cCharaDef& d, const cCharaDef& s) { TV_COPY(m_byDirection); },
    [](cCharaDef& d, const cCharaDef& s) { TV_COPY(m_byCloneCount); },
    [](cCharaDef& d, const cCharaDef& s) {
        TV_COPY(m_wCloneBaseX); TV_COPY(m_wCloneStepX); TV_COPY(m_byCloneMirrorX);
    },
    [](cCharaDef& d, const cCharaDef& s) {
        TV_COPY(m_wCloneBaseY); TV_COPY(m_wCloneStepY); TV_COPY(m_byCloneMirrorY);
    },
    [](cCharaDef& d, const cCharaDef& s) {
        TV_COPY(m_byGraphicKind); TV_COPY(m_wGraphicIndex); TV_COPY(m_wGraphicFrame);
    },
    [](cCharaDef& d, const cCharaDef& s) { TV_COPY(m_wAnimeSet); },
    [](cCharaDef& d, const cCharaDef& s) { TV_COPY(m_byZ); },
    [](cCharaDef& d, const cCharaDef& s) { TV_COPY(m_byTransparent); },
    [](cCharaDef& d, const cCharaDef& s) {
        // Members under one switch are copied together, so the effect cannot arrive without the
        // mode and repeat that go with it.
        TV_COPY(m_wCharaEffect); TV_COPY(m_byCharaEffectMode); TV_COPY(m_byCharaEffectRepeat);
    },
    [](cCharaDef& d, const cCharaDef& s) { TV_COPY(m_wDeathEffect); TV_COPY(m_byDeathEffectMode); },
    [](cCharaDef& d, const cCharaDef& s) { TV_COPY(m_byMarkShow); TV_COPY(m_wMarkNo); },
    [](cCharaDef& d, const cCharaDef& s) { TV_COPY(m_byFixedFacing); },
    [](cCharaDef& d, const cCharaDef& s) { TV_COPY(m_byFlying); },
    [](cCharaDef& d, const cCharaDef& s) { TV_COPY(m_byInvincible); TV_COPY(m_byInvincibleTint); },
    [](cCharaDef& d, const cCharaDef& s) { TV_COPY(m_byBlockChara); },
    [](cCharaDef& d, const cCharaDef& s) { TV_COPY(m_byGiant); },
    [](cCharaDef& d, const cCharaDef& s) { TV_COPY(m_byScrollSync); },
    [](cCharaDef& d, const cCharaDef& s) { TV_COPY(m_bySightShape); TV_COPY(m_bySight); },
    [](cCharaDef& d, const cCharaDef& s) { TV_COPY(m_nMaxHp); },
    [](cCharaDef& d, const cCharaDef& s) { TV_COPY(m_nMaxSp); },
    [](cCharaDef& d, const cCharaDef& s) { TV_COPY(m_byHitRangeKind); },
    [](cCharaDef& d, const cCharaDef& s) { TV_COPY(m_nPower); },
    [](cCharaDef& d, const cCharaDef& s) { TV_COPY(m_byImpact); },
    [](cCharaDef& d, const cCharaDef& s) { TV_COPY(m_wEffect); },
    [](cCharaDef& d, const cCharaDef& s) { TV_COPY(m_nDefence); },
    [](cCharaDef& d, const cCharaDef& s) { TV_COPY(m_byImpactResist); },
    [](cCharaDef& d, const cCharaDef& s) { TV_COPY(m_wStop); },
    [](cCharaDef& d, const cCharaDef& s) { TV_COPY(m_byActiveRange); TV_COPY(m_byActivateMode); },
    [](cCharaDef& d, const cCharaDef& s) { TV_COPY(m_byGroupActivate); TV_COPY(m_wActivateGroup); },
    [](cCharaDef& d, const cCharaDef& s) { TV_COPY(m_nScore); },
    [](cCharaDef& d, const cCharaDef& s) { TV_COPY(m_byFlag176); },
    [](cCharaDef& d, const cCharaDef& s) {
        // The source's list replaces the definition's own flows; the two are not merged. When the
        // source has none, one default flow is put in.
        TV_COPY(m_vFlows);
        if (d.m_vFlows.empty()) d.m_vFlows.emplace_back();
    },
}};

#undef TV_COPY

bool FlowIsEmpty(const cFlow& flow)
{
    // All six must be zero or empty. A flow with a single condition and no commands is therefore
    // kept.
    return flow.m_byId == 0 && flow.m_bySwitch == 0 && flow.m_byTrigger == 0 &&
           flow.m_vConds.empty() && flow.m_vKeyConds.empty() && flow.m_vCommands.empty();
}

double CloneOffset(int n, int facing, int16_t base, int16_t step, uint8_t mirror)
{
    // Clone 0 sits at the base itself. With base 16 and step 32, clone 2 is at 2 * 32 + 16 = 80,
    // or at -80 when facing is 1 and mirror is set, so the base is flipped along with the steps.
    const double offset = static_cast<double>(n) * step + base;
    return (facing == 1 && mirror) ? -offset : offset;
}

} // namespace

void cCharaDef::ApplyInheritance()
{
    if (m_wInheritIndex == 0 || m_byInheritSource == PALETTE_NONE) return;
    if (!IsPaletteNumber(m_byInheritSource)) return;   // names itself: nothing changes
    const cPaletteLists lists = PaletteLists(m_byInheritSource);
    if (!lists.pCharas || !IndexInRange(m_wInheritIndex, lists.pCharas->size())) {
        m_byInheritSource = PALETTE_NONE;
        return;
    }
    // No group copies the cell position, the held item or the inheritance fields, so those stay
    // the definition's own whatever is switched on.
    const cCharaDef& source = (*lists.pCharas)[static_cast<size_t>(m_wInheritIndex)];
    if (&source == this) return;
    const size_t groups = std::min(m_vInheritFlags.size(), kCharaGroupCopies.size());
    for (size_t i = 0; i < groups; ++i) {
        if (m_vInheritFlags[i]) kCharaGroupCopies[i](*this, source);
    }
}

void cCharaDef::Validate()
{
    if (IsPaletteNumber(m_byInheritSource) &&
        !IndexInRange(m_wInheritIndex, PaletteCharaCount(m_byInheritSource))) {
        m_byInheritSource = PALETTE_NONE;
        m_wInheritIndex = 0;
    }
    // Database indices are checked only once the database is in memory.
    const cCommandLimits* limits = GetCommandLimits();
    if (limits && m_byGraphicKind == 4) RepairBitmapIndex(m_wGraphicIndex, *limits);
    // The byte is judged as signed: 0 and stored values from 128 up become 1, so 200, read as -56,
    // is reset while 127 stays.
    if (static_cast<int8_t>(m_byGiant) <= 0) m_byGiant = 1;
    if (limits) {
        RepairDbIndex(m_wAnimeSet, "its animation set", *limits, DbList::AnimeSet);
        RepairDbIndex(m_wCharaEffect, "its character effect", *limits, DbList::CharaEffect);
        RepairDbIndex(m_wDeathEffect, "its death effect", *limits, DbList::CharaEffect);
        RepairDbIndex(m_wEffect, "its effect", *limits, DbList::Effect);
    }
    // Done after inheritance in Load, so a kind taken from the palette also clears these two.
    if (m_byKind == 0) {
        m_byBlockChara = 0;
        m_byCloneCount = 0;
    }
    // The index moves on only when a flow is kept, because an erase brings the next flow to the
    // same position. Each flow is validated before the test, so emptiness is judged on its
    // repaired state.
    for (size_t i = 0; i < m_vFlows.size();) {
        m_vFlows[i].Validate();
        if (FlowIsEmpty(m_vFlows[i])) {
            m_vFlows.erase(m_vFlows.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
}

// Load and Save do not run this pass; it is for a caller to start once the palettes it should
// check against are in place.
void cCharaDef::ValidatePalette()
{
    // The counts are taken once, so all flows are checked against the same palette sizes.
    const cPaletteCounts counts = CurrentPaletteCounts();
    for (size_t i = 0; i < m_vFlows.size(); ++i) {
        // Lives for one pass of the loop, so a repair made inside is reported under this flow's
        // number.
        cRepairSite site(cFlow::kRepairSiteName, i + cFlow::kRepairSiteFirst);
        m_vFlows[i].ValidatePalette(counts);
    }
}

double cCharaDef::CloneOffsetX(int n, int facing) const
{
    return CloneOffset(n, facing, m_wCloneBaseX, m_wCloneStepX, m_byCloneMirrorX);
}

// The vertical offset is flipped by the same facing value as the horizontal one, but under its own
// mirror switch, so either axis can be mirrored alone.
double cCharaDef::CloneOffsetY(int n, int facing) const
{
    return CloneOffset(n, facing, m_wCloneBaseY, m_wCloneStepY, m_byCloneMirrorY);
}

} // namespace tv
