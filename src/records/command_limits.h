#pragma once
// What command and shot validation checks indices against: the lengths of the
// database lists and the sword frame times. The database installs its provider once
// it is in memory; until then (and in code that runs without a database) the index
// checks are skipped, so nothing is reset for want of a list that is not loaded yet.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tv {

enum class DbList {
    Anime,
    Sound,
    Sword,
    CharaBmp,
    AnimeSet,
    Effect,
    CharaEffect,
    ScrEffect,
    Picture,
    Bgm,
};

class cCommandLimits {
public:
    virtual ~cCommandLimits() = default;
    virtual size_t DatabaseCount(DbList list) const = 0;
    // Frame durations (tenths of a second) of one sword, in frame order.
    virtual std::vector<int32_t> SwordFrameTimes(size_t sword) const = 0;
};

// The provider stays owned by the caller; null removes it.
void SetCommandLimits(const cCommandLimits* limits);
const cCommandLimits* GetCommandLimits();

// The palette sizes that palette-index validation checks against; index 0 is the
// common palette, 1 the stage palette.
struct cPaletteCounts {
    size_t nBlocks[2] = {0, 0};
    size_t nCharas[2] = {0, 0};
    size_t nItems[2] = {0, 0};
};

} // namespace tv
