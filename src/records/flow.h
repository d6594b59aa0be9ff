#pragma once
// A flow: one event script of a character, its trigger, conditions, key sequence
// and commands. Commands may hold flows of their own.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "records/cond.h"
#include "records/data_record.h"
#include "records/flow_command.h"

namespace tv {

class cFlow : public cTypedRecord<cFlow> {
public:
    // How a repair report names a flow of a list (counted from 1).
    static constexpr const char* kRepairSiteName = "flow";
    static constexpr size_t kRepairSiteFirst = 1;

    std::string m_strName;          // editor only; emptied by every load
    uint8_t m_byId = 0;             // 0 none, 1-26 A-Z
    uint8_t m_bySwitch = 0;         // 0 none, 1-26 a-z
    uint8_t m_byTestPlayOnly = 0;
    std::vector<cCond> m_vConds;
    uint8_t m_byCondMode = 0;       // 0 all true, 1 one or more true
    uint8_t m_byCondLatch = 0;
    uint8_t m_byTrigger = 0;        // 0-22
    uint8_t m_byTargetSet = 0;
    uint8_t m_byTargetSlot = 0;     // 0-3
    uint8_t m_byKeyGap = 3;
    uint8_t m_byKeyHold = 0;
    std::vector<cKeyCond> m_vKeyConds;
    std::vector<cFlowCommand> m_vCommands;

    void Fields(cFieldVisitor& v, uint32_t version) override;
    void Load(cRecordReader& reader) override;
    void Save(cRecordWriter& writer) override;

    // Repairs the target slot, then validates every command (and through them every
    // nested flow).
    void Validate();
    void ValidatePalette(const cPaletteCounts& palettes);

    // Renumbers the trigger of a flow stored by an older program.
    void MigrateTrigger(uint32_t fileVersion);
};

// Flows marked for test play are kept by the system data's switch; the system data
// sets this when it is read.
extern std::atomic<int32_t> g_bKeepTestPlayFlows;

// True when flows marked for test play are to be dropped as lists load: not started
// for test play by the editor and the system data's switch is off.
bool ShouldPruneTestPlayFlows();

// Removes the flows marked for test play, keeping the order of the others.
void PruneTestPlayFlows(std::vector<cFlow>& flows);

// The list becomes exactly the file's flows. False when the reader failed.
bool ReadFlowList(cRecordReader& reader, std::vector<cFlow>& list);

} // namespace tv
