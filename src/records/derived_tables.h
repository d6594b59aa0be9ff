#pragma once
// Tables derived from the database at start-up, so that starting an animation or an
// effect during play copies a prepared table instead of walking the records. One
// element per entry of the source list, at the same index; built once, read-only
// afterwards.
//
// Start-up calls BuildDerivedTables() once after cDatabase::Load succeeded. The
// effect-state templates come last: forward states from m_CharaEffectList and
// m_ScrEffectList, reverse states from m_CharaEffectRevList and m_ScrEffectRevList,
// which already hold every definition with start and end exchanged (a reverse
// state does not exchange them again).
#include <vector>

#include "records/anim_steps.h"
#include "records/anime_records.h"
#include "records/effect_defs.h"

namespace tv {

// One step table per animation of Anime.dat and per effect of Effect.dat.
extern std::vector<AnimStepTable> g_AnimeCache;
extern std::vector<AnimStepTable> g_EffectCache;

// The step table of one animation. Entry 0 shows its frames forever and cannot be
// interrupted; the others cannot be interrupted from their first marker frame on
// and end with the end marker.
AnimStepTable MakeAnimeSteps(const cAnime& anime, bool bEntryZero);
// The same for an effect, which has no marker frames.
AnimStepTable MakeEffectSteps(const cEffectDef& effect, bool bEntryZero);

// The working copies (reversed), both step caches and the four effect-state
// template tables of g_Database.
void BuildDerivedTables();

} // namespace tv
