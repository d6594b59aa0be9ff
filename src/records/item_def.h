#pragma once
// One item: graphic, how often the hero can take it, what taking it shows and
// plays, its appearance conditions and the item commands run on the hero. The same
// record is a palette entry (common or stage) and an item placed in a stage.
#include <cstdint>
#include <string>
#include <vector>

#include "records/cond.h"
#include "records/data_record.h"
#include "records/flow_command.h"

namespace tv {

inline constexpr size_t kItemInheritGroups = 13;

class cItemDef : public cTypedRecord<cItemDef> {
public:
    // How a repair report names the entry or placement being read.
    static constexpr const char* kPaletteSiteName = "palette item";
    static constexpr const char* kPlacementSiteName = "item placement";

    int16_t m_wX = 0;                 // placed items: column and row in blocks
    int16_t m_wY = 0;
    uint8_t m_byInheritSource = 0;    // 0 none, 1 common palette, 2 stage palette
    int16_t m_wInheritIndex = 0;      // 0 = no inheritance
    std::vector<uint8_t> m_vInheritFlags = std::vector<uint8_t>(kItemInheritGroups, 0);
    std::string m_strName;
    std::vector<cCond> m_vConds;
    uint8_t m_byCondMode = 0;
    uint8_t m_byCondLatch = 0;
    int16_t m_wOffsetX = 0;           // dots added to the placed position
    int16_t m_wOffsetY = 0;
    int16_t m_wGraphicIndex = 0;
    uint8_t m_byGraphicKind = 2;      // item chips
    int16_t m_wGraphicFrame = 0;
    uint8_t m_byZ = 6;                // drawing layer 0-7
    uint8_t m_byHidden = 0;
    uint8_t m_byMarkShow = 0;         // 0 no, 1 yes, 2 editor only
    int16_t m_wMark = 0;
    uint8_t m_byTakeRule = 0;         // 0 once, 1 any number of times, 2 never
    uint8_t m_byGetDisplay = 1;       // taking it shows its graphic in a message
    uint8_t m_byGiant = 1;            // scale 1-10
    int16_t m_wSound = 0;             // sound played when taken
    std::vector<cFlowCommand> m_vCommands;

    cItemDef() = default;

    void Fields(cFieldVisitor& v, uint32_t version) override;
    void Load(cRecordReader& reader) override;
    void Save(cRecordWriter& writer) override;

    void SetDefaults();
    // Copies the switched groups from the palette entry named by the inheritance
    // source and index; an index past the palette cancels the source only.
    void ApplyInheritance();
    // Repairs references past their lists and every command.
    void Validate();
    // Palette indices of every command against the palettes as they stand.
    void ValidatePalette();
};

// An item list element takes at least its two counts, x, y and three list counts.
inline constexpr size_t kMinItemDefBytes = 24;

// Entry `index` of the item list of palette 1 (common) or 2 (the play stage); null
// for any other palette or an index outside the list.
const cItemDef* GetItemDef(int kind, int16_t index);

} // namespace tv
