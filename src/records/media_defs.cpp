/*
 * Reads and writes the media records and works out where a cell lies in a character bitmap. Each
 * Fields lists the stored fields in file order and skips those the given version does not have
 * yet. The Load methods read the body first and then drop an extra value that came from an old
 * file. A sword type also carries its list of frames, stored right after its body.
 */
#include "records/media_defs.h"

#include <algorithm>

#include "records/record_lists.h"

namespace tv {
namespace {

// Versions at which fields joined the records.
constexpr uint32_t kSwordMirrorVersion = 138;
constexpr uint32_t kExtraVersion = 151;
constexpr uint32_t kBmpExtraVersion = 152;
constexpr uint32_t kExtraKeptVersion = 153;  // older files always read 0
constexpr uint32_t kCellSizeVersion = 172;
constexpr uint32_t kBgmVolumeVersion = 814;

constexpr int kGridBlocks = 16;
constexpr int kBlockDots = 32;

// Versions 151 and 152 can hold the extra value, so Fields still has to read it to stay in step
// with the file; only afterwards is it set to 0.
void ForgetOldExtra(const cRecordReader& reader, int32_t& extra)
{
    if (reader.Ok() && reader.Version() < kExtraKeptVersion) extra = 0;
}

} // namespace

const std::array<const char*, 5> g_SwordAttachNames = {"前", "後", "上", "下", ""};

void cCharaBmpDef::Fields(cFieldVisitor& v, uint32_t version)
{
    if (version >= kBmpExtraVersion) v.I32(m_nExtra);
    if (version >= kCellSizeVersion) {
        v.I32(m_bCellSizeSet);
        v.I32(m_nCellSizeBl);
    }
    v.Str(m_strName);
    v.Str(m_strFile);
}

void cCharaBmpDef::Load(cRecordReader& reader)
{
    LoadBody(reader);
    ForgetOldExtra(reader, m_nExtra);
}

int cCharaBmpDef::CellBlocks() const
{
    if (!m_bCellSizeSet) return 1;
    return std::clamp<int>(m_nCellSizeBl, 1, kGridBlocks);
}

cCharaBmpDef::CellRect cCharaBmpDef::Cell(int nCell) const
{
    const int n = CellBlocks();
    // Whole cells only: a size of 3 blocks gives 5 cells a row and leaves the sixteenth block
    // column unused. Cell 7 is then column 2, row 1, at dots (192, 96) and 96 dots wide.
    const int perRow = kGridBlocks / n;
    const int size = n * kBlockDots;
    return {(nCell % perRow) * size, (nCell / perRow) * size, size};
}

void cSwordFrame::Fields(cFieldVisitor& v, uint32_t version)
{
    v.I32(m_nOffsetX);
    v.I32(m_nOffsetY);
    if (version >= kSwordMirrorVersion) {
        v.I32(m_bMirrorX);
        v.I32(m_bMirrorY);
    }
    v.I32(m_nAttach);
    v.I32(m_nSrcX);
    v.I32(m_nSrcY);
    v.I32(m_nWidth);
    v.I32(m_nHeight);
    v.I32(m_nTime);
}

void cSwordDef::Fields(cFieldVisitor& v, uint32_t version)
{
    if (version >= kExtraVersion) v.I32(m_nExtra);
    v.Str(m_strName);
    v.Str(m_strFileL);
    v.Str(m_strFileR);
}

void cSwordDef::Load(cRecordReader& reader)
{
    LoadBody(reader);
    // The frames follow the body in the file, so they can only be read once LoadBody has moved
    // past it.
    if (!LoadRecordListRefill(reader, m_Frames)) return;
    ForgetOldExtra(reader, m_nExtra);
}

void cSwordDef::Save(cRecordWriter& writer)
{
    SaveBody(writer);
    SaveRecordList(writer, m_Frames);
}

void cSwordDef::SetDefaults()
{
    Clear();
    m_Frames.assign(1, cSwordFrame());
    // A new frame has time 0, so the tenth has to be set here.
    m_Frames[0].m_nTime = 1;
}

void cPictureDef::Fields(cFieldVisitor& v, uint32_t version)
{
    if (version >= kExtraVersion) v.I32(m_nExtra);
    v.Str(m_strName);
    v.Str(m_strFile);
}

void cPictureDef::Load(cRecordReader& reader)
{
    LoadBody(reader);
    ForgetOldExtra(reader, m_nExtra);
}

void cSoundDef::Fields(cFieldVisitor& v, uint32_t version)
{
    if (version >= kExtraVersion) v.I32(m_nExtra);
    v.Str(m_strName);
    v.Str(m_strFile);
}

void cSoundDef::Load(cRecordReader& reader)
{
    LoadBody(reader);
    ForgetOldExtra(reader, m_nExtra);
}

void cBgmDef::Fields(cFieldVisitor& v, uint32_t version)
{
    if (version >= kExtraVersion) v.I32(m_nExtra);
    if (version >= kBgmVolumeVersion) v.I32(m_nVolume);
    v.Str(m_strName);
    v.Str(m_strFile);
}

void cBgmDef::Load(cRecordReader& reader)
{
    LoadBody(reader);
    ForgetOldExtra(reader, m_nExtra);
}

} // namespace tv
