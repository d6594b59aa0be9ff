/*
 * Carries out the stored commands that act on flows, targets, messages and the stage. An executor
 * gets the character that runs the command, reads the integer parameters through a zero-padded
 * copy and finds the shared state through WorldOf. Flow operations either act on a state directly
 * or mark it for the end of the running flow pass, since removing it at once would shift the list
 * under the walk. The wait and the message put an entry in the world's message list, may run a
 * nested frame loop, and then remove the entry by object id. The stage clear only records the next
 * stage and the placement.
 */
#include "flow/flow_control_commands.h"

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "flow/flow_firing.h"
#include "flow/flow_runtime.h"
#include "play/chara.h"
#include "play/chara_search.h"
#include "play/display_objects.h"
#include "play/hero.h"
#include "play/message_vars.h"
#include "play/stage_world.h"
#include "records/cond.h"
#include "records/flow.h"
#include "records/flow_command.h"
#include "kernel/int32.h"
#include "kernel/log.h"

namespace tv {

namespace {

// The command's int parameters, missing ones read as 0.
struct cParams {
    // Works on a copy, so padding doesn't lengthen the stored command. The count must cover the
    // highest index read, because operator[] makes no check of its own.
    cParams(const cFlowCommand& command, int count) : m_Values(command.m_vParams)
    {
        if (m_Values.size() < static_cast<size_t>(count)) m_Values.resize(static_cast<size_t>(count), 0);
    }
    int32_t operator[](int n) const { return m_Values[static_cast<size_t>(n)]; }
    std::vector<int32_t> m_Values;
};

// The order matters: the values are compared with parameter 0, and CmdFlowOperation takes kOpStart
// and kOpHalt as the ends of the valid range.
enum { kOpStart, kOpStop, kOpPause, kOpResume, kOpDelete, kOpHalt };
enum { kScopeThis, kScopeOthers, kScopeById };

// One operation on flow state fs of character c. Answers whether fs was removed.
bool OperateOnFlow(cCharaBase& c, int index, int op, bool removeAtOnce)
{
    // This reference dies when RemoveFlow erases the state, so the delete branch returns without
    // touching it again.
    cFlowState& fs = c.m_FlowStates[static_cast<size_t>(index)];
    switch (op) {
    case kOpStart:
        fs.Stop(c);
        c.RemoveAttachedAnimes(fs.m_nSerial);
        StartFlow(c, fs);
        // Raised after StartFlow, because the walk that StartFlow makes for a before-start flow
        // clears the flag first.
        fs.m_bBreak = 1;
        break;
    case kOpStop:
        fs.Stop(c);
        // Animations carry the serial of the flow that attached them, so those of the character's
        // other flows stay.
        c.RemoveAttachedAnimes(fs.m_nSerial);
        fs.m_bBreak = 1;
        break;
    case kOpPause:
        fs.Pause();
        c.EndAttachedAnimes(fs.m_nSerial);
        fs.m_bBreak = 1;
        break;
    case kOpResume:
        fs.Resume();
        c.ResumeAttachedAnimes(fs.m_nSerial);
        break;
    case kOpDelete:
        if (removeAtOnce) {
            RemoveFlow(c, index);
            return true;
        }
        // Both flags are needed: RunFlowPass looks for marked states only when the character's
        // pending flag is set. The flow is stopped later, by RemoveFlow.
        c.m_bFlowDeletePending = 1;
        fs.m_bDeleteMark = 1;
        fs.m_bBreak = 1;
        break;
    case kOpHalt:
        fs.Halt(c);
        c.RemoveAttachedAnimes(fs.m_nSerial);
        fs.m_bBreak = 1;
        break;
    default: break;
    }
    return false;
}

// Compares addresses, so a null pointer or a state of another character gives -1.
int IndexOf(const cCharaBase& c, const cFlowState* fs)
{
    for (size_t i = 0; i < c.m_FlowStates.size(); ++i)
        if (&c.m_FlowStates[i] == fs) return static_cast<int>(i);
    return -1;
}

// Whether some flow pass of c is under way: the current character, or any character
// whose flow a running command belongs to. Removing flows of such a character would
// pull states from under its walk, so the delete is marked instead.
bool InFlowPass(cStageWorld& w, const cCharaBase& c) { return w.m_Cur.m_pCurChara == &c; }

// With size 20, 25 becomes 19 and -3 becomes 0. A size of 0 or less sets no upper bound, so 7
// stays 7.
int32_t ClampToMap(int32_t v, int32_t size)
{
    if (size > 0 && v >= size) v = size - 1;
    return v < 0 ? 0 : v;
}

} // namespace

// p0 is the operation, p1 the scope, p2 the flow id and p3 the subject: 1 to TARGET_SLOTS names a
// target slot, other values the executing character. An empty slot ends the command in every
// scope, but only the id scope acts on the subject; the other two work on the executing
// character's own flows.
void CmdFlowOperation(cCharaBase& chara, cCommandState& state)
{
    if (!state.m_pCmd) return;
    const cFlowCommand& command = *state.m_pCmd;
    cStageWorld& w = WorldOf(chara);
    if (command.m_pCondList && command.m_pCondList->m_bEnabled &&
        !w.Flows().CheckCondList(command.m_pCondList->m_vConds, command.m_pCondList->m_byMode, &chara))
        return;
    const cParams p(command, 4);
    const int op = p[0], scope = p[1], id = p[2], who = p[3];
    if (op < kOpStart || op > kOpHalt) return;
    cCharaBase* subject = &chara;
    if (who >= 1 && who <= TARGET_SLOTS) {
        subject = chara.m_Targets[static_cast<size_t>(who - 1)];
        if (!subject) return;
    }
    cFlowState* cur = w.m_Cur.m_pCurFlow;
    if (scope == kScopeThis) {
        // The running flow can belong to another character or be null; the index is then -1 and
        // nothing happens.
        const int i = IndexOf(chara, cur);
        if (i >= 0) OperateOnFlow(chara, i, op, false);
    } else if (scope == kScopeOthers) {
        // A delete only marks here, so the index can move on after each state.
        for (size_t i = 0; i < chara.m_FlowStates.size(); ++i)
            if (&chara.m_FlowStates[i] != cur) OperateOnFlow(chara, static_cast<int>(i), op, false);
    } else if (scope == kScopeById) {
        // Id 0 selects nothing here, unlike in RemoveFlowsById, where it stands for every flow.
        if (id == 0) return;
        // Another character's flows go at once, unless that character is itself in a
        // flow pass (the executing one through a target slot naming itself): then they
        // are marked like its own and go at the end of its pass.
        const bool atOnce = subject != &chara && !InFlowPass(w, *subject);
        // For ids 5, 5, 7 and an immediate delete of 5, i stays 0 for two removals, then passes
        // over 7 and ends the loop.
        for (size_t i = 0; i < subject->m_FlowStates.size();) {
            if (subject->m_FlowStates[i].FlowId() == id &&
                OperateOnFlow(*subject, static_cast<int>(i), op, atOnce))
                continue;   // the next state took the removed one's place
            ++i;
        }
    }
}

// p0 picks the next stage, p2 to p4 the map position and p5 to p8 the hero position. A p0 outside
// 0 to 3 leaves the next stage as it was, and the placement is still recorded.
int CmdStageClear(cCharaBase& chara, cFlowCommand& command)
{
    cStageWorld& w = WorldOf(chara);
    const cParams p(command, 9);
    const int32_t area = w.m_nArea;
    switch (p[0]) {
    case 0:
        w.m_nNextStage = area + 1;
        w.m_sNextStagePath.clear();
        break;
    case 1:
        w.m_nNextStage = p[1];
        w.m_sNextStagePath.clear();
        break;
    // The stage number stays at the current area and the path names the stage. The other cases go
    // by number and empty the path, so that an earlier one can't linger.
    case 2:
        w.m_nNextStage = area;
        if (command.m_strText.empty()) {
            ErrorBoxF("ステージファイル %s が不正です。\nステージファイルとして認識できません。", "");
            w.m_sNextStagePath.clear();
        } else {
            // Swaps the extension for a bare dot: "a.dat" and "a" both become "a.". The stored
            // text changes too, and a second run gives the same result.
            const size_t dot = command.m_strText.rfind('.');
            if (dot != std::string::npos) command.m_strText.erase(dot);
            command.m_strText += '.';
            w.m_sNextStagePath = command.m_strText;
        }
        break;
    case 3:
        w.m_nNextStage = 0;
        w.m_sNextStagePath.clear();
        break;
    default: break;
    }
    // A reference to the world's own record, so map fields that aren't set below keep their
    // earlier values.
    cStageClearPlacement& place = w.m_ClearPlacement;
    if (p[2]) {
        // Kept inside the world map: a position from data may be negative or beyond it.
        place.m_bMapPos = 1;
        place.m_nMapX = ClampToMap(p[3], place.m_nMapWidth);
        place.m_nMapY = ClampToMap(p[4], place.m_nMapHeight);
        place.m_nMapDir = 0;
    }
    if (p[5]) {
        place.m_bHeroPos = 1;
        place.m_nHeroX = p[6];
        place.m_nHeroY = p[7];
        // "As at the clear": the facing of the hero (the one that runs an item's commands,
        // else the first), whoever runs the command.
        const cCharaBase* hero = AsHero(&chara);
        if (!hero) hero = w.FirstHero();
        if (!hero) hero = &chara;
        // For p8 = 2 the facing is reduced to 0 or 1, so an m_nDir of 3 gives 1; other values of
        // p8 are stored as they are.
        place.m_nHeroDir = p[8] == 2 ? (hero->m_nDir != 0 ? 1 : 0) : p[8];
    } else {
        place.m_bHeroPos = 0;
    }
    w.Progress().SetClearPlacement(place);
    return 1;
}

// p1 chooses whom to look for, and the filter built from p5 to p14 counts only for the searches,
// cases 2, 3 and 6. The result goes through SetTargetSlot, which keeps the back-links of both
// characters in step.
int CmdSetTarget(cCharaBase& chara, cFlowCommand& command)
{
    cStageWorld& w = WorldOf(chara);
    const cParams p(command, 16);
    const int slot = p[0], whom = p[1], group = p[2], allGroups = p[3], range = p[4];
    if (slot < 0 || slot >= TARGET_SLOTS) return 0;
    CharaFilter f;
    f.m_bSkipId = p[5];
    f.m_nSkipId = chara.Id();
    f.m_bSkipInvincible1 = p[6];
    f.m_bSkipInvincible2 = p[7];
    f.m_bSkipSolid = p[8];
    f.m_bKind = p[9];
    f.m_nKind = p[10];
    f.m_bVarTest = p[11];
    f.m_nVar = p[12];
    f.m_nValue = p[13];
    f.m_nOp = p[14];
    // Guards the indexing of m_CharaGroups in the searches that are limited to one group.
    const bool groupOk = group >= 0 && group < kObjectGroups;
    cCharaBase* found = nullptr;
    switch (whom) {
    case 0: found = w.FirstHero(); break;
    case 1: found = &chara; break;
    case 2: {
        int32_t cx = 0, cy = 0;
        ObjCentre(chara, cx, cy);
        if (allGroups) {
            // The nearest of each group, then the nearest of those.
            std::list<cCharaBase*> best;
            for (auto& g : w.m_CharaGroups)
                if (!g.empty())
                    if (cCharaBase* c = FindNearestChara(cx, cy, g, range, f)) best.push_back(c);
            found = FindNearestChara(cx, cy, best, range, f);
        } else if (groupOk) {
            found = FindNearestChara(cx, cy, w.m_CharaGroups[static_cast<size_t>(group)], range, f);
        }
        break;
    }
    case 3:
        if (allGroups) {
            // The first group with a match ends the search, so group order decides. Without a
            // match the last assignment leaves found null.
            for (auto& g : w.m_CharaGroups)
                if ((found = FindCharaInGroup(g, f))) break;
        } else if (groupOk) {
            found = FindCharaInGroup(w.m_CharaGroups[static_cast<size_t>(group)], f);
        }
        break;
    case 4: found = chara.m_pParent; break;
    case 5:
        // Walks from the back, so of several links with slot 4 the one nearest the end of the list
        // wins.
        for (auto it = chara.m_BackLinks.rbegin(); it != chara.m_BackLinks.rend(); ++it)
            if (it->m_nSlot == 4) {
                found = it->m_pChara;
                break;
            }
        break;
    case 6: found = FindLinkedChara(chara.m_BackLinks, 4, group, allGroups, f); break;
    // Copies from another slot: 7 to 10 map to slots 0 to 3, so 9 reads m_Targets[2].
    case 7: case 8: case 9: case 10: found = chara.m_Targets[static_cast<size_t>(whom - 7)]; break;
    default: break;
    }
    // When nobody was found, p15 = 0 empties the slot and 1 leaves it. Other values leave the slot
    // untouched even after a match.
    if (p[15] == 0 || p[15] == 1) SetTargetSlot(chara, slot, found, p[15] == 0 ? 1 : 0);
    return 0;
}

int CmdFlowChange(cCharaBase& chara, cFlowCommand& command)
{
    cStageWorld& w = WorldOf(chara);
    // RunFlowPass clears m_Cur before it runs the kept copies, so this test fails then and the
    // change is applied instead of being put off again.
    if (auto* hero = AsHero(&chara); hero && w.m_Cur.m_pCurChara == &chara) {
        hero->m_DeferredFlowCmds.push_back(command);
        return 0;
    }
    const cParams p(command, 2);
    // Only the low byte counts: 300 becomes 44.
    const int id = static_cast<uint8_t>(p[1]);
    switch (p[0]) {
    case 0: InstantiateFlows(chara, command.m_vFlows, 1, -1); break;
    // The removal runs first and yields the place for the new flows. With ids 4, 7, 9 and id 7 it
    // returns 1, so they go between 4 and 9; with no match it returns -1 and they are appended.
    case 1: InstantiateFlows(chara, command.m_vFlows, 1, RemoveFlowsById(chara, id)); break;
    case 2: RemoveFlowsById(chara, id); break;
    default: break;
    }
    return 0;
}

namespace {

// Erases the message of object id nId (gone already: nothing), its surface given back.
void EraseMessageById(cStageWorld& w, int32_t nId)
{
    for (auto it = w.m_Messages.begin(); it != w.m_Messages.end(); ++it)
        if (it->m_nObjectId == nId) {
            it->ReleaseSurface();
            w.m_Messages.erase(it);
            return;
        }
}

} // namespace

int CmdGameWait(cCharaBase& chara, cFlowCommand& command)
{
    cStageWorld& w = WorldOf(chara);
    const cParams p(command, 1);
    // Six frames to a tenth of a second: p0 = 15 gives 90 frames.
    const int frames = static_cast<int>(WrapMul(p[0], 6));
    cMessageParams mp;
    mp.nType = 0;
    mp.bFixed = 1;
    mp.nLifeMode = 2;
    mp.nFrames = frames;
    mp.bCountWhilePaused = 1;
    w.m_Messages.emplace_back();
    cMessageObj& msg = w.m_Messages.back();
    msg.Init(mp, w);
    msg.m_nObjectId = w.NewObjectId();
    // Taken before the wait, because msg may refer to a removed entry afterwards.
    const int32_t id = msg.m_nObjectId;
    w.RunWait(0, 0, frames, 0);
    // The loop's drawing may have removed entries: the wait's own message goes by identity.
    EraseMessageById(w, id);
    return 0;
}

// p12 and p13 give the key, p15 asks for removal, p6 is the life mode and p8 stops the game. A
// keyed message of equal size is filled again in place; one of another size is replaced.
int CmdMessage(cCharaBase& chara, cFlowCommand& command, int bConsecutive)
{
    if (PlayQuitPending()) return 0;
    cStageWorld& w = WorldOf(chara);
    const cParams p(command, 18);
    auto found = w.m_Messages.end();
    bool reuse = false;
    auto insertAt = w.m_Messages.end();
    if (p[12]) {
        for (auto it = w.m_Messages.begin(); it != w.m_Messages.end(); ++it)
            if (it->m_bHasId && it->m_nId == p[13]) {
                found = it;
                break;
            }
    }
    if (p[15]) {
        // Without p12 no search was made, so a removal without a key removes nothing.
        if (found != w.m_Messages.end()) {
            found->ReleaseSurface();
            w.m_Messages.erase(found);
        }
        return 0;
    }
    if (found != w.m_Messages.end()) {
        // Variables are expanded in a copy: the size must be that of the shown text, while the
        // command keeps its placeholders for the next run.
        std::string text = command.m_strText;
        if (p[9]) ExpandMessageVars(text, w.Progress().GameVars(), w.m_StageVars);
        int width = 0, height = 0;
        cMessageObj::MeasureText(text, width, height);
        if (width == found->m_nWidth && height == found->m_nHeight) {
            reuse = true;
        } else {
            found->ReleaseSurface();
            // The erase returns the following entry, so the replacement takes the old place: with
            // A, B, C and B replaced, it goes in before C.
            insertAt = w.m_Messages.erase(found);
            found = w.m_Messages.end();
        }
    }
    // Six frames to a tenth, so p7 = 20 gives 120; a nonzero p17 makes it a single frame.
    const int frames = p[17] ? 1 : static_cast<int>(WrapMul(p[7], 6));
    int32_t owner = 0;
    // Position modes 1 to 3 tie the message to the executing character and 4 to 6 to the first
    // hero. The owner is 0 in other modes or without a hero.
    if (p[0] >= 1 && p[0] <= 3) owner = chara.Id();
    else if (p[0] >= 4 && p[0] <= 6) owner = w.FirstHero() ? w.FirstHero()->Id() : 0;
    cMessageParams mp;
    mp.nType = MESSAGE_TEXT;
    mp.strText = command.m_strText;
    mp.nPosMode = p[0];
    mp.nCellX = p[1];
    mp.nCellY = p[2];
    mp.nOffX = p[3];
    mp.nOffY = p[4];
    mp.bClamp = p[5];
    mp.bFixed = p[10];
    mp.nLifeMode = p[6];
    mp.nFrames = frames;
    mp.bCountWhilePaused = p[8];
    mp.nCharaId = owner;
    mp.bNoOpening = bConsecutive;
    mp.bExpand = p[9];
    mp.bRefresh = p[11];
    mp.nRefreshFrames = p[16];
    mp.bWindow = p[14];
    mp.bHasId = p[12];
    mp.nId = p[13];
    cMessageObj* msg = nullptr;
    if (reuse) {
        mp.bReuseSurface = 1;
        msg = &*found;
    } else {
        msg = &*w.m_Messages.emplace(insertAt);
    }
    if (!msg->Init(mp, w)) {
        // No surface (the close has been asked for): the message goes.
        for (auto it = w.m_Messages.begin(); it != w.m_Messages.end(); ++it)
            if (&*it == msg) {
                w.m_Messages.erase(it);
                break;
            }
        return 0;
    }
    // A reused message keeps its id, so whoever holds that id still finds it.
    if (!reuse || msg->m_nObjectId == 0) msg->m_nObjectId = w.NewObjectId();
    // Without a stop the message stays in the list and the flow goes on at once.
    if (!p[8]) return 0;
    const int32_t id = msg->m_nObjectId;
    if (p[6] == 0) {
        if (!bConsecutive) w.Audio().PlaySystemSound(11);
        w.RunWait(1, 1, 0, bConsecutive);
    } else if (p[6] == 2) {
        w.RunWait(1, 0, frames, bConsecutive);
    } else {
        // Shown until the stage ends: the game stops on the wait request as the last
        // wait left it.
        w.RunWait(kKeepWaitRequest, 0, 0, bConsecutive);
    }
    EraseMessageById(w, id);
    return 0;
}

} // namespace tv
