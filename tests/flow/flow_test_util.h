#pragma once
// Flows, commands and conditions made in code for the flow tests, and a command
// recorder standing in for the executors.
#include <functional>
#include <string>
#include <vector>

#include "flow/command_table.h"
#include "flow/flow_runtime.h"
#include "play/stage_world.h"
#include "records/flow.h"
#include "support/world/test_world.h"

namespace tv::test {

inline cFlowCommand Cmd(int type, int time = 0, bool parallel = false, int kind = 0)
{
    cFlowCommand c;
    c.m_byKind = static_cast<uint8_t>(kind);
    c.m_byType = static_cast<uint8_t>(type);
    c.m_vParams.assign(18, 0);
    c.m_wTime = static_cast<uint16_t>(time);
    c.m_byParallel = parallel ? 1 : 0;
    return c;
}

inline cFlowCommand Loop(int repeat, int count)
{
    cFlowCommand c = Cmd(39);
    c.m_vParams = {repeat, count};
    return c;
}

inline cFlow Flow(int trigger, std::vector<cFlowCommand> cmds, int letter = 0)
{
    cFlow f;
    f.m_byTrigger = static_cast<uint8_t>(trigger);
    f.m_bySwitch = static_cast<uint8_t>(letter);
    f.m_vCommands = std::move(cmds);
    return f;
}

// Stage variable index == value.
inline cCond StageVarIs(int index, int value)
{
    cCond c;
    c.m_byKind = 2;
    c.m_wIndex = static_cast<int16_t>(index);
    c.m_nValue = value;
    c.m_byOp = 0;
    return c;
}

// One record per executed command step: the command's type and text.
struct CmdCall {
    int nType;
    std::string strText;
    int nSubStep;
    bool operator==(const CmdCall&) const = default;
};

// Installs a command hook for its lifetime; calls are recorded, then `action` runs.
class cCommandRecorder {
public:
    explicit cCommandRecorder(cStageWorld& w) : m_World(w)
    {
        SetCommandHookForTest([this](cCharaBase& c, cCommandState& s) {
            m_Calls.push_back({s.m_pCmd->m_byType, s.m_pCmd->m_strText, m_World.m_nSubStepTotal});
            if (m_Action) m_Action(c, s);
        });
    }
    ~cCommandRecorder() { SetCommandHookForTest(nullptr); }
    std::string Texts() const
    {
        std::string s;
        for (const CmdCall& c : m_Calls) s += c.strText;
        return s;
    }

    cStageWorld& m_World;
    std::vector<CmdCall> m_Calls;
    std::function<void(cCharaBase&, cCommandState&)> m_Action;
};

inline cFlowCommand Named(cFlowCommand c, const char* text)
{
    c.m_strText = text;
    return c;
}

} // namespace tv::test
