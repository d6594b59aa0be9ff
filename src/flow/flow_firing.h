#pragma once
// Trigger firing: which flows of a character an event starts. The once-per-frame
// latch follows the behaviour switches 525, 744 and 861; a started flow is not
// started again in the same frame; always-flows sharing a switch letter exclude each
// other; a flow with target hand-over tests its conditions with the other character in
// its target slot and puts the old one back when they fail.
namespace tv {

class cCharaBase;

// Firings nest (an executor's event fires on another character); beyond this depth a
// firing is dropped with a report-log line.
inline constexpr int kMaxFiringDepth = 32;

void StartFlowsByTrigger(cCharaBase& chara, int nCode, cCharaBase* pOther, int nFlowId);

// Target slot 0-3 of chara = target, with the back-links of both sides kept; a null
// target empties the slot when bClearWhenNone is set and leaves it otherwise.
void SetTargetSlot(cCharaBase& chara, int nSlot, cCharaBase* pTarget, int bClearWhenNone);

} // namespace tv
