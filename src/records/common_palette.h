#pragma once
// The game-wide palette of block, character and item definitions, read once at
// start-up from data\CommonPalette.cplt4. Entry 0 of every list is reserved (an
// inheritance index of 0 means none) and reset to defaults on every load.
#include <vector>

#include "records/block_def.h"
#include "records/chara_def.h"
#include "records/data_record.h"
#include "records/item_def.h"

namespace tv {

class cCommonPalette : public cTypedRecord<cCommonPalette> {
public:
    std::vector<cBlockDef> m_vBlocks = std::vector<cBlockDef>(1);
    std::vector<cCharaDef> m_vCharas = std::vector<cCharaDef>(1);
    std::vector<cItemDef> m_vItems = std::vector<cItemDef>(1);

    cCommonPalette() = default;

    // No plain fields and no strings: the body is two zero counts.
    void Fields(cFieldVisitor& v, uint32_t version) override;
    // The three lists; while they load, palette 1 names this palette, so entries
    // inherit from the entries before them as loaded and from later ones as
    // defaults. Entry 0 is then reset, every inheritance switch cleared (the values
    // inherited stay) and the palette normalised.
    void Load(cRecordReader& reader) override;
    void Save(cRecordWriter& writer) override;

    // At least two entries per list, and every entry validated against both palettes
    // (this one as palette 1).
    void Normalise();
};

extern cCommonPalette g_CommonPalette;

// Start-up's read of data\CommonPalette.cplt4 into g_CommonPalette; on failure
// "%s のロードに失敗！" with the path goes to the report log and an error box.
bool LoadCommonPalette();

} // namespace tv
