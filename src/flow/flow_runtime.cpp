/*
 * Builds the runtime states of a character's flows and steps them once per sub-step.
 * InstantiateFlows expands loops, then fills a state per flow with durations, speeds and animation
 * cues already scaled to sub-steps. StartFlow rewinds a state, and RunFlowPass drives the running
 * ones through StepFlow, BeginCommand and StepCommand. States point into the character's flow
 * list, so an insertion or removal there has to be followed by RelinkFlowStates. The world's m_Cur
 * names the character, flow and command being run, and deletes and the hero's flow changes wait
 * until the walk is over.
 */
#include "flow/flow_runtime.h"

#include <algorithm>
#include <climits>
#include <stdexcept>
#include <utility>

#include "flow/arrange.h"
#include "flow/command_table.h"
#include "play/flow_port.h"
#include "play/stage_world.h"
#include "records/database.h"
#include "records/derived_tables.h"
#include "records/flow.h"
#include "kernel/int32.h"
#include "kernel/log.h"
#include "kernel/scene_manager.h"

namespace tv {

namespace {

constexpr int kTypeJump = 10;
constexpr int kTypeSword = 12;
constexpr int kTypeFirstLate = 16;   // before-start flows run these types and above
constexpr int kTypeMessage = 19;
constexpr int kTypeArrange = 38;

int32_t Param(const cFlowCommand& c, size_t i)
{
    return i < c.m_vParams.size() ? c.m_vParams[i] : 0;
}

// Turns -90 into 90. INT32_MIN has no positive counterpart in 32 bits, so it becomes INT32_MAX.
int32_t PositiveDuration(int32_t v)
{
    if (v >= 0) return v;
    return v == INT32_MIN ? INT32_MAX : -v;
}

// Saturates instead of wrapping, so a very late start step stays late and can't turn negative.
int32_t Narrow(int64_t v)
{
    return v > INT32_MAX ? INT32_MAX : (v < INT32_MIN ? INT32_MIN : static_cast<int32_t>(v));
}

// A message command whose window stays for the next message of its flow.
bool IsStandingMessage(const cFlowCommand& c)
{
    // Reads the parameters as CmdMessage does: p15 = 0 means it isn't a removal, and p6 is the
    // life mode.
    return CharaCommandType(c) == kTypeMessage && Param(c, 15) == 0 && Param(c, 6) == 0;
}

void NoteOutsideTables(const cFlowCommand& c, cStageWorld& w)
{
    if (CommandInTables(c)) return;
    // The insertion fails for a pair that is already in the set, so each kind and type is logged
    // once per world.
    if (!w.m_UnknownCommandsNoted.insert({c.m_byKind, c.m_byType}).second) return;
    AppendReportLog("command of kind %d type %d is not known; it does nothing", c.m_byKind, c.m_byType);
}

// ---- start handlers, indexed by command type ----

void InitTimingTypes(cCharaBase& chara, cCommandState& s, const cStageWorld& w)
{
    const cFlowCommand& c = *s.m_pCmd;
    if (c.m_pMove && c.m_pMove->m_byTiming != 0) InitMoveTiming(s, c, chara.m_nCopyIndex, w);
}

void InitHoming(cCharaBase& chara, cCommandState& s, const cStageWorld& w)
{
    const cEdMove& m = *s.m_pCmd->m_pMove;
    // Radius 10 with 2 more per clone, copy index 3 and 4 sub-steps gives (10 + 6) * 4 = 64. The
    // movement part is read without a test, as BuildCommandState calls this only when there is
    // one.
    s.m_nTypeValue = WrapMul(WrapAdd(m.m_wRadius, WrapMul(chara.m_nCopyIndex, m.m_wRadiusPerClone)), w.m_nSubSteps);
    InitTimingTypes(chara, s, w);
}

uint8_t FlipSense(uint8_t d)
{
    return d == 0 ? 1 : (d == 1 ? 0 : d);
}

// Here m_wAngle is the start angle and m_wDistance the end angle. On a mirrored character, mirror
// X turns the arc by 180 and flips the sense, while mirror Y only flips it; with both, the two
// flips cancel out and the half turn remains.
void InitCircle(cCharaBase& chara, cCommandState& s, const cStageWorld& w)
{
    const cEdMove& m = *s.m_pCmd->m_pMove;
    const int32_t clone = chara.m_nCopyIndex;
    int32_t a = 0;
    if (chara.m_bMirrored == 1) {
        if (m.m_byMirrorX) {
            a = 180;
            s.m_nMoveDir = FlipSense(s.m_nMoveDir);
        }
        if (m.m_byMirrorY) s.m_nMoveDir = FlipSense(s.m_nMoveDir);
    }
    // Clamped before scaling: a radius of 25 counts as 20, which gives 320 per sub-step factor.
    int32_t r = Clamp32(WrapAdd(m.m_wRadius, WrapMul(clone, m.m_wRadiusPerClone)), 0, 20);
    s.m_nTypeValue = WrapMul(r * 16, w.m_nSubSteps);
    s.m_nStartAngle = WrapMul(WrapAdd(WrapAdd(a, m.m_wAngle), WrapMul(clone, m.m_wAnglePerClone)), w.m_nSubSteps);
    s.m_nEndAngle = WrapMul(WrapAdd(WrapAdd(a, m.m_wDistance), WrapMul(clone, m.m_wDistancePerClone)), w.m_nSubSteps);
    // The stored angles decide the order of subtraction. The difference is taken in double, so it
    // can't overflow.
    const double d = m.m_wDistance > m.m_wAngle
                         ? static_cast<double>(s.m_nEndAngle) - s.m_nStartAngle
                         : static_cast<double>(s.m_nStartAngle) - s.m_nEndAngle;
    if (m.m_byTiming == 0) {
        // No time: the whole arc in one step.
        s.m_dSpeed = s.m_nDuration != 0 ? d / s.m_nDuration / w.m_dSubSteps : d / w.m_dSubSteps;
    } else if (m.m_byTiming == 1) {
        // No speed: the stored time stays.
        if (s.m_dSpeed != 0.0) s.m_nDuration = PositiveDuration(DoubleToInt(d / s.m_dSpeed / w.m_dSubSteps));
    }
}

void InitJump(cCharaBase& chara, cCommandState& s, const cStageWorld& w)
{
    cFlowCommand& c = *s.m_pCmd;
    int8_t h = static_cast<int8_t>(Param(c, 2));
    s.m_dSpeed = JumpSpeedFromHbl(w.m_Jump, h, chara.m_nKind);
    // The jump's length comes from the height parameter and replaces the stored time. It is
    // written back to the command because BuildAnimeCues reads m_wTime afterwards.
    c.m_wTime = static_cast<uint16_t>(JumpDuration(w.m_Jump, h, chara.m_nKind));
    s.m_nDuration = WrapMul(WrapMul(c.m_wTime, w.m_nSubSteps), 6);
}

using InitFn = void (*)(cCharaBase&, cCommandState&, const cStageWorld&);
// Types without an entry stay null, and BuildCommandState leaves those with their plain duration
// and speed.
constexpr std::array<InitFn, kCharaCommandTypes> MakeInitTable()
{
    std::array<InitFn, kCharaCommandTypes> t{};
    t[2] = InitTimingTypes;
    t[3] = InitTimingTypes;
    t[4] = InitCircle;
    t[5] = InitTimingTypes;
    t[6] = InitHoming;
    t[7] = InitTimingTypes;
    t[10] = InitJump;
    return t;
}
constexpr std::array<InitFn, kCharaCommandTypes> CommandInitTable = MakeInitTable();

// Keeps a pointer to c, so the command list must not be reallocated afterwards; InstantiateFlows
// therefore expands loops before it gets here.
void BuildCommandState(cCharaBase& chara, cCommandState& s, cFlowCommand& c, cStageWorld& w)
{
    const int32_t clone = chara.m_nCopyIndex;
    s.m_pCmd = &c;
    // Tenths become sub-steps, six frames to a tenth. A time of 5 with 1 more per clone, copy
    // index 2 and 4 sub-steps gives 7 * 4 * 6 = 168.
    s.m_nDuration = WrapMul(WrapMul(WrapAdd(c.m_wTime, WrapMul(clone, c.m_wTimePerClone)), w.m_nSubSteps), 6);
    if (c.m_pMove) {
        const cEdMove& m = *c.m_pMove;
        // Speeds are stored in tenths per frame: 15 with 2 sub-steps gives 0.75 per sub-step.
        s.m_dSpeed = WrapAdd(m.m_wSpeed, WrapMul(clone, m.m_wSpeedPerClone)) * 0.1 / w.m_dSubSteps;
        if (m.m_byInertia) s.m_dMaxSpeed = m.m_wMaxSpeed * 0.1 / w.m_dSubSteps;
        s.m_nMoveDir = m.m_byDirection;
    }
    NoteOutsideTables(c, w);
    int t = CharaCommandType(c);
    if (t < 0) return;
    InitFn fn = CommandInitTable[static_cast<size_t>(t)];
    // The movement handlers need the movement part; a command stored without one starts
    // with its plain duration.
    if (fn && (fn == InitJump || c.m_pMove)) fn(chara, s, w);
}

// Length in tenths of the part of an animation before its first marked frame.
bool AnimeLeadIn(int nAnime, int64_t& tenths)
{
    const std::vector<cAnime>& list = g_Database.m_AnimeList;
    if (nAnime < 0 || static_cast<size_t>(nAnime) >= list.size()) return false;
    tenths = 0;
    for (const cAnimeFrame& f : list[static_cast<size_t>(nAnime)].m_Frames) {
        // Frame times of 2 and 3 before the marked frame give 5. With no marked frame the whole
        // animation counts as lead-in.
        if (f.m_bSync) break;
        tenths += f.m_nTime;
    }
    return true;
}

// Works out when each command's animation must begin so that its marked frame falls on the
// command's start. It looks back over the durations of earlier commands, so the flow's command
// states must be complete before it is called.
void BuildAnimeCues(cFlowState& fs, const cStageWorld& w)
{
    fs.m_AnimeCues.clear();
    // The sub-step at which command k starts: the summed durations of the non-parallel commands
    // before it.
    int64_t t = 0;
    for (size_t k = 0; k < fs.m_Commands.size(); ++k) {
        const cCommandState& cs = fs.m_Commands[k];
        const cFlowCommand& c = *cs.m_pCmd;
        const int anime = c.m_wAnime;
        int64_t lead = 0;
        if (anime != 0 && (!c.m_pMove || c.m_pMove->m_byAnimeChoice == 2)) {
            if (!AnimeLeadIn(anime, lead)) {
                AppendReportLog("command animation %d is not in the database", anime);
            } else {
                const int64_t lf = lead * 6;
                const int64_t ls = lf * w.m_nSubSteps;
                // What remains of the lead-in once the earlier non-parallel commands have covered
                // their share.
                int64_t rest = ls;
                for (size_t j = k; j > 0 && rest > 0; --j) {
                    const cCommandState& e = fs.m_Commands[j - 1];
                    if (e.m_pCmd->m_byParallel) continue;
                    rest -= e.m_nDuration;
                }
                AnimeCue cue;
                // Lead-in 5 tenths with 2 sub-steps is 30 frames or 60 sub-steps. If the command
                // starts at 100, the cue starts at 40 with nothing skipped. If it starts at 20, 40
                // sub-steps have no room, so the cue starts at 0, skips 20 frames and keeps 10.
                if (rest <= 0) {
                    cue.nStartStep = Narrow(t - ls);
                    cue.nSkipFrames = 0;
                    cue.nLength = static_cast<int16_t>(lf);
                } else {
                    const int64_t skip = std::min(rest / w.m_nSubSteps, lf);
                    cue.nStartStep = 0;
                    cue.nSkipFrames = static_cast<int16_t>(skip);
                    cue.nLength = static_cast<int16_t>(lf - skip);
                }
                cue.nAnime = static_cast<int16_t>(anime);
                cue.nCmdFrames = static_cast<int16_t>(c.m_wTime * 6);
                const int type = CharaCommandType(c);
                cue.bHold = (type == kTypeSword || type == kTypeJump) ? 0 : 1;
                fs.m_AnimeCues.push_back(cue);
            }
        }
        // A parallel command lets the next one start alongside it, so it doesn't move the start
        // time on.
        if (!c.m_byParallel) t += cs.m_nDuration;
    }
}

// Only letters marked as stopped are freed. Until this runs their running flag stays set, so an
// always-flow with the same letter can't start.
void ReleaseStoppedSwitches(cCharaBase& chara)
{
    for (size_t i = 0; i < chara.m_SwitchStopped.size() && i < chara.m_SwitchRunning.size(); ++i) {
        if (chara.m_SwitchStopped[i]) {
            chara.m_SwitchStopped[i] = 0;
            chara.m_SwitchRunning[i] = 0;
        }
    }
    chara.m_bSwitchResetPending = 0;
}

// Counts a start's command walk as running on the state for its scope.
class cStartWalk {
public:
    // The destructor lowers the count on every way out of the walk, exceptions included; StartFlow
    // relies on it to recognise a restart from inside.
    explicit cStartWalk(cFlowState& fs) : m_Fs(fs) { ++m_Fs.m_nStartDepth; }
    ~cStartWalk() { --m_Fs.m_nStartDepth; }

private:
    cFlowState& m_Fs;
};

} // namespace

cStageWorld& CurrentWorldForFlows()
{
    if (cStageWorld* w = CurrentWorld()) return *w;
    throw std::logic_error("a character outside any stage world ran its flows");
}

bool PlayQuitPending()
{
    // The pointer is loaded once, so the null test and the use see the same scene. Without a scene
    // nothing is pending.
    cPlaySceneBase* scene = g_pPlayScene.load();
    return scene && scene->m_bQuit.load();
}

// Grants a request whole or not at all, and a refusal uses up nothing. With a limit of 1000 and
// 900 used, 150 is refused and 100 still fits. The note goes out once per budget, not once per
// frame, and its text must take the limit as an int.
bool TakeFrameBudget(cFrameBudget& budget, const cStageWorld& world, int64_t n, int64_t nLimit, const char* note)
{
    if (budget.m_nFrame != world.m_nFrames) {
        budget.m_nFrame = world.m_nFrames;
        budget.m_nUsed = 0;
    }
    if (n > nLimit - budget.m_nUsed) {
        if (!budget.m_bNoted) {
            budget.m_bNoted = 1;
            AppendReportLog(note, static_cast<int>(nLimit));
        }
        return false;
    }
    budget.m_nUsed += n;
    return true;
}

// The loop has a different type number in each of the two command kinds.
bool IsLoopCommand(const cFlowCommand& c)
{
    return (c.m_byKind == 0 && c.m_byType == 39) || (c.m_byKind == 1 && c.m_byType == 24);
}

namespace {

// The commands one loop command adds: (repeat - 1) copies of its block of n, or none
// when that would make the list longer than the bound (one report-log line) or the
// world's budget for the frame has run out. nSize: the list's length with the loop command.
int64_t LoopCopies(const cFlowCommand& loop, int64_t nSize, int64_t n, cStageWorld* pWorld)
{
    int64_t copies = static_cast<int64_t>(Param(loop, 0)) - 1;
    // A repeat of 1 or less adds nothing; the callers drop just the loop command, so its block
    // still runs once.
    if (n <= 0 || copies <= 0) return 0;
    const int64_t total = nSize - 1 + n * (copies + 1);
    if (total > kMaxExpandedCommands) {
        AppendReportLog("loop of %d x %d commands exceeds %d commands; run once", Param(loop, 0),
                        static_cast<int>(n), static_cast<int>(kMaxExpandedCommands));
        return 0;
    }
    // Asked last, so a loop refused for its length spends none of the budget. Without a world
    // there is no budget to keep.
    if (pWorld && !TakeFrameBudget(pWorld->m_LoopCopyBudget, *pWorld, n * copies, kLoopCopiesPerFrame,
                                   "loop commands: more than %d copies in one frame; further loops run once"))
        return 0;
    return copies;
}

} // namespace

// Expands only the first loop and returns 1, or 0 when there is none. A, loop(3 times, 2
// commands), B, C, D becomes A, B, C, B, C, B, C, D.
int ExpandLoops(std::vector<cFlowCommand>& commands)
{
    auto it = std::find_if(commands.begin(), commands.end(), IsLoopCommand);
    if (it == commands.end()) return 0;
    const size_t pos = static_cast<size_t>(it - commands.begin());
    const int64_t size = static_cast<int64_t>(commands.size());
    int64_t n = Param(*it, 1);
    // Cuts a block that runs past the end: with 5 commands, the loop at 1 and a block of 9, n
    // becomes 5 - 1 - 1 = 3.
    if (static_cast<int64_t>(pos) + n >= size) n = size - static_cast<int64_t>(pos) - 1;
    const int64_t copies = LoopCopies(*it, size, n, nullptr);
    if (copies > 0) {
        const auto first = commands.begin() + static_cast<std::ptrdiff_t>(pos) + 1;
        std::vector<cFlowCommand> block(first, first + static_cast<std::ptrdiff_t>(n));
        std::vector<cFlowCommand> repeated;
        repeated.reserve(static_cast<size_t>(n * copies));
        for (int64_t k = 0; k < copies; ++k) repeated.insert(repeated.end(), block.begin(), block.end());
        commands.insert(commands.begin() + static_cast<std::ptrdiff_t>(pos) + 1, repeated.begin(), repeated.end());
    }
    // Uses the position, since the insertion may have invalidated the iterator. The loop command
    // goes even when no copies were made, so a repeated call can't meet it again.
    commands.erase(commands.begin() + static_cast<std::ptrdiff_t>(pos));
    return 1;
}

void ExpandAllLoops(std::vector<cFlowCommand>& commands, cStageWorld* pBudgetWorld)
{
    // The same expansions as ExpandLoops over and over, in one walk: everything before
    // the first loop command is final, so the commands after it wait on a stack (the
    // next one on top) and each loop costs only the copies it makes. Loops whose
    // blocks hold further loops can re-create each other without end; past the bound
    // of expansions the loops left are dropped.
    const auto firstLoop = std::find_if(commands.begin(), commands.end(), IsLoopCommand);
    if (firstLoop == commands.end()) return;
    std::vector<cFlowCommand> rest;
    rest.reserve(static_cast<size_t>(commands.end() - firstLoop));
    // Moves from the back up to and including the first loop, which leaves that loop on top of the
    // stack.
    for (auto it = commands.rbegin(); it.base() != firstLoop; ++it) rest.push_back(std::move(*it));
    commands.erase(firstLoop, commands.end());
    std::vector<cFlowCommand> out = std::move(commands);
    int64_t expansions = 0;
    while (!rest.empty()) {
        if (!IsLoopCommand(rest.back())) {
            out.push_back(std::move(rest.back()));
            rest.pop_back();
            continue;
        }
        if (expansions == kMaxExpandedCommands) {
            AppendReportLog("loop commands nest beyond %d expansions; the rest are ignored",
                            static_cast<int>(kMaxExpandedCommands));
            // Ordinary commands that still wait are kept in order; only the loop commands among
            // them are dropped.
            for (auto it = rest.rbegin(); it != rest.rend(); ++it)
                if (!IsLoopCommand(*it)) out.push_back(std::move(*it));
            rest.clear();
            break;
        }
        ++expansions;
        const cFlowCommand loop = std::move(rest.back());
        rest.pop_back();
        const int64_t after = static_cast<int64_t>(rest.size());
        // The length the list would have with this loop still in it, as LoopCopies expects.
        const int64_t size = static_cast<int64_t>(out.size()) + after + 1;
        int64_t n = Param(loop, 1);
        if (static_cast<int64_t>(out.size()) + n >= size) n = after;
        const int64_t copies = LoopCopies(loop, size, n, pBudgetWorld);
        if (copies <= 0) continue;
        // The top n entries are the block in reverse, so copies pushed on top come off in the
        // right order. With D, C, B on the stack and n = 2, one copy gives D, C, B, C, B, which
        // pops as B, C, B, C, D. Loops inside a copy are expanded when they reach the top.
        const std::vector<cFlowCommand> block(rest.end() - static_cast<std::ptrdiff_t>(n), rest.end());
        rest.reserve(rest.size() + static_cast<size_t>(n * copies));
        for (int64_t k = 0; k < copies; ++k) rest.insert(rest.end(), block.begin(), block.end());
    }
    commands = std::move(out);
}

void InitMoveTiming(cCommandState& s, const cFlowCommand& c, int nClone, const cStageWorld& w)
{
    if (!c.m_pMove) return;
    const cEdMove& m = *c.m_pMove;
    int32_t d = m.m_wDistancePerClone == 0 ? m.m_wDistance : WrapAdd(m.m_wDistance, WrapMul(nClone, m.m_wDistancePerClone));
    // Unit 1 is taken as it stands; other units count 16 each, so a distance of 3 becomes 48.
    if (m.m_byDistanceUnit != 1) d = WrapMul(d, 16);
    if (m.m_byTiming == 1) {
        // No time: the distance in one step.
        s.m_dSpeed = s.m_nDuration != 0 ? static_cast<double>(d) / s.m_nDuration : static_cast<double>(d);
    } else if (m.m_byTiming == 2) {
        // No speed: the stored time stays.
        if (s.m_dSpeed != 0.0) {
            // A distance of 48 at 0.75 takes 64 sub-steps. Opposite signs would give -64, which is
            // made positive unless switch 695 is on.
            s.m_nDuration = DoubleToInt(d / s.m_dSpeed);
            if (s.m_nDuration < 0 && !w.m_Compat.m_bCompat695) s.m_nDuration = PositiveDuration(s.m_nDuration);
        }
    }
}

// With nAdd = 1, copies of the flows go in at nIndex, or at the end when that is no valid place,
// and existing states are kept. With other values the flows become the whole list and the states
// are built anew.
void InstantiateFlows(cCharaBase& chara, std::vector<cFlow>& flows, int nAdd, int nIndex)
{
    cStageWorld& w = WorldOf(chara);
    // Done on the source list, so the copies arrive expanded and no state points to a command yet
    // that the expansion would move.
    for (cFlow& f : flows) ExpandAllLoops(f.m_vCommands, &w);
    std::vector<cFlow>& own = chara.Flows();
    size_t first = 0;
    size_t count = 0;
    if (nAdd == 1) {
        // Copied first, because flows may be the character's own list, which the insertion below
        // changes.
        const std::vector<cFlow> copies(flows);
        count = copies.size();
        if (nIndex >= 0 && static_cast<size_t>(nIndex) < own.size() && static_cast<size_t>(nIndex) <= chara.m_FlowStates.size()) {
            first = static_cast<size_t>(nIndex);
            own.insert(own.begin() + nIndex, copies.begin(), copies.end());
            // States and flows are kept at matching positions, so both lists get the same gap.
            chara.m_FlowStates.insert(chara.m_FlowStates.begin() + nIndex, count, cFlowState{});
        } else {
            first = chara.m_FlowStates.size();
            own.insert(own.begin() + static_cast<std::ptrdiff_t>(std::min(first, own.size())), copies.begin(), copies.end());
            chara.m_FlowStates.resize(first + count);
        }
    } else {
        if (&flows != &own) own = flows;
        chara.m_FlowStates.assign(own.size(), cFlowState{});
        count = own.size();
    }
    for (size_t j = 0; j < count; ++j) {
        cFlowState& s = chara.m_FlowStates[first + j];
        cFlow& f = own[first + j];
        s.m_nIndex = static_cast<int32_t>(first + j);
        s.m_pFlow = &f;
        // The serial ties attached animations to this state and, unlike the index, stays with it
        // when other flows come or go.
        s.m_nSerial = chara.m_nFlowSerial;
        chara.m_nFlowSerial = WrapAdd(chara.m_nFlowSerial, 1);
        s.m_KeyConds.clear();
        for (cKeyCond& k : f.m_vKeyConds) s.m_KeyConds.push_back(&k);
        s.m_Commands.assign(f.m_vCommands.size(), cCommandState{});
        for (size_t i = 0; i < f.m_vCommands.size(); ++i) BuildCommandState(chara, s.m_Commands[i], f.m_vCommands[i], w);
        if (nAdd == 1) s.m_bKeyWasTrue = f.m_byKeyHold == 0 ? 1 : 0;
    }
    // The insertion may have moved the flows that were already there, so the older states need new
    // links as well.
    if (nAdd == 1) chara.RelinkFlowStates();
    for (size_t j = 0; j < count; ++j) BuildAnimeCues(chara.m_FlowStates[first + j], w);
}

void BeginCommand(cCharaBase& chara, cFlowState& flow, cCommandState& s)
{
    s.m_nRemaining = s.m_nDuration;
    s.m_bDone = 0;
    s.m_nCount = 0;
    s.m_bStarted = 0;
    s.m_dAngleAcc1 = s.m_dAngleAcc2 = 0;
    // An arrange command leaves the queue alone, so it waits for the next command of another type.
    // That command uses it up, and the queue is then emptied.
    if (!s.m_pCmd || ArrangeTargetType(*s.m_pCmd) == kTypeArrange) return;
    ApplyFlowArrangeQueue(*s.m_pCmd, chara, &flow);
    flow.m_ArrangeQueue.clear();
}

// Runs the command first and counts down after, so a duration of 0 still runs once and a duration
// of 3 returns 0, 0, 1. The count ends at exactly 0, which StepFlow takes as a sign that the
// command has yet to begin.
int StepCommand(cCharaBase& chara, cFlowState& /*flow*/, cCommandState& s)
{
    WorldOf(chara).m_Cur.m_pCurCmd = &s;
    RunCommand(chara, s);
    s.m_nRemaining = WrapSub(s.m_nRemaining, 1);
    if (s.m_nRemaining > 0) return 0;
    s.m_nRemaining = 0;
    return 1;
}

int StartFlow(cCharaBase& chara, cFlowState& fs)
{
    // A before-start flow runs its commands at once (a flow operation can start one
    // between two characters' turns), and they can move any object: a pass that keeps
    // positions across other characters' turns and the triggers it fires looks again.
    WorldOf(chara).m_Changes.NoteFlowStart();
    fs.m_bRunning = 1;
    fs.m_nCurCmd = 0;
    fs.m_nSteps = 0;
    fs.m_bMessageOpen = 0;
    for (cCommandState& c : fs.m_Commands) c.m_bDone = 0;
    fs.m_bStartedThisFrame = 1;
    const int letter = fs.SwitchLetter();
    if (fs.Trigger() == TRIGGER_ALWAYS && letter > 0) {
        // The letter is taken on the character whose flows or firing run now: a flow
        // operation that starts another character's flow takes it on its own
        // character, while the stop releases it on the flow's.
        cCharaBase* current = WorldOf(chara).m_Cur.m_pCurChara;
        cCharaBase& holder = current ? *current : chara;
        holder.m_SwitchRunning[static_cast<size_t>(letter)] = 1;
        holder.m_SwitchThisFrame[static_cast<size_t>(letter)] = 1;
    }
    // Flows with other triggers are only made ready here; RunFlowPass steps them later.
    if (fs.m_Commands.empty() || fs.Trigger() != TRIGGER_BEFORE_START) return 1;
    if (fs.m_nStartDepth > 0) {
        // Started again from its own walk: the restart is all; the walk under way ends.
        fs.m_bBreak = 1;
        return 1;
    }
    cStageWorld& w = WorldOf(chara);
    {
        cCurrentGuard guard(w);
        cStartWalk walk(fs);
        w.m_Cur.m_pCurChara = &chara;
        w.m_Cur.m_pCurFlow = &fs;
        fs.m_bBreak = 0;
        for (size_t i = 0; i < fs.m_Commands.size(); ++i) {
            cCommandState& c = fs.m_Commands[i];
            // Only parallel commands from type 16 up run at the start; the rest of the flow is
            // skipped.
            if (!c.m_pCmd || CharaCommandType(*c.m_pCmd) < kTypeFirstLate || !c.m_pCmd->m_byParallel) continue;
            BeginCommand(chara, fs, c);
            // The command is expected to end in its single step. If it doesn't, a debug box says
            // so, and it counts as done unless the break flag is up.
            if (!StepCommand(chara, fs, c)) DebugBoxF("使用時間0なので、ここにくることはあり得ないはず！");
            if (fs.m_bBreak) break;
            c.m_bDone = 1;
        }
    }
    // Nothing is left for a later pass, so a before-start flow ends within its own start.
    fs.Stop(chara);
    return 1;
}

// Returns 1 when the flow has ended and 0 when it goes on. Commands up to m_nCurCmd are visited,
// and those already done are passed over. The end of the last command ends the flow, even if
// earlier parallel ones still have time left.
int StepFlow(cCharaBase& chara, cFlowState& fs)
{
    WorldOf(chara).m_Cur.m_pCurFlow = &fs;
    fs.m_bBreak = 0;
    // The bound is read again after every command; the walk never passes the list end.
    for (int32_t i = 0; i <= fs.m_nCurCmd && static_cast<size_t>(i) < fs.m_Commands.size(); ++i) {
        const int32_t last = static_cast<int32_t>(fs.m_Commands.size()) - 1;
        cCommandState& c = fs.m_Commands[static_cast<size_t>(i)];
        if (c.m_bDone) continue;
        const bool parallel = c.m_pCmd && c.m_pCmd->m_byParallel;
        if (c.m_nRemaining == 0) {
            BeginCommand(chara, fs, c);
            if (!(c.m_pCmd && IsStandingMessage(*c.m_pCmd)) && !parallel) fs.m_bMessageOpen = 0;
        }
        const int ended = StepCommand(chara, fs, c);
        if (parallel) {
            if (ended) {
                c.m_bDone = 1;
                if (i == last) return 1;
            }
            // Raises the loop's bound, so the next command runs in this same sub-step. With a
            // parallel P followed by N1 and N2, P and N1 both step in the first one.
            if (i == fs.m_nCurCmd) fs.m_nCurCmd = WrapAdd(fs.m_nCurCmd, 1);
            if (fs.m_bBreak) return 0;
        } else {
            if (!ended) {
                if (fs.m_bBreak) return 0;
                continue;
            }
            c.m_bDone = 1;
            if (c.m_pCmd && IsStandingMessage(*c.m_pCmd)) fs.m_bMessageOpen = 1;
            if (i == last) return 1;
            fs.m_nCurCmd = WrapAdd(fs.m_nCurCmd, 1);
            // The next command begins in the following sub-step, not in this one.
            break;
        }
    }
    if (fs.m_Commands.empty() || fs.m_Commands.back().m_bDone) return 1;
    // The cues compare their start step with this count, so it rises only when the walk wasn't
    // broken off.
    fs.m_nSteps = WrapAdd(fs.m_nSteps, 1);
    return 0;
}

namespace {

// The animation a cue attaches to the character when its flow reaches the cue's step.
// Kept out of the cue walk, which runs for every character every sub-step.
[[gnu::noinline]] void AttachCueAnime(cCharaBase& chara, const cFlowState& fs, const AnimeCue& cue)
{
    AttachedAnime a;
    a.m_bPriority = 1;
    a.m_nFramesLeft = cue.nLength;
    a.m_nKept = cue.nCmdFrames;
    a.m_nFlowKey = fs.m_nSerial;
    // A copy of the cached table, because a step may be lengthened below and the cache serves
    // other cues too.
    AnimStepTable steps = g_AnimeCache[static_cast<size_t>(cue.nAnime)];
    if (cue.nCmdFrames >= 2 && cue.bHold) {
        for (AnimStep& st : steps) {
            if (st.nFrame >= 0 && st.bNoBreak) {
                // Holds the first such step for the length of the command: 30 command frames add
                // 29 to its duration.
                st.nDuration = WrapAdd(st.nDuration, cue.nCmdFrames - 1);
                break;
            }
        }
    }
    a.m_Player.SetTable(std::vector<AnimStepTable>{steps});
    a.m_Player.SetAnim(0, 1);
    // Plays through the part of the lead-in for which there was no room before the command.
    for (int k = 0; k < cue.nSkipFrames; ++k) a.m_Player.Step();
    chara.m_AttachedAnimes.push_front(std::move(a));
}

} // namespace

void UpdateFlowAnimeCues(cCharaBase& chara)
{
    for (cFlowState& fs : chara.m_FlowStates) {
        if (!fs.m_bRunning || fs.m_bPaused || fs.m_bHalted) continue;
        for (const AnimeCue& cue : fs.m_AnimeCues) {
            // Needs the exact step, so this has to run before the flows are stepped; a cue at step
            // 0 would otherwise be missed.
            if (cue.nStartStep != fs.m_nSteps) continue;
            if (cue.nAnime < 0 || static_cast<size_t>(cue.nAnime) >= g_AnimeCache.size()) continue;
            AttachCueAnime(chara, fs, cue);
        }
    }
}

// Returns 1 when the character's end cuts the pass short, which also skips the deferred work at
// the bottom, and 0 otherwise. With bDying set, only flows with the died trigger are stepped.
int RunFlowPass(cCharaBase& chara, int bDying)
{
    cStageWorld& w = WorldOf(chara);
    cCurrentGuard guard(w);
    w.m_Cur.m_pCurChara = &chara;
    // Most characters' flows have no animation cues at all.
    for (const cFlowState& fs : chara.m_FlowStates) {
        if (fs.m_AnimeCues.empty()) continue;
        UpdateFlowAnimeCues(chara);
        break;
    }
    const bool placed = AsPlaced(&chara) != nullptr;
    for (size_t i = 0; i < chara.m_FlowStates.size(); ++i) {
        cFlowState& fs = chara.m_FlowStates[i];
        if (!fs.m_bRunning) continue;
        if (fs.m_Commands.empty()) {
            fs.Stop(chara);
            continue;
        }
        // Read before the step, because a command may change the flow list and leave fs invalid.
        // The stop below indexes the list afresh for the same reason.
        const int trigger = fs.m_pFlow ? fs.m_pFlow->m_byTrigger : -1;   // as fs.Trigger()
        if (fs.m_bPaused || fs.m_bHalted || (bDying && trigger != TRIGGER_DIED)) continue;
        if (StepFlow(chara, fs) == 1 && i < chara.m_FlowStates.size()) chara.m_FlowStates[i].Stop(chara);
        // The character's end cuts the pass short; its deferred changes do not matter
        // any more.
        if ((placed && chara.m_bVanish) || (!bDying && trigger != TRIGGER_DIED && chara.m_nHp <= 0)) return 1;
    }
    // Must come before the deferred commands: CmdFlowChange puts off a change as long as the hero
    // is the current character.
    w.m_Cur = {};
    if (auto* hero = AsHero(&chara)) {
        std::vector<cFlowCommand> deferred;
        // Swapped out, so the hero's list is already empty when the commands run.
        deferred.swap(hero->m_DeferredFlowCmds);
        // Each runs as a flow change, whatever its type.
        for (cFlowCommand& c : deferred) RunFlowTableCommand(*hero, 1, c);
    }
    if (chara.m_bFlowDeletePending) {
        for (size_t i = 0; i < chara.m_FlowStates.size();) {
            // The next state moves into the freed place, so the index stays put after a removal.
            if (chara.m_FlowStates[i].m_bDeleteMark) RemoveFlow(chara, static_cast<int>(i));
            else ++i;
        }
        chara.m_bFlowDeletePending = 0;
    }
    if (chara.m_bSwitchResetPending) ReleaseStoppedSwitches(chara);
    return 0;
}

void RemoveFlow(cCharaBase& chara, int nIndex)
{
    if (nIndex < 0 || static_cast<size_t>(nIndex) >= chara.m_FlowStates.size()) return;
    cFlowState& fs = chara.m_FlowStates[static_cast<size_t>(nIndex)];
    // Stopping and clearing the animations need the state and its serial, so both come before the
    // erase.
    fs.Stop(chara);
    chara.RemoveAttachedAnimes(fs.m_nSerial);
    std::vector<cFlow>& flows = chara.Flows();
    if (static_cast<size_t>(fs.m_nIndex) < flows.size()) flows.erase(flows.begin() + fs.m_nIndex);
    chara.m_FlowStates.erase(chara.m_FlowStates.begin() + nIndex);
    // The erase shifts later flows and states down by one, which leaves their stored indexes and
    // pointers out of date.
    chara.RelinkFlowStates();
}

// Returns the place of the first removed flow, so that a replacement can go there, or -1 when no
// flow has the id. Id 0 clears everything, including all attached animations, and returns 0.
int RemoveFlowsById(cCharaBase& chara, int nId)
{
    if (nId == 0) {
        for (cFlowState& fs : chara.m_FlowStates) fs.Stop(chara);
        chara.m_FlowStates.clear();
        chara.Flows().clear();
        chara.m_AttachedAnimes.clear();
        chara.RelinkFlowStates();
        return 0;
    }
    int first = -1;
    for (size_t i = 0; i < chara.m_FlowStates.size();) {
        if (chara.m_FlowStates[i].FlowId() != nId) {
            ++i;
            continue;
        }
        if (first < 0) first = static_cast<int>(i);
        RemoveFlow(chara, static_cast<int>(i));
    }
    return first;
}

} // namespace tv
