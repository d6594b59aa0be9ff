/*
 * Reads, writes and resets the animation records. An animation stores its own fields as a body and
 * then its list of frames, a set does the same with its list of animations, and loading takes the
 * parts in that order. A set from an older file is then brought to four basic animations.
 */
#include "records/anime_records.h"

#include "records/record_lists.h"

namespace tv {
namespace {

// Files before these versions lack the animation extras, the third sheet offset,
// and the fixed four flying animations.
constexpr uint32_t kAnimeExtrasVersion = 55;
constexpr uint32_t kSheetOffsetCVersion = 119;
constexpr uint32_t kFlyingNamesVersion = 128;

const char* const kBasicAnimeNames[4] = {"立ち", "立ち移動", "飛行", "飛行移動"};

} // namespace

void cAnimeFrame::Fields(cFieldVisitor& v, uint32_t)
{
    v.I32(m_nCell);
    v.I32(m_nTime);
    v.I32(m_bSync);
}

void cAnime::Fields(cFieldVisitor& v, uint32_t version)
{
    if (version >= kAnimeExtrasVersion) {
        v.U16(m_wExtra1);
        v.U8(m_byExtra2);
        v.U16(m_wExtra3);
    }
    v.Str(m_strName);
}

void cAnime::Load(cRecordReader& reader)
{
    LoadBody(reader);
    LoadRecordListRefill(reader, m_Frames);
}

void cAnime::Save(cRecordWriter& writer)
{
    SaveBody(writer);
    SaveRecordList(writer, m_Frames);
}

void cAnime::SetDefaults()
{
    Clear();
    m_Frames.assign(1, cAnimeFrame());
    m_byExtra2 = 1;
}

void cAnimeSet::Fields(cFieldVisitor& v, uint32_t version)
{
    v.I32(m_nSheetOffsetA);
    v.I32(m_nSheetOffsetB);
    if (version >= kSheetOffsetCVersion) v.I32(m_nSheetOffsetC);
    v.Str(m_strName);
}

void cAnimeSet::Load(cRecordReader& reader)
{
    LoadBody(reader);
    if (!LoadRecordListRefill(reader, m_Animes)) return;
    const uint32_t version = reader.Version();
    if (version < kSheetOffsetCVersion) KeepFourAnimes();
    // Entries 2 and 3 are named by index, so the resize must come first; names 0 and 1 stay as the
    // file gave them. A version 120 file takes only this step, a version 100 file both, the second
    // resize then changing nothing.
    if (version < kFlyingNamesVersion) {
        KeepFourAnimes();
        m_Animes[2].m_strName = kBasicAnimeNames[2];
        m_Animes[3].m_strName = kBasicAnimeNames[3];
    }
}

void cAnimeSet::Save(cRecordWriter& writer)
{
    SaveBody(writer);
    SaveRecordList(writer, m_Animes);
}

void cAnimeSet::SetDefaults()
{
    Clear();
    m_nSheetOffsetA = 4;
    m_nSheetOffsetB = 8;
    m_nSheetOffsetC = 0;
    KeepFourAnimes();
    for (size_t i = 0; i < 4; ++i) m_Animes[i].m_strName = kBasicAnimeNames[i];
}

void cAnimeSet::KeepFourAnimes()
{
    // Added entries come from the cAnime constructor, so each already holds one default frame.
    m_Animes.resize(4);
}

} // namespace tv
