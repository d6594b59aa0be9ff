#include <gtest/gtest.h>

#include <memory>

#include "dialog_fixture.h"
#include "base/window_messages.h"
#include "shell/dialog.h"
#include "shell/dialog_controls.h"
#include "shell/main_window.h"
#include "support/text_runs.h"

namespace tv::test {
namespace {

// A dialog with a check box, two radio buttons and OK; its commands are recorded.
class cProbeDialog final : public cDialog {
public:
    cProbeDialog()
    {
        Create(900, nullptr);
        SetGeometry(0, 0, 100, 100, 640, 480, 0);
    }
    void OnInit(uintptr_t w, intptr_t l) override
    {
        cDialog::OnInit(w, l);
        m_Check.Attach(this, 10, &m_nTick);
        m_RadioA.Attach(this, 11, &m_nChoice, 5);
        m_RadioB.Attach(this, 12, &m_nChoice, 6);
        m_vControls = {&m_Check, &m_RadioA, &m_RadioB};
        DataToControls();
        if (m_fnOnInit) m_fnOnInit(*this);
    }
    void OnCommand(uintptr_t w, intptr_t l) override
    {
        cDialog::OnCommand(w, l);
        ++m_nCommands;
        if (m_fnOnCommand) m_fnOnCommand(*this, static_cast<int>(w & 0xFFFF));
        if ((w & 0xFFFF) == 1) {
            ControlsToData();
            End(1);
        }
    }
    void BuildTemplate(cUiPanel& panel) override
    {
        panel.Add(std::make_unique<cWidget>(eWidgetKind::Check, 10, sWindowRect{10, 10, 100, 24}, "tick"));
        auto a = std::make_unique<cWidget>(eWidgetKind::Radio, 11, sWindowRect{10, 30, 100, 44}, "a");
        auto b = std::make_unique<cWidget>(eWidgetKind::Radio, 12, sWindowRect{10, 50, 100, 64}, "b");
        a->m_nGroup = b->m_nGroup = 1;
        panel.Add(std::move(a));
        panel.Add(std::move(b));
        auto ok = std::make_unique<cWidget>(eWidgetKind::Button, 1, sWindowRect{10, 70, 80, 92}, "OK");
        ok->m_bDefault = true;
        panel.Add(std::move(ok));
        SetClientSize(200, 100);
    }

    int32_t m_nTick = 0;
    int32_t m_nChoice = 7;   // no button stands for it
    int m_nCommands = 0;
    std::function<void(cProbeDialog&)> m_fnOnInit;
    std::function<void(cProbeDialog&, int)> m_fnOnCommand;
    cCheckControl m_Check;
    cRadioControl m_RadioA, m_RadioB;
};

class DialogFrameworkTest : public cDialogFixture {};

TEST_F(DialogFrameworkTest, BoundValuesComeBackOnlyOnConfirmation)
{
    cProbeDialog probe;
    probe.m_fnOnInit = [](cProbeDialog& d) {
        // Nothing shows checked for an int no button stands for; nothing is stored
        // while the controls are being filled.
        EXPECT_FALSE(d.Panel().Find(11)->m_bChecked);
        EXPECT_FALSE(d.Panel().Find(12)->m_bChecked);
        d.Panel().Find(10)->m_bChecked = true;
        d.DataToControls();
        EXPECT_EQ(0, d.m_nTick);
    };
    m_Host.Key(kVkReturn);
    EXPECT_EQ(1, probe.DoModal());
    EXPECT_EQ(0, probe.m_nTick);
    EXPECT_EQ(7, probe.m_nChoice);   // confirmed with no button checked: left alone

    cProbeDialog changed;
    m_Host.Key(kVkSpace);   // the tick (first control, focused by Tab below)
    m_Host.Key(kVkTab);
    m_Host.Key(kVkSpace);
    m_Host.Key(kVkTab);
    m_Host.Key(kVkTab);
    m_Host.Key(kVkSpace);   // radio b
    m_Host.Close();
    changed.m_fnOnInit = [](cProbeDialog& d) { d.Panel().SetFocus(nullptr); };
    EXPECT_EQ(0, changed.DoModal());
    EXPECT_EQ(0, changed.m_nTick);
    EXPECT_EQ(7, changed.m_nChoice);

    cProbeDialog confirmed;
    m_Host.Key(kVkTab);
    m_Host.Key(kVkSpace);   // tick
    m_Host.Key(kVkTab);
    m_Host.Key(kVkTab);
    m_Host.Key(kVkSpace);   // radio b
    m_Host.Key(kVkReturn);
    EXPECT_EQ(1, confirmed.DoModal());
    EXPECT_EQ(1, confirmed.m_nTick);
    EXPECT_EQ(6, confirmed.m_nChoice);
}

TEST_F(DialogFrameworkTest, AnOpenDialogRefusesASecondRunAndNestedCommandsAreDropped)
{
    cProbeDialog probe;
    int nested = -1;
    int dropped = -1;
    probe.m_fnOnInit = [&](cProbeDialog& d) { nested = d.DoModal(); };
    probe.m_fnOnCommand = [&](cProbeDialog& d, int id) {
        if (id != 12) return;
        const int before = d.m_nCommands;
        d.WndProc(WM_COMMAND, 11, 0);   // arrives while this command is handled
        dropped = d.m_nCommands - before;
    };
    m_Host.Key(kVkTab);
    m_Host.Key(kVkTab);
    m_Host.Key(kVkTab);
    m_Host.Key(kVkSpace);   // radio b: its command runs the nested one
    m_Host.Key(kVkReturn);
    EXPECT_EQ(1, probe.DoModal());
    EXPECT_EQ(0, nested);
    EXPECT_EQ(0, dropped);
    EXPECT_EQ(0, cDialog::OpenCount());
}

TEST_F(DialogFrameworkTest, WindowMessagesAndPlacement)
{
    cProbeDialog probe;
    probe.m_fnOnInit = [](cProbeDialog& d) {
        EXPECT_EQ(1, d.WndProc(WM_DESTROY, 0, 0));
        EXPECT_EQ(1, d.WndProc(WM_CLOSE, 0, 0));
    };
    EXPECT_EQ(0, probe.DoModal());   // WM_CLOSE ended it with 0

    // The requested position is kept inside the work area (the game's frame).
    struct {
        int x, y, wantX, wantY;
    } cases[] = {{-5, 10, 0, 10}, {600, 400, 640 - 200, 480 - 100}, {100, 100, 100, 100}};
    for (const auto& c : cases) {
        cProbeDialog placed;
        placed.SetRequestedPos(c.x, c.y);
        placed.m_fnOnInit = [](cProbeDialog& d) { d.End(0); };
        placed.DoModal();
        EXPECT_EQ(c.wantX, placed.X()) << c.x;
        EXPECT_EQ(c.wantY, placed.Y()) << c.y;
        EXPECT_EQ(200, placed.WindowWidth());   // no caption: no frame extents
    }
    cProbeDialog unplaced;
    unplaced.SetRequestedPos(kNoRequestedPos, 50);
    unplaced.m_fnOnInit = [](cProbeDialog& d) { d.End(0); };
    unplaced.DoModal();
    EXPECT_EQ(0, unplaced.X());
    EXPECT_EQ(0, unplaced.Y());
}

TEST(WindowFrame, MetricsComeFromTheStyleBitsAlone)
{
    struct cPlain : cWindow {};
    cPlain w;
    w.SetGeometry(640, 480, 100, 100, 640, 480, WS_CAPTION | WS_THICKFRAME | WS_VSCROLL);
    const sFrameMetrics m = DialogFrameMetrics();
    EXPECT_EQ(m.nCaption + m.nFrameY, w.FrameTop());
    EXPECT_EQ(m.nFrameX + m.nVScroll, w.FrameRight());
    EXPECT_EQ(640 + 2 * m.nFrameX + m.nVScroll, w.WindowWidth());
    int minW, minH, maxW, maxH;
    w.GetMinMaxInfo(minW, minH, maxW, maxH);
    EXPECT_EQ(100 + 2 * m.nFrameX + m.nVScroll, minW);
    EXPECT_EQ(480 + m.nCaption + 2 * m.nFrameY, maxH);
    w.RemoveStyle(WS_CAPTION | WS_THICKFRAME | WS_VSCROLL);
    EXPECT_EQ(640, w.WindowWidth());
    w.CentreOnDesktop();   // a 640 x 480 window on the 640 x 480 frame
    EXPECT_EQ(0, w.X());
}

} // namespace
} // namespace tv::test

