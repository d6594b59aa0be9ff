// The polls from a set key table and joystick readings: the fixed map and the
// configured bindings.
#include <gtest/gtest.h>

#include "base/input_state.h"
#include "sound_input/input.h"
#include "sound_input/key_config.h"

namespace tv {
namespace {

// The key table, the joystick readings and g_KeyConfig are shared by the whole process. They are
// reset both before and after each test so that no held key or binding leaks into another one.
class InputPoll : public ::testing::Test {
protected:
    void SetUp() override
    {
        ReleaseAllKeys();
        DisconnectAllJoysticks();
        DefaultKeyConfig(g_KeyConfig);
        m_In.SetJoyButtonMasks();
    }
    void TearDown() override
    {
        ReleaseAllKeys();
        DisconnectAllJoysticks();
        DefaultKeyConfig(g_KeyConfig);
    }
    // Replaces the held keys instead of adding to them, so an empty list means that no key is
    // down.
    static void Hold(std::initializer_list<int> keys)
    {
        ReleaseAllKeys();
        for (int k : keys) SetKeyHeld(k, true);
    }
    static void Stick(int id, uint32_t x, uint32_t y, uint32_t buttons = 0)
    {
        sJoyReading r;
        r.uX = x;
        r.uY = y;
        r.uButtons = buttons;
        SetJoystick(id, true, r);
    }
    cPlayerInput m_In;
};

// Several scan codes may share one key, as 40 and 88 both give 13. Zero, negative and too large
// codes give 0, meaning no key.
TEST(InputScancodes, TheOneTableMapsScanCodesToVirtualKeys)
{
    struct sRow {
        int nScan, nVk;
    } rows[] = {
        {4, 'A'}, {29, 'Z'}, {30, '1'}, {39, '0'}, {40, 13}, {41, 27}, {44, 32}, {58, 112}, {69, 123},
        {79, 39}, {80, 37}, {81, 40}, {82, 38}, {88, 13}, {98, 96}, {97, 105}, {137, 220}, {135, 226},
        {225, 160}, {229, 161}, {224, 162}, {0, 0}, {-1, 0}, {511, 0}, {100000, 0},
    };
    for (const sRow& r : rows) EXPECT_EQ(r.nVk, VirtualKeyFromScancode(r.nScan)) << "scan code " << r.nScan;
}

// The shared shift code stays held while at least one side is down: releasing left with right
// still down keeps it. Codes outside 0 to 255 are neither stored nor read.
TEST(InputScancodes, EitherShiftHoldsTheSharedCodeAndBadCodesAreIgnored)
{
    ReleaseAllKeys();
    SetKeyHeld(VK_LSHIFT, true);
    SetKeyHeld(VK_RSHIFT, true);
    SetKeyHeld(VK_LSHIFT, false);
    EXPECT_TRUE(IsKeyHeld(VK_SHIFT));
    SetKeyHeld(VK_RSHIFT, false);
    EXPECT_FALSE(IsKeyHeld(VK_SHIFT));
    SetKeyHeld(-5, true);
    SetKeyHeld(256, true);
    EXPECT_FALSE(IsKeyHeld(-5));
    EXPECT_FALSE(IsKeyHeld(256));
    sJoyReading r;
    EXPECT_FALSE(ReadJoystick(kMaxJoysticks, r));
    EXPECT_FALSE(ReadJoystick(-1, r));
}

// Direction bits are left 1, right 2, up 4 and down 8. The code starts at 5 and moves by 1
// sideways and by 3 vertically, so right and down give 5 + 1 + 3 = 9, and up and left give 5 - 3 -
// 1 = 1.
TEST_F(InputPoll, FixedMapKeyboardDirectionsAndButtons)
{
    struct sCase {
        std::initializer_list<int> keys;
        uint16_t wDir, wButtons;
        int nCode;
    } cases[] = {
        {{}, 0, 0, 5},
        {{VK_LEFT}, 1, 0, 4},
        {{VK_RIGHT, VK_DOWN}, 2 | 8, 0, 9},
        {{VK_UP, VK_LEFT}, 1 | 4, 0, 1},
        {{VK_LEFT, VK_RIGHT}, 3, 0, 5},   // both: the poll's code is neutral
        {{'Z', 'F'}, 0, 1 | 128, 5},
        {{'X', 'C', 'V', 'A', 'S', 'D'}, 0, 2 | 4 | 8 | 16 | 32 | 64, 5},
        {{'Q', 'W'}, 0, 0, 5},
    };
    for (const sCase& c : cases) {
        Hold(c.keys);
        EXPECT_EQ(1, m_In.PollSimple(0, 3, 60));
        EXPECT_EQ(c.wDir, m_In.m_wDir);
        EXPECT_EQ(c.wButtons, m_In.m_wButtons);
        EXPECT_EQ(c.nCode, m_In.m_nDirCode);
    }
    // DirectionCode alone picks left where the poll reports neutral for both keys, so the two must
    // not be swapped for each other.
    EXPECT_EQ(4, DirectionCode(3));   // left wins over right
    EXPECT_EQ(1, DirectionCode(1 | 2 | 4 | 8));
}

TEST_F(InputPoll, JoystickThresholdsAndPrecedenceOverTheKeyboard)
{
    // Each axis is one step inside its limit: right begins at 55535 and up at 10000.
    Stick(0, 55534, 10001);
    Hold({VK_LEFT, 'Z'});
    m_In.PollSimple(0, 3, 60);
    EXPECT_EQ(1, m_In.m_wDir);   // a neutral stick lets the arrows through
    EXPECT_EQ(1, m_In.m_wButtons);

    Stick(0, 55535, 10000, 1u << 2);
    m_In.PollSimple(0, 3, 60);
    EXPECT_EQ(2 | 4, m_In.m_wDir);   // the pushed stick hides the arrow key
    EXPECT_EQ(3, m_In.m_nDirCode);
    EXPECT_EQ(4, m_In.m_wButtons);   // a joystick button hides Z

    // Directions and buttons are decided separately. The stick hides the arrow key here, while Z
    // counts because no joystick button is down.
    Stick(0, 10000, 55535);
    m_In.PollSimple(0, 3, 60);
    EXPECT_EQ(1 | 8, m_In.m_wDir);
    EXPECT_EQ(7, m_In.m_nDirCode);
    EXPECT_EQ(1, m_In.m_wButtons);   // no joystick button: Z counts again
}

// A failed read sets the wait to 2 * 60 = 120 polls. The stick is plugged in right after the
// failure, yet the next 120 polls still use the keyboard; the one after them reads the stick,
// whose left then hides the down key.
TEST_F(InputPoll, FailedJoystickIsRetriedAfterTwiceTheRetryPolls)
{
    Hold({VK_DOWN});
    m_In.PollSimple(0, 3, 60);   // no joystick: fails
    EXPECT_EQ(0, m_In.m_bJoyOk);
    EXPECT_EQ(120, m_In.m_nJoyRetry);
    EXPECT_EQ(8, m_In.m_wDir);   // the keyboard still works
    Stick(0, 0, 32767);
    for (int i = 0; i < 120; ++i) {
        m_In.PollSimple(0, 3, 60);
        ASSERT_EQ(8, m_In.m_wDir) << "poll " << i;
    }
    m_In.PollSimple(0, 3, 60);
    EXPECT_EQ(1, m_In.m_bJoyOk);
    EXPECT_EQ(1, m_In.m_wDir);
}

// m_bUseBindings chooses the poll that works. The other one answers 0 and reports no direction
// although the key is held.
TEST_F(InputPoll, EachPollRefusesUnderTheOtherSetting)
{
    Hold({VK_LEFT});
    EXPECT_EQ(0, m_In.PollConfigured(1, 60));
    EXPECT_EQ(0, m_In.m_wDir);
    g_KeyConfig.m_bUseBindings = 1;
    EXPECT_EQ(0, m_In.PollSimple(0, 3, 60));
    EXPECT_EQ(0, m_In.m_wDir);
    EXPECT_EQ(1, m_In.PollConfigured(1, 60));
    EXPECT_EQ(1, m_In.m_wDir);
}

TEST_F(InputPoll, ConfiguredBindingsReadKeysAndJoystickCodes)
{
    g_KeyConfig.m_bUseBindings = 1;
    g_KeyConfig.m_nJoyCount = 2;
    // Left comes from joystick 1 at x = 0, down from joystick 0 at y = 55535, and up from its
    // untouched default key.
    g_KeyConfig.m_Bindings[0] = {1, kJoyCodeLeft, {0, 0}};    // left: stick of joystick 1
    g_KeyConfig.m_Bindings[3] = {0, kJoyCodeDown, {0, 0}};    // down: stick of joystick 0
    // A plain code is a mask where one matching bit is enough: 0x0003 against the pressed buttons
    // 2 is not zero.
    g_KeyConfig.m_Bindings[4] = {1, 0x0003, {0, 0}};          // button 1: buttons 1 or 2 of joystick 1
    g_KeyConfig.m_Bindings[5] = {5, 0x0001, {0, 0}};          // button 2: joystick 5, not polled
    g_KeyConfig.m_Bindings[6].nCode = 'Q';
    Stick(0, 32767, 55535);
    Stick(1, 0, 32767, 2);
    Stick(5, 0, 0, 1);
    Hold({VK_UP, 'Q', 'Z'});
    EXPECT_EQ(1, m_In.PollConfigured(1, 60));
    EXPECT_EQ(1 | 4 | 8, m_In.m_wDir);
    // Up and down cancel out, leaving 5 - 1 = 4 for left.
    EXPECT_EQ(5 - 1 - 3 + 3, m_In.m_nDirCode);
    EXPECT_EQ(1 | 4, m_In.m_wButtons);

    // Bindings 0 to 5 remain, so Q at index 6 is no longer read and its bit 4 disappears.
    g_KeyConfig.m_nBindingCount = 6;   // buttons 3.. not read
    m_In.PollConfigured(1, 60);
    EXPECT_EQ(1, m_In.m_wButtons);
}

TEST_F(InputPoll, ConfiguredJoysticksAfterAFailureAreNotRead)
{
    g_KeyConfig.m_bUseBindings = 1;
    g_KeyConfig.m_nJoyCount = 2;
    g_KeyConfig.m_Bindings[0] = {1, kJoyCodeLeft, {0, 0}};
    Stick(1, 0, 32767);   // joystick 0 missing: its failure stops joystick 1 too
    m_In.PollConfigured(1, 60);
    EXPECT_EQ(0, m_In.m_wDir);
    // The failure sets 120 as in the fixed poll; 119 shows that one was already counted off within
    // this same poll.
    EXPECT_EQ(119, m_In.m_nJoyRetry);
}

} // namespace
} // namespace tv
