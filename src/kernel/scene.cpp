/*
 * Drives a screen's state machine: each RunStates call checks the state number against the table
 * and runs one handler. The static functions make virtual calls, so one table entry reaches any
 * screen's override.
 */
#include "kernel/scene.h"

#include "kernel/fault_guard.h"
#include "kernel/log.h"

namespace tv {

cScene::cScene() = default;
cScene::~cScene() = default;

void cScene::Update() {}
void cScene::Init() {}
void cScene::StateFadeIn() {}
void cScene::StateExit() {}

void cScene::CallStateFadeIn(cScene* scene) { scene->StateFadeIn(); }
void cScene::CallStateExit(cScene* scene) { scene->StateExit(); }

void cScene::RunStates()
{
    if (m_nState == -1) {
        RunGuarded("cScene::Init", [this] { Init(); });
        // A state that Init stored is overwritten here.
        m_nState = 0;
    }
    // Negative numbers are tested first, since the cast would turn -2 into a huge index.
    if (m_nState < 0 || static_cast<size_t>(m_nState) >= m_StateTable.size()) {
        // A screen whose table has no entry for its state cannot go on.
        FatalErrorLogF("scene state %d outside its table of %zu", m_nState, m_StateTable.size());
        AppendReportLogErr("scene state %d outside its table of %zu", m_nState,
                           m_StateTable.size());
        return;
    }
    StateHandler handler = m_StateTable[static_cast<size_t>(m_nState)];
    if (handler) handler(this);
}

} // namespace tv
