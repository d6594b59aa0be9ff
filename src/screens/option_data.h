#pragma once
// The player's own settings, kept in "user_data\Option.dat": palette number, music
// on or off, sound-effect volume step, ranking-registration mode and name.
#include <array>
#include <cstdint>
#include <string>

#include "records/data_record.h"

namespace tv {

inline constexpr uint32_t kPaletteCount = 24;
inline constexpr uint32_t kSeVolumeSteps = 11;
inline constexpr uint32_t kRankEntryModes = 4;

// Sound-effect volume of each step, in hundredths of a decibel.
inline constexpr std::array<int32_t, kSeVolumeSteps> kSeVolumeTable = {
    -10000, -3000, -2000, -1300, -800, -500, -300, -150, -80, -30, 0};

class cOptionData : public cTypedRecord<cOptionData> {
public:
    uint32_t m_nPalette = 0;
    uint32_t m_bBgm = 1;
    uint32_t m_nSeVolume = 7;
    uint32_t m_nRankEntryMode = 0;
    std::string m_sName = "aaa";

    void Fields(cFieldVisitor& v, uint32_t version) override;
    // Values above their ranges (a hostile or damaged file) are clamped to the
    // range's end: palette 23, BGM on, volume 10, registration mode 3.
    void Load(cRecordReader& reader) override;
    void Save(cRecordWriter& writer) override;

    void SetDefaults();
    // The table volume of the current step.
    int32_t SeVolume() const;
};

extern cOptionData g_OptionData;

// Reads user_data\Option.dat into g_OptionData; a file that cannot be read leaves
// the record as it was (the defaults at start-up). False when nothing was read.
bool LoadOptionData();
// Writes g_OptionData atomically, keeping a file there that cannot be read aside
// first; false (logged) leaves the old file intact.
bool SaveOptionData();

} // namespace tv
