/*
 * Decides whether a flow's key conditions hold, by walking cursors back through the recorded key
 * runs. CheckFlowKeyConds picks the input and applies level or edge firing around
 * CheckKeyCondSequence, which tests the newest step at the present and then each earlier step just
 * before the frames the newer one used. MatchKeyStep reports those frames as consumed, and
 * MoveKeyCursors shifts all slots together by that amount. The flow carries m_bKeyMatched and
 * m_bKeyWasTrue from one call to the next, so results depend on earlier calls. CheckKeyCondNow and
 * FirstHeldDirection look at the newest runs alone.
 */
#include "flow/key_conds.h"

#include <algorithm>

#include "play/stage_world.h"
#include "records/cond.h"
#include "records/flow.h"
#include "sound_input/input.h"

namespace tv {

namespace {

// Left/right, up-left/up-right, down-left/down-right exchanged.
int MirrorSlot(int s)
{
    switch (s) {
    case 1: return 2;
    case 2: return 1;
    case 5: return 7;
    case 7: return 5;
    case 6: return 8;
    case 8: return 6;
    default: return s;
    }
}

// A key condition stored with fewer than 19 states ignores the missing keys.
int KeyState(const cKeyCond& k, int slot)
{
    return static_cast<size_t>(slot) < k.m_vKeys.size() ? k.m_vKeys[static_cast<size_t>(slot)] : 0;
}

// Mode 0 wants no failed key, 1 at least one match, 2 exactly one; other modes pass. With no key
// asked for, mode 0 passes while 1 and 2 fail.
bool StepResult(int mode, int t, int f)
{
    switch (mode) {
    case 0: return f == 0;
    case 1: return t >= 1;
    case 2: return t == 1;
    default: return true;
    }
}

} // namespace

const std::vector<sKeyRun>* KeyRuns(const cPlayerInput& input, int slot)
{
    const std::vector<KeyRunList>& lists = slot < kDirEdgeLists ? input.m_DirEdges : input.m_ButtonEdges;
    const int i = slot < kDirEdgeLists ? slot : slot - kDirEdgeLists;
    if (i < 0 || static_cast<size_t>(i) >= lists.size()) return nullptr;
    const KeyRunList& l = lists[static_cast<size_t>(i)];
    // An empty list answers null too, so callers may read run 0 after a null check alone.
    return l.empty() ? nullptr : &l;
}

KeyCursors CursorsNow(const cPlayerInput& input)
{
    KeyCursors cur{};
    for (int s = 0; s < kKeySlots; ++s) {
        const std::vector<sKeyRun>* runs = KeyRuns(input, s);
        // The present is the last frame of the newest run, so b starts at that run's full length.
        cur[static_cast<size_t>(s)] = {0, runs ? (*runs)[0].nFrames : 0};
    }
    return cur;
}

bool KeyRunMatches(const sKeyRun& run, int64_t b, const cKeyCond& k, int state)
{
    if (state == 1) {
        if (run.nState == 0) return false;
        // b is the time held up to the cursor, not the run's whole length: 4 frames into a
        // 10-frame press counts as 4.
        if (k.m_byAnyLength) return b > 0;
        return k.m_wMinFrames <= b && b <= k.m_wMaxFrames;
    }
    if (state == 2) return run.nState == 0 && b > 0;
    return false;
}

bool MatchKeyStep(const cPlayerInput& input, const cKeyCond& k, const KeyCursors& cur, bool bFacingLeft,
                  int64_t& consumed)
{
    consumed = 0;
    int t = 0, f = 0;
    for (int s = 0; s < kKeySlots; ++s) {
        const int state = KeyState(k, s);
        if (state == 0) continue;
        int key = s;
        if (s < kDirEdgeLists && k.m_byMirror == 1 && bFacingLeft) key = MirrorSlot(s);
        const std::vector<sKeyRun>* runs = KeyRuns(input, key);
        const KeyCursor& c = cur[static_cast<size_t>(key)];
        // A slot without runs, or a cursor outside them, fails even when the key is asked to be
        // released.
        const bool ok = runs && c.c >= 0 && static_cast<size_t>(c.c) < runs->size() &&
                        KeyRunMatches((*runs)[static_cast<size_t>(c.c)], c.b, k, state);
        if (!ok) {
            ++f;
            continue;
        }
        ++t;
        // Mode 0 uses the shortest match, the stretch in which all its keys held together: 3 and 8
        // frames give 3. Mode 1 takes the longest, other modes the last matching slot's.
        if (k.m_byMode == 0) consumed = consumed == 0 ? c.b : std::min(consumed, c.b);
        else if (k.m_byMode == 1) consumed = std::max(consumed, c.b);
        else consumed = c.b;
    }
    return StepResult(k.m_byMode, t, f);
}

void MoveKeyCursors(const cPlayerInput& input, KeyCursors& cur, int64_t n)
{
    for (int s = 0; s < kKeySlots; ++s) {
        const std::vector<sKeyRun>* runs = KeyRuns(input, s);
        if (!runs) continue;
        const int32_t last = static_cast<int32_t>(runs->size()) - 1;
        KeyCursor& c = cur[static_cast<size_t>(s)];
        auto len = [&](int32_t i) { return static_cast<int64_t>((*runs)[static_cast<size_t>(i)].nFrames); };
        if (n <= 0) {
            // With a newest run of 5 frames and an older one of 8, going back 7 from b = 5 gives
            // -2, then run 1 at b = 6.
            c.b += n;
            bool stuck = false;
            while (c.b < 0) {
                if (c.c + 1 > last) {
                    c.c = last;   // beyond the oldest run: b stays negative, nothing matches
                    stuck = true;
                    break;
                }
                c.c += 1;
                c.b += len(c.c);
            }
            // b = 0 lies before the run's first frame, so the cursor belongs on the last frame of
            // the older run.
            if (!stuck && c.b == 0 && c.c + 1 <= last) {
                c.c += 1;
                c.b = len(c.c);
            }
        } else {
            c.b += n;
            // Undoes the backward walk: b = 6 in an 8-frame run 1, moved by 4, becomes b = 2 in
            // run 0. A negative b kept past the oldest run also recovers its position here.
            while (c.c > 0 && c.b > len(c.c)) {
                c.b -= len(c.c);
                c.c -= 1;
            }
        }
    }
}

bool CheckKeyCondSequence(const cPlayerInput& input, cFlowState& flow, const std::vector<cKeyCond*>& keys,
                          int nGap, bool bFacingLeft, bool bOldOverlap)
{
    const int n = static_cast<int>(keys.size());
    if (n == 0) return false;
    KeyCursors cur = CursorsNow(input);
    int64_t consumed = 0;
    int i = n - 1;
    // The last step must hold at the present; no gap is allowed for it.
    if (!keys[static_cast<size_t>(i)] || !MatchKeyStep(input, *keys[static_cast<size_t>(i)], cur, bFacingLeft, consumed))
        return false;
    const bool level = flow.m_pFlow && flow.m_pFlow->m_byKeyHold != 0;
    // Once a level flow has matched, holding the last step keeps it true without retracing the
    // earlier ones.
    if (level && flow.m_bKeyMatched) return true;
    while (i > 0) {
        MoveKeyCursors(input, cur, -consumed);
        --i;
        const cKeyCond& k = *keys[static_cast<size_t>(i)];
        if (MatchKeyStep(input, k, cur, bFacingLeft, consumed)) continue;
        if (nGap == 0) return false;
        bool held = false;
        for (int g = 0; g < nGap && !held; ++g) {
            // Each try goes one frame further back, so a gap of 3 tests 1, 2 and 3 frames before
            // the expected place.
            MoveKeyCursors(input, cur, -1);
            held = MatchKeyStep(input, k, cur, bFacingLeft, consumed);
        }
        if (held) continue;
        // One frame of overlap with the newer step, unless the newer step also holds there.
        MoveKeyCursors(input, cur, static_cast<int64_t>(nGap) + 1);
        // After a gap of 3 the move of 4 lands one frame later than the expected place, on the
        // newer step's first frame.
        if (!MatchKeyStep(input, k, cur, bFacingLeft, consumed)) return false;
        if (!bOldOverlap) {
            // A separate result keeps consumed at the older step's frames, which the next backward
            // move needs.
            int64_t scratch = 0;
            if (MatchKeyStep(input, *keys[static_cast<size_t>(i + 1)], cur, bFacingLeft, scratch)) return false;
        }
    }
    return true;
}

bool CheckFlowKeyConds(cCharaBase& chara, cFlowState& flow)
{
    if (flow.m_KeyConds.empty()) return true;
    cStageWorld* w = chara.m_pWorld ? chara.m_pWorld : CurrentWorld();
    cHero* hero = w ? w->FirstHero() : nullptr;
    // The first hero's input comes first, then the world's first input; with neither, the check
    // fails.
    const cPlayerInput* input = hero && hero->m_pInput ? hero->m_pInput : (w && !w->Inputs().empty() ? &w->Inputs()[0] : nullptr);
    const int gap = flow.m_pFlow ? flow.m_pFlow->m_byKeyGap : 0;
    const bool oldOverlap = w && w->m_Compat.m_bCompat669;
    auto check = [&] {
        return input && CheckKeyCondSequence(*input, flow, flow.m_KeyConds, gap, chara.m_nDir == 0, oldOverlap);
    };
    if (flow.m_pFlow && flow.m_pFlow->m_byKeyHold != 0) {
        const bool r = check();
        // Stored after the check, because the sequence reads the previous call's value to take its
        // shortcut.
        flow.m_bKeyMatched = r ? 1 : 0;
        return r;
    }
    flow.m_bKeyMatched = 0;
    const bool r = check();
    if (!r) {
        // A failed check re-arms the edge: results true, true, false, true fire on the first and
        // fourth calls.
        flow.m_bKeyWasTrue = 0;
        return false;
    }
    if (flow.m_bKeyWasTrue) {
        // Held on: the later always-flows of the letter stay back until it is released.
        const int letter = flow.SwitchLetter();
        if (flow.Trigger() == 0 && letter > 0) {
            chara.m_SwitchRunning[static_cast<size_t>(letter)] = 1;
            chara.m_SwitchStopped[static_cast<size_t>(letter)] = 1;
            chara.m_bSwitchResetPending = 1;
        }
        return false;
    }
    flow.m_bKeyWasTrue = 1;
    return true;
}

bool CheckKeyCondNow(const cPlayerInput& input, const cKeyCond& k)
{
    int t = 0, f = 0;
    for (int s = 0; s < kKeySlots; ++s) {
        const int state = KeyState(k, s);
        if (state == 0) continue;
        const std::vector<sKeyRun>* runs = KeyRuns(input, s);
        const bool pressed = runs && (*runs)[0].nState != 0;
        // A slot without runs counts as neither pressed nor released, so it fails both states.
        if ((pressed && state == 1) || (runs && !pressed && state == 2)) {
            ++t;
            // One match settles mode 1; mode 2 must go on counting to notice a second.
            if (k.m_byMode == 1) break;
        } else {
            ++f;
        }
    }
    return StepResult(k.m_byMode, t, f);
}

int FirstHeldDirection(const cPlayerInput& input)
{
    for (int k = 0; k < kDirEdgeLists; ++k) {
        const std::vector<sKeyRun>* runs = KeyRuns(input, k);
        // The lowest held slot wins when several are down; slot 0 held gives the same answer as
        // none held.
        if (runs && (*runs)[0].nState != 0) return k;
    }
    return 0;
}

} // namespace tv
