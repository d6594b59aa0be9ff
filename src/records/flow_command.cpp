/*
 * Loads, saves and repairs single commands together with their optional parts, parameters and
 * nested flows. Loading follows the stream order strictly, then migrates, drops test play flows
 * and validates. Validation fits the parameter list to its type and checks database indices when
 * limits are available, while the palette check is a separate pass that needs the palette sizes.
 * Both passes translate the type through one shared numbering and end by descending into the
 * nested flows.
 */
#include "records/flow_command.h"

#include <algorithm>
#include <utility>

#include "records/enum_tables.h"
#include "records/flow.h"
#include "records/load_repairs.h"
#include "records/record_lists.h"

namespace tv {

// The special members are defaulted here rather than in the header, because copying or destroying
// the vector of nested flows needs the complete cFlow, which the header only declares.
cFlowCommand::cFlowCommand() = default;
cFlowCommand::cFlowCommand(const cFlowCommand& other) = default;
cFlowCommand::cFlowCommand(cFlowCommand&& other) noexcept = default;
cFlowCommand& cFlowCommand::operator=(const cFlowCommand& other) = default;
cFlowCommand& cFlowCommand::operator=(cFlowCommand&& other) noexcept = default;
cFlowCommand::~cFlowCommand() = default;

void cFlowCommand::Fields(cFieldVisitor& v, uint32_t)
{
    v.U8(m_byKind);
    v.U8(m_byType);
    v.U16(m_wTime);
    v.U16(m_wTimePerClone);
    v.U8(m_byParallel);
    v.U16(m_wSound);
    v.U8(m_bySoundOnScreen);
    v.U16(m_wAnime);
    v.Str(m_strText);
}

void cFlowCommand::Load(cRecordReader& reader)
{
    LoadBody(reader);
    if (!LoadOptional(reader, m_pMove)) return;
    if (!LoadOptional(reader, m_pShot)) return;
    // The gate came later; older commands have none here.
    if (reader.Version() >= 764) {
        if (!LoadOptional(reader, m_pCondList)) return;
    } else {
        // Without the reset, a command object that is loaded again would keep the gate of its
        // earlier contents.
        m_pCondList.Reset();
    }
    // The nested flows are read in full even if some are dropped below, since their bytes lie in
    // the stream before the parameters.
    if (!ReadFlowList(reader, m_vFlows)) return;

    const uint32_t count = reader.ReadU32();
    // The count comes from the file, so it is checked before it sizes the vector.
    if (!reader.CheckCount(count, sizeof(int32_t))) return;
    m_vParams.assign(count, 0);
    for (int32_t& param : m_vParams) param = reader.ReadI32();
    if (!reader.Ok()) return;

    // Must come before Validate, which cuts or pads the parameters to the count of the current
    // table and could drop values an older layout still held.
    Migrate(reader.Version());
    if (ShouldPruneTestPlayFlows()) PruneTestPlayFlows(m_vFlows);
    Validate();
}

void cFlowCommand::Save(cRecordWriter& writer)
{
    Validate();
    SaveBody(writer);
    SaveOptional(writer, m_pMove);
    SaveOptional(writer, m_pShot);
    // Mirrors the version test in Load; the two must change together or everything after the gate
    // is read out of place.
    if (writer.Version() >= 764) SaveOptional(writer, m_pCondList);
    SaveRecordList(writer, m_vFlows);
    SavePlainList(writer, m_vParams);
}

// Gives both sets one numbering, so the checks below need a single switch: item type 12 becomes 27
// and has its parameter 0 checked as an AnimeSet index. There is no upper bound; item type 30
// gives 45, which matches no case.
int cFlowCommand::CharaType() const
{
    if (m_byKind == 0) return m_byType;
    if (m_byKind == 1 && m_byType >= 2) return m_byType + 15;
    return -1;
}

cFlowCommand MakeCharaCommand(uint8_t type, std::vector<int32_t> params, uint16_t tenths)
{
    cFlowCommand c;
    c.m_byKind = 0;
    c.m_byType = type;
    c.m_vParams = std::move(params);
    c.m_wTime = tenths;
    return c;
}

namespace {

// Valid when, taken as unsigned, it lies below the list's length; a negative index
// counts as too large.
bool IndexValid(int64_t index, size_t count)
{
    return index >= 0 && static_cast<uint64_t>(index) < count;
}

// Indexed by parameter position, so CheckParamIndex may only be called with p 0 or 1 unless this
// table grows.
const char* const kParamNames[] = {"parameter 0", "parameter 1"};

// The parameter p of the command, replaced when it is not an index into the list:
// by the replacement when the list holds it, else by entry 0.
void CheckParamIndex(std::vector<int32_t>& params, size_t p, const cCommandLimits& limits, DbList list,
                     int32_t replacement)
{
    const size_t count = limits.DatabaseCount(list);
    // The cast turns -1 into 4294967295, which fails the range test. A parameter the command
    // doesn't have is left alone.
    if (p >= params.size() || IndexValid(static_cast<uint32_t>(params[p]), count)) return;
    const int32_t used = ExistingReplacement(replacement, count);
    // Noted before the assignment, while the parameter still holds the rejected value.
    NoteRepair(kParamNames[p], DbListName(list), params[p], count, used);
    params[p] = used;
}

// A 16-bit database index of the command, taken as signed, replaced by 0.
void CheckShortIndex(uint16_t& index, const char* what, const cCommandLimits& limits, DbList list)
{
    const size_t count = limits.DatabaseCount(list);
    // Read as signed, 65535 is -1, so values from 32768 up are replaced however long the list is.
    if (IndexValid(static_cast<int16_t>(index), count)) return;
    NoteRepair(what, DbListName(list), static_cast<int16_t>(index), count, 0);
    index = 0;
}

} // namespace

void cFlowCommand::Validate()
{
    // Without limits the index checks are skipped, but the parameter count and the nested flows
    // are still handled.
    const cCommandLimits* limits = GetCommandLimits();
    if (limits) {
        CheckShortIndex(m_wAnime, "its animation", *limits, DbList::Anime);
        CheckShortIndex(m_wSound, "its sound", *limits, DbList::Sound);
    }

    // A type outside its table names no command and keeps no parameters.
    const int count = CommandParamCount(m_byKind, m_byType);
    // Values that fit are kept, surplus ones are cut from the end and absent ones become 0. A
    // count of -1 is raised to 0 and empties the list.
    m_vParams.resize(static_cast<size_t>(std::max(count, 0)), 0);

    if (limits) {
        switch (CharaType()) {
        case 12:
            if (m_pShot) {
                const size_t swords = limits->DatabaseCount(DbList::Sword);
                if (!IndexValid(m_pShot->m_byPattern, swords)) {
                    NoteRepair("its sword type", DbListName(DbList::Sword), m_pShot->m_byPattern, swords, 0);
                    m_pShot->m_byPattern = 0;
                }
                // Tested again after the repair: if the list is empty even pattern 0 fails, and
                // the stored time stays as it was.
                if (m_byKind == 0 && IndexValid(m_pShot->m_byPattern, swords)) {
                    int32_t total = 0;
                    for (int32_t time : limits->SwordFrameTimes(m_pShot->m_byPattern)) {
                        // Capped after each addition, so 9000 plus 1500 gives 9999 and the sum
                        // fits the 16-bit time.
                        total = std::min(total + time, 9999);
                    }
                    m_wTime = static_cast<uint16_t>(total);
                }
            }
            break;
        case 26:
            // Parameter 1 is an index into this list only while parameter 0 is 4; otherwise it is
            // not checked.
            if (!m_vParams.empty() && m_vParams[0] == 4) CheckParamIndex(m_vParams, 1, *limits, DbList::CharaBmp, 1);
            break;
        case 27: CheckParamIndex(m_vParams, 0, *limits, DbList::AnimeSet, 0); break;
        case 28: CheckParamIndex(m_vParams, 0, *limits, DbList::Anime, 1); break;
        case 29: CheckParamIndex(m_vParams, 0, *limits, DbList::Effect, 1); break;
        case 30: CheckParamIndex(m_vParams, 0, *limits, DbList::CharaEffect, 1); break;
        case 31: CheckParamIndex(m_vParams, 0, *limits, DbList::ScrEffect, 1); break;
        case 32: CheckParamIndex(m_vParams, 0, *limits, DbList::Picture, 1); break;
        case 35: CheckParamIndex(m_vParams, 0, *limits, DbList::Sound, 1); break;
        case 36: CheckParamIndex(m_vParams, 0, *limits, DbList::Bgm, 1); break;
        default: break;
        }
    }

    for (cFlow& flow : m_vFlows) flow.Validate();
}

void cFlowCommand::ValidatePalette(const cPaletteCounts& palettes)
{
    static const char* const kItemLists[] = {"common palette item", "stage palette item"};
    const int type = CharaType();
    if (m_byKind == 0 && m_pShot) {
        cEdShot& shot = *m_pShot;
        if (type == 11 || type == 12) {
            // Item palette: 1 common, 2 stage.
            const int palette = shot.m_byItemPalette - 1;
            if ((palette == 0 || palette == 1) &&
                !IndexValid(static_cast<uint16_t>(shot.m_wItemIndex), palettes.nItems[palette])) {
                NoteRepair("its item", kItemLists[palette], shot.m_wItemIndex, palettes.nItems[palette], 0);
                // The item reference is dropped altogether here, whereas a bad summon index below
                // is replaced and keeps its palette.
                shot.m_byItemPalette = 0;
                shot.m_wItemIndex = 0;
            }
        } else if (type >= 13 && type <= 15) {
            // Summon palette: 0 common, 1 stage.
            static const char* const kSummonLists[3][2] = {
                {"common palette block", "stage palette block"},
                {"common palette character", "stage palette character"},
                {"common palette item", "stage palette item"},
            };
            const int palette = shot.m_bySummonPalette;
            // The type picks the size array and, as type - 13, the row of names, so both must list
            // blocks, characters and items in the same order.
            const size_t* sizes = type == 13 ? palettes.nBlocks : type == 14 ? palettes.nCharas : palettes.nItems;
            if ((palette == 0 || palette == 1) &&
                !IndexValid(static_cast<uint16_t>(shot.m_wSummonIndex), sizes[palette])) {
                const int32_t used = ExistingReplacement(1, sizes[palette]);
                NoteRepair("its summon", kSummonLists[type - 13][palette], shot.m_wSummonIndex, sizes[palette], used);
                shot.m_wSummonIndex = static_cast<int16_t>(used);
            }
        }
    }
    // Reached by character type 25 and by item type 10, and needs no shot: parameter 0 selects the
    // palette and parameter 1 the item in it.
    if (type == 25 && m_vParams.size() >= 2) {
        const int32_t palette = m_vParams[0];
        if ((palette == 0 || palette == 1) &&
            !IndexValid(static_cast<uint32_t>(m_vParams[1]), palettes.nItems[palette])) {
            const int32_t used = ExistingReplacement(1, palettes.nItems[palette]);
            NoteRepair("parameter 1", kItemLists[palette], m_vParams[1], palettes.nItems[palette], used);
            m_vParams[1] = used;
        }
    }
    for (size_t i = 0; i < m_vFlows.size(); ++i) {
        cRepairSite site(cFlow::kRepairSiteName, i + cFlow::kRepairSiteFirst);
        m_vFlows[i].ValidatePalette(palettes);
    }
}

bool ReadCommandList(cRecordReader& reader, std::vector<cFlowCommand>& list)
{
    return LoadRecordListRefill(reader, list);
}

} // namespace tv
