/*
 * Reads, repairs and writes three lists of definitions that may refer to each other. Loading
 * publishes the lists through a palette scope first, because entries look up their inheritance
 * while being read; resetting, clearing and validating follow once all three are in. Saving passes
 * through the same Normalise step, so both paths apply the same repairs.
 */
#include "records/common_palette.h"

#include <algorithm>

#include "records/data_paths.h"
#include "records/palette_refs.h"
#include "records/record_lists.h"
#include "kernel/log.h"

namespace tv {

void cCommonPalette::Fields(cFieldVisitor&, uint32_t) {}

namespace {

cPaletteLists ListsOf(cCommonPalette& palette)
{
    return {&palette.m_vBlocks, &palette.m_vCharas, &palette.m_vItems};
}

template <class List>
void ClearInheritFlags(List& list)
{
    // Zeroes the switches in place: the list keeps its length, and the entry keeps its inheritance
    // source and index.
    for (auto& entry : list) std::fill(entry.m_vInheritFlags.begin(), entry.m_vInheritFlags.end(), 0);
}

template <class List>
void FillToTwo(List& list)
{
    if (list.size() < 2) list.resize(2);
}

} // namespace

void cCommonPalette::Load(cRecordReader& reader)
{
    LoadBody(reader);
    cPaletteScope scope(PALETTE_COMMON, ListsOf(*this));
    // The first list that fails stops the chain, and the reset and normalising below are skipped.
    if (!LoadPaletteList(reader, m_vBlocks, kMinBlockDefBytes) ||
        !LoadPaletteList(reader, m_vCharas, kMinCharaDefBytes) ||
        !LoadPaletteList(reader, m_vItems, kMinItemDefBytes)) {
        return;
    }

    // Entry 0 keeps its position words, conditions, flows and commands.
    if (!m_vBlocks.empty()) m_vBlocks[0].SetDefaults();
    if (!m_vCharas.empty()) m_vCharas[0].SetDefaults();
    if (!m_vItems.empty()) m_vItems[0].SetDefaults();

    // Common entries never inherit again after this load.
    ClearInheritFlags(m_vBlocks);
    ClearInheritFlags(m_vCharas);
    ClearInheritFlags(m_vItems);

    Normalise();
}

void cCommonPalette::Save(cRecordWriter& writer)
{
    // Each entry validates itself again as it is written: against this palette.
    cPaletteScope scope(PALETTE_COMMON, ListsOf(*this));
    // Runs before any list is written, so a list holding one entry is stored with two.
    Normalise();
    SaveBody(writer);
    SaveRecordList(writer, m_vBlocks);
    SaveRecordList(writer, m_vCharas);
    SaveRecordList(writer, m_vItems);
}

void cCommonPalette::Normalise()
{
    cPaletteScope scope(PALETTE_COMMON, ListsOf(*this));
    // All three lists reach their final length before the first check, since checks cross lists,
    // as a block's item reference does.
    FillToTwo(m_vBlocks);
    FillToTwo(m_vCharas);
    FillToTwo(m_vItems);
    for (size_t i = 0; i < m_vBlocks.size(); ++i) {
        cRepairSite site(cBlockDef::kPaletteSiteName, i);
        m_vBlocks[i].Validate();
        m_vBlocks[i].ValidateItemRef();
    }
    for (size_t i = 0; i < m_vCharas.size(); ++i) {
        cRepairSite site(cCharaDef::kPaletteSiteName, i);
        m_vCharas[i].Validate();
        m_vCharas[i].ValidatePalette();
    }
    for (size_t i = 0; i < m_vItems.size(); ++i) {
        cRepairSite site(cItemDef::kPaletteSiteName, i);
        m_vItems[i].Validate();
        m_vItems[i].ValidatePalette();
    }
}

bool LoadCommonPalette()
{
    const std::string& path = g_DataPaths[DATAPATH_COMMON_PALETTE];
    if (g_CommonPalette.LoadFromFile(path)) return true;
    AppendReportLogBox("%s のロードに失敗！", path.c_str());
    return false;
}

} // namespace tv
