#pragma once
// A small stage with something in every part: palettes with an item reference and
// a flow, placements with a computer character before the hero, two backgrounds,
// named variables, result lines and changed out-of-area rules.
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "records/record_stream.h"
#include "records/stage_data.h"

namespace tv::test {

inline cStageData SampleStage()
{
    cStageData stage;
    stage.m_strStageText = "ステージ1";
    stage.m_nStageW = 100;
    stage.m_nStageH = 30;
    stage.m_bLimitRight = 1;
    stage.m_nLimitRight = 80;
    stage.m_nSpeedLevel = 15;
    stage.m_nTimeLimit = 300;
    stage.m_nBgmValue = 2;
    stage.m_nShowBlockArea = 2;
    stage.m_nBlockAreaColor = 3;

    stage.m_PaletteBlocks.resize(3);
    stage.m_PaletteBlocks[1].m_strName = "土";
    stage.m_PaletteBlocks[1].m_wGraphicIndex = 4;
    stage.m_PaletteBlocks[2].m_wGraphicIndex = 5;
    stage.m_PaletteBlocks[2].m_byItemSource = 2;
    stage.m_PaletteBlocks[2].m_wItemIndex = 1;
    stage.m_PaletteCharas.resize(2);
    stage.m_PaletteCharas[1].m_strName = "スライム";
    stage.m_PaletteCharas[1].m_wGraphicIndex = 2;
    stage.m_PaletteCharas[1].m_vFlows.resize(1);
    stage.m_PaletteCharas[1].m_vFlows[0].m_vCommands.resize(1);
    stage.m_PaletteItems.resize(2);
    stage.m_PaletteItems[1].m_wGraphicIndex = 7;

    stage.m_Blocks.resize(2);
    stage.m_Blocks[0].m_wX = 3;
    stage.m_Blocks[0].m_wGraphicIndex = 4;
    stage.m_Blocks[1].m_wX = 4;
    stage.m_Blocks[1].m_wY = 9;
    stage.m_Blocks[1].m_wGraphicIndex = 5;
    stage.m_Charas.resize(2);
    stage.m_Charas[0].m_wGraphicIndex = 3;          // a computer character
    stage.m_Charas[0].m_wX = 10;
    stage.m_Charas[1].m_wGraphicIndex = 1;          // the hero
    stage.m_Charas[1].m_byKind = 0;
    stage.m_Charas[1].m_wX = 2;
    stage.m_Charas[1].m_wY = 12;
    stage.m_Charas[1].m_nMaxHp = 25;
    stage.m_Charas[1].m_nHeldItem = -1;
    stage.m_Items.resize(1);
    stage.m_Items[0].m_wGraphicIndex = 7;
    stage.m_Items[0].m_wY = 5;

    stage.m_Backgrounds.resize(2);
    stage.m_Backgrounds[1].m_strFile = "bmp\\sky.bmp";
    stage.m_Backgrounds[1].m_nLayer = 1;
    stage.m_VarNames.resize(kStageVarCount);
    stage.m_VarNames[0].m_strName = "得点";
    stage.m_VarNames[999].m_strName = "last";
    stage.m_ResultLines = {1, 0, 1, 1, 0};
    stage.m_OutChara.Set(1, 0, 1, 0, 2, 0, 3, 0);
    stage.m_OutShotOther.Set(1, 1, 0, 0, 5, 5, 0, 0);
    return stage;
}

// The file bytes (version word first) of stage with the stored settings that `change`
// gives it, as a file from outside may hold them: the writer normalises a stage before
// it writes, so the changed settings are put into the written body afterwards, each
// registered field at its place.
inline std::vector<uint8_t> StageFileWith(cStageData stage, const std::function<void(cStageData&)>& change)
{
    cRecordWriter writer;
    stage.Save(writer);
    std::vector<uint8_t> bytes = writer.Bytes();
    cStageData changed = stage;
    change(changed);
    const std::vector<FieldRef> fields = changed.FieldRefs();
    size_t offset = 8;   // the version word and the field count
    for (const FieldRef& f : fields) {
        const size_t n = size_t{f.nCount} * f.nSize;
        if (f.pData) std::memcpy(bytes.data() + offset, f.pData, n);
        offset += n;
    }
    return bytes;
}

} // namespace tv::test
