#pragma once
// Plays frame sequences for the moving objects of play: a table of animations, each
// a list of steps that show a frame for a number of ticks and end with a control
// code. Pure logic; the owner draws whatever frame Step answers.
#include <cstdint>
#include <memory>
#include <vector>

#include "records/anim_steps.h"

namespace tv {

class cAnimPattern {
public:
    // lists: null-terminated array of pointers, each at triples {frame, duration,
    // flag} ended by the first triple with a negative frame (which becomes the last
    // step). A null lists does nothing.
    void SetTable(const int* const* lists);
    // The same from tables already built (the database's step tables).
    void SetTable(const std::vector<AnimStepTable>& tables);
    // A table that never changes, shared by every object that plays it: copying the
    // player then copies no steps (shots are made by the hundred a frame).
    using SharedTable = std::shared_ptr<const std::vector<AnimStepTable>>;
    void SetTable(SharedTable table);

    // 1 when started, 0 when refused because the current step may not be broken.
    int SetAnim(int nAnim, int bForce);
    // 1 when nAnim is already current (not restarted) or was started, else 0.
    int ChangeAnim(int nAnim, int bForce);
    // Advances one tick and answers the frame to show (0 with an empty table).
    int Step();
    // The current step's frame (0 with an empty table or animation).
    int GetFrame();
    void Clear();

    int Anim() const { return m_nAnim; }
    int StepIndex() const { return m_nStep; }
    int Tick() const { return m_nTick; }
    const std::vector<AnimStepTable>& Table() const;

private:
    // The current step, or null when the table or the current animation is empty.
    // An animation or step number outside the table goes through checked access.
    const AnimStep* Current() const;

    SharedTable m_pTable;   // null: no table
    int m_nAnim = 0;
    int m_nStep = 0;
    int m_nTick = 0;
};

} // namespace tv
