/*
 * Drives the closing of g_MainWindow on a headless window while real worker threads run on thGame
 * and thPause. The test thread acts as the UI thread: it hands in WM_CLOSE, then checks the boxes
 * shown, the threads still alive and whether the window is gone. A close may finish inside the
 * dispatch, or be put off while a nested loop or a service is under way. In the second case the
 * test has to keep pumping, since sends from workers, posted messages and the deferred close
 * advance only when the UI side serves them.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <atomic>
#include <string>

#include "hosts/headless/headless_window.h"
#include "base/window_messages.h"
#include "scene_fixture.h"
#include "kernel/log.h"
#include "kernel/ui_call.h"

namespace tv {
namespace {

// A worker that ends at its quit or stop, as every thread of the program does.
uint32_t IdleWorker(void*)
{
    // There are two ways out: a WM_QUIT taken from this thread's own queue, or SleepOrStop
    // returning false. Other messages are taken off the queue and dropped.
    for (;;) {
        ThreadMessage msg;
        if (PeekThreadMessage(msg, true) && msg.message == WM_QUIT) return 0;
        if (!SleepOrStop(1)) return 0;
    }
}

// A nested loop that does not react to its quit (only the stop flag ends it).
uint32_t DeafWorker(void*)
{
    while (SleepOrStop(1)) {
    }
    return 0;
}

class CloseMatrix : public test::cShellFixture {
protected:
    void SetUp() override
    {
        cShellFixture::SetUp();
        ASSERT_TRUE(g_MainWindow.Create(&m_Window));
        g_MainWindow.Init();
        g_bStarted = 1;
        // A close asks its question only while the game loop runs, so a live worker is needed
        // here.
        ASSERT_EQ(1, thGame.Start(IdleWorker, nullptr));
    }
    // Runs the UI side until the window is gone or the bound passes.
    bool PumpUntilDestroyed(uint32_t boundMs)
    {
        // The bound counts passes of at least 1 ms each, so the real wait can be longer than
        // boundMs.
        for (uint32_t waited = 0; waited < boundMs; ++waited) {
            // Sends come first: a worker blocked in one cannot end until it is answered.
            ServeUiSends();
            ThreadMessage msg;
            // The window is checked before each peek, so once a handler destroys it no further
            // message is taken or dispatched.
            while (!g_MainWindow.IsDestroyed() && PeekThreadMessage(msg, true) && msg.message != WM_QUIT)
                DispatchThreadMessage(msg);
            g_MainWindow.ServeDeferredClose();
            if (g_MainWindow.IsDestroyed()) return true;
            RealSleepMs(1);
        }
        return false;
    }
    void GiveThePlayScreen()
    {
        // Both pointers must name one object: the game thread reads m_bQuit through g_pPlayScene.
        auto* play = new cPlaySceneBase;
        g_SceneManager.m_pPlay = play;
        g_pPlayScene = play;
        g_SceneManager.m_nCurrent = SCENE_PLAY;
    }

    cHeadlessWindow m_Window;
};

struct sCloseCase {
    const char* name;
    int windowed;
    int fromEditor;
    int scene;
    bool fatal;
    int answer;   // the box answer when asked
    bool asks;
    bool closes;
};

TEST_F(CloseMatrix, AsksOrClosesAsDecided)
{
    // Rows that expect no question carry IDNO, so a box asked by mistake would also keep the
    // window open and fail the row.
    const sCloseCase cases[] = {
        {"title in a window", 1, 0, SCENE_TITLE, false, IDNO, false, true},
        {"play in a window, No", 1, 0, SCENE_PLAY, false, IDNO, true, false},
        {"play in a window, Yes", 1, 0, SCENE_PLAY, false, IDYES, true, true},
        {"world map in a window, No", 1, 0, SCENE_WORLD_MAP, false, IDNO, true, false},
        {"play in full screen", 0, 0, SCENE_PLAY, false, IDNO, false, true},
        {"play started by the editor", 1, 1, SCENE_PLAY, false, IDNO, false, true},
        {"play, fatal close", 1, 0, SCENE_PLAY, true, IDNO, false, true},
    };
    for (const sCloseCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A closed window and a stopped game thread cannot serve the next row, so each row
        // rebuilds the fixture. The calls stay paired with the SetUp and TearDown that gtest runs
        // around the body.
        TearDown();
        SetUp();
        g_bWindowed = c.windowed;
        g_bFromEditor = c.fromEditor;
        g_SceneManager.m_nCurrent = c.scene;
        m_pBoxes->Answer(c.answer);
        if (c.fatal) {
            RequestClose(true);   // posts WM_CLOSE
            // The posted message is taken off the queue, leaving the dispatch below as the one
            // close this row handles.
            ThreadMessage msg;
            ASSERT_TRUE(PeekThreadMessage(msg, true));
            ASSERT_EQ(WM_CLOSE, msg.message);
        }
        g_MainWindow.Dispatch(WM_CLOSE, 0, 0);
        // A fatal close that gave no reason of its own says so in an error box, after
        // the workers stopped; it asks nothing.
        const std::vector<std::string> captions = m_pBoxes->Captions();
        const size_t questions = static_cast<size_t>(std::count(captions.begin(), captions.end(), "終了確認"));
        EXPECT_EQ(c.asks ? 1u : 0u, questions);
        // The parenthesised form builds a count of copies: one caption when the row asks, an empty
        // list when it does not.
        EXPECT_EQ(c.fatal ? std::vector<std::string>{"エラー"} : std::vector<std::string>(c.asks ? 1 : 0, "終了確認"),
                  captions);
        if (c.asks) {
            EXPECT_EQ("終了確認", m_pBoxes->Captions()[0]);
            EXPECT_EQ("終了しますか？\n", m_pBoxes->Texts()[0]);
        }
        EXPECT_EQ(c.closes, g_MainWindow.IsDestroyed());
        EXPECT_EQ(!c.closes, thGame.IsAlive());
        EXPECT_EQ(c.closes, IsQuitPosted());
        EXPECT_EQ(c.closes, g_hWnd.load() == nullptr);
    }
}

TEST_F(CloseMatrix, EnglishConfirmationText)
{
    test::ScriptedUi().fnEnglish = [] { return 1; };
    g_SceneManager.m_nCurrent = SCENE_PLAY;
    g_MainWindow.Dispatch(WM_CLOSE, 0, 0);
    ASSERT_EQ(1u, m_pBoxes->Captions().size());
    EXPECT_EQ("End confirmation", m_pBoxes->Captions()[0]);
    EXPECT_EQ("Would you like to quit?\n", m_pBoxes->Texts()[0]);
}

// The game thread of a waiting command: it runs the nested loop on thPause, waits
// for it and, finding the quit flag, closes again.
uint32_t GameWaitingForNestedLoop(void*)
{
    thPause.Start(IdleWorker, nullptr);
    thPause.WaitEnd();
    // With the stop flag up the thread ends without posting another close.
    if (StopRequested()) return 0;
    cPlaySceneBase* play = g_pPlayScene.load();
    if (play && play->m_bQuit) PostToUi(WM_CLOSE, 0, 0);
    return IdleWorker(nullptr);
}

TEST_F(CloseMatrix, CloseDuringTheNestedLoopIsHandedOffAndTheSecondCloseEndsWithoutAsking)
{
    thGame.Exit();
    GiveThePlayScreen();
    ASSERT_EQ(1, thGame.Start(GameWaitingForNestedLoop, nullptr));
    // The close must find the nested loop already started, or it would take the plain path.
    for (int i = 0; i < 2000 && !thPause.HasHandle(); ++i) RealSleepMs(1);
    ASSERT_TRUE(thPause.HasHandle());

    m_pBoxes->Answer(IDYES);
    // The Yes sets m_bQuit and leaves the window standing. Once thPause ends, the game thread sees
    // the flag and posts the second WM_CLOSE, which the pump dispatches.
    g_MainWindow.Dispatch(WM_CLOSE, 0, 0);
    EXPECT_FALSE(g_MainWindow.IsDestroyed());
    EXPECT_TRUE(g_pPlayScene.load()->m_bQuit);

    EXPECT_TRUE(PumpUntilDestroyed(3000));
    EXPECT_EQ(1u, m_pBoxes->Captions().size());   // asked once only
    EXPECT_FALSE(thPause.IsAlive());
    EXPECT_FALSE(thGame.IsAlive());
}

TEST_F(CloseMatrix, NestedLoopThatNeverHandsBackIsClosedWithinTheBound)
{
    g_bWindowed = 0;   // no question
    GiveThePlayScreen();
    // The game thread is still the plain IdleWorker, so no second close is ever posted and only
    // the time bound can end this.
    ASSERT_EQ(1, thPause.Start(DeafWorker, nullptr));
    g_MainWindow.Dispatch(WM_CLOSE, 0, 0);
    EXPECT_FALSE(g_MainWindow.IsDestroyed());
    EXPECT_TRUE(PumpUntilDestroyed(cMainWindow::kHandOffBoundMs + 3000));
    EXPECT_FALSE(thPause.IsAlive());
    EXPECT_FALSE(thGame.IsAlive());
}

TEST_F(CloseMatrix, CloseDuringAServiceWaitsUntilTheServiceReturned)
{
    thGame.Exit();
    // Starts true so that the test fails if the sound service is never called.
    bool destroyedInside = true;
    test::ScriptedUi().fnPlaySound = [&](int) {
        // A close that reaches the window while it serves the game thread.
        g_MainWindow.Dispatch(WM_CLOSE, 0, 0);
        destroyedInside = g_MainWindow.IsDestroyed();
    };
    std::atomic<bool> sendReturned{false};
    // The pump serves the send, and the close arrives inside it. Stopping the game thread there
    // would mean waiting for a thread that itself waits for this service.
    ASSERT_EQ(1, thGame.Start([&]() -> uint32_t {
        SendToUi(WMU_PLAYSOUND, 3, 0);
        sendReturned = true;
        return IdleWorker(nullptr);
    }));
    EXPECT_TRUE(PumpUntilDestroyed(3000));
    EXPECT_FALSE(destroyedInside);
    EXPECT_TRUE(sendReturned);
    EXPECT_FALSE(thGame.IsAlive());
}

TEST_F(CloseMatrix, SendsPendingAtTheCloseFailInsteadOfHanging)
{
    thGame.Exit();
    std::atomic<intptr_t> answer{-1};
    bool ran = false;
    ASSERT_EQ(1, thGame.Start([&]() -> uint32_t {
        // A box asked for by the game thread just as the UI thread closes.
        answer = CallOnUi([&]() -> intptr_t { ran = true; return IDYES; }, IDNO);
        return IdleWorker(nullptr);
    }));
    // The send must be queued before the close, otherwise there is nothing pending to fail.
    for (int i = 0; i < 2000 && PendingUiSendCount() == 0; ++i) RealSleepMs(1);
    ASSERT_EQ(1, PendingUiSendCount());
    g_MainWindow.WndProc(WM_CLOSE, 0, 0);   // the close comes first
    EXPECT_TRUE(g_MainWindow.IsDestroyed());
    EXPECT_FALSE(thGame.IsAlive());
    EXPECT_EQ(IDNO, answer.load());
    ServeUiSends();
    EXPECT_FALSE(ran);
}

TEST_F(CloseMatrix, EscapePostsTheClose)
{
    g_MainWindow.Dispatch(WM_KEYDOWN, VK_ESCAPE, 0);
    // An ordinary key posts nothing, so the queue holds exactly one message.
    g_MainWindow.Dispatch(WM_KEYDOWN, 'A', 0);
    ThreadMessage msg;
    ASSERT_TRUE(PeekThreadMessage(msg, true));
    EXPECT_EQ(WM_CLOSE, msg.message);
    EXPECT_FALSE(PeekThreadMessage(msg, true));
}

TEST_F(CloseMatrix, FaultInAHandlerBecomesTheFatalClose)
{
    // The exception must not leave Dispatch; it turns into a fatal request and a posted WM_CLOSE.
    test::ScriptedUi().fnPlaySound = [](int) { throw std::out_of_range("invalid vector<T> subscript"); };
    g_MainWindow.Dispatch(WMU_PLAYSOUND, 1, 0);
    EXPECT_TRUE(IsFatalCloseRequested());
    ThreadMessage msg;
    ASSERT_TRUE(PeekThreadMessage(msg, true));
    EXPECT_EQ(WM_CLOSE, msg.message);
}

} // namespace
} // namespace tv
