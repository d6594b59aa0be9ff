/*
 * Advances stage play by one frame: it settles the input, counts the clocks, runs the sub-steps
 * and, if nothing ended the frame early, asks the host to draw. RunPlayFrame builds one cFrame,
 * whose SubStep moves solid characters, then the hero, then the others, then shots, and lastly
 * handles floor items, attacks and item pickup. All of them work on the shared cStageWorld, and
 * the hit flags a sub-step clears at its start collect through its tests. Each pass answers with
 * an eSubEnd, and anything but SUB_GO_ON leaves the rest of the frame undone. The passes set
 * through PlayPasses must be connected beforehand, or they are skipped.
 */
#include "play/play_step.h"

#include <algorithm>
#include <climits>

#include "play/block_map.h"
#include "play/chara.h"
#include "play/hero.h"
#include "play/item.h"
#include "play/shot.h"
#include "play/solid_chara.h"
#include "play/stage_build.h"
#include "play/stage_world.h"
#include "play/units.h"
#include "records/item_def.h"
#include "records/stage_data.h"
#include "kernel/int32.h"
#include "kernel/log.h"
#include "kernel/timers.h"
#include "sound_input/input.h"

namespace tv {

namespace {

constexpr int kSoundTimeUp = 8;
constexpr int kSoundKilled = 9;
constexpr int kSoundFloorJump = 10;
// In hundredths of a second: 599999 is 99 minutes 59.99 seconds.
constexpr int32_t kMaxPlayTime = 599999;

// The passes the composition root connects (ConnectShotPasses) before a stage runs:
// wiring, never changed by play, so it holds no state of a stage.
cPlayPasses g_Passes;

// Packs the direction bits into a 3 by 3 grid code from 1 to 9, with 5 for no direction. Up and
// left give 5 - 3 - 1 = 1, down and right give 5 + 3 + 1 = 9, and opposite bits cancel out.
int DirCodeOf(uint16_t wDir)
{
    int n = 5;
    if (wDir & kDirLeft) n -= 1;
    if (wDir & kDirRight) n += 1;
    if (wDir & kDirUp) n -= 3;
    if (wDir & kDirDown) n += 3;
    return n;
}

// True when hits stand on two opposite sides. The flags are cleared only at the start of a
// sub-step, so the two hits may come from different tests within it.
bool Crushed(const cCharaBase& c)
{
    return (c.m_bHitLeft && c.m_bHitRight) || (c.m_bHitTop && c.m_bHitBottom);
}

// What the sub-step asks of the frame.
enum eSubEnd { SUB_GO_ON, SUB_NOT_DRAWN, SUB_STAGE_OVER };

// Lives for one frame and serves all its sub-steps. The block world takes the sub-step count when
// this is built, so the count must be settled before then.
class cFrame {
public:
    cFrame(cStageWorld& w, cPlayFrameHost& host)
        : m_W(w), m_Host(host),
          m_Blocks(w.m_BlockMap, w.m_ScrollX, w.m_ScrollY, w.m_nSubSteps, WrapMul(8, w.m_nSubSteps), w.m_Compat),
          m_Solids(w, m_Blocks)
    {
    }

    eSubEnd SubStep(int u);

private:
    void Trace(const char* what) { m_Host.Trace(what); }
    // A death of the hero: its code (if any) to the log, sound 8 and its death handling.
    eSubEnd HeroDeath(cHero& hero, const char* code);
    // A pass result of 1 (stage over) or 2 (death); 0 goes on.
    eSubEnd PassResult(cHero& hero, int r, const char* code);
    // Both death handlers set bRemoved when they erased the character; `it` has then already moved
    // to the next one and must not be advanced again.
    eSubEnd KilledByFlows(std::list<cChara>::iterator& it, bool& bRemoved);
    eSubEnd Killed(std::list<cChara>::iterator& it, bool& bRemoved);
    // A death in a pass over the characters, handled by one of the two above: when the
    // pass goes on, `it` then stands on the next character.
    using DeathFn = eSubEnd (cFrame::*)(std::list<cChara>::iterator&, bool&);
    eSubEnd Death(DeathFn fnDeath, std::list<cChara>::iterator& it);
    // The end of a character's turn after its motion: killed, taken out, or its impacts
    // decay; `it` then stands on the next character when the pass goes on.
    eSubEnd EndTurn(std::list<cChara>::iterator& it, bool bKilled, bool bRemove);
    // The kill check after a command set hit points: the frame ends (not drawn), or the
    // stage is over.
    eSubEnd CheckKills();
    // The kill check inside a pass over the characters: it may erase any of them, the
    // one the pass stands on too (a death whose flows vanish it). `it` then stands on
    // that character again, or, with bGone, on the first one after it.
    eSubEnd CheckKillsAt(std::list<cChara>::iterator& it, bool& bGone);
    eSubEnd SolidPass();
    eSubEnd HeroPass(cHero& hero);
    eSubEnd OtherPass();
    void ShotPass(int u);
    void OutOfAreaPass();

