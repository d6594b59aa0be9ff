#include "screens/option_data.h"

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
    if (!reader.Ok()) return;
    const cOptionData defaults;
    if (m_nPalette >= kPaletteCount) m_nPalette = defaults.m_nPalette;
    if (m_bBgm > 1) m_bBgm = defaults.m_bBgm;
    if (m_nSeVolume >= kSeVolumeSteps) m_nSeVolume = defaults.m_nSeVolume;
    if (m_nRankEntryMode >= kRankEntryModes) m_nRankEntryMode = defaults.m_nRankEntryMode;
}

void cOptionData::Save(cRecordWriter& writer)
{
    SaveBody(writer);
}

int32_t cOptionData::SeVolume() const
{
    return kSeVolumeTable[m_nSeVolume < kSeVolumeSteps ? m_nSeVolume : kSeVolumeSteps - 1];
}

bool LoadOptionData()
{
    return g_OptionData.LoadFromFile(g_DataPaths[DATAPATH_OPTION]);
}

bool SaveOptionData()
{
    const std::string& name = g_DataPaths[DATAPATH_OPTION];
    if (g_OptionData.SaveToFile(name)) return true;
    AppendReportLog("%s の書き込みに失敗しました！", name.c_str());
    return false;
}

} // namespace tv
