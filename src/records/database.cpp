#include "records/database.h"

#include "records/data_paths.h"
#include "records/load_repairs.h"
#include "records/record_lists.h"
#include "kernel/checked_access.h"
#include "kernel/log.h"
#include "kernel/run_end.h"

namespace tv {

namespace {

template <class T>
void FillDefaults(std::vector<T>& list, size_t count)
{
    list.clear();
    list.assign(count, T());
}

// Reads the list of one file into a copy, so a file that fails half-way leaves the
// list as it was. The file's version comes back for the migrations of the caller.
template <class T>
bool ReadListFile(std::vector<T>& list, const std::string& gamePath, uint32_t& version)
{
    cRecordReader reader;
    if (!reader.Open(gamePath)) {
        if (reader.Error() == RecordError::Truncated) {
            AppendReportLog("%s : %s", reader.Path().c_str(), RecordErrorText(reader.Error()));
        }
        ReportLoadFailure(gamePath);
        return false;
    }
    std::vector<T> loaded = list;
    {
        cNestGuard nest(reader);
        if (nest.Entered()) LoadRecordListResize(reader, loaded, T());
    }
    if (!reader.Ok()) {
        AppendReportLog("%s : %s（%zu バイト目）", reader.Path().c_str(),
                        RecordErrorText(reader.Error()), reader.ErrorOffset());
        ReportLoadFailure(gamePath);
        return false;
    }
    list = std::move(loaded);
    version = reader.Version();
    return true;
}

template <class T>
void SetNoEffect(std::vector<T>& list, size_t pathIndex)
{
    // An empty list has no entry to fix, nor the "no effect" entry that effect
    // commands fall back on: the file is reported as unusable, the bad index is
    // reported and the program closes, without touching memory outside the list.
    if (list.empty()) {
        // The file is the reason the run ends (its box); the bad index still goes to
        // the logs.
        EndRunWithErrorF("%s の読み込みに失敗しました！", g_DataPaths[pathIndex].c_str());
        ReportBadVectorIndex(0, 0, sizeof(T), "effect", 0);
        return;
    }
    CheckedAt(list, 0, "effect").m_nKind = 0;
}

} // namespace

template <class T>
bool cDatabase::LoadList(std::vector<T>& list, const std::string& gamePath)
{
    uint32_t version = 0;
    return ReadListFile(list, gamePath, version);
}

template bool cDatabase::LoadList(std::vector<cAnimeSet>&, const std::string&);
template bool cDatabase::LoadList(std::vector<cAnime>&, const std::string&);
template bool cDatabase::LoadList(std::vector<cCharaBmpDef>&, const std::string&);
template bool cDatabase::LoadList(std::vector<cSwordDef>&, const std::string&);
template bool cDatabase::LoadList(std::vector<cEffectDef>&, const std::string&);
template bool cDatabase::LoadList(std::vector<cCharaEffectDef>&, const std::string&);
template bool cDatabase::LoadList(std::vector<cScrEffectDef>&, const std::string&);
template bool cDatabase::LoadList(std::vector<cPictureDef>&, const std::string&);
template bool cDatabase::LoadList(std::vector<cSoundDef>&, const std::string&);
template bool cDatabase::LoadList(std::vector<cBgmDef>&, const std::string&);

void cDatabase::SetDefaults()
{
    FillDefaults(m_AnimeSetList, 1);
    FillDefaults(m_AnimeList, 2);
    m_AnimeList[0].m_strName = "なし";
    m_AnimeList[1].m_strName = "アクションA";
    FillDefaults(m_CharaBmpList, 2);
    FillDefaults(m_SwordList, 1);
    FillDefaults(m_EffectList, 2);
    FillDefaults(m_CharaEffectList, 2);
    FillDefaults(m_ScrEffectList, 2);
    FillDefaults(m_PictureList, 2);
    FillDefaults(m_SoundList, 2);
    FillDefaults(m_BgmList, 2);
    m_CharaEffectRevList.clear();
    m_ScrEffectRevList.clear();
}

bool cDatabase::Load()
{
    ForgetReportedRepairs();
    uint32_t version = 0;
    if (!ReadListFile(m_AnimeSetList, g_DataPaths[DATAPATH_ANIME_SET], version)) return false;
    if (!ReadListFile(m_AnimeList, g_DataPaths[DATAPATH_ANIME], version)) return false;
    if (!ReadListFile(m_CharaBmpList, g_DataPaths[DATAPATH_BMP_CHARA_EXC], version)) return false;
    if (!ReadListFile(m_SwordList, g_DataPaths[DATAPATH_SWORD_TYPE], version)) return false;
    if (version < kSwordLimitVersion && m_SwordList.size() > kOldSwordLimit) {
        m_SwordList.resize(kOldSwordLimit);
    }
    if (!LoadList(m_EffectList, g_DataPaths[DATAPATH_EFFECT])) return false;
    if (!LoadList(m_CharaEffectList, g_DataPaths[DATAPATH_CHARA_EFFECT])) return false;
    if (!LoadList(m_ScrEffectList, g_DataPaths[DATAPATH_SCR_EFFECT])) return false;
    if (!LoadList(m_PictureList, g_DataPaths[DATAPATH_PICTURE])) return false;
    if (!LoadList(m_SoundList, g_DataPaths[DATAPATH_SOUND])) return false;
    if (!LoadList(m_BgmList, g_DataPaths[DATAPATH_BGM])) return false;
    Normalise();
    return true;
}

void cDatabase::Normalise()
{
    SetNoEffect(m_CharaEffectList, DATAPATH_CHARA_EFFECT);
    SetNoEffect(m_ScrEffectList, DATAPATH_SCR_EFFECT);
}

} // namespace tv