    cStageWorld& m_W;
    cPlayFrameHost& m_Host;
    // Must stay declared before m_Solids, which is constructed with a reference to it.
    cBlockWorld m_Blocks;
    cSolidPass m_Solids;
};

// Without the m_bKillCheck flag or a connected pass this costs nothing and goes on. Any answer
// other than 0 and 2 counts as a changed stage, so the frame stops undrawn.
eSubEnd cFrame::CheckKills()
{
    if (!m_W.m_bKillCheck || !g_Passes.fnCheckKills) return SUB_GO_ON;
    switch (g_Passes.fnCheckKills(m_W)) {
    case 0: return SUB_GO_ON;
    case 2: return SUB_STAGE_OVER;
    default: return SUB_NOT_DRAWN;
    }
}

eSubEnd cFrame::CheckKillsAt(std::list<cChara>::iterator& it, bool& bGone)
{
    bGone = false;
    if (!m_W.m_bKillCheck || !g_Passes.fnCheckKills) return SUB_GO_ON;
    // The id and the change counter are read before the check, because afterwards `it` may point
    // at an erased character. With ids 3, 5, 8 and the pass on 5, erasing 5 makes the search stop
    // on 8 and sets bGone; erasing only 3 finds 5 again.
    const int32_t nId = it->m_nObjectId;
    const uint64_t uSet = m_W.m_Changes.CharaSet();
    const eSubEnd e = CheckKills();
    if (m_W.m_Changes.CharaSet() == uSet) return e;   // no character came or went
    // Characters join only at the end of the list, each with a new, larger id: list
    // order is id order, so the first id not below the old one is where the pass goes on.
    cCharaList& list = m_W.m_CharaList;
    it = std::find_if(list.begin(), list.end(), [nId](const cChara& c) { return c.m_nObjectId >= nId; });
    bGone = it == list.end() || it->m_nObjectId != nId;
    return e;
}

// Never returns SUB_GO_ON, so a hero death always ends the frame without drawing. A null code
// means a death that is not logged or traced.
eSubEnd cFrame::HeroDeath(cHero& hero, const char* code)
{
    if (code) {
        WriteErrorLogF("%s", code);
        Trace(code);
    }
    m_W.Audio().PlaySystemSound(kSoundTimeUp);
    if (hero.OnDeath() == 1) return SUB_STAGE_OVER;
    return SUB_NOT_DRAWN;
}

eSubEnd cFrame::PassResult(cHero& hero, int r, const char* code)
{
    if (r == 1) return SUB_STAGE_OVER;
    if (r == 2) return HeroDeath(hero, code);
    return SUB_GO_ON;
}

// Used when a character's own Update reports its end. With m_bCompat272 on, the character is
// erased only if its death ends the stage, and otherwise stays in the list with the killed sound
// played after its death handling. With it off, the character is always erased and that sound is
// not played.
eSubEnd cFrame::KilledByFlows(std::list<cChara>::iterator& it, bool& bRemoved)
{
    bool bOver = false;
    const int r = OnCharaKilled(m_W, *it, bOver);
    if (m_W.m_Compat.m_bCompat272) {
        if (r == 1) {
            it = RemoveChara(m_W, it);
            bRemoved = true;
            return SUB_STAGE_OVER;
        }
        m_W.Audio().PlaySystemSound(kSoundKilled);
        if (r != 0) return bOver ? SUB_STAGE_OVER : SUB_NOT_DRAWN;
        return SUB_GO_ON;
    }
    it = RemoveChara(m_W, it);
    bRemoved = true;
    if (r != 0) return bOver ? SUB_STAGE_OVER : SUB_NOT_DRAWN;
    return SUB_GO_ON;
}

// Used for deaths from motion and collision. The sound comes before the death handling, and the
// character stays in the list unless its death directly ends the stage. An answer of 2 means the
// hero died with it, and bOver then tells whether that ended the stage.
eSubEnd cFrame::Killed(std::list<cChara>::iterator& it, bool& bRemoved)
{
    m_W.Audio().PlaySystemSound(kSoundKilled);
    bool bOver = false;
    const int r = OnCharaKilled(m_W, *it, bOver);
    if (r == 1) {
        it = RemoveChara(m_W, it);
        bRemoved = true;
        return SUB_STAGE_OVER;
    }
    if (r != 0) return bOver ? SUB_STAGE_OVER : SUB_NOT_DRAWN;
    return SUB_GO_ON;
}

eSubEnd cFrame::Death(DeathFn fnDeath, std::list<cChara>::iterator& it)
{
    bool bRemoved = false;
    const eSubEnd e = (this->*fnDeath)(it, bRemoved);
    if (e == SUB_GO_ON && !bRemoved) ++it;
    return e;
}

// Death wins over removal: a character that is both killed and marked for removal gets its full
// death handling.
eSubEnd cFrame::EndTurn(std::list<cChara>::iterator& it, bool bKilled, bool bRemove)
{
    if (bKilled) return Death(&cFrame::Killed, it);
    if (bRemove) {
        it = RemoveChara(m_W, it);
        return SUB_GO_ON;
    }
    it->DecayImpactX();
    it->DecayImpactY();
    ++it;
    return SUB_GO_ON;
}

// Solid characters move before the hero and the others, so the later passes test against the
// positions they reached in this sub-step.
eSubEnd cFrame::SolidPass()
{
    for (auto it = m_W.m_CharaList.begin(); it != m_W.m_CharaList.end();) {
        cChara& c = *it;
        if (!c.m_Def.m_byBlockChara || c.Dead() || !c.m_bAppear || !c.m_bActive) {
            ++it;
            continue;
        }
        Trace("solid");
        cCurrentGuard guard(m_W);
        c.FireTrigger(TRIGGER_ALWAYS);
        if (c.Update(0)) {
            if (eSubEnd e = Death(&cFrame::KilledByFlows, it); e != SUB_GO_ON) return e;
            continue;
        }
        bool bGone = false;
        if (eSubEnd e = CheckKillsAt(it, bGone); e != SUB_GO_ON) return e;
        // Once bGone is set, `c` refers to an erased character and must not be touched. If it was
        // not erased, `c` stays valid, since erasing other nodes of a std::list does not move it.
        if (bGone) continue;
        // Step answers 4 (X) and 8 (Y) ask for removal and 7 (Y) means death. They are only noted
        // here, so the rest of the motion and its tests still run before EndTurn acts on them.
        bool bRemove = c.StepX() == 4;
        bool bDeadly = m_Blocks.BlockTestX(c) == 2;
        c.ApplyGravity();
        const int y = c.StepY();
        if (y == 7) bDeadly = true;
        if (y == 8) bRemove = true;
        // The block test stands left of the || on purpose of order: it runs even when bDeadly is
        // already set.
        const bool bKilled = m_Blocks.BlockTestY(c) == 2 || bDeadly;
        if (eSubEnd e = EndTurn(it, bKilled, bRemove); e != SUB_GO_ON) return e;
    }
    return SUB_GO_ON;
}

// Runs the hero's turn in a fixed order: triggers and update, end requests, kill check, floor
// effect, riding, X motion, Y motion, then solid characters. The first deadly check returns at
// once, and its code in the log shows which check it was.
eSubEnd cFrame::HeroPass(cHero& hero)
{
    Trace("hero");
    cCurrentGuard guard(m_W);
    hero.FireTrigger(TRIGGER_ALWAYS);
    if (hero.Update(0)) return HeroDeath(hero, nullptr);
    // Read after the trigger and the update, so an end request they leave acts before the hero
    // moves.
    if (m_W.m_nEndRequest == 1) return SUB_STAGE_OVER;
    if (m_W.m_nEndRequest == 2) return HeroDeath(hero, nullptr);
    if (eSubEnd e = CheckKills(); e != SUB_GO_ON) return e;
    if (eSubEnd e = PassResult(hero, ApplyFloorBlock(m_W, hero), nullptr); e != SUB_GO_ON) return e;
    if (hero.m_bRiding) m_Solids.CarryRider(hero);
    hero.StepX();
    // The view edge is applied before and after the block test on both axes. On X its answer is
    // not used; on Y an answer of 2 kills the hero.
    m_Blocks.ViewEdgeX(hero);
    if (m_Blocks.BlockTestX(hero) == 2) return HeroDeath(hero, "Dead 1");
    m_Blocks.ViewEdgeX(hero);
    hero.ApplyGravity();
    if (hero.StepY() == 7) return HeroDeath(hero, "Dead 2");
    if (m_Blocks.ViewEdgeY(hero) == 2) return HeroDeath(hero, "Dead 3");
    if (m_Blocks.BlockTestY(hero) == 2) return HeroDeath(hero, "Dead 4");
    if (m_Blocks.ViewEdgeY(hero) == 2) return HeroDeath(hero, "Dead 5");
    // Decides on a squeeze by blocks and view edge alone, before the solid characters are tested.
    // The same check is repeated at the end for hits added in between.
    if (Crushed(hero) && !hero.InResizeGrace()) {
        hero.RestorePosition();
        return HeroDeath(hero, "Dead SP");
    }
    if (m_Solids.SolidCharaPass(hero) == 2 && !hero.Dead() && !hero.InResizeGrace())
        return HeroDeath(hero, "Dead 6");
    if (hero.m_bHitLeft || hero.m_bHitRight) {
        if (m_Blocks.BlockTestBothX(hero) == 2 && !hero.Dead()) {
            // During the resize grace a deadly answer here ends the frame undrawn but spares the
            // hero; the vertical check below simply goes on.
            if (hero.InResizeGrace()) return SUB_NOT_DRAWN;
            return HeroDeath(hero, "Dead 7");
        }
    }
    if (hero.m_bHitTop || hero.m_bHitBottom) {
        if (m_Blocks.BlockTestBothY(hero) == 2 && !hero.Dead() && !hero.InResizeGrace())
            return HeroDeath(hero, "Dead 8");
    }
    if (Crushed(hero) && !hero.InResizeGrace()) {
        hero.RestorePosition();
        return HeroDeath(hero, "Dead 9");
    }
    hero.DecayImpactX();
    hero.DecayImpactY();
    return SUB_GO_ON;
}

eSubEnd cFrame::OtherPass()
{
    for (auto it = m_W.m_CharaList.begin(); it != m_W.m_CharaList.end();) {
        cChara& c = *it;
        if (c.m_Def.m_byBlockChara || c.Dead() || !c.m_bAppear || !c.m_bActive) {
            ++it;
            continue;
        }
        Trace("chara");
        cCurrentGuard guard(m_W);
        c.FireTrigger(TRIGGER_ALWAYS);
        if (c.Update(0)) {
            // A character that vanishes is erased without death handling or sound; every other
            // nonzero update counts as a death.
            if (c.m_bVanish) {
                it = RemoveChara(m_W, it);
                continue;
            }
            if (eSubEnd e = Death(&cFrame::KilledByFlows, it); e != SUB_GO_ON) return e;
            continue;
        }
        bool bGone = false;
        if (eSubEnd e = CheckKillsAt(it, bGone); e != SUB_GO_ON) return e;
        if (bGone) continue;
        if (c.m_bRiding) m_Solids.CarryRider(c);
        bool bRemove = c.StepX() == 4;
        // A character flying through blocks: the block tests and the solid pass each
        // answer 0 for it at once. Asked before each of them (a test's triggers may
        // change the movement kind), it spares the calls.
        bool bDeadly = !c.FliesThroughBlocks() && m_Blocks.BlockTestX(c) == 2;
        c.ApplyGravity();
        const int y = c.StepY();
        if (y == 7) bDeadly = true;
        if (y == 8) bRemove = true;
        if (!c.FliesThroughBlocks() && m_Blocks.BlockTestY(c) == 2) bDeadly = true;
        if (!c.FliesThroughBlocks() && m_Solids.SolidCharaPass(c) == 2) bDeadly = true;
        if (!c.FliesThroughBlocks()) m_Blocks.BlockTestBothX(c);
        if (!c.FliesThroughBlocks()) m_Blocks.BlockTestBothY(c);
        // Crushed is asked last, so hits set by any of the tests above count, including the two
        // whose answers are dropped.
        if (eSubEnd e = EndTurn(it, Crushed(c) || bDeadly, bRemove); e != SUB_GO_ON) return e;
    }
    return SUB_GO_ON;
}

void cFrame::ShotPass(int u)
{
    if (g_Passes.fnShotPass) g_Passes.fnShotPass(m_W, u);
}

// Solid characters, other characters and items each have their own switch and area. Dead
// characters and those whose conditions currently fail are left in place.
void cFrame::OutOfAreaPass()
{
    const cStageData& st = m_W.m_Stage;
    for (auto it = m_W.m_CharaList.begin(); it != m_W.m_CharaList.end();) {
        cChara& c = *it;
        const bool bSolid = c.m_Def.m_byBlockChara != 0;
        const bool bOn = bSolid ? m_W.m_bOutOfAreaSolid : m_W.m_bOutOfAreaChara;
        if (bOn && !c.Dead() && c.m_bAppear &&
            c.OutOfArea(bSolid ? st.m_OutBlockChara : st.m_OutChara, m_W.m_ScrollX, m_W.m_ScrollY)) {
            it = RemoveChara(m_W, it);
            continue;
        }
        ++it;
    }
    if (!m_W.m_bOutOfAreaItem) return;
    for (auto it = m_W.m_Items.begin(); it != m_W.m_Items.end();) {
        if (it->OutOfArea(st.m_OutItem, m_W.m_ScrollX, m_W.m_ScrollY)) it = m_W.m_Items.erase(it);
        else ++it;
    }
}

eSubEnd cFrame::SubStep(int u)
{
    cHero* hero = m_W.FirstHero();
    // Asked again before each pass, since the pass before may have killed the hero. A missing hero
    // counts as dead; scrolling and shots go on without one.
    const auto heroDead = [&] { return !hero || hero->Dead(); };
    m_W.m_nSubStep = u;
    m_W.m_nSubStepTotal = WrapAdd(m_W.m_nSubStepTotal, 1);
    UpdateActivation(m_W);

    // Lives run out (while the hero lives), then each character left starts its
    // sub-step: invincibility, hits, saved position. One walk does both: what one
    // character's end changes (links, the list) is nothing the others' starts read.
    const bool bLives = !heroDead();
    for (auto it = m_W.m_CharaList.begin(); it != m_W.m_CharaList.end();) {
        if (bLives && !it->Dead() && it->m_nLife != INT_MAX) {
            // INT_MAX means no limit. A life of 2 goes to 1, then 0, and at the third sub-step to
            // -1, which removes the character; it therefore gets two full sub-steps. Items below
            // follow the same rule.
            --it->m_nLife;
            if (it->m_nLife < 0) {
                it = RemoveChara(m_W, it);
                continue;
            }
        }
        it->TickInvincible();
        it->ClearHits();
        it->SavePosition();
        ++it;
    }
    if (bLives) {
        for (auto it = m_W.m_Items.begin(); it != m_W.m_Items.end();) {
            if (it->m_nLife != INT_MAX) {
                --it->m_nLife;
                if (it->m_nLife < 0) {
                    it = m_W.m_Items.erase(it);
                    continue;
                }
            }
            ++it;
        }
    }
    if (hero) {
        hero->TickInvincible();
        hero->ClearHits();
        hero->SavePosition();
        hero->RememberDir();
        hero->RememberFloor();
    }
    // Scrolling advances after activation but before the passes: the on-screen flags belong to the
    // old scroll position, the motion and block tests to the new one.
    m_W.m_ScrollX.Advance();
    m_W.m_ScrollY.Advance();

    if (!heroDead()) {
        if (eSubEnd e = SolidPass(); e != SUB_GO_ON) return e;
    }
    if (!heroDead()) {
        if (eSubEnd e = HeroPass(*hero); e != SUB_GO_ON) return e;
    }
    if (!heroDead()) {
        if (eSubEnd e = OtherPass(); e != SUB_GO_ON) return e;
    }
    Trace("shots");
    ShotPass(u);
    if (u == 1 && !heroDead()) OutOfAreaPass();
    if (!heroDead()) {
        Trace("floor item");
        if (eSubEnd e = PassResult(*hero, ApplyFloorBlockItem(m_W, *hero), nullptr); e != SUB_GO_ON) return e;
        Trace("attack");
        const int r = g_Passes.fnAttackPass ? g_Passes.fnAttackPass(m_W) : 0;
        if (eSubEnd e = PassResult(*hero, r, nullptr); e != SUB_GO_ON) return e;
    }
    if (!heroDead()) {
        Trace("items");
        const int r = g_Passes.fnHeroItemPass ? g_Passes.fnHeroItemPass(m_W) : 0;
        if (eSubEnd e = PassResult(*hero, r, nullptr); e != SUB_GO_ON) return e;
    }
    return SUB_GO_ON;
}

} // namespace

cPlayPasses& PlayPasses()
{
    return g_Passes;
}

int TickTime(cStageWorld& w, int nDelta)
{
    // Stopped first: a stopped timer leaves the shared counter alone.
    if (w.m_bTimeStopped) return 0;
    // Counts calls, not sub-steps. If the time is already 0 and the timer still runs, the clamp
    // keeps it at 0 and each counted second returns 1 again.
    if (!EveryNth(1, 60)) return 0;
    w.m_nTime = Clamp32(WrapAdd(w.m_nTime, nDelta), 0, 999);
    return w.m_nTime == 0 ? 1 : 0;
}

void TickPlayTime(cStageWorld& w)
{
    // At the cap both counters stay: the frame count does not run on behind it.
    if (w.m_nPlayTime >= kMaxPlayTime) return;
    if (w.m_nPlayFrames < INT_MAX) ++w.m_nPlayFrames;
    // Computed from the total frame count, so rounding does not add up: 90 frames give 9000 / 60 =
    // 150, or 1.5 seconds. The cap is reached at frame 360000. The product needs 64 bits, as it
    // passes the int32 range above 21474836 frames.
    const int64_t t = static_cast<int64_t>(w.m_nPlayFrames) * 100 / 60;
    w.m_nPlayTime = static_cast<int32_t>(std::min<int64_t>(t, kMaxPlayTime));
}

void UpdateActivation(cStageWorld& w)
{
    if (cHero* h = w.FirstHero()) {
        h->m_bAppear = 1;
        h->m_bOnScreen = 1;
        h->m_bPresent = 1;
    }
    // The switches are rebuilt from zero each sub-step. Every CheckAppear call is made before the
    // first CheckActive call, so a character's activity can depend on one that stands later in the
    // list.
    std::fill(w.m_Switches.begin(), w.m_Switches.end(), 0);
    // Condition lists do not change which port answers them: looked up once.
    cFlowPort& flows = w.Flows();
    for (cChara& c : w.m_CharaList) {
        if (flows.CheckCharaConds(c)) {
            c.m_bAppear = 1;
            c.m_bOnScreen = c.IsOnScreen(w.m_ScrollX, w.m_ScrollY) ? 1 : 0;
            c.CheckAppear(w.m_Switches);
        } else {
            c.m_bAppear = 0;
            c.m_bOnScreen = 0;
        }
    }
    for (cChara& c : w.m_CharaList)
        c.m_bActive = c.m_bAppear ? static_cast<uint8_t>(c.CheckActive(w.m_Switches)) : 0;
    for (cItem& i : w.m_Items) {
        if (flows.CheckItemConds(i)) {
            i.m_bAppear = 1;
            i.m_bOnScreen = i.IsOnScreen(w.m_ScrollX, w.m_ScrollY) ? 1 : 0;
        } else {
            i.m_bAppear = 0;
            i.m_bOnScreen = 0;
        }
    }
    // The shots in list order, closing the gaps that removed ones left: activation runs
    // before every other walk of a sub-step.
    w.m_Shots.CloseGapsAndWalk([&](cShot& s) {
        // Shots have no conditions to meet here: each one appears, and only its on-screen flag
        // varies.
        s.m_bAppear = 1;
        s.m_bOnScreen = s.IsOnScreen(w.m_ScrollX, w.m_ScrollY) ? 1 : 0;
    });
}

// Works in two stages: with no effect running it reads one from the floor block, then it applies
// one step of the running effect. Kinds 3 to 5 run for m_nSubSteps calls, the first being the call
// that starts them, even if the hero leaves the block meanwhile.
int ApplyFloorBlock(cStageWorld& w, cHero& hero)
{
    if (hero.m_bFlying) return 0;
    int r = 0;
    const BlockCellRef cell = hero.m_pFloorBlock;
    if (cell && hero.m_nFloorEffectSteps == 0 && cell.Answer(hero.Group()) == 1) {
        const int nKind = static_cast<int8_t>(cell.Def().m_byFloorEffect);
        const int32_t nValue = cell.Def().m_nFloorValue;
        switch (nKind) {
        case 1: {
            w.Audio().PlaySystemSound(kSoundFloorJump);
            // Only the low byte of the value counts, read as signed: 261 gives 5 and 255 gives -1.
            // The jump hold below is derived from this speed, so it must be set afterwards.
            hero.m_dVY = JumpSpeedFromHbl(w.m_Jump, static_cast<int8_t>(nValue & 0xFF), 0);
            hero.m_bJumpRising = 1;
            hero.m_bJumping = 1;
            hero.m_bJumpReady = 0;
            hero.m_nJumpHold = TimeToApex(w.m_Jump, hero.m_dVY);
            if (cell.Def().m_byItemSource != 0) r = ApplyFloorBlockItem(w, hero);
            break;
        }
        case 2:
            hero.m_bNoJumpFloor = 1;
            break;
        case 3:
            hero.m_nFloorEffect = 3;
            // A percentage applied once per sub-step, so it compounds: a value of 90 over 4
            // sub-steps leaves 0.9^4, about 66 percent of the speed.
            hero.m_dFloorFactor = nValue * 0.01;
            hero.m_nFloorEffectSteps = w.m_nSubSteps;
            break;
        case 4:
        case 5:
            hero.m_nFloorEffect = nKind;
            // Tenths of speed spread over the sub-steps: a value of 5 with m_dSubSteps at 4 adds
            // or takes 0.125 per sub-step, 0.5 in all. Kind 4 pushes toward negative X and kind 5
            // toward positive X, each cancelling carried speed that opposes it.
            hero.m_dFloorFactor = nValue * 0.1 / w.m_dSubSteps;
            hero.m_nFloorEffectSteps = w.m_nSubSteps;
            break;
        default:
            break;
        }
        if (nKind != 2) hero.m_bNoJumpFloor = 0;
    }
    if (hero.m_nFloorEffectSteps != 0) {
        if (hero.m_nFloorEffect == 3) {
            hero.m_dVX *= hero.m_dFloorFactor;
        } else if (hero.m_nFloorEffect == 4) {
            hero.m_dVX -= hero.m_dFloorFactor;
            if (hero.m_dCarryVX > 0) hero.m_dCarryVX = 0;
        } else if (hero.m_nFloorEffect == 5) {
            hero.m_dVX += hero.m_dFloorFactor;
            if (hero.m_dCarryVX < 0) hero.m_dCarryVX = 0;
        }
        --hero.m_nFloorEffectSteps;
        if (hero.m_nFloorEffectSteps <= 0) {
            hero.m_nFloorEffectSteps = 0;
            cBlockWorld blocks(w.m_BlockMap, w.m_ScrollX, w.m_ScrollY, w.m_nSubSteps,
                               WrapMul(8, w.m_nSubSteps), w.m_Compat);
            blocks.StickToFloor(hero);
        }
    }
    return r;
}

int ApplyFloorBlockItem(cStageWorld& w, cHero& hero)
{
    if (hero.m_bFlying) return 0;
    bool bGiven = false;
    const BlockCellRef cell = hero.m_pFloorBlock;
    if (cell && hero.m_nFloorItemWait == 0 && cell.Answer(hero.Group()) == 1 && cell.Def().m_byItemSource != 0) {
        if (const cItemDef* def = GetItemDef(cell.Def().m_byItemSource, cell.Def().m_wItemIndex)) {
            cItem item;
            SetUpItem(item, w, -1, *def);
            item.m_bAppear = 1;
            if (cHero* h0 = w.FirstHero()) {
                const int r = w.ApplyItem(item, *h0);
                // A nonzero result returns before the wait is set.
                if (r != 0) return r;
            }
            // The same block gives again only after 60 frames' worth of sub-steps: 240 calls at 4
            // sub-steps per frame. Leaving the floor clears the wait at once.
            hero.m_nFloorItemWait = WrapMul(w.m_nSubSteps, 60);
            bGiven = true;
        }
    }
    if (hero.m_nFloorItemWait != 0) {
        if (hero.m_bAirborne) {
            hero.m_nFloorItemWait = 0;
        } else {
            hero.m_nFloorItemWait = std::max(0, hero.m_nFloorItemWait - 1);
            // Stepping onto another cell also ends the wait, so the new block can give its item at
            // the next call. bGiven protects a wait that was set in this very call.
            if (hero.m_pFloorBlock && hero.m_pFloorCell != hero.m_pPrevFloorCell && !bGiven) {
                hero.m_nFloorItemWait = 0;
                cBlockWorld blocks(w.m_BlockMap, w.m_ScrollX, w.m_ScrollY, w.m_nSubSteps,
                                   WrapMul(8, w.m_nSubSteps), w.m_Compat);
                blocks.StickToFloor(hero);
            }
        }
    }
    return 0;
}

int OnCharaKilled(cStageWorld& w, cCharaBase& chara, bool& bStageOver)
{
    bStageOver = false;
    const bool bHero = AsHero(&chara) != nullptr;
    // The hero's own death handling is not called here but in the branch for 2 below, so it runs
    // once whether the hero was killed directly or through another character.
    const int r = bHero ? 2 : chara.OnDeath();
    if (r == 1) {
        bStageOver = true;
    } else if (r == 2) {
        w.Audio().PlaySystemSound(kSoundTimeUp);
        if (cHero* h = w.FirstHero(); h && h->OnDeath() == 1) bStageOver = true;
    }
    return r;
}

int OnCharaKilled(cStageWorld& w, cCharaBase& chara)
{
    bool bOver = false;
    return OnCharaKilled(w, chara, bOver);
}

std::list<cChara>::iterator RemoveChara(cStageWorld& w, std::list<cChara>::iterator it)
{
    // The links must be released while the character still exists. The returned iterator is the
    // next character, from which the walks go on.
    it->Unlink();
    return w.EraseChara(it);
}

ePlayFrameEnd RunPlayFrame(cStageWorld& w, cPlayFrameHost& host)
{
    // Both key checks come before the frame counter, so a paused frame or one spent on a replay
    // key counts no time and takes no sub-step.
    if (host.CheckPauseKey()) return PLAYFRAME_PAUSED;
    if (host.CheckReplaySaveKeys()) return PLAYFRAME_NOT_DRAWN;
    w.m_nFrames = WrapAdd(w.m_nFrames, 1);

    cPlayerInput& in = w.Input(0);
    cHero* hero = w.FirstHero();
    if (host.ReplayPlayback()) {
        // Live input is cleared so that it cannot mix with the recording. The direction code is
        // not recorded, so it is worked out again from the direction word.
        in.ClearDirection();
        in.ClearButtons();
        if (host.PlayReplay(in.m_wDir, in.m_wButtons)) return PLAYFRAME_REPLAY_END;
        in.m_nDirCode = DirCodeOf(in.m_wDir);
        in.RecordHistory();
        in.UpdateKeyEdges();
    } else {
        // Filtered first, then recorded: playback uses the words as recorded.
        if (hero && hero->m_bClearDirInput) in.ClearDirection();
        if (hero && hero->m_bClearButtonInput) in.ClearButtons();
        // While m_bHoldButtons is set, pressed buttons are swallowed until a frame arrives with
        // none pressed; only the next press gets through.
        if (in.m_wButtons == 0) w.m_bHoldButtons = 0;
        else if (w.m_bHoldButtons) in.m_wButtons = 0;
        in.RecordHistory();
        in.UpdateKeyEdges();
        if (host.Recording()) host.RecordReplay(in.m_wDir, in.m_wButtons);
    }

    TickPlayTime(w);
    // Time running out ends the frame before any sub-step. With no hero, or a dead one, it has no
    // effect.
    if (TickTime(w, -1) == 1 && hero && !hero->Dead()) {
        host.Trace("time up");
        w.Audio().PlaySystemSound(kSoundTimeUp);
        if (hero->OnDeath() == 1) return PLAYFRAME_STAGE_OVER;
        return PLAYFRAME_NOT_DRAWN;
    }

    if (hero) hero->ClearFlowTriggerFlags();
    for (cChara& c : w.m_CharaList) {
        if (!c.Dead()) c.ClearFlowTriggerFlags();
        // The screen hold flags are cleared for dead characters too, unlike the trigger flags
        // above.
        c.m_bHoldScreenX = c.m_bHoldScreenY = 0;
    }
    if (hero) hero->m_bHoldScreenX = hero->m_bHoldScreenY = 0;

    cFrame frame(w, host);
    // An early end drops the remaining sub-steps as well as the drawing, which itself advances
    // game state.
    for (int u = 1; u <= w.m_nSubSteps; ++u) {
        switch (frame.SubStep(u)) {
        case SUB_GO_ON: break;
        case SUB_NOT_DRAWN: return PLAYFRAME_NOT_DRAWN;
        case SUB_STAGE_OVER: return PLAYFRAME_STAGE_OVER;
        }
    }
    host.Trace("draw");
    host.Draw();
    return PLAYFRAME_DRAWN;
}

} // namespace tv
