#pragma once
// Key conditions: a flow's key sequence matched backwards in time against the per-key
// run lists of the first hero's player input (19 keys: 10 directions, 9 buttons; 32
// runs each, newest first), with a gap tolerance between steps, held-frame bounds,
// left and right mirrored for a character facing left, and level or edge firing.
#include <array>
#include <cstdint>
#include <vector>

namespace tv {

class cCharaBase;
class cFlowState;
class cKeyCond;
class cPlayerInput;

inline constexpr int kKeySlots = 19;

// One cursor per key slot: run index c (0 = newest) and the frames b from the start of
// run c up to the cursor's frame, inclusive.
struct KeyCursor {
    int32_t c = 0;
    int64_t b = 0;
};
using KeyCursors = std::array<KeyCursor, kKeySlots>;

// The run list of a key slot (directions 0-9, buttons 10-18); null when the input has
// none.
const std::vector<struct sKeyRun>* KeyRuns(const cPlayerInput& input, int slot);
// All cursors at the present.
KeyCursors CursorsNow(const cPlayerInput& input);
// state 1 pressed with min <= b <= max (or any length: b > 0), 2 released with b > 0.
bool KeyRunMatches(const struct sKeyRun& run, int64_t b, const cKeyCond& k, int state);
// One step at the cursors; consumed gets the frames the step used. bFacingLeft mirrors
// the direction keys when the step asks for it.
bool MatchKeyStep(const cPlayerInput& input, const cKeyCond& k, const KeyCursors& cur, bool bFacingLeft,
                  int64_t& consumed);
// n <= 0: back by -n frames; n > 0: forward by n frames.
void MoveKeyCursors(const cPlayerInput& input, KeyCursors& cur, int64_t n);
bool CheckKeyCondSequence(const cPlayerInput& input, cFlowState& flow, const std::vector<cKeyCond*>& keys,
                          int nGap, bool bFacingLeft, bool bOldOverlap);
// Level and edge firing of a flow's key conditions (the sequence of the first hero's
// input; chara is the flow's character).
bool CheckFlowKeyConds(cCharaBase& chara, cFlowState& flow);
// The keys as held now (no durations, no mirroring).
bool CheckKeyCondNow(const cPlayerInput& input, const cKeyCond& k);

// The first of the ten direction keys whose newest run is pressed; 0 when none.
int FirstHeldDirection(const cPlayerInput& input);

} // namespace tv
