#pragma once
// Where palette references lead. Definitions name a palette by number: 1 the common
// palette, 2 the play stage's palette (0 none). The common palette is g_CommonPalette;
// the stage installs its palette lists when it exists. While a palette is being read,
// its loader points the reference at the lists being filled (on its own thread
// only), so entries see the entries before them in their loaded state.
#include <cstdint>
#include <vector>

#include "records/command_limits.h"
#include "records/load_repairs.h"
#include "records/record_stream.h"

namespace tv {

class cBlockDef;
class cCharaDef;
class cItemDef;

inline constexpr uint8_t PALETTE_NONE = 0;
inline constexpr uint8_t PALETTE_COMMON = 1;
inline constexpr uint8_t PALETTE_STAGE = 2;

struct cPaletteLists {
    std::vector<cBlockDef>* pBlocks = nullptr;
    std::vector<cCharaDef>* pCharas = nullptr;
    std::vector<cItemDef>* pItems = nullptr;
};

// The lists palette number `source` names (all null for other numbers, and for the
// stage palette before one is installed).
cPaletteLists PaletteLists(uint8_t source);

inline bool IsPaletteNumber(uint8_t source)
{
    return source == PALETTE_COMMON || source == PALETTE_STAGE;
}

// List sizes of palette number `source`; 0 for an absent palette or another number.
size_t PaletteBlockCount(uint8_t source);
size_t PaletteCharaCount(uint8_t source);
size_t PaletteItemCount(uint8_t source);

// The play stage's palette; the lists stay owned by the caller. Empty lists remove it.
void SetStagePalette(const cPaletteLists& lists);

// For the lifetime of the scope, palette number `source` names `lists` on this thread.
class cPaletteScope {
public:
    cPaletteScope(uint8_t source, const cPaletteLists& lists);
    ~cPaletteScope();
    cPaletteScope(const cPaletteScope&) = delete;
    cPaletteScope& operator=(const cPaletteScope&) = delete;

private:
    uint8_t m_bySource;
    cPaletteLists m_Saved;
    bool m_bHadSaved;
};

// The sizes of both palettes' lists as they stand (0 for a palette that is absent),
// index 0 the common palette, 1 the stage palette.
cPaletteCounts CurrentPaletteCounts();

// Whether a stored 16-bit index (negative counts as too large) names an element of
// a list of `size` entries.
inline bool IndexInRange(int32_t index, size_t size)
{
    return index >= 0 && static_cast<size_t>(index) < size;
}

// A definition's 16-bit database index that the list does not hold becomes 0.
void RepairDbIndex(int16_t& index, const char* what, const cCommandLimits& limits, DbList list);

// A definition's graphic number among the character bitmaps that the list does not
// hold becomes bitmap 1, or entry 0 when the list does not hold 1 either.
void RepairBitmapIndex(int16_t& index, const cCommandLimits& limits);

// A palette list as stored: u32 count, then the elements. The list is first filled
// with `count` default elements and then each is loaded in order, so that an entry
// inheriting from a later one sees that entry's defaults. minBytes is the least an
// element takes in a file. The list is sized only once a first pass, reading one
// element at a time into a scratch one, found every element there: a count the bytes
// merely seem to allow costs no memory.
template <class List>
bool LoadPaletteList(cRecordReader& reader, List& list, size_t minBytes)
{
    const uint32_t count = reader.ReadU32();
    if (!reader.CheckCount(count, minBytes)) return false;
    list.clear();
    const size_t start = reader.Offset();
    for (uint32_t i = 0; i < count; ++i) {
        typename List::value_type scratch;
        cNestGuard nest(reader);
        if (!nest.Entered()) return false;
        cRepairSite site(List::value_type::kPaletteSiteName, i);
        scratch.Load(reader);
        if (!reader.Ok()) return false;
    }
    reader.RewindTo(start);
    list.resize(count);
    size_t number = 0;
    for (auto& element : list) {
        cNestGuard nest(reader);
        if (!nest.Entered()) return false;
        cRepairSite site(List::value_type::kPaletteSiteName, number++);
        element.Load(reader);
        if (!reader.Ok()) return false;
    }
    return true;
}

} // namespace tv
