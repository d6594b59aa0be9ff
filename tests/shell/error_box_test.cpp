// Once the game window exists every box is drawn in it with the program's own font,
// even where the desktop could show its own box (whose toolkit has no Japanese glyphs
// on an ordinary desktop); before that the desktop's box is asked. An error always
// also reaches stderr and the report log, so nobody is left with a window that closes
// unexplained.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "base/host_path.h"
#include "base/message_box.h"
#include "base/sjis.h"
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


struct sLongBoxCase {
    const char* name;
    std::string text;
    bool cut;   // more than the window holds: the last row shown ends in an ellipsis
};

// A box is laid out from its text broken into rows: a long line (a path in a load
// error) grows the box, every character drawn whole inside it over the OK button; text
// the window cannot hold ends in an ellipsis and the box stays in the window.
TEST_F(ErrorBoxTest, LongTextIsDrawnWholeInsideTheBox)
{
    std::string path = "ステージファイル data\\stg4\\";
    while (path.size() < 114) path += "long_folder_name\\";
    path.resize(114);   // with the words around it, 120 characters
    path += ".stg4 が読み込めません";
    std::string tall;
    for (int i = 0; i < 40; ++i) tall += "行" + std::to_string(i) + "\n";
    const sLongBoxCase cases[] = {
        {"a line of 120 characters", path, false},
        {"more rows than the window holds", tall, true},
    };
    const int full = cFakeFontEngine::FullWidth(kUiFontHeight);
    const int half = cFakeFontEngine::HalfWidth(kUiFontHeight);
    const uint32_t backdrop = 0xFF336699u;
    for (const sLongBoxCase& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        ASSERT_TRUE(g_MainWindow.Create(&m_Window));
        g_MainWindow.Init();
        m_Host.SetBackdrop(std::vector<uint32_t>(640u * 480u, backdrop));
        m_Host.Key(kVkReturn);
        m_Fonts.m_vDrawn.clear();
        testing::internal::CaptureStderr();
        EXPECT_EQ(IDOK, ErrorBox(c.text));
        testing::internal::GetCapturedStderr();
        const std::vector<uint32_t> frame = m_Host.LastShown();
        ASSERT_EQ(640u * 480u, frame.size());

        // The box: where the dialog face is.
        sWindowRect box{640, 480, 0, 0};
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x)
                if (frame[static_cast<size_t>(y) * 640 + x] == kUiFace)
                    box = {std::min(box.nLeft, x), std::min(box.nTop, y), std::max(box.nRight, x + 1),
                           std::max(box.nBottom, y + 1)};
        ASSERT_LT(box.nLeft, box.nRight);
        // OK on its button at the bottom; the text is every pixel of the text's colour
        // above the button.
        std::vector<int> xs;
        int okY = 0;
        ASSERT_TRUE(FindWordRuns(frame, 640, kUiText, {2 * half}, xs, okY));
        EXPECT_LT(okY, box.nBottom);
        const int above = okY - kUiFontHeight - 8;
        int drawn = 0, outside = 0;
        for (int y = 0; y < above; ++y)
            for (int x = 0; x < 640; ++x) {
                if (frame[static_cast<size_t>(y) * 640 + x] != kUiText) continue;
                ++drawn;
                if (x < box.nLeft || x >= box.nRight || y < box.nTop || y >= box.nBottom) ++outside;
            }
        EXPECT_EQ(0, outside);
        // What the rows hold, as the font drew them in the last picture (after its
        // caption): all of the text, or (cut) its first rows, the last one ending in an
        // ellipsis.
        size_t from = 0;
        for (size_t i = 0; i < m_Fonts.m_vDrawn.size(); ++i)
            if (m_Fonts.m_vDrawn[i].m_strText == "エラー") from = i + 1;
        std::string rows;
        int width = 0;
        for (size_t i = from; i < m_Fonts.m_vDrawn.size(); ++i) {
            const std::string& row = m_Fonts.m_vDrawn[i].m_strText;
            if (row == "OK") continue;
            rows += row + "\n";
            for (size_t at = 0; at < row.size(); at += SjisCharLength(row, at))
                width += SjisCharLength(row, at) == 2 ? full : half;
        }
        EXPECT_EQ(kUiFontHeight * width, drawn);   // every character whole, in the box
        if (!c.cut) {
            std::string joined;
            for (char ch : rows)
                if (ch != '\n') joined += ch;
            EXPECT_EQ(c.text, joined);
            EXPECT_LT(box.Width(), 640);
        } else {
            ASSERT_GT(rows.size(), 3u);
            EXPECT_EQ("…\n", rows.substr(rows.size() - 3));
            const std::string whole = rows.substr(0, rows.rfind('\n', rows.size() - 2) + 1);
            EXPECT_EQ(0u, c.text.find(whole));
            EXPECT_GT(box.Height(), 400);   // grown up to the window
        }
        g_MainWindow.Destroy();
        g_MainWindow.ResetForTest();
    }
}

} // namespace
} // namespace tv::test
