#pragma once
// What play code needs of the flow runtime, which sits above it: building a
// character's flow states, running its flow pass, firing triggers and answering the
// condition lists of characters, items and blocks. The flow runtime implements it
// (flow/flow_runtime.h); the stage world holds the one in use. Until one is connected
// the stage world answers through cUnconnectedFlowPort, which logs once and reports
// every list as not holding and every pass as doing nothing.
#include <cstdint>
#include <vector>

namespace tv {

class cChara;
class cCharaBase;
class cCond;
class cFlow;
class cFlowCommand;
class cHero;
class cItem;
class cKeyCond;
class cPlayerInput;
class cBlockDef;

class cFlowPort {
public:
    virtual ~cFlowPort() = default;

    // Builds flow states. add 0: flows is the character's own list, every state is
    // rebuilt. add 1: copies of flows are inserted at index (appended when index is -1
    // or past the end). Loop commands of flows are expanded in place first.
    virtual void InstantiateFlows(cCharaBase& chara, std::vector<cFlow>& flows, int nAdd, int nIndex) = 0;
    // Expands the loop commands of a command list in place (item set-up).
    virtual void ExpandAllLoops(std::vector<cFlowCommand>& commands) = 0;

    // One sub-step of the character's flows (after its trigger 0 was fired). With
    // bDying set only death flows run. 1 when the character vanished or lost its HP
    // during the pass (the rest of the pass is skipped).
    virtual int RunFlowPass(cCharaBase& chara, int bDying) = 0;

    // Starts the matching flows of the character for a trigger; other is the other
    // character of the event (or null), nFlowId 1-26 filters by flow id.
    virtual void StartFlowsByTrigger(cCharaBase& chara, int nCode, cCharaBase* pOther, int nFlowId) = 0;

    // Condition lists: mode 0 all, 1 one or more; tested with chara (may be null).
    virtual bool CheckCondList(const std::vector<cCond>& conds, int nMode, cCharaBase* pChara) = 0;
    // The latching appearance and block conditions.
    virtual bool CheckCharaConds(cChara& chara) = 0;
    virtual bool CheckItemConds(cItem& item) = 0;
    // A block's list answers for the hero; bLatched: the cell's latch (the map sets it).
    virtual bool CheckBlockConds(const cBlockDef& def, bool bLatched) = 0;
    // A key condition against the keys as held now (the hero's key-adjusted jump).
    virtual bool CheckKeyCondNow(const cPlayerInput& input, const cKeyCond& key) = 0;

    // Item commands run on the hero when it takes an item: the hero's queued arrange
    // changes applied to one command, and the item executor of a command's type
    // (non-zero ends the item's command run).
    virtual void ApplyItemArrange(cHero& hero, cFlowCommand& command) = 0;
    virtual int RunItemCommand(cHero& hero, cFlowCommand& command) = 0;
};

// The flow runtime every stage world uses unless it was given its own (SetFlowPort);
// start-up connects it. Null until then.
void ConnectFlowPort(cFlowPort* pPort);
cFlowPort* ConnectedFlowPort();

// Stands in while no flow runtime is connected: one report-log line on first use;
// builds no flow states, runs nothing, every condition list fails.
class cUnconnectedFlowPort final : public cFlowPort {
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

private:
    void Note(const char* what);
    bool m_bNoted = false;
};

} // namespace tv
