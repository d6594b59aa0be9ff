#pragma once
// A game root in a temporary folder with a fresh report log and a scripted box
// service, so a test can assert every line and every box the code under test makes.
#include <memory>
#include <string>

#include "support/scripted_message_box.h"
#include "base/message_box.h"
#include "kernel/close_request.h"
#include "kernel/log.h"
#include "support/temp_dir.h"

namespace tv::test {

class cLoggedGameRootFixture : public cGameRootFixture {
protected:
    void SetUp() override
    {
        cGameRootFixture::SetUp();
        ResetLogsForTest();
        ResetCloseRequestsForTest();
        m_pBoxes = std::make_shared<cScriptedMessageBox>();
        SetMessageBoxBackend(m_pBoxes);
        ASSERT_EQ(1, OpenReportLog("Report_Game.txt"));
    }
    void TearDown() override
    {
        SetMessageBoxBackend(nullptr);
        SetFullScreenBoxHook(nullptr);
        ResetLogsForTest();
        ResetCloseRequestsForTest();
        cGameRootFixture::TearDown();
    }
    std::string Report() const { return m_Dir.ReadFile("Report_Game.txt"); }

    std::shared_ptr<cScriptedMessageBox> m_pBoxes;
};

} // namespace tv::test
