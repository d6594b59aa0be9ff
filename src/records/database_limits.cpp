#include "records/database_limits.h"

#include "records/database.h"

namespace tv {

size_t cDatabaseLimits::DatabaseCount(DbList list) const
{
    const cDatabase& d = m_Database;
    switch (list) {
    case DbList::Anime: return d.m_AnimeList.size();
    case DbList::Sound: return d.m_SoundList.size();
    case DbList::Sword: return d.m_SwordList.size();
    case DbList::CharaBmp: return d.m_CharaBmpList.size();
    case DbList::AnimeSet: return d.m_AnimeSetList.size();
    case DbList::Effect: return d.m_EffectList.size();
    case DbList::CharaEffect: return d.m_CharaEffectList.size();
    case DbList::ScrEffect: return d.m_ScrEffectList.size();
    case DbList::Picture: return d.m_PictureList.size();
    case DbList::Bgm: return d.m_BgmList.size();
    }
    return 0;
}

std::vector<int32_t> cDatabaseLimits::SwordFrameTimes(size_t sword) const
{
    std::vector<int32_t> times;
    if (sword >= m_Database.m_SwordList.size()) return times;
    for (const cSwordFrame& frame : m_Database.m_SwordList[sword].m_Frames) times.push_back(frame.m_nTime);
    return times;
}

} // namespace tv
