#include "graphics/anim_pattern.h"

#include "kernel/checked_access.h"

namespace tv {

void cAnimPattern::SetTable(const int* const* lists)
{
    if (!lists) return;
    Clear();
    size_t count = 0;
    while (lists[count]) ++count;
    auto table = std::make_shared<std::vector<AnimStepTable>>(count);
    for (size_t j = 0; j < count; ++j) {
        const int* triples = lists[j];
        size_t n = 0;
        while (triples[n * 3] >= 0) ++n;
        AnimStepTable& steps = (*table)[j];
        steps.resize(n + 1);
        for (size_t i = 0; i <= n; ++i) {
            steps[i].nFrame = triples[i * 3];
            steps[i].nDuration = triples[i * 3 + 1];
            steps[i].bNoBreak = static_cast<uint8_t>(triples[i * 3 + 2]);
        }
    }
    if (count) m_pTable = std::move(table);
}

void cAnimPattern::SetTable(const std::vector<AnimStepTable>& tables)
{
    Clear();
    if (!tables.empty()) m_pTable = std::make_shared<const std::vector<AnimStepTable>>(tables);
}

void cAnimPattern::SetTable(SharedTable table)
{
    Clear();
    if (table && !table->empty()) m_pTable = std::move(table);
}

const std::vector<AnimStepTable>& cAnimPattern::Table() const
{
    static const std::vector<AnimStepTable> kNone;
    return m_pTable ? *m_pTable : kNone;
}

const AnimStep* cAnimPattern::Current() const
{
    if (!m_pTable) return nullptr;
    const AnimStepTable& steps = CheckedAt(*m_pTable, m_nAnim, "animation");
    if (steps.empty()) return nullptr;
    return &CheckedAt(steps, m_nStep, "animation step");
}

int cAnimPattern::SetAnim(int nAnim, int bForce)
{
    if (!bForce) {
        const AnimStep* step = Current();
        if (step && step->bNoBreak) return 0;
    }
    m_nStep = 0;
    m_nAnim = nAnim;
    m_nTick = 0;
    return 1;
}

int cAnimPattern::ChangeAnim(int nAnim, int bForce)
{
    if (nAnim == m_nAnim) return 1;
    return SetAnim(nAnim, bForce);
}

int cAnimPattern::Step()
{
    if (!m_pTable) return 0;
    const AnimStepTable& steps = CheckedAt(*m_pTable, m_nAnim, "animation");
    if (steps.empty()) return 0;
    // Both indices valid (as they are unless a table was changed under the player): the
    // frame of a step that goes on is the step's own, with nothing looked up again.
    const bool valid = m_nAnim >= 0 && static_cast<size_t>(m_nAnim) < m_pTable->size() && m_nStep >= 0 &&
                       static_cast<size_t>(m_nStep) < steps.size();
    const AnimStep& current = CheckedAt(steps, m_nStep, "animation step");

    ++m_nTick;
    if (m_nTick < current.nDuration && valid) return current.nFrame;
    if (m_nTick >= current.nDuration) {
        m_nTick = 0;
        // An animation that ends in a code other than hold, loop or jump (the end
        // marker, or a table of nothing but a code) stays on its last step rather
        // than running past the table.
        if (static_cast<size_t>(m_nStep) + 1 < steps.size()) ++m_nStep;
        const AnimStep& reached = CheckedAt(steps, m_nStep, "animation step");
        switch (reached.nFrame) {
        case ANIMCODE_JUMP: SetAnim(reached.nDuration, 1); break;
        case ANIMCODE_LOOP: m_nStep = 0; break;
        case ANIMCODE_HOLD:
            if (m_nStep > 0) --m_nStep;
            break;
        default: break;
        }
    }
    return GetFrame();
}

int cAnimPattern::GetFrame()
{
    const AnimStep* step = Current();
    return step ? step->nFrame : 0;
}

void cAnimPattern::Clear()
{
    m_pTable.reset();
    m_nAnim = 0;
    m_nStep = 0;
    m_nTick = 0;
}

} // namespace tv
