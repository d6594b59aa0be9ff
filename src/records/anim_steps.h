#pragma once
// The steps of one animation as the database's tables hold them and the animation
// player reads them: a frame shown for a number of ticks, or a control code.
#include <vector>

namespace tv {

// Control codes in AnimStep::nFrame.
inline constexpr int ANIMCODE_HOLD = -1;   // back to the step before, stay there
inline constexpr int ANIMCODE_LOOP = -2;   // back to step 0
inline constexpr int ANIMCODE_JUMP = -3;   // start animation nDuration (forced)
inline constexpr int ANIMCODE_END = -4;    // answered as the frame; the owner ends

struct AnimStep {
    int nFrame = 0;     // frame number, or a control code when negative
    int nDuration = 0;  // ticks to show the frame; the target animation for a jump
    int bNoBreak = 0;   // non-zero: only a forced start may replace the animation

    bool operator==(const AnimStep&) const = default;
};

using AnimStepTable = std::vector<AnimStep>;

} // namespace tv
