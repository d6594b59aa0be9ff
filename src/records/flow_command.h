#pragma once
// One stored command of a flow or of an item definition. Include "records/flow.h"
// to work with the nested flows; this header only declares them.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "records/command_limits.h"
#include "records/cond.h"
#include "records/data_record.h"
#include "records/move_shot.h"
#include "records/value_ptr.h"

namespace tv {

class cFlow;

class cFlowCommand : public cTypedRecord<cFlowCommand> {
public:
    // How a repair report names a command of a list (counted from 1).
    static constexpr const char* kRepairSiteName = "command";
    static constexpr size_t kRepairSiteFirst = 1;

    uint8_t m_byKind = 0;   // 0 character command set, 1 item command set
    uint8_t m_byType = 0;   // type within the set
    std::vector<int32_t> m_vParams;
    std::string m_strText;
    cValuePtr<cEdMove> m_pMove;
    cValuePtr<cEdShot> m_pShot;
    uint16_t m_wTime = 0;           // tenths of a second
    uint16_t m_wTimePerClone = 0;
    uint8_t m_byParallel = 0;
    uint16_t m_wSound = 0;
    uint8_t m_bySoundOnScreen = 1;
    uint16_t m_wAnime = 0;
    cValuePtr<cCondList> m_pCondList;   // no gate runs like a switched-off one
    std::vector<cFlow> m_vFlows;

    cFlowCommand();
    cFlowCommand(const cFlowCommand& other);
    cFlowCommand(cFlowCommand&& other) noexcept;
    cFlowCommand& operator=(const cFlowCommand& other);
    cFlowCommand& operator=(cFlowCommand&& other) noexcept;
    ~cFlowCommand() override;

    void Fields(cFieldVisitor& v, uint32_t version) override;
    void Load(cRecordReader& reader) override;
    void Save(cRecordWriter& writer) override;

    // Parameter count of the type, database indices, then the nested flows.
    void Validate();
    // Palette indices against the palettes' sizes, then the nested flows.
    void ValidatePalette(const cPaletteCounts& palettes);

    // Brings the parameters and parts of an older file up to the current meaning.
    void Migrate(uint32_t fileVersion);

    // The character command type this command acts as: item types 2-24 are the
    // character types 17-39; -1 for item type 0 and 1 (no counterpart).
    int CharaType() const;
};

// A character command of `type` with these parameters and duration (tenths of a
// second), as the editor writes one: what the demo's writer and the tests build
// stages from.
cFlowCommand MakeCharaCommand(uint8_t type, std::vector<int32_t> params, uint16_t tenths = 0);

// The list becomes exactly the file's commands. False when the reader failed.
bool ReadCommandList(cRecordReader& reader, std::vector<cFlowCommand>& list);

} // namespace tv
