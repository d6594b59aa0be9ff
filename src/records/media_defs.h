#pragma once
// Database records that name the files a game loads: dedicated character bitmaps
// (Bmp_CharaExc.dat), sword types with their swing frames (SwordType.dat),
// pictures (Picture.dat), sound effects (Sound.dat) and music (Bgm.dat).
// m_nExtra is kept and written but not acted on; files before version 153 always
// leave it 0.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "records/data_record.h"

namespace tv {

class cCharaBmpDef : public cTypedRecord<cCharaBmpDef> {
public:
    std::string m_strName;
    int32_t m_nExtra = 0;
    std::string m_strFile;
    int32_t m_bCellSizeSet = 0;  // 0: cells one block (32 dots) square
    int32_t m_nCellSizeBl = 2;   // cell size in blocks, 1 to 16

    void Fields(cFieldVisitor& v, uint32_t version) override;
    void Load(cRecordReader& reader) override;

    // The cell size in blocks the picture grid uses: m_nCellSizeBl when set, else
    // 1; a stored size outside 1..16 is taken as the nearest of them, so the grid
    // never divides by zero.
    int CellBlocks() const;
    struct CellRect {
        int nX, nY, nSize;
        bool operator==(const CellRect&) const = default;
    };
    // Cell c of the 512-dot-wide grid.
    CellRect Cell(int nCell) const;
};

class cSwordFrame : public cTypedRecord<cSwordFrame> {
public:
    int32_t m_nOffsetX = 0;
    int32_t m_nOffsetY = 0;
    int32_t m_bMirrorX = 1;  // facing right subtracts the X offset
    int32_t m_bMirrorY = 0;  // facing right subtracts the Y offset
    int32_t m_nAttach = 0;   // 0 front, 1 behind, 2 above, 3 below
    int32_t m_nSrcX = 0;
    int32_t m_nSrcY = 0;
    int32_t m_nWidth = 0;
    int32_t m_nHeight = 0;
    int32_t m_nTime = 0;     // tenths of a second

    void Fields(cFieldVisitor& v, uint32_t version) override;
};

class cSwordDef : public cTypedRecord<cSwordDef> {
public:
    cSwordDef() { SetDefaults(); }

    std::string m_strName;
    int32_t m_nExtra = 0;
    std::string m_strFileL;  // drawn for a sword facing left
    std::string m_strFileR;  // drawn for a sword facing right
    std::vector<cSwordFrame> m_Frames;

    void Fields(cFieldVisitor& v, uint32_t version) override;
    void Load(cRecordReader& reader) override;
    void Save(cRecordWriter& writer) override;
    // Cleared; one frame (X mirrored) shown for one tenth.
    void SetDefaults();
};

class cPictureDef : public cTypedRecord<cPictureDef> {
public:
    std::string m_strName;
    int32_t m_nExtra = 0;
    std::string m_strFile;

    void Fields(cFieldVisitor& v, uint32_t version) override;
    void Load(cRecordReader& reader) override;
};

class cSoundDef : public cTypedRecord<cSoundDef> {
public:
    std::string m_strName;
    std::string m_strFile;  // wav file
    int32_t m_nExtra = 0;

    void Fields(cFieldVisitor& v, uint32_t version) override;
    void Load(cRecordReader& reader) override;
};

class cBgmDef : public cTypedRecord<cBgmDef> {
public:
    std::string m_strName;
    int32_t m_nExtra = 0;
    std::string m_strFile;   // "ogg" or "mid" by its extension
    int32_t m_nVolume = 100; // percent

    void Fields(cFieldVisitor& v, uint32_t version) override;
    void Load(cRecordReader& reader) override;
};

// Labels of the four sword attach points, then one empty string.
extern const std::array<const char*, 5> g_SwordAttachNames;

} // namespace tv
