#pragma once
// One kind of block: graphic, collision, floor effect, the item it gives and the
// conditions that switch it on. The same record is a palette entry (common or
// stage) and a block placed in a stage, which also carries its cell position.
#include <cstdint>
#include <string>
#include <vector>

#include "records/cond.h"
#include "records/data_record.h"

namespace tv {

inline constexpr size_t kBlockInheritGroups = 11;

class cBlockDef : public cTypedRecord<cBlockDef> {
public:
    // How a repair report names the entry or placement being read.
    static constexpr const char* kPaletteSiteName = "palette block";
    static constexpr const char* kPlacementSiteName = "block placement";

    int16_t m_wX = 0;                 // placed blocks: column and row in blocks
    int16_t m_wY = 0;
    uint8_t m_byInheritSource = 0;    // 0 none, 1 common palette, 2 stage palette
    int16_t m_wInheritIndex = 0;      // 0 = no inheritance
    std::vector<uint8_t> m_vInheritFlags = std::vector<uint8_t>(kBlockInheritGroups, 0);
    std::string m_strName;
    std::vector<cCond> m_vConds;
    uint8_t m_byCondMode = 0;         // 0 all must hold, 1 one or more
    uint8_t m_byCondLatch = 0;        // once met, on for the rest of the stage
    int16_t m_wGraphicIndex = 0;      // 0 = no graphic
    uint8_t m_byGraphicKind = 0;      // 0 block chips .. 4 dedicated bitmaps
    int16_t m_wGraphicFrame = 0;
    uint8_t m_byFront = 0;            // 1 drawn after the characters
    uint8_t m_byHidden = 0;
    uint8_t m_byMarkShow = 0;         // 0 no, 1 yes, 2 editor only
    int16_t m_wMark = 0;
    uint8_t m_byHit = 1;              // 0 passes, 1 solid, 2 solid and deadly to the hero
    int8_t m_byPassGroup = -1;        // character group it lets through; -1 none
    uint8_t m_byFloorEffect = 0;      // 0 none, 1 jump, 2 no jump, 3 speed %, 4 left, 5 right
    int32_t m_nFloorValue = 0;
    uint8_t m_byItemSource = 0;       // 0 none, 1 common palette item, 2 stage palette item
    int16_t m_wItemIndex = 0;
    uint8_t m_byNoSummon = 0;         // block summons leave this cell alone

    cBlockDef() = default;

    void Fields(cFieldVisitor& v, uint32_t version) override;
    void Load(cRecordReader& reader) override;
    void Save(cRecordWriter& writer) override;

    void SetDefaults();
    // Copies the switched groups from the palette entry named by the inheritance
    // source and index; an index past the palette cancels the source only.
    void ApplyInheritance();
    // Repairs an inheritance reference past its palette; a block without a graphic
    // neither blocks nor protects its cell.
    void Validate();
    // Repairs an item reference past its palette.
    void ValidateItemRef();
};

// A block list element takes at least its two counts, x and y, and two list counts.
inline constexpr size_t kMinBlockDefBytes = 20;

// The graphic number of shot chips (kind 3) moved up by one in files before 219.
int16_t MigrateShotChipGraphic(uint32_t fileVersion, uint8_t graphicKind, int16_t graphicIndex);

// u32 count, the list refilled with default conditions, each loaded.
bool ReadCondList(cRecordReader& reader, std::vector<cCond>& conds);

// What every placed definition stores after its body: the cell position, then (for a
// character, after its held item) the inheritance switches and the conditions.
void LoadCellPosition(cRecordReader& reader, int16_t& x, int16_t& y);
void SaveCellPosition(cRecordWriter& writer, int16_t& x, int16_t& y);
void LoadSwitchesAndConds(cRecordReader& reader, std::vector<uint8_t>& switches, std::vector<cCond>& conds);
void SaveSwitchesAndConds(cRecordWriter& writer, std::vector<uint8_t>& switches, std::vector<cCond>& conds);

} // namespace tv