namespace tv::test {
namespace {

// The quit question in the game window answers as a player expects: Enter takes the
// focused button (Yes at first), Escape is No, Tab and the arrow keys move between Yes
// and No, a click takes the button it is on; nobody answering is No.
TEST_F(DialogFrameworkTest, QuitConfirmationIsAskedInTheGameWindowAndAnsweredByKeysAndMouse)
{
    const struct {
        const char* name;
        std::vector<int> keys;
        bool yes;
    } cases[] = {
        {"Enter", {kVkReturn}, true},
        {"Escape", {kVkEscape}, false},
        {"Tab, Enter", {kVkTab, kVkReturn}, false},
        {"Right, Enter", {kVkRight, kVkReturn}, false},
        {"Down, Enter", {kVkDown, kVkReturn}, false},
        {"Right, Left, Enter", {kVkRight, kVkLeft, kVkReturn}, true},
        {"Tab, Up, Enter", {kVkTab, kVkUp, kVkReturn}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (int key : c.keys) m_Host.Key(key);
        EXPECT_EQ(c.yes, ConfirmQuit(false));
    }
    EXPECT_FALSE(ConfirmQuit(false));   // nobody answers: No
    EXPECT_TRUE(m_pBoxes->Texts().empty());
    bool asked = false;
    for (const auto& call : m_Fonts.m_vDrawn) asked |= call.m_strText == "終了しますか？";
    EXPECT_TRUE(asked);

    // The mouse, where the player sees はい (two characters) and いいえ (three).
    const int full = cFakeFontEngine::FullWidth(kUiFontHeight);
    std::vector<int> xs;
    int y = 0;
    ASSERT_TRUE(FindWordRuns(m_Host.LastShown(), 640, kUiText, {2 * full, 3 * full}, xs, y));
    m_Host.Click(xs[1], y);
    EXPECT_FALSE(ConfirmQuit(false));
    m_Host.Click(xs[0], y);
    EXPECT_TRUE(ConfirmQuit(false));
}

TEST_F(DialogFrameworkTest, DialogsAreDrawnOverTheGamesFrame)
{
    std::vector<uint32_t> game(640 * 480, 0xFF00FF00u);
    m_Host.SetBackdrop(game);
    m_Host.Key(kVkReturn);
    EXPECT_TRUE(ConfirmQuit(false));
    const std::vector<uint32_t> shown = m_Host.LastShown();
    ASSERT_EQ(640u * 480u, shown.size());
    EXPECT_EQ(0xFF00FF00u, shown[0]);                       // the game outside the box
    EXPECT_EQ(kUiFace, shown[240 * 640 + 320 - 20]);        // the box in the middle
}

} // namespace
} // namespace tv::test
