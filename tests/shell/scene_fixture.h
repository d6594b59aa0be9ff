#pragma once
// The shell's global state put back before and after each test, a box backend that
// records what it was asked and answers from a script, and probe screens.
#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/message_box.h"
#include "platform/presenter.h"
#include "platform/thread_context.h"
#include "shell/close_request.h"
#include "shell/main_window.h"
#include "shell/scene_manager.h"
#include "shell/thread.h"
#include "shell/timers.h"
#include "shell/wnd_proc_services.h"
#include "support/scripted_ui_services.h"

namespace tv::test {

class cScriptedBoxes final : public cMessageBoxBackend {
public:
    int Show(const std::string& text, const std::string& caption, int type) override
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_vTexts.push_back(text);
        m_vCaptions.push_back(caption);
        if (m_Answers.empty()) return DefaultBoxAnswer(type);
        int answer = m_Answers.front();
        m_Answers.pop_front();
        return answer;
    }
    void Answer(int answer)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Answers.push_back(answer);
    }
    std::vector<std::string> Captions()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_vCaptions;
    }
    std::vector<std::string> Texts()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_vTexts;
    }

private:
    std::mutex m_Mutex;
    std::deque<int> m_Answers;
    std::vector<std::string> m_vTexts;
    std::vector<std::string> m_vCaptions;
};

inline void ResetShellState()
{
    thPause.Exit();
    thRanking.Exit();
    thLoad.Exit();
    thGame.Exit();
    ResetCloseRequestsForTest();
    ResetUiContextForTest();
    g_MainWindow.ResetForTest();
    ResetUiServicesForTest();
    ScriptedUi().Clear();
    ScriptedUi().Connect();
    ClearSceneFactories();
    g_SceneManager.ResetForTest();
    ResetTimersForTest();
    SetClock(nullptr);
    SetPresenter(nullptr);
    SetMessageBoxBackend(nullptr);
}

class cShellFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetShellState();
        m_pBoxes = std::make_shared<cScriptedBoxes>();
        SetMessageBoxBackend(m_pBoxes);
    }
    void TearDown() override { ResetShellState(); }

    std::shared_ptr<cScriptedBoxes> m_pBoxes;
};

} // namespace tv::test
