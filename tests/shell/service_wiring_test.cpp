/*
 * Checks that the shell's service slots are joined to their providers by ConnectServices and that
 * requests fail quietly after DisconnectServices. The connections are process-wide, so the fixture
 * resets the UI services before a test and joins the test world again afterwards; the tests
 * connect or disconnect by themselves in between. A second fixture, with a report log, checks the
 * note written for a missing service.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "graphics/dd_ddraw_present.h"
#include "base/window_messages.h"
#include "records/command_limits.h"
#include "records/database.h"
#include "scene_fixture.h"
#include "screens/save_data.h"
#include "shell/services.h"
#include "shell/wnd_proc.h"
#include "sound_input/bgm_ports.h"
#include "support/logged_fixture.h"
#include "support/test_world.h"

namespace tv {
namespace {

class ServiceWiring : public test::cShellFixture {
protected:
    void SetUp() override
    {
        cShellFixture::SetUp();
        ResetUiServicesForTest();
    }
    void TearDown() override
    {
        // What the test connected is dropped first, so the next test does not inherit real
        // providers.
        DisconnectServices();
        ConnectTestWorld();
        cShellFixture::TearDown();
    }
    static std::set<std::string> Unconnected()
    {
        std::set<std::string> names;
        for (const sServiceSlot& slot : ServiceSlots())
            if (!slot.bConnected) names.insert(slot.strName);
        return names;
    }
};

// Providers that do not exist yet; each leaves this list when it is connected.
const std::set<std::string> kPending = {};

TEST_F(ServiceWiring, TheCompositionRootConnectsEverySlotWhoseProviderExists)
{
    ConnectServices();
    // Comparing whole sets fails both ways: on an unlisted slot left open and on a listed name
    // that is now connected.
    EXPECT_EQ(kPending, Unconnected());
}

TEST_F(ServiceWiring, ConnectedServicesReachTheirProviders)
{
    g_Database.m_SoundList.resize(3);
    ConnectServices();
    ASSERT_NE(nullptr, GetCommandLimits());
    EXPECT_EQ(3u, GetCommandLimits()->DatabaseCount(DbList::Sound));
    ASSERT_NE(nullptr, DDStageFrameRateSource());
    EXPECT_EQ(0, DDStageFrameRateSource()->StageFrameRate()) << "no play screen exists";
    g_SaveData.m_nStageBgm = 0;
    // Written through the service and read from g_SaveData, so both must be the same storage.
    StageBgmFields().m_nStageBgm = 5;
    EXPECT_EQ(5, g_SaveData.m_nStageBgm);
    g_SaveData.m_nStageBgm = 0;
    g_Database.SetDefaults();
}

class UnconnectedNote : public test::cLoggedGameRootFixture {};

TEST_F(UnconnectedNote, OneReportLineNamesTheServiceTheFirstTime)
{
    std::atomic<bool> flag{false};
    LogUnconnectedOnce(flag, "sound service (no sound is played)");
    // The flag set by the first call silences this one; a second line would break the exact
    // comparison below.
    LogUnconnectedOnce(flag, "sound service (no sound is played)");
    EXPECT_EQ("Not connected: sound service (no sound is played)\n", Report());
    EXPECT_TRUE(m_pBoxes->Boxes().empty());
}

TEST_F(ServiceWiring, UnconnectedServicesAnswerFailure)
{
    DisconnectServices();
    // Preset to 1, so the 0 below must come from the message handler.
    g_DialogResult = 1;
    ServePrivateMessage(WMU_OPENSTAGE, 0, 0);
    EXPECT_EQ(0, g_DialogResult.load());
    EXPECT_FALSE(IsFatalCloseRequested());
    // The stage music kept while no store is connected never reaches the save data.
    g_SaveData.m_nStageBgm = 0;
    StageBgmFields().m_nStageBgm = 9;
    EXPECT_EQ(0, g_SaveData.m_nStageBgm);
}

} // namespace
} // namespace tv
