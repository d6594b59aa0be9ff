// The screens' requests as the main window serves them: the name dialog edits the
// name the requester gave, the file requests answer with the window's hand-off
// result, and a request the window does not take counts as cancelled.
#include <gtest/gtest.h>

#include <thread>

#include "base/thread_context.h"
#include "base/window_messages.h"
#include "shell/screen_host_window.h"
#include "shell/wnd_proc_services.h"

namespace tv {
namespace {

class ScreenHostWindow : public ::testing::Test {
protected:
    void SetUp() override { ResetUiContextForTest(); }
    void TearDown() override { ResetUiContextForTest(); }
};

TEST_F(ScreenHostWindow, NameDialogEditsTheRequestersName)
{
    std::vector<uint32_t> served;
    SetUiHandler([&](uint32_t message, uintptr_t wParam, intptr_t) -> intptr_t {
        served.push_back(message);
        if (message == WMU_NAMEENTRY) {
            if (std::string* name = RequestedNameTarget().NameToEdit()) *name = "abc";
            g_NameDialogDone = 1;
        } else {
            g_DialogResult = message == WMU_SAVEREPLAY ? static_cast<int32_t>(wParam) : 1;
            g_DialogDone = 1;
        }
        return 0;
    });
    std::string name = "aaa";
    tv::WindowScreenHost().EditName(name);
    EXPECT_EQ(name, "abc");
    EXPECT_EQ(RequestedNameTarget().NameToEdit(), nullptr) << "bound only while the request runs";

    EXPECT_TRUE(tv::WindowScreenHost().OpenStage());
    EXPECT_TRUE(tv::WindowScreenHost().OpenReplay());
    EXPECT_FALSE(tv::WindowScreenHost().SaveReplay(0)) << "the window's result is the answer";
    EXPECT_TRUE(tv::WindowScreenHost().SaveReplay(1));
    EXPECT_EQ(served, (std::vector<uint32_t>{WMU_NAMEENTRY, WMU_OPENSTAGE, WMU_OPENREPLAY, WMU_SAVEREPLAY,
                                             WMU_SAVEREPLAY}));
}

TEST_F(ScreenHostWindow, RequestTheWindowCannotTakeIsCancelled)
{
    SetUiHandler([](uint32_t, uintptr_t, intptr_t) -> intptr_t { return 0; });
    BeginUiClosing();
    std::atomic<bool> result{true};
    std::thread worker([&] { result = tv::WindowScreenHost().OpenStage(); });
    worker.join();
    EXPECT_FALSE(result.load());
}

} // namespace
} // namespace tv
