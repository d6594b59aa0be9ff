/*
 * Reads, writes, repairs and filters event scripts. A load takes the plain fields, then
 * conditions, key conditions and commands, and returns at the first list that fails, before any
 * migration or repair. Saving repairs first and writes the lists in that same order. Flows hold
 * commands that may hold flows, so validation and the palette check descend through both classes
 * in turn.
 */
#include "records/flow.h"

#include <algorithm>

#include "records/load_repairs.h"
#include "records/record_lists.h"
#include "kernel/app_flags.h"

namespace tv {

std::atomic<int32_t> g_bKeepTestPlayFlows{0};

void cFlow::Fields(cFieldVisitor& v, uint32_t version)
{
    v.U8(m_byId);
    v.U8(m_bySwitch);
    v.U8(m_byTestPlayOnly);
    v.U8(m_byCondMode);
    v.U8(m_byCondLatch);
    v.U8(m_byTrigger);
    if (version >= 762) v.U8(m_byTargetSet);
    if (version >= 767) v.U8(m_byTargetSlot);
    v.U8(m_byKeyGap);
    v.U8(m_byKeyHold);
    if (version >= 676) v.Str(m_strName);
}

void cFlow::Load(cRecordReader& reader)
{
    LoadBody(reader);
    if (!LoadRecordListRefill(reader, m_vConds)) return;
    if (!LoadRecordListRefill(reader, m_vKeyConds)) return;
    if (!ReadCommandList(reader, m_vCommands)) return;
    MigrateTrigger(reader.Version());
    m_strName.clear();
    Validate();
}

void cFlow::Save(cRecordWriter& writer)
{
    Validate();
    SaveBody(writer);
    SaveRecordList(writer, m_vConds);
    SaveRecordList(writer, m_vKeyConds);
    SaveRecordList(writer, m_vCommands);
}

void cFlow::MigrateTrigger(uint32_t fileVersion)
{
    if (fileVersion >= g_DataVersion) return;
    // The steps run from the oldest change to the newest, each on the number left by the one
    // before. Trigger 16 from version 131 becomes 17, then 19, then 22; another order would test
    // the wrong thresholds.
    if (fileVersion <= 131 && m_byTrigger >= 11) ++m_byTrigger;
    // Switches were kept by always-running flows only.
    if (fileVersion < 163 && m_byTrigger != 0) m_bySwitch = 0;
    if (fileVersion < 164 && m_byTrigger >= 5) m_byTrigger = static_cast<uint8_t>(m_byTrigger + 2);
    if (fileVersion < 762 && m_byTrigger >= 18) m_byTrigger = static_cast<uint8_t>(m_byTrigger + 3);
}

void cFlow::Validate()
{
    RepairTargetSlot(m_byTargetSlot, "its target slot");
    for (cFlowCommand& command : m_vCommands) command.Validate();
}

void cFlow::ValidatePalette(const cPaletteCounts& palettes)
{
    for (size_t i = 0; i < m_vCommands.size(); ++i) {
        // A named local, so that it lives until this command's check has returned.
        cRepairSite site(cFlowCommand::kRepairSiteName, i + cFlowCommand::kRepairSiteFirst);
        m_vCommands[i].ValidatePalette(palettes);
    }
}

bool ShouldPruneTestPlayFlows()
{
    return g_bFromEditor == 0 && g_bKeepTestPlayFlows == 0;
}

void PruneTestPlayFlows(std::vector<cFlow>& flows)
{
    std::erase_if(flows, [](const cFlow& flow) { return flow.m_byTestPlayOnly != 0; });
}

bool ReadFlowList(cRecordReader& reader, std::vector<cFlow>& list)
{
    return LoadRecordListRefill(reader, list);
}

} // namespace tv
