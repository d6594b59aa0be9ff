/*
 * Reads, repairs and writes one stage. Load takes the settings through Fields, then the lists in
 * file order, then runs Migrate for older versions and Normalise, which bounds or replaces values
 * play cannot use. Both ways of saving normalise this stage first and share SaveParts, which
 * mirrors the order of Load. While definitions are loaded, checked or written, a cPaletteScope
 * offers this stage's own palettes, since definitions may inherit from them. The sub-step values
 * are stored as well, but SetSpeedLevel derives them afresh from the speed level and base gravity.
 */
#include "records/stage_data.h"

#include <algorithm>
#include <cmath>

#include "records/command_limits.h"
#include "records/record_lists.h"
#include "kernel/helpers.h"
#include "kernel/int32.h"
#include "kernel/log.h"

namespace tv {

cStageData::cStageData()
{
    Reset();
}

// The order of the calls is the file layout: a line moved, or added without a version test, shifts
// all values after it. A value skipped for an older version gets its setting from Migrate, so each
// version test here needs a matching one there.
void cStageData::Fields(cFieldVisitor& v, uint32_t version)
{
    v.Str(m_strStageText);
    v.I32(m_nStageW);
    v.I32(m_nStageExtra1);
    v.I32(m_nStageExtra2);
    v.I32(m_nStageH);
    v.I32(m_bLimitLeft);
    v.I32(m_bLimitRight);
    v.I32(m_bLimitTop);
    v.I32(m_bLimitBottom);
    v.I32(m_nLimitLeft);
    v.I32(m_nLimitRight);
    v.I32(m_nLimitTop);
    v.I32(m_nLimitBottom);
    v.I32(m_nFps);
    v.I32(m_bTimeLimit);
    v.I32(m_nTimeLimit);
    v.I32(m_nTimeWarning);
    v.I32(m_bAutoScrollX);
    v.I32(m_bAutoScrollY);
    v.I32(m_nAutoScrollX);
    v.I32(m_nAutoScrollY);
    v.F64(m_dBaseGravity);
    v.I32(m_nSpeedLevel);
    v.I32(m_nAttackLevel);
    v.I32(m_nBgm);
    if (version >= 166) v.I32(m_nBgmValue);
    if (version >= 199) v.I32(m_bBgmKeep);
    v.I32(m_bLayers);
    v.I32(m_bCarryIn);
    v.I32(m_bCarryOut);
    if (version >= 183) v.I32(m_bShowStatus);
    if (version >= 184) v.I32(m_bQuickStageOver);
    v.I32(m_bShowStartCaption);
    if (version >= 225) v.I32(m_bShowStartMark);
    v.I32(m_bShowClear);
    v.I32(m_bShowGameOver);
    // The two groups are interleaved with values that all versions store. A version 160 file, for
    // example, has the flying character boxes but no block boxes, so its hero sizes begin at
    // m_nHeroCharaW.
    const bool blockBoxes = version >= 200;
    const bool flyAreas = version >= 155;
    if (blockBoxes) {
        v.I32(m_nHeroBlockW);
        v.I32(m_nHeroBlockH);
        v.I32(m_nHeroFlyBlockW);
        v.I32(m_nHeroFlyBlockH);
    }
    v.I32(m_nHeroCharaW);
    v.I32(m_nHeroCharaH);
    if (flyAreas) {
        v.I32(m_nHeroFlyCharaW);
        v.I32(m_nHeroFlyCharaH);
    }
    v.I32(m_nHeroShotHitW);
    v.I32(m_nHeroShotHitH);
    v.I32(m_nHeroItemW);
    v.I32(m_nHeroItemH);
    if (blockBoxes) {
        v.I32(m_bHeroBlockBottom);
        v.I32(m_bHeroFlyBlockBottom);
    }
    if (flyAreas) {
        v.I32(m_bHeroCharaBottom);
        v.I32(m_bHeroFlyCharaBottom);
    }
    if (blockBoxes) v.I32(m_nShowBlockArea);
    v.I32(m_nShowCharaArea);
    v.I32(m_nShowShotArea);
    v.I32(m_nShowItemArea);
    if (blockBoxes) v.I32(m_nBlockAreaColor);
    v.I32(m_nCharaAreaColor);
    v.I32(m_nShotAreaColor);
    v.I32(m_nItemAreaColor);
    if (blockBoxes) {
        v.I32(m_nCharaBlockW);
        v.I32(m_nCharaBlockH);
        v.I32(m_nCharaFlyBlockW);
        v.I32(m_nCharaFlyBlockH);
    }
    v.I32(m_nCharaCharaW);
    v.I32(m_nCharaCharaH);
    if (flyAreas) {
        v.I32(m_nCharaFlyCharaW);
        v.I32(m_nCharaFlyCharaH);
    }
    v.I32(m_nCharaShotHitW);
    v.I32(m_nCharaShotHitH);
    if (blockBoxes) {
        v.I32(m_bCharaBlockBottom);
        v.I32(m_bCharaFlyBlockBottom);
    }
    if (flyAreas) {
        v.I32(m_bCharaCharaBottom);
        v.I32(m_bCharaFlyCharaBottom);
    }
    v.I32(m_nItemW);
    v.I32(m_nItemH);
    v.I32(m_nHeroShotW);
    v.I32(m_nHeroShotH);
    v.I32(m_nShotExtra1);
    v.I32(m_nShotExtra2);
    v.I32(m_nCharaShotW);
    v.I32(m_nCharaShotH);
    v.I32(m_nShotExtra3);
    v.I32(m_nShotExtra4);
    v.I32(m_nShotExtra5);
    v.I32(m_nBoundX);
    v.I32(m_nBoundY);
    v.I32(m_nSubSteps);
    v.F64(m_dSubSteps);
    v.F64(m_dSubSteps2);
    v.F64(m_dSpeedLimitFrame);
    v.F64(m_dGravity);
    v.F64(m_dSpeedLimit);
    v.I32(m_nSubSteps8);
    v.I32(m_bAttackActiveOnly);
    v.I32(m_nHeroHitGap);
    v.I32(m_nHeroInvincible);
    v.I32(m_nCharaHitGap);
    v.I32(m_nCharaInvincible);
}

// Sets the speed level and base gravity but does not derive the sub-step values from them;
// SetSpeedLevel, normally reached through Normalise, has to run before play uses those. The
// palettes hold just the reserved entry 0 until Normalise adds a second.
void cStageData::Reset()
{
    Clear();
    m_Blocks.clear();
    m_Charas.clear();
    m_Items.clear();
    m_PaletteBlocks.resize(1);
    m_PaletteCharas.resize(1);
    m_PaletteItems.resize(1);

    m_nFps = 60;
    m_nTimeLimit = 200;
    m_nTimeWarning = 20;
    m_dBaseGravity = 0.4;
    m_nSpeedLevel = 10;
    m_bLayers = 1;
    m_bShowStatus = 1;
    m_bShowStartMark = 1;
    m_bShowClear = 1;
    m_bShowGameOver = 1;
    m_bAttackActiveOnly = 1;
    m_nHeroHitGap = 30;
    m_nCharaHitGap = 30;

    m_Backgrounds.clear();
    ResizeStageBackgrounds(m_Backgrounds, 1);
    m_Backgrounds[0].m_bFillColor = 1;
    m_ResultLines.assign(5, 1);

    m_OutChara.Set(0, 0, 0, 0, 0, 0, 0, 0);
    m_OutBlockChara.Set(0, 0, 0, 0, 0, 0, 0, 0);
    m_OutItem.Set(0, 0, 0, 0, 0, 0, 0, 0);
    m_OutShotOwn.Set(1, 1, 1, 1, 0, 0, 0, 0);
    m_OutShotOther.Set(1, 1, 1, 1, 10, 10, 10, 10);

    SetDefaultSizes();
    m_nShotExtra5 = 1;
}

// Members outside the settings record are assigned one by one, so a new list or rule that belongs
// to the settings must be added here as well as to Load and SaveParts.
void cStageData::CopySettings(const cStageData& source)
{
    CopyValues(source);
    m_Backgrounds = source.m_Backgrounds;
    m_VarNames = source.m_VarNames;
    m_OutChara = source.m_OutChara;
    m_OutBlockChara = source.m_OutBlockChara;
    m_OutItem = source.m_OutItem;
    m_OutShotOwn = source.m_OutShotOwn;
    m_OutShotOther = source.m_OutShotOther;
    m_ResultLines = source.m_ResultLines;
}

// These are the sizes of a fresh stage only. Migrate gives older files other values, such as a
// character block height of 30 where this sets 24, so the two sets cannot be merged.
void cStageData::SetDefaultSizes()
{
    m_nHeroBlockW = 16;
    m_nHeroBlockH = 24;
    m_nHeroFlyBlockW = 16;
    m_nHeroFlyBlockH = 16;
    m_nHeroCharaW = 16;
    m_nHeroCharaH = 24;
    m_nHeroFlyCharaW = 16;
    m_nHeroFlyCharaH = 16;
    m_nHeroShotHitW = 12;
    m_nHeroShotHitH = 8;
    m_nHeroItemW = 16;
    m_nHeroItemH = 16;
    m_bHeroBlockBottom = 1;
    m_bHeroFlyBlockBottom = 0;
    m_bHeroCharaBottom = 1;
    m_bHeroFlyCharaBottom = 0;
    m_nCharaBlockW = 16;
    m_nCharaBlockH = 24;
    m_nCharaFlyBlockW = 16;
    m_nCharaFlyBlockH = 16;
    m_nCharaCharaW = 12;
    m_nCharaCharaH = 24;
    m_nCharaFlyCharaW = 12;
    m_nCharaFlyCharaH = 16;
    m_nCharaShotHitW = 30;
    m_nCharaShotHitH = 30;
    m_bCharaBlockBottom = 1;
    m_bCharaFlyBlockBottom = 0;
    m_bCharaCharaBottom = 1;
    m_bCharaFlyCharaBottom = 0;
    m_nItemW = 28;
    m_nItemH = 28;
    m_nHeroShotW = 16;
    m_nHeroShotH = 16;
    m_nShotExtra1 = 16;
    m_nShotExtra2 = 16;
    m_nCharaShotW = 16;
    m_nCharaShotH = 16;
    m_nShotExtra3 = 16;
    m_nShotExtra4 = 16;
}

// Hands out the addresses of the vectors, not of their entries, so the lists may grow while a
// scope refers to them. The stage itself has to outlive the scope.
cPaletteLists cStageData::StagePaletteLists()
{
    return {&m_PaletteBlocks, &m_PaletteCharas, &m_PaletteItems};
}

namespace {

// A placement list: u32 n, then per element a u32 nobody reads and the definition.
// The list grows as elements are read, so a count the bytes only seem to allow costs
// nothing before its elements are there.
template <class List>
bool LoadPlacements(cRecordReader& reader, List& list, size_t minBytes)
{
    const uint32_t count = reader.ReadU32();
    // The least an element can occupy is its unread u32 plus the smallest definition, hence the 4.
    if (!reader.CheckCount(count, 4 + minBytes)) return false;
    list.clear();
    for (uint32_t i = 0; i < count; ++i) {
        reader.ReadU32();
        cNestGuard nest(reader);
        if (!nest.Entered()) return false;
        list.emplace_back();
        auto& placed = list.back();
        // The site gets pointers to the position because the coordinates are not read until Load
        // runs below. The element is appended first and loaded in place, so the pointers stay good
        // for the whole iteration, and a failed load leaves a partly read element at the end of
        // the list.
        cRepairSite site(List::value_type::kPlacementSiteName, i, &placed.m_wX, &placed.m_wY);
        placed.Load(reader);
        if (!reader.Ok()) return false;
    }
    return true;
}

// Every palette entry and then every placement, each with its place named for the
// repairs its checks make.
template <class Def, class Check>
void ForEachDef(std::vector<Def>& palette, std::vector<Def>& placed, Check check)
{
    // Palette entries go first, so a placement that inherits from one is checked after that entry
    // has been repaired. Each site lasts for a single check.
    for (size_t i = 0; i < palette.size(); ++i) {
        cRepairSite site(Def::kPaletteSiteName, i);
        check(palette[i]);
    }
    for (size_t i = 0; i < placed.size(); ++i) {
        cRepairSite site(Def::kPlacementSiteName, i, &placed[i].m_wX, &placed[i].m_wY);
        check(placed[i]);
    }
}

template <class List>
void SavePlacements(cRecordWriter& writer, List& list)
{
    writer.WriteU32(static_cast<uint32_t>(list.size()));
    for (auto& element : list) {
        // LoadPlacements drops this word, so 0 is written whatever the file held.
        writer.WriteU32(0);
        element.Save(writer);
    }
}

bool LoadOutRule(cRecordReader& reader, cStageBlock& rule)
{
    cNestGuard nest(reader);
    if (!nest.Entered()) return false;
    rule.Load(reader);
    return reader.Ok();
}

// Entry 0 is reserved, so two entries leave one usable. An empty palette gains two default
// entries, a palette of one gains one, and longer palettes stay as they are.
template <class List>
void FillPaletteToTwo(List& list)
{
    while (list.size() < 2) {
        list.emplace_back();
        list.back().SetDefaults();
    }
}

// The editor offers speed levels 1 .. 19. A level above that from a file would run
// its own number of sub-steps a frame, millions for a hostile value, so it is played
// as 19; a level of 0 would run no sub-step (nothing ever moves, and gravity and the
// speed limit divide by zero) and a negative one negative sub-steps, so both are
// played as 1 (the stage keeps its stored level either way).
constexpr int32_t kMinSpeedLevel = 1;
constexpr int32_t kMaxSpeedLevel = 19;

int32_t PlayedSpeedLevel(int32_t level)
{
    if (level < kMinSpeedLevel) return kMinSpeedLevel;
    return std::min(level, kMaxSpeedLevel);
}

// The gravity of a fresh stage, played in place of one that is not a number.
constexpr double kDefaultGravity = 0.4;

// The hit-area sizes play reads, with the names the report gives them.
struct sAreaSize {
    int32_t cStageData::*pMember;
    const char* pName;
};
// Normalise walks this table, so a size left out of it is neither bounded nor reported.
constexpr sAreaSize kAreaSizes[] = {
    {&cStageData::m_nHeroBlockW, "hero block width"},
    {&cStageData::m_nHeroBlockH, "hero block height"},
    {&cStageData::m_nHeroFlyBlockW, "flying hero block width"},
    {&cStageData::m_nHeroFlyBlockH, "flying hero block height"},
    {&cStageData::m_nHeroCharaW, "hero character area width"},
    {&cStageData::m_nHeroCharaH, "hero character area height"},
    {&cStageData::m_nHeroFlyCharaW, "flying hero character area width"},
    {&cStageData::m_nHeroFlyCharaH, "flying hero character area height"},
    {&cStageData::m_nHeroShotHitW, "hero shot hit width"},
    {&cStageData::m_nHeroShotHitH, "hero shot hit height"},
    {&cStageData::m_nHeroItemW, "hero item area width"},
    {&cStageData::m_nHeroItemH, "hero item area height"},
    {&cStageData::m_nCharaBlockW, "character block width"},
    {&cStageData::m_nCharaBlockH, "character block height"},
    {&cStageData::m_nCharaFlyBlockW, "flying character block width"},
    {&cStageData::m_nCharaFlyBlockH, "flying character block height"},
    {&cStageData::m_nCharaCharaW, "character area width"},
    {&cStageData::m_nCharaCharaH, "character area height"},
    {&cStageData::m_nCharaFlyCharaW, "flying character area width"},
    {&cStageData::m_nCharaFlyCharaH, "flying character area height"},
    {&cStageData::m_nCharaShotHitW, "character shot hit width"},
    {&cStageData::m_nCharaShotHitH, "character shot hit height"},
    {&cStageData::m_nItemW, "item width"},
    {&cStageData::m_nItemH, "item height"},
    {&cStageData::m_nHeroShotW, "hero shot width"},
    {&cStageData::m_nHeroShotH, "hero shot height"},
    {&cStageData::m_nCharaShotW, "character shot width"},
    {&cStageData::m_nCharaShotH, "character shot height"},
};

// Steps of a speed level: levels 11 .. 19 run level - 10 sub-steps.
bool IsPlainLevel(int32_t level)
{
    return level <= 10 || level >= 20;
}

// PlayedSpeedLevel keeps the steps within 1 .. 10, so the products made here reach at most 6 x 10
// = 60 and 8 x 10 = 80.
int32_t Times(int32_t factor, int32_t value)
{
    // Wraps like the stored 32-bit value would instead of overflowing.
    return static_cast<int32_t>(static_cast<uint32_t>(factor) * static_cast<uint32_t>(value));
}

} // namespace

// The reads must follow SaveParts step for step, as nothing in the body marks where a part begins.
// Any failure returns at once, before Migrate and Normalise, and leaves the stage partly filled,
// so it must not be played then.
void cStageData::Load(cRecordReader& reader)
{
    LoadBody(reader);
    if (!LoadPlainList(reader, m_ResultLines)) return;
    for (cStageBlock* rule : {&m_OutChara, &m_OutBlockChara, &m_OutItem, &m_OutShotOwn, &m_OutShotOther}) {
        if (!LoadOutRule(reader, *rule)) return;
    }
    {
        // Entries and placements inheriting from palette 2 see this stage's palette.
        cPaletteScope scope(PALETTE_STAGE, StagePaletteLists());
        if (!LoadPaletteList(reader, m_PaletteBlocks, kMinBlockDefBytes) ||
            !LoadPaletteList(reader, m_PaletteCharas, kMinCharaDefBytes) ||
            !LoadPaletteList(reader, m_PaletteItems, kMinItemDefBytes)) {
            return;
        }
        // Entry 0 is the reserved "none" entry, whatever the file holds for it.
        if (!m_PaletteBlocks.empty()) m_PaletteBlocks[0].SetDefaults();
        if (!m_PaletteCharas.empty()) m_PaletteCharas[0].SetDefaults();
        if (!m_PaletteItems.empty()) m_PaletteItems[0].SetDefaults();
        // Placements are read only after entry 0 has been reset, so one that refers to it meets
        // the defaults and not what the file stored there.
        if (!LoadPlacements(reader, m_Blocks, kMinBlockDefBytes) ||
            !LoadPlacements(reader, m_Charas, kMinCharaDefBytes) ||
            !LoadPlacements(reader, m_Items, kMinItemDefBytes)) {
            return;
        }
    }
    if (!ReadStageBackgrounds(m_Backgrounds, reader) || !ReadVarNames(m_VarNames, reader)) return;
    // Its value is checked on the whole file before a stage is read.
    if (reader.Version() >= kStageTrailerVersion) reader.ReadU32();
    // Catches a file that ends within the trailer, since that read has no test of its own.
    if (!reader.Ok()) return;

    // Migrate comes first because it copies sizes just as they were read; Normalise then bounds
    // the copies along with the originals.
    if (reader.Version() < g_DataVersion) Migrate(reader.Version());
    Normalise();
}

// The tests are independent, not a chain, so a file passes through each step newer than itself.
// Version 190, for example, runs the steps for 199, 200, 225 and 754. A limit here has to equal
// the one in Fields, or a value just read would be overwritten or a skipped one left unset.
void cStageData::Migrate(uint32_t fileVersion)
{
    if (fileVersion < 155) {
        // Such files store one character box for walking and flying, so a hero box of 20 x 30
        // becomes the flying box too.
        m_nHeroFlyCharaW = m_nHeroCharaW;
        m_nHeroFlyCharaH = m_nHeroCharaH;
        m_nCharaFlyCharaW = m_nCharaCharaW;
        m_nCharaFlyCharaH = m_nCharaCharaH;
        m_bHeroCharaBottom = 0;
        m_bHeroFlyCharaBottom = 0;
        m_bCharaCharaBottom = 0;
        m_bCharaFlyCharaBottom = 0;
    }
    if (fileVersion < 166) m_nBgmValue = 1;
    if (fileVersion < 181) {
        m_ResultLines.resize(5, 0);
        // resize fills only the elements it adds. A list that already had five would keep its last
        // two switches, so they are cleared explicitly.
        m_ResultLines[3] = 0;
        m_ResultLines[4] = 0;
    }
    if (fileVersion < 183) m_bShowStatus = 1;
    if (fileVersion < 184) m_bQuickStageOver = 0;
    if (fileVersion < 199) m_bBgmKeep = 0;
    if (fileVersion < 200) {
        m_nHeroBlockW = 16;
        m_nHeroBlockH = 24;
        m_nHeroFlyBlockW = 16;
        m_nHeroFlyBlockH = 16;
        m_bHeroBlockBottom = 1;
        m_bHeroFlyBlockBottom = 0;
        m_nShowBlockArea = 0;
        m_nBlockAreaColor = 5;
        m_nCharaBlockW = 16;
        m_nCharaBlockH = 30;
        m_nCharaFlyBlockW = 16;
        m_nCharaFlyBlockH = 30;
        m_bCharaBlockBottom = 1;
        m_bCharaFlyBlockBottom = 1;
    }
    if (fileVersion < 225) m_bShowStartMark = 0;
    // A shorter list is padded and a longer one cut to 1000 names.
    if (fileVersion < 754) m_VarNames.resize(kStageVarCount);
}

void cStageData::Save(cRecordWriter& writer)
{
    Normalise();
    SaveParts(writer, *this);
}

// Only this stage is normalised. The other one is written as it stands, so its sizes and speed
// values must already be in order.
void cStageData::SaveToOpenFile(cRecordWriter& writer, cStageData& settings)
{
    Normalise();
    SaveParts(writer, settings);
}

// Save passes the stage itself as `settings`, while a replay passes another stage. Definitions and
// the palette scope come from this stage in both cases, so that placements are written against the
// palettes stored beside them.
void cStageData::SaveParts(cRecordWriter& writer, cStageData& settings)
{
    settings.SaveBody(writer);
    SavePlainList(writer, settings.m_ResultLines);
    settings.m_OutChara.Save(writer);
    settings.m_OutBlockChara.Save(writer);
    settings.m_OutItem.Save(writer);
    settings.m_OutShotOwn.Save(writer);
    settings.m_OutShotOther.Save(writer);
    {
        // Definitions validate themselves again as they are written.
        cPaletteScope scope(PALETTE_STAGE, StagePaletteLists());
        SaveRecordList(writer, m_PaletteBlocks);
        SaveRecordList(writer, m_PaletteCharas);
        SaveRecordList(writer, m_PaletteItems);
        SavePlacements(writer, m_Blocks);
        SavePlacements(writer, m_Charas);
        SavePlacements(writer, m_Items);
    }
    SaveRecordList(writer, settings.m_Backgrounds);
    SaveRecordList(writer, settings.m_VarNames);
    // Tests the version being written, so the trailer is present exactly when Load will expect it.
    if (writer.Version() >= kStageTrailerVersion) writer.WriteU32(kStageTrailer);
}

// The order matters: gravity is repaired before SetSpeedLevel divides it, and the palettes are
// filled before the scope opens and validation starts, so the added entries are checked too.
void cStageData::Normalise()
{
    // The screen shows 20 x 15 blocks. Stored sizes may be anything: the bounds wrap
    // as the game's 32-bit arithmetic does.
    m_nLimitLeft = std::min(m_nLimitLeft, WrapSub(m_nStageW, 20));
    // Only the upper side is bounded. A stage 100 wide allows a left limit up to 80 and a right
    // limit up to 99; one 10 wide brings the left limit down to -10 or less.
    m_nLimitRight = std::min(m_nLimitRight, WrapSub(m_nStageW, 1));
    m_nLimitTop = std::min(m_nLimitTop, WrapSub(m_nStageH, 15));
    m_nLimitBottom = std::min(m_nLimitBottom, WrapSub(m_nStageH, 1));

    // A box larger than the largest map is no box play can place; bounded there, the
    // sizes times a giant scale and plus a position stay inside 32 bits.
    for (const sAreaSize& size : kAreaSizes) {
        int32_t& value = this->*size.pMember;
        // The bound is (8192 + 20) x 32 = 262784, so 300000 becomes 262784 and -300000 becomes
        // -262784. Smaller negative sizes pass unchanged. Unlike the speed level, the stored value
        // itself is replaced.
        const int32_t bounded = Clamp32(value, -kMaxAreaDots, kMaxAreaDots);
        if (bounded == value) continue;
        AppendReportLog("Stage: a %s of %d is played with %d", size.pName, value, bounded);
        value = bounded;
    }
    // Gravity that is not a number or infinite would carry into every position.
    if (!std::isfinite(m_dBaseGravity)) {
        AppendReportLog("Stage: a base gravity of %g is played with %g", m_dBaseGravity, kDefaultGravity);
        m_dBaseGravity = kDefaultGravity;
    }

    SetSpeedLevel(m_nSpeedLevel);
    if (PlayedSpeedLevel(m_nSpeedLevel) != m_nSpeedLevel) {
        AppendReportLog("Stage: a speed level of %d is played with %d", m_nSpeedLevel, PlayedSpeedLevel(m_nSpeedLevel));
    }

    // Without limits the size of the music list is unknown, and the number stays as stored.
    if (const cCommandLimits* limits = GetCommandLimits()) {
        const size_t music = limits->DatabaseCount(DbList::Bgm);
        if (!IndexInRange(m_nBgm, music)) {
            NoteRepair("its music", DbListName(DbList::Bgm), m_nBgm, music, 0);
            m_nBgm = 0;
        }
    }
    // A placed character holding an item placement the stage does not have holds the
    // first one, or none when no item is placed. (Only computer-driven characters,
    // kind 1, are placed with what they hold.)
    for (size_t i = 0; i < m_Charas.size(); ++i) {
        cCharaDef& chara = m_Charas[i];
        if (chara.m_byKind != 1 || chara.m_nHeldItem < 0) continue;
        // The cast relies on the test for negative values above, as -1 would turn into a huge
        // index. With three items placed, 2 is kept and 3 becomes 0; with none placed, 3 becomes
        // -1.
        if (static_cast<size_t>(chara.m_nHeldItem) < m_Items.size()) continue;
        cRepairSite site(cCharaDef::kPlacementSiteName, i, &chara.m_wX, &chara.m_wY);
        const int32_t used = m_Items.empty() ? -1 : 0;
        NoteRepair("its held item", cItemDef::kPlacementSiteName, chara.m_nHeldItem, m_Items.size(), used);
        chara.m_nHeldItem = used;
    }

    FillPaletteToTwo(m_PaletteBlocks);
    FillPaletteToTwo(m_PaletteCharas);
    FillPaletteToTwo(m_PaletteItems);

    cPaletteScope scope(PALETTE_STAGE, StagePaletteLists());
    ForEachDef(m_PaletteBlocks, m_Blocks, [](cBlockDef& block) {
        block.Validate();
        block.ValidateItemRef();
    });
    ForEachDef(m_PaletteCharas, m_Charas, [](cCharaDef& chara) {
        chara.Validate();
        chara.ValidatePalette();
    });
    ForEachDef(m_PaletteItems, m_Items, [](cItemDef& item) {
        item.Validate();
        item.ValidatePalette();
    });
}

// Stores the level as given, then derives all else from the played one. Level 5 runs 5 sub-steps
// with a limit of 30 dots a frame, or 6 a sub-step; level 15 also runs 5, but with 60 a frame, or
// 12 a sub-step. Steps are never below 1, so the divisions hold. Call it again after changing
// m_dBaseGravity.
void cStageData::SetSpeedLevel(int32_t level)
{
    m_nSpeedLevel = level;
    level = PlayedSpeedLevel(level);
    const bool plain = IsPlainLevel(level);
    const int32_t steps = plain ? level : level - 10;
    m_nSubSteps = steps;
    m_dSubSteps = steps;
    // This value is not in Fields, so it is never read from a file and has to be set here.
    m_nFrames6 = Times(6, steps);
    m_dSubSteps2 = static_cast<double>(steps) * steps;
    m_dSpeedLimitFrame = plain ? 6.0 * steps : 60.0;
    m_nSubSteps8 = Times(8, steps);
    m_dSpeedLimit = m_dSpeedLimitFrame / steps;
    // Speed counts dots per sub-step and is changed once per sub-step, so gravity is divided by
    // the steps twice. A base of 0.4 gives 0.4 / 100 = 0.004 at level 10 and 0.4 / 25 = 0.016 at
    // level 15.
    m_dGravity = m_dBaseGravity / m_dSubSteps2;
}

// List order decides between several heroes, and one without a graphic is passed over. If
// placement 2 is of kind 0 with graphic 0 and placement 5 is of kind 0 with graphic 7, the result
// is 5.
int32_t cStageData::FindHero() const
{
    for (size_t i = 0; i < m_Charas.size(); ++i) {
        if (m_Charas[i].m_wGraphicIndex != 0 && m_Charas[i].m_byKind == 0) return static_cast<int32_t>(i);
    }
    return -1;
}

// Meant for use after FindHero has returned -1. It does not look for a playable hero itself, so
// with one present it would still report another hero lacking a picture, or that none is placed.
std::string cStageData::NoHeroText() const
{
    for (size_t i = 0; i < m_Charas.size(); ++i) {
        const cCharaDef& c = m_Charas[i];
        // Graphic kind 4 draws from the character bitmaps, whose entry 0 holds no picture.
        if (c.m_byKind != 0 || c.m_byGraphicKind != 4 || c.m_wGraphicIndex != 0) continue;
        std::string text;
        // The index is passed twice because the Japanese and the English sentence each print it;
        // it counts from 0, as in m_Charas.
        FormatString(text,
                     "主人公（キャラクター配置 %zu）の画像がデータベースにないのでプレイできません！\n"
                     "The hero (character placement %zu) is drawn from a character bitmap the database no "
                     "longer holds (the report log names it), so the stage cannot be played.",
                     i, i);
        return text;
    }
    // Also reached when a hero has graphic 0 but a graphic kind other than 4.
    return "主人公が配置されていないのでプレイできません！";
}

} // namespace tv
