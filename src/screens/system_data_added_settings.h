#pragma once
// The System.dat settings that later editors added: the first file version that
// stores each, and the value that keeps the behaviour of an older file. Fields reads
// each from its version on (AddedSettingField), and Migrate gives it the old value
// in a file below that version, so the two never disagree. Settings whose old value
// depends on more than the version are migrated by hand.
#include <cstdint>

#include "screens/system_data.h"

namespace tv {

struct sAddedSetting {
    uint32_t nFirstVersion;
    int32_t cSystemData::*pField;
    int32_t nOldValue;
};

inline constexpr sAddedSetting kAddedSettings[] = {
    {113, &cSystemData::m_bKeepMarkedFlows, 0},
    {157, &cSystemData::m_bTitlePictureMenu, 0},
    {167, &cSystemData::m_bMapShowScore, 1},
    {167, &cSystemData::m_bMenuShowTotal, 1},
    {167, &cSystemData::m_bSelectShowHigh, 1},
    {167, &cSystemData::m_bSelectShowTotal, 1},
    {170, &cSystemData::m_nFontParam, 0},
    {184, &cSystemData::m_bReplay, 1},
    {185, &cSystemData::m_bScoreExtend, 1},
    {187, &cSystemData::m_bFullColour, 0},
    {188, &cSystemData::m_bRetryResetStory, 1},
    {188, &cSystemData::m_bRetryResetChallenge, 1},
    {188, &cSystemData::m_bRetryResetFree, 1},
    {191, &cSystemData::m_bStoryContinue, 0},
    {191, &cSystemData::m_bMapShowLives, 0},
    {192, &cSystemData::m_bRetryResetSingle, 1},
    {205, &cSystemData::m_nFontFace, 60},
    {214, &cSystemData::m_bCompat214, 1},
    {224, &cSystemData::m_bStoryPauseRetry, 0},
    {224, &cSystemData::m_bChallengePauseRetry, 0},
    {261, &cSystemData::m_bCompat261, 1},
    {272, &cSystemData::m_bCompat272, 0},
    {287, &cSystemData::m_bCompat287, 0},
    {515, &cSystemData::m_nCycleStep, 16},
    {525, &cSystemData::m_bCompat525, 1},
    {555, &cSystemData::m_bCompat555, 1},
    {669, &cSystemData::m_bCompat669, 1},
    {670, &cSystemData::m_nFullColourBpp, 0},
    {670, &cSystemData::m_nBpp, 2},
    {677, &cSystemData::m_bCompat677, 1},
    {695, &cSystemData::m_bCompat695, 1},
    {696, &cSystemData::m_bCompat696, 1},
    {697, &cSystemData::m_bCompat697, 1},
    {721, &cSystemData::m_bCompat721, 1},
    {728, &cSystemData::m_bCompat728, 1},
    {733, &cSystemData::m_bCompat733, 1},
    {744, &cSystemData::m_bCompat744, 1},
    {749, &cSystemData::m_bCompat749, 1},
    {752, &cSystemData::m_bCompat752, 1},
    {757, &cSystemData::m_bStoryPauseToMap, 0},
    {763, &cSystemData::m_bCompat763a, 1},
    {763, &cSystemData::m_bCompat763b, 1},
    {768, &cSystemData::m_bCompat768, 1},
    {773, &cSystemData::m_bCompat773, 1},
    {781, &cSystemData::m_bCompat781, 1},
    {782, &cSystemData::m_bCompat782, 1},
    {783, &cSystemData::m_bCompat783, 1},
    {793, &cSystemData::m_bCompat793, 1},
    {805, &cSystemData::m_bCompat805, 1},
    {808, &cSystemData::m_bCompat808, 1},
    {818, &cSystemData::m_bCompat818a, 1},
    {818, &cSystemData::m_bCompat818b, 1},
    {819, &cSystemData::m_bUnlimitedLivesReadZero, 1},
    {821, &cSystemData::m_bSaveSlots, 0},
    {822, &cSystemData::m_bCompat822, 1},
    {827, &cSystemData::m_bCompat827, 1},
    {831, &cSystemData::m_bCompat831, 1},
    {837, &cSystemData::m_bCompat837, 1},
    {838, &cSystemData::m_bPauseKey, 1},
    {839, &cSystemData::m_bCompat839, 1},
    {841, &cSystemData::m_bCompat841, 1},
    {845, &cSystemData::m_bCompat845a, 1},
    {845, &cSystemData::m_bCompat845b, 1},
    {845, &cSystemData::m_bCompat845c, 1},
    {855, &cSystemData::m_bPlainCharaDraw, 1},
    {861, &cSystemData::m_bCompat861, 1},
};

// The entry of a field; a field that is not listed does not compile.
consteval const sAddedSetting& AddedSetting(int32_t cSystemData::*pField)
{
    for (const sAddedSetting& s : kAddedSettings) {
        if (s.pField == pField) return s;
    }
    throw "not an added setting";
}

// The field of Fields: stored from its first version on.
template <auto P>
void AddedSettingField(cFieldVisitor& v, uint32_t version, cSystemData& data)
{
    constexpr uint32_t first = AddedSetting(P).nFirstVersion;
    if (version >= first) v.I32(data.*P);
}

} // namespace tv
