#pragma once
// The flow runtime: loop expansion, building a character's flow states (durations,
// movement timing, animation cues), the start / step state machine of flows and
// commands, the per-character flow pass and flow removal. Durations count sub-steps
// (tenths of a second x 6 x sub-steps per frame).
//
// The character passed in is always the flow's own character; the stage world is the
// character's. The world's current character / flow / command are set while a pass or
// a start runs and put back when it ends (cCurrentGuard).
#include <cstdint>
#include <vector>

#include "play/chara_base.h"
#include "play/flow_port.h"

namespace tv {

class cCharaBase;
class cCommandState;
class cFlowCommand;
class cFlowState;
class cStageWorld;
class cFlow;
struct cFrameBudget;

// Longest command list loop expansion makes; a loop that would go beyond it keeps one
// copy of its block (with a report-log line).
inline constexpr int64_t kMaxExpandedCommands = 65536;

// Copies of commands that loop expansion may make in one world in one play frame (the
// stage build counts with the first frame): every placed character and summon
// expands its own flows, so without it one stored flow could cost seconds and
// gigabytes per stage. Past it, loops keep one copy of their block (one report-log
// line per world). Whoever comes later in the list is the one cut, so the bound
// stands far above what a made stage asks for (a hundred characters each looping to
// 10,000 commands: about half a gigabyte) and stops only hostile data; each list has
// its own bound besides (kMaxExpandedCommands).
inline constexpr int64_t kLoopCopiesPerFrame = 1048576;

// Counts n units of work against a budget of nLimit per play frame of the world:
// false, with the note written to the report log the first time (its %d the limit),
// when they do not fit.
bool TakeFrameBudget(cFrameBudget& budget, const cStageWorld& world, int64_t n, int64_t nLimit, const char* note);

bool IsLoopCommand(const cFlowCommand& command);
// Expands the first loop command of the list: 1 when one was found (and removed).
int ExpandLoops(std::vector<cFlowCommand>& commands);
// Expands until no loop command is left, as ExpandLoops would over and over, in time
// proportional to the commands it makes. Loops that keep re-creating each other are
// removed once the bound of expansions is reached; with a world, its frame budget of
// copies applies too.
void ExpandAllLoops(std::vector<cFlowCommand>& commands, cStageWorld* pBudgetWorld = nullptr);

// add 0: every state of the character's own flows rebuilt; add 1: states for copies
// of flows inserted at index (appended for -1 or an index past the end).
void InstantiateFlows(cCharaBase& chara, std::vector<cFlow>& flows, int nAdd, int nIndex);
// Timing of a straight-type move from distance and time or speed.
void InitMoveTiming(cCommandState& state, const cFlowCommand& command, int nClone, const cStageWorld& world);

void BeginCommand(cCharaBase& chara, cFlowState& flow, cCommandState& state);
// 1 when the command ended in this step.
int StepCommand(cCharaBase& chara, cFlowState& flow, cCommandState& state);

int StartFlow(cCharaBase& chara, cFlowState& flow);
// One sub-step of a running flow: 1 when the flow ended.
int StepFlow(cCharaBase& chara, cFlowState& flow);
// The flow pass of a character: 1 when it vanished or lost its HP during the pass.
int RunFlowPass(cCharaBase& chara, int bDying);
void UpdateFlowAnimeCues(cCharaBase& chara);

void RemoveFlow(cCharaBase& chara, int nIndex);
// id 1-26: every flow of that id, answering the first position removed (-1 none);
// id 0: every flow, answering 0.
int RemoveFlowsById(cCharaBase& chara, int nId);

// The current world, for a character without one of its own (an error when no stage
// runs).
cStageWorld& CurrentWorldForFlows();
// The world of a character (its own, else the current one). Asked at every flow and
// command: its own world is looked at inline.
inline cStageWorld& WorldOf(cCharaBase& chara)
{
    return chara.m_pWorld ? *chara.m_pWorld : CurrentWorldForFlows();
}

// A close has reached the play screen while a wait ran: the game thread is on its way
// out, and commands that would show something or wait again do nothing.
bool PlayQuitPending();

// The flow runtime as the play code reaches it.
class cFlowRuntime final : public cFlowPort {
public:
    void InstantiateFlows(cCharaBase& chara, std::vector<cFlow>& flows, int nAdd, int nIndex) override;
    void ExpandAllLoops(std::vector<cFlowCommand>& commands) override;
    int RunFlowPass(cCharaBase& chara, int bDying) override;
    void StartFlowsByTrigger(cCharaBase& chara, int nCode, cCharaBase* pOther, int nFlowId) override;
    bool CheckCondList(const std::vector<cCond>& conds, int nMode, cCharaBase* pChara) override;
    bool CheckCharaConds(cChara& chara) override;
    bool CheckItemConds(cItem& item) override;
    bool CheckBlockConds(const cBlockDef& def, bool bLatched) override;
    bool CheckKeyCondNow(const cPlayerInput& input, const cKeyCond& key) override;
    void ApplyItemArrange(cHero& hero, cFlowCommand& command) override;
    int RunItemCommand(cHero& hero, cFlowCommand& command) override;
};

// The one runtime; start-up connects it (ConnectFlowPort).
cFlowRuntime& FlowRuntime();

} // namespace tv
