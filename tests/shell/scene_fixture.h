#pragma once
// The shell's global state put back before and after each test, a box backend that
// records what it was asked and answers from a script, and probe screens.
#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "base/clock.h"
#include "base/message_box.h"
#include "base/presenter.h"
#include "base/thread_context.h"
#include "kernel/close_request.h"
#include "shell/main_window.h"
#include "kernel/scene_manager.h"
#include "kernel/thread.h"
#include "kernel/timers.h"
#include "shell/wnd_proc_services.h"
#include "support/scripted_message_box.h"
#include "support/scripted_ui_services.h"
#include "support/shell_state.h"
#include "support/test_world.h"

namespace tv::test {

using cScriptedBoxes = cScriptedMessageBox;

class cShellFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetShellState();
        m_pBoxes = std::make_shared<cScriptedBoxes>();
        SetMessageBoxBackend(m_pBoxes);
    }
    void TearDown() override
    {
        ResetShellState();
        // A whole run's shut-down disconnects the world's ports that the test program
        // connects once at its start (the flows, the stage music store).
        ConnectTestWorld();
    }

    std::shared_ptr<cScriptedBoxes> m_pBoxes;
};

} // namespace tv::test
