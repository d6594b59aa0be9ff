/*
 * Stores a menu command as its enabled word followed by its label, and turns a row of the visible
 * menu into a list index by skipping disabled commands.
 */
#include "records/cmd_record.h"

#include "kernel/log.h"

namespace tv {

void cCmd::Fields(cFieldVisitor& v, uint32_t)
{
    v.U32(m_bEnabled);
    v.Str(m_sLabel);
}

int cCmd::GetCmdCount(const std::vector<cCmd>& list)
{
    int count = 0;
    for (const cCmd& cmd : list) {
        if (cmd.m_bEnabled) ++count;
    }
    return count;
}

int cCmd::GetCmdNum(int n, const std::vector<cCmd>& list)
{
    int seen = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        if (!list[i].m_bEnabled) continue;
        // Enabled flags 1, 0, 1 with n = 1 give index 2.
        if (seen == n) return static_cast<int>(i);
        ++seen;
    }
    DebugBoxF("%s", "cCmd::GetCmdNum 番号が不正です！");
    return 0;
}

} // namespace tv
