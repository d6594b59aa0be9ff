#pragma once
// The project database: ten lists of definitions that every stage shares, read once
// at start-up from data\database\ and read-only afterwards, plus working copies of
// the two display-effect lists for reverse play. Everything else refers to an
// entry by its index, so the list order of the files is part of the data.
#include <cstdint>
#include <vector>

#include "records/anime_records.h"
#include "records/data_record.h"
#include "records/effect_defs.h"
#include "records/media_defs.h"

namespace tv {

class cDatabase : public cTypedRecord<cDatabase> {
public:
    cDatabase() { SetDefaults(); }

    std::vector<cAnimeSet> m_AnimeSetList;
    std::vector<cAnime> m_AnimeList;
    std::vector<cCharaBmpDef> m_CharaBmpList;
    std::vector<cSwordDef> m_SwordList;
    std::vector<cEffectDef> m_EffectList;
    std::vector<cCharaEffectDef> m_CharaEffectList;
    std::vector<cScrEffectDef> m_ScrEffectList;
    std::vector<cPictureDef> m_PictureList;
    std::vector<cSoundDef> m_SoundList;
    std::vector<cBgmDef> m_BgmList;
    std::vector<cCharaEffectDef> m_CharaEffectRevList;
    std::vector<cScrEffectDef> m_ScrEffectRevList;

    // The contents before any file is read: a few default entries per list, the
    // working copies empty.
    void SetDefaults();

    // Reads the ten files in order, stopping at the first that cannot be read
    // (missing, newer than this program, truncated or corrupt): that file is
    // reported with "%s の読み込みに失敗しました！" and false returned; its list
    // keeps what it held, the lists before it hold their files. Each list is
    // resized to its file's count without being reset, so a field an old file does
    // not hold keeps the element's previous value. Normalise runs on success.
    bool Load();
    // The record's own read from one reader stays callable beside it.
    using cDataRecord::Load;
    // Entry 0 of both display-effect lists becomes "no effect".
    void Normalise();

    // Derived tables, built once right after a successful Load (derived_tables.cpp).
    // The working copies get the size and contents of their sources.
    void BuildEffectWorkingCopies();
    // Exchanges start and end in every working-copy definition, once per entry, so
    // the reverse effect states read them ready-made.
    void ReverseEffectWorkingCopies();
    void BuildAnimeCache();
    void BuildEffectCache();
    // The effect-state templates, forward from the lists and backward from the
    // working copies (effect_states.h); after the working copies.
    void BuildCharaEffectCache();
    void BuildScrEffectCache();

    // One list from one file, as Load does it; false after the failure report.
    template <class T>
    static bool LoadList(std::vector<T>& list, const std::string& gamePath);

    // Sword types beyond this many are dropped from files older than 828.
    static constexpr size_t kOldSwordLimit = 128;
    static constexpr uint32_t kSwordLimitVersion = 828;
};

extern cDatabase g_Database;

} // namespace tv
