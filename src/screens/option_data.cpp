/*
 * Reads, range-limits and writes the player's settings record, and turns the stored volume step
 * into a sound volume.
 */
#include "screens/option_data.h"

#include <algorithm>

#include "records/data_paths.h"
#include "kernel/log.h"

namespace tv {

void cOptionData::Fields(cFieldVisitor& v, uint32_t)
{
    v.U32(m_nPalette);
    v.U32(m_bBgm);
    v.U32(m_nSeVolume);
    v.U32(m_nRankEntryMode);
    v.Str(m_sName);
}

void cOptionData::SetDefaults()
{
    *this = cOptionData();
}

void cOptionData::Load(cRecordReader& reader)
{
    LoadBody(reader);
    // A failed read returns before the limits; after a good one, a stored palette of 30 becomes
    // 23.
    if (!reader.Ok()) return;
    m_nPalette = std::min(m_nPalette, kPaletteCount - 1);
    m_bBgm = std::min<uint32_t>(m_bBgm, 1);
    m_nSeVolume = std::min(m_nSeVolume, kSeVolumeSteps - 1);
    m_nRankEntryMode = std::min(m_nRankEntryMode, kRankEntryModes - 1);
}

void cOptionData::Save(cRecordWriter& writer)
{
    SaveBody(writer);
}

int32_t cOptionData::SeVolume() const
{
    // The step is limited again here because m_nSeVolume is public and can be set without Load.
    return kSeVolumeTable[m_nSeVolume < kSeVolumeSteps ? m_nSeVolume : kSeVolumeSteps - 1];
}

bool LoadOptionData()
{
    return g_OptionData.LoadFromFile(g_DataPaths[DATAPATH_OPTION]);
}

bool SaveOptionData()
{
    const std::string& name = g_DataPaths[DATAPATH_OPTION];
    if (g_OptionData.SaveToUserFile(name)) return true;
    AppendReportLog("%s の書き込みに失敗しました！", name.c_str());
    return false;
}

} // namespace tv
