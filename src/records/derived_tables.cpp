/*
 * Turns the loaded definition lists into tables that play can copy from. Each animation or effect
 * becomes a step table with one closing entry, and each display effect becomes a forward and a
 * backward state. BuildDerivedTables fixes the order: the display-effect lists are copied, the
 * copies reversed in place, and only then read by the backward states. Those states keep pointers
 * into the lists, so the lists must not be resized or reassigned afterwards.
 */
#include "records/derived_tables.h"

#include <cstdint>

#include "records/database.h"
#include "records/effect_states.h"

namespace tv {

namespace {

constexpr int kFramesPerTenth = 6;

// Stored times come from files; the product wraps as 32-bit arithmetic does rather
// than overflowing.
int TenthsToFrames(int32_t tenths)
{
    // The multiplication is unsigned, so it wraps; 5 tenths give 30 frames.
    return static_cast<int32_t>(static_cast<uint32_t>(tenths) * kFramesPerTenth);
}

template <class Frame, class IsMarker>
AnimStepTable MakeSteps(const std::vector<Frame>& frames, bool bEntryZero, IsMarker isMarker)
{
    // The extra element is the closing entry, so a record without frames still yields a table of
    // one.
    AnimStepTable steps(frames.size() + 1);
    // Stays set once a marker is met: with a marker on the third of four frames, bNoBreak reads 0,
    // 0, 1, 1.
    bool bNoBreak = false;
    for (size_t j = 0; j < frames.size(); ++j) {
        AnimStep& step = steps[j];
        step.nFrame = frames[j].m_nCell;
        if (bEntryZero) {
            step.nDuration = 0;
            step.bNoBreak = 1;
            continue;
        }
        step.nDuration = TenthsToFrames(frames[j].m_nTime);
        if (isMarker(frames[j])) bNoBreak = true;
        step.bNoBreak = bNoBreak ? 1 : 0;
    }
    steps.back() = bEntryZero ? AnimStep{ANIMCODE_LOOP, 0, 1} : AnimStep{ANIMCODE_END, 0, 0};
    return steps;
}

template <class Def>
void CopyInto(std::vector<Def>& copy, const std::vector<Def>& source)
{
    // Source and copy must be different vectors, because this wipes the copy first.
    copy.assign(source.size(), Def());
    for (size_t i = 0; i < source.size(); ++i) copy[i] = source[i];
}

} // namespace

AnimStepTable MakeAnimeSteps(const cAnime& anime, bool bEntryZero)
{
    return MakeSteps(anime.m_Frames, bEntryZero,
                     [](const cAnimeFrame& frame) { return frame.m_bSync != 0; });
}

AnimStepTable MakeEffectSteps(const cEffectDef& effect, bool bEntryZero)
{
    return MakeSteps(effect.m_Frames, bEntryZero, [](const cEffectFrame&) { return false; });
}

void cDatabase::BuildEffectWorkingCopies()
{
    // Must precede each reversal: Reverse swaps in place, so a second pass over the same copies
    // would undo the first.
    CopyInto(m_CharaEffectRevList, m_CharaEffectList);
    CopyInto(m_ScrEffectRevList, m_ScrEffectList);
}

void cDatabase::ReverseEffectWorkingCopies()
{
    for (cCharaEffectDef& def : m_CharaEffectRevList) def.Reverse();
    for (cScrEffectDef& def : m_ScrEffectRevList) def.Reverse();
}

void cDatabase::BuildAnimeCache()
{
    g_AnimeCache.clear();
    g_AnimeCache.reserve(m_AnimeList.size());
    for (size_t i = 0; i < m_AnimeList.size(); ++i) {
        g_AnimeCache.push_back(MakeAnimeSteps(m_AnimeList[i], i == 0));
    }
}

void cDatabase::BuildEffectCache()
{
    g_EffectCache.clear();
    g_EffectCache.reserve(m_EffectList.size());
    for (size_t i = 0; i < m_EffectList.size(); ++i) {
        g_EffectCache.push_back(MakeEffectSteps(m_EffectList[i], i == 0));
    }
}

namespace {

// Fresh templates for every index, forward then backward.
template <class State, class Def>
void BuildStates(std::vector<State>& forward, std::vector<State>& backward, const std::vector<Def>& list)
{
    forward.assign(list.size(), State());
    backward.assign(list.size(), State());
    for (size_t i = 0; i < list.size(); ++i) {
        // Init leaves some members untouched for some kinds, which is why it needs the fresh
        // State() values assigned above.
        forward[i].Init(static_cast<int>(i), 0);
        backward[i].Init(static_cast<int>(i), 1);
    }
}

} // namespace

void cDatabase::BuildCharaEffectCache()
{
    BuildStates(g_CharaEffectStates, g_CharaEffectStatesReverse, m_CharaEffectList);
}

void cDatabase::BuildScrEffectCache()
{
    BuildStates(g_ScrEffectStates, g_ScrEffectStatesReverse, m_ScrEffectList);
}

void BuildDerivedTables()
{
    g_Database.BuildEffectWorkingCopies();
    g_Database.ReverseEffectWorkingCopies();
    g_Database.BuildAnimeCache();
    g_Database.BuildEffectCache();
    g_Database.BuildCharaEffectCache();
    g_Database.BuildScrEffectCache();
}

} // namespace tv
