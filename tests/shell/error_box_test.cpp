// Once the game window exists every box is drawn in it with the program's own font,
// even where the desktop could show its own box (whose toolkit has no Japanese glyphs
// on an ordinary desktop); before that the desktop's box is asked. An error always
// also reaches stderr and the report log, so nobody is left with a window that closes
// unexplained.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "base/host_path.h"
#include "base/message_box.h"
#include "base/thread_context.h"
#include "dialog_fixture.h"
#include "hosts/headless/headless_window.h"
#include "kernel/log.h"
#include "shell/main_window.h"
#include "shell/services.h"
#include "shell/ui_canvas.h"
#include "support/temp_dir.h"
#include "support/text_runs.h"
#include "support/u8.h"

namespace tv::test {
namespace {

// A desktop that can show its own boxes; it answers as the player's first button.
class cDesktopBoxes final : public cMessageBoxBackend {
public:
    int Show(const std::string&, const std::string&, int type) override
    {
        ++m_nAsked;
        return (type & 0xF) == MB_YESNO ? IDYES : IDOK;
    }
    int m_nAsked = 0;
};

class ErrorBoxTest : public cDialogFixture {
protected:
    void SetUp() override
    {
        cDialogFixture::SetUp();
        SetGameRoot(m_Dir.Path().string());
        ResetLogsForTest();
        ASSERT_EQ(1, OpenReportLog("Report_Game.txt"));
        m_pDesktop = std::make_shared<cDesktopBoxes>();
        SetMessageBoxBackend(m_pDesktop);
        ConnectUiServices();
    }
    void TearDown() override
    {
        DisconnectServices();
        ResetLogsForTest();
        SetGameRoot("");
        cDialogFixture::TearDown();
    }
    std::string Report() const { return m_Dir.ReadFile("Report_Game.txt"); }
    bool Drawn(const std::string& sjis) const
    {
        for (const auto& call : m_Fonts.m_vDrawn)
            if (call.m_strText == sjis) return true;
        return false;
    }
    static size_t Count(const std::string& haystack, const std::string& needle)
    {
        size_t n = 0;
        for (size_t at = haystack.find(needle); at != std::string::npos; at = haystack.find(needle, at + 1)) ++n;
        return n;
    }

    cTempDir m_Dir;
    cHeadlessWindow m_Window;
    std::shared_ptr<cDesktopBoxes> m_pDesktop;
};

struct sBoxCase {
    const char* name;
    bool window;          // the game window exists
    bool fromGameThread;  // asked by another thread than the UI thread
    std::function<int()> ask;
    int answer;
    bool drawn;           // the box was drawn in the window
    bool toStderr;
    bool toReport;
};

TEST_F(ErrorBoxTest, BoxIsDrawnInTheWindowOnceItExistsAndAnErrorAlsoReachesStderrAndTheReportLog)
{
    const std::string text = "System.dat の読み込みに失敗しました！";
    const std::string utf8 = U8(u8"System.dat の読み込みに失敗しました！");
    const std::string question = "データを作りますか？";
    const sBoxCase cases[] = {
        {"error box on the UI thread", true, false, [&] { return ErrorBox(text); }, IDOK, true, true, true},
        {"logged error box from the game thread", true, true, [&] { return AppendReportLogBox("%s", text.c_str()); },
         IDOK, true, true, true},
        {"question answered in the window", true, false, [&] { return MesBox(question, "確認", MB_YESNO); }, IDYES,
         true, false, false},
        {"no window yet: the desktop's box, and the error still reaches stderr and the log", false, false,
         [&] { return ErrorBox(text); }, IDOK, false, true, true},
    };
    for (const sBoxCase& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        if (c.window) {
            ASSERT_TRUE(g_MainWindow.Create(&m_Window));
            g_MainWindow.Init();
        }
        if (c.window) m_Host.Key(kVkReturn);   // the first button: OK, or Yes
        const int shownBefore = m_Host.ShownCount();
        m_Fonts.m_vDrawn.clear();
        testing::internal::CaptureStderr();
        int answer = 0;
        if (c.fromGameThread) {
            std::atomic<bool> done{false};
            std::thread game([&] {
                answer = c.ask();
                done = true;
            });
            for (int i = 0; i < 5000 && !done; ++i) {
                ServeUiSends();
                RealSleepMs(1);
            }
            game.join();
        } else {
            answer = c.ask();
        }
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(c.answer, answer);
        EXPECT_EQ(c.window ? 0 : 1, m_pDesktop->m_nAsked);   // only without the window
        EXPECT_EQ(c.drawn, m_Host.ShownCount() > shownBefore);
        EXPECT_EQ(c.drawn, Drawn(c.toReport ? text : question));
        if (c.drawn) {
            // The picture: the text's words in the program's font over the buttons,
            // はい and いいえ, or OK.
            const int full = cFakeFontEngine::FullWidth(kUiFontHeight);
            const int half = cFakeFontEngine::HalfWidth(kUiFontHeight);
            const std::vector<int> words = c.toReport ? std::vector<int>{11 * half + 13 * full}
                                                      : std::vector<int>{10 * full};
            const std::vector<int> buttons = c.toReport ? std::vector<int>{2 * half}
                                                        : std::vector<int>{2 * full, 3 * full};
            std::vector<int> xs;
            int textY = 0, buttonY = 0;
            EXPECT_TRUE(FindWordRuns(m_Host.LastShown(), 640, kUiText, words, xs, textY));
            EXPECT_TRUE(FindWordRuns(m_Host.LastShown(), 640, kUiText, buttons, xs, buttonY));
            EXPECT_LT(textY, buttonY);
        }
        EXPECT_EQ(c.toStderr, err.find(c.toReport ? utf8 : U8(u8"データを作りますか？")) != std::string::npos) << err;
        EXPECT_EQ(c.toReport ? 1u : 0u, Count(Report(), utf8)) << Report();
        if (c.window) g_MainWindow.Destroy();
        g_MainWindow.ResetForTest();
    }
}

} // namespace
} // namespace tv::test
