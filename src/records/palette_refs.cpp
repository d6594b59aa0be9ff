/*
 * Resolves a palette number to its lists and repairs indices that point past a list. PaletteLists
 * looks first at the calling thread's override, set by cPaletteScope, then at the common palette
 * or the installed stage lists; the counts all go through it, so they follow an override too.
 */
#include "records/palette_refs.h"

#include "records/common_palette.h"

namespace tv {
namespace {

cPaletteLists g_StagePaletteLists;

struct cOverride {
    bool bSet = false;
    cPaletteLists lists;
};

// Index 0 the common palette, 1 the stage palette.
thread_local cOverride t_Overrides[2];

} // namespace

cPaletteLists PaletteLists(uint8_t source)
{
    if (!IsPaletteNumber(source)) return {};
    const cOverride& over = t_Overrides[source - 1];
    // The flag decides, not the pointers, so an override with null lists hides the palette and its
    // counts become 0.
    if (over.bSet) return over.lists;
    if (source == PALETTE_COMMON) {
        return {&g_CommonPalette.m_vBlocks, &g_CommonPalette.m_vCharas, &g_CommonPalette.m_vItems};
    }
    return g_StagePaletteLists;
}

size_t PaletteBlockCount(uint8_t source)
{
    const cPaletteLists lists = PaletteLists(source);
    return lists.pBlocks ? lists.pBlocks->size() : 0;
}

size_t PaletteCharaCount(uint8_t source)
{
    const cPaletteLists lists = PaletteLists(source);
    return lists.pCharas ? lists.pCharas->size() : 0;
}

size_t PaletteItemCount(uint8_t source)
{
    const cPaletteLists lists = PaletteLists(source);
    return lists.pItems ? lists.pItems->size() : 0;
}

void SetStagePalette(const cPaletteLists& lists)
{
    g_StagePaletteLists = lists;
}

cPaletteScope::cPaletteScope(uint8_t source, const cPaletteLists& lists)
    : m_bySource(source), m_bHadSaved(false)
{
    if (!IsPaletteNumber(source)) return;
    cOverride& over = t_Overrides[source - 1];
    m_bHadSaved = over.bSet;
    // Keeping the previous override lets scopes for the same palette nest, provided they end in
    // reverse order.
    m_Saved = over.lists;
    over.bSet = true;
    over.lists = lists;
}

cPaletteScope::~cPaletteScope()
{
    // The constructor changed nothing for other numbers, and source - 1 would index outside the
    // array.
    if (!IsPaletteNumber(m_bySource)) return;
    cOverride& over = t_Overrides[m_bySource - 1];
    over.bSet = m_bHadSaved;
    over.lists = m_Saved;
}

cPaletteCounts CurrentPaletteCounts()
{
    cPaletteCounts counts;
    for (uint8_t i = 0; i < 2; ++i) {
        const uint8_t source = static_cast<uint8_t>(i + 1);
        counts.nBlocks[i] = PaletteBlockCount(source);
        counts.nCharas[i] = PaletteCharaCount(source);
        counts.nItems[i] = PaletteItemCount(source);
    }
    return counts;
}

void RepairDbIndex(int16_t& index, const char* what, const cCommandLimits& limits, DbList list)
{
    const size_t count = limits.DatabaseCount(list);
    if (IndexInRange(index, count)) return;
    // Noted before the index is overwritten, since the report needs the missing number.
    NoteRepair(what, DbListName(list), index, count, 0);
    index = 0;
}

void RepairBitmapIndex(int16_t& index, const cCommandLimits& limits)
{
    const size_t count = limits.DatabaseCount(DbList::CharaBmp);
    if (IndexInRange(index, count)) return;
    // Index 9 becomes 1 in a list of 5 and 0 in a list of 1; an empty list also gives 1, which
    // still names no bitmap.
    const int32_t used = ExistingReplacement(1, count);
    NoteRepair("its graphic", DbListName(DbList::CharaBmp), index, count, used);
    index = static_cast<int16_t>(used);
}

} // namespace tv
