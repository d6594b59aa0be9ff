#pragma once
// The animation records of the project database: a frame, a named animation made
// of frames (Anime.dat), and a character's set of basic animations (AnimeSet.dat).
#include <cstdint>
#include <string>
#include <vector>

#include "records/data_record.h"

namespace tv {

class cAnimeFrame : public cTypedRecord<cAnimeFrame> {
public:
    int32_t m_nCell = 0;  // cell of the character's graphic
    int32_t m_nTime = 1;  // tenths of a second (6 frames each)
    int32_t m_bSync = 0;  // marker: from here on the animation cannot be interrupted

    void Fields(cFieldVisitor& v, uint32_t version) override;
};

class cAnime : public cTypedRecord<cAnime> {
public:
    cAnime() { SetDefaults(); }

    std::string m_strName;
    std::vector<cAnimeFrame> m_Frames;
    // Kept and written with the animation; nothing acts on them.
    uint16_t m_wExtra1 = 0;
    uint8_t m_byExtra2 = 1;
    uint16_t m_wExtra3 = 0;

    void Fields(cFieldVisitor& v, uint32_t version) override;
    void Load(cRecordReader& reader) override;
    void Save(cRecordWriter& writer) override;
    // Cleared, one default frame, m_byExtra2 1.
    void SetDefaults();
};

class cAnimeSet : public cTypedRecord<cAnimeSet> {
public:
    cAnimeSet() { SetDefaults(); }

    std::string m_strName;
    // Graphic-number offsets the character drawing adds while the character's
    // switch for each is on.
    int32_t m_nSheetOffsetA = 4;
    int32_t m_nSheetOffsetB = 8;
    int32_t m_nSheetOffsetC = 0;
    // 0 standing, 1 moving on the ground, 2 flying, 3 moving while flying, then any.
    std::vector<cAnime> m_Animes;

    void Fields(cFieldVisitor& v, uint32_t version) override;
    void Load(cRecordReader& reader) override;
    void Save(cRecordWriter& writer) override;
    // Cleared, offsets 4, 8, 0, exactly the four named basic animations.
    void SetDefaults();
    // Exactly four animations: surplus dropped, missing ones appended as defaults.
    void KeepFourAnimes();
};

} // namespace tv
