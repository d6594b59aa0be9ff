#include "records/flow_command.h"

#include <algorithm>
#include <utility>

#include "records/enum_tables.h"
#include "records/flow.h"
#include "records/record_lists.h"

namespace tv {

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
        m_pCondList.Reset();
    }
    if (!ReadFlowList(reader, m_vFlows)) return;

    const uint32_t count = reader.ReadU32();
    if (!reader.CheckCount(count, sizeof(int32_t))) return;
    m_vParams.assign(count, 0);
    for (int32_t& param : m_vParams) param = reader.ReadI32();
    if (!reader.Ok()) return;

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
    if (writer.Version() >= 764) SaveOptional(writer, m_pCondList);
    SaveRecordList(writer, m_vFlows);
    SavePlainList(writer, m_vParams);
}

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

// The parameter p of the command, replaced when it is not an index into the list.
void CheckParamIndex(std::vector<int32_t>& params, size_t p, size_t count, int32_t replacement)
{
    if (p < params.size() && !IndexValid(static_cast<uint32_t>(params[p]), count)) params[p] = replacement;
}

} // namespace

void cFlowCommand::Validate()
{
    const cCommandLimits* limits = GetCommandLimits();
    if (limits) {
        if (!IndexValid(static_cast<int16_t>(m_wAnime), limits->DatabaseCount(DbList::Anime))) m_wAnime = 0;
        if (!IndexValid(static_cast<int16_t>(m_wSound), limits->DatabaseCount(DbList::Sound))) m_wSound = 0;
    }

    // A type outside its table names no command and keeps no parameters.
    const int count = CommandParamCount(m_byKind, m_byType);
    m_vParams.resize(static_cast<size_t>(std::max(count, 0)), 0);

    if (limits) {
        auto count_of = [limits](DbList list) { return limits->DatabaseCount(list); };
        switch (CharaType()) {
        case 12:
            if (m_pShot) {
                if (!IndexValid(m_pShot->m_byPattern, count_of(DbList::Sword))) m_pShot->m_byPattern = 0;
                if (m_byKind == 0 && IndexValid(m_pShot->m_byPattern, count_of(DbList::Sword))) {
                    int32_t total = 0;
                    for (int32_t time : limits->SwordFrameTimes(m_pShot->m_byPattern)) {
                        total = std::min(total + time, 9999);
                    }
                    m_wTime = static_cast<uint16_t>(total);
                }
            }
            break;
        case 26:
            if (!m_vParams.empty() && m_vParams[0] == 4) CheckParamIndex(m_vParams, 1, count_of(DbList::CharaBmp), 1);
            break;
        case 27: CheckParamIndex(m_vParams, 0, count_of(DbList::AnimeSet), 0); break;
        case 28: CheckParamIndex(m_vParams, 0, count_of(DbList::Anime), 1); break;
        case 29: CheckParamIndex(m_vParams, 0, count_of(DbList::Effect), 1); break;
        case 30: CheckParamIndex(m_vParams, 0, count_of(DbList::CharaEffect), 1); break;
        case 31: CheckParamIndex(m_vParams, 0, count_of(DbList::ScrEffect), 1); break;
        case 32: CheckParamIndex(m_vParams, 0, count_of(DbList::Picture), 1); break;
        case 35: CheckParamIndex(m_vParams, 0, count_of(DbList::Sound), 1); break;
        case 36: CheckParamIndex(m_vParams, 0, count_of(DbList::Bgm), 1); break;
        default: break;
        }
    }

    for (cFlow& flow : m_vFlows) flow.Validate();
}

void cFlowCommand::ValidatePalette(const cPaletteCounts& palettes)
{
    const int type = CharaType();
    if (m_byKind == 0 && m_pShot) {
        cEdShot& shot = *m_pShot;
        if (type == 11 || type == 12) {
            // Item palette: 1 common, 2 stage.
            const int palette = shot.m_byItemPalette - 1;
            if ((palette == 0 || palette == 1) &&
                !IndexValid(static_cast<uint16_t>(shot.m_wItemIndex), palettes.nItems[palette])) {
                shot.m_byItemPalette = 0;
                shot.m_wItemIndex = 0;
            }
        } else if (type >= 13 && type <= 15) {
            // Summon palette: 0 common, 1 stage.
            const int palette = shot.m_bySummonPalette;
            const size_t* sizes = type == 13 ? palettes.nBlocks : type == 14 ? palettes.nCharas : palettes.nItems;
            if ((palette == 0 || palette == 1) &&
                !IndexValid(static_cast<uint16_t>(shot.m_wSummonIndex), sizes[palette])) {
                shot.m_wSummonIndex = 1;
            }
        }
    }
    if (type == 25 && m_vParams.size() >= 2) {
        const int32_t palette = m_vParams[0];
        if ((palette == 0 || palette == 1) &&
            !IndexValid(static_cast<uint32_t>(m_vParams[1]), palettes.nItems[palette])) {
            m_vParams[1] = 1;
        }
    }
    for (cFlow& flow : m_vFlows) flow.ValidatePalette(palettes);
}

bool ReadCommandList(cRecordReader& reader, std::vector<cFlowCommand>& list)
{
    return LoadRecordListRefill(reader, list);
}

} // namespace tv
