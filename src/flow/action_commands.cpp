#include "flow/action_commands.h"

#include <algorithm>

#include "flow/flow_runtime.h"
#include "play/chara_base.h"
#include "play/flow_state.h"
#include "play/hero.h"
#include "play/shot.h"
#include "play/shot_fire.h"
#include "play/stage_world.h"
#include "records/database.h"
#include "records/flow_command.h"
#include "kernel/checked_access.h"
#include "kernel/int32.h"
#include "kernel/log.h"

namespace tv {

namespace {

using ActionFn = void (*)(cStageWorld& w, cCharaBase& chara, cEdShot& def, int nFiredKey);

int FiredKey(const cStageWorld& w)
{
    return w.m_Cur.m_pCurFlow ? w.m_Cur.m_pCurFlow->m_nFiredKey : 0;
}

bool CountsAsOnScreen(const cCharaBase& c)
{
    return c.m_bOnScreen != 0 || AsHero(&c) != nullptr;
}

// The frame every action command shares: sound and action on the first step of a
// start, the run counter on every step.
void RunAction(cCharaBase& c, cCommandState& s, ActionFn action)
{
    if (!s.m_pCmd) return;
    if (s.m_nCount == 0) {
        cStageWorld& w = WorldOf(c);
        cFlowCommand& cmd = *s.m_pCmd;
        if (!(cmd.m_bySoundOnScreen && !CountsAsOnScreen(c))) w.Audio().PlayUserSound(cmd.m_wSound);
        if (cmd.m_pShot) action(w, c, *cmd.m_pShot, FiredKey(w));
    }
    s.m_nCount = WrapAdd(s.m_nCount, 1);
}

void SwordAction(cStageWorld& w, cCharaBase& c, cEdShot& part, int /*nFiredKey*/)
{
    const std::vector<cSwordDef>& swords = g_Database.m_SwordList;
    if (swords.empty()) {
        AppendReportLog("sword command: no sword types are defined; nothing is swung");
        return;
    }
    cEdShot def = part;
    const int type = static_cast<int8_t>(def.m_byPattern);
    const cSwordDef& sword = CheckedAt(swords, type, "sword");
    // After the report of a bad index the sword runs as type 0 throughout.
    if (type < 0 || static_cast<size_t>(type) >= swords.size()) def.m_byPattern = 0;
    if (sword.m_Frames.empty()) {
        AppendReportLog("sword type %d has no frames; nothing is swung", static_cast<int>(def.m_byPattern));
        return;
    }
    // The swing takes its size from the sword's first frame when it is set up.
    SpawnSword(w, c, def);
}

} // namespace

void CmdShot(cCharaBase& c, cCommandState& s)
{
    RunAction(c, s, [](cStageWorld& w, cCharaBase& o, cEdShot& d, int k) { FireShotAction(w, o, d, k); });
}

void CmdSword(cCharaBase& c, cCommandState& s)
{
    RunAction(c, s, SwordAction);
}

void CmdSummonBlock(cCharaBase& c, cCommandState& s)
{
    RunAction(c, s, [](cStageWorld& w, cCharaBase& o, cEdShot& d, int k) { SummonBlockAction(w, o, d, k); });
}

void CmdSummonChara(cCharaBase& c, cCommandState& s)
{
    RunAction(c, s, [](cStageWorld& w, cCharaBase& o, cEdShot& d, int k) { SummonCharaAction(w, o, d, k); });
}

void CmdSummonItem(cCharaBase& c, cCommandState& s)
{
    RunAction(c, s, [](cStageWorld& w, cCharaBase& o, cEdShot& d, int k) { SummonItemAction(w, o, d, k); });
}

} // namespace tv
