/*
 * Exercises LoadStageFile with stage files written into the test's game root. Loads run on thLoad
 * while the calling thread waits and dispatches messages. The results land in globals: the whole
 * stage in g_PlayStage, the stage without palettes and placements in g_LoadedStage, the hero in
 * g_LoadedHeroDef. The tests read these, the recorded message boxes and the close request to tell
 * success from the kinds of failure. The globals outlive a test, so the fixture resets them in
 * TearDown.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <filesystem>

#include "base/host_path.h"
#include "base/thread_context.h"
#include "base/window_messages.h"
#include "records/record_test_util.h"
#include "records/stage_file.h"
#include "records/stage_test_util.h"
#include "kernel/close_request.h"
#include "kernel/thread.h"
#include "support/logged_fixture.h"

namespace tv::test {
namespace {

constexpr uint32_t kPing = WM_USER + 77;

class StageFileTest : public cLoggedGameRootFixture {
protected:
    void SetUp() override
    {
        cLoggedGameRootFixture::SetUp();
        SetErrorLog(1, "EC_Game.txt");
        ResetUiContextForTest();
    }
    void TearDown() override
    {
        // The hook holds references to locals of the test body, which are gone by now, so it must
        // not stay installed.
        SetStageWorkerHookForTest(nullptr);
        thLoad.Exit();
        ResetUiContextForTest();
        SetStagePalette({});
        // Tests that expect an empty g_PlayStage after a failed load rely on this reset, since an
        // earlier test may have filled it.
        g_PlayStage = cStageData();
        g_LoadedStage = cStageData();
        g_LoadedHeroDef = cCharaDef();
        cLoggedGameRootFixture::TearDown();
    }

    void WriteStage(const std::string& hostPath, const Bytes& bytes)
    {
        m_Dir.WriteFile(hostPath, ToString(bytes));
        // The path cache isn't told about files written here, so what it remembers from before the
        // write is dropped.
        InvalidatePathCache();
    }
    // Entry 1 of the sample's characters is the hero. Its maximum HP serves as a mark: after a
    // load, g_LoadedHeroDef.m_nMaxHp tells which file was read.
    static Bytes SampleWithHeroHp(int32_t hp, uint32_t version = g_DataVersion)
    {
        cStageData stage = SampleStage();
        stage.m_Charas[1].m_nMaxHp = hp;
        return WriteAtVersion(stage, version);
    }
    bool Load(const std::string& path, bool newest = false)
    {
        return LoadStageFile(path, newest, &g_LoadedStage, &g_LoadedHeroDef);
    }
    std::vector<std::string> BoxTexts() const
    {
        std::vector<std::string> texts;
        for (const auto& box : m_pBoxes->Boxes()) texts.push_back(box.m_strText);
        return texts;
    }
};

TEST_F(StageFileTest, LoadsOnThLoadWhileTheCallerDispatches)
{
    const Bytes bytes = SampleWithHeroHp(25);
    WriteStage("data/stg4/a.stg4", bytes);

    // The worker waits for a message it posted to the caller, so the load only ends
    // in time when the caller dispatches while it waits.
    std::atomic<int> dispatched{0};
    std::atomic<bool> sawDispatch{false};
    SetUiHandler([&](uint32_t message, uintptr_t, intptr_t) -> intptr_t {
        if (message == kPing) dispatched = 1;
        return 0;
    });
    SetStageWorkerHookForTest([&] {
        PostToUi(kPing, 0, 0);
        // If the caller merely blocked, the handler would not run, dispatched would stay 0 and
        // this wait would end with false.
        sawDispatch = WaitFlagOrStop(dispatched, 3000);
    });

    ASSERT_TRUE(Load(m_Dir / "data/stg4/a.stg4"));
    EXPECT_TRUE(sawDispatch);
    EXPECT_EQ(0u, m_pBoxes->Count());

    // The path went in as a full host path with forward slashes; it is kept relative to the game
    // root, with backslashes.
    EXPECT_EQ("data\\stg4\\a.stg4", g_PlayStage.m_strPath);
    EXPECT_EQ(1, g_PlayStage.m_bLoaded);
    EXPECT_EQ(0, g_PlayStage.m_bFindNewest);
    // Writing the stage back must give the file's own bytes, which checks the saved fields without
    // naming them one by one.
    EXPECT_EQ(bytes, WriteAtCurrent(g_PlayStage));
    EXPECT_EQ(3u, PaletteBlockCount(PALETTE_STAGE));

    // The settings stage: everything but palettes and placements.
    EXPECT_EQ(300, g_LoadedStage.m_nTimeLimit);
    EXPECT_EQ("ステージ1", g_LoadedStage.m_strStageText);
    EXPECT_EQ(2u, g_LoadedStage.m_Backgrounds.size());
    EXPECT_EQ(kStageVarCount, g_LoadedStage.m_VarNames.size());
    EXPECT_EQ(g_PlayStage.m_ResultLines, g_LoadedStage.m_ResultLines);
    EXPECT_EQ(5, g_LoadedStage.m_OutShotOther.m_nOutLeft);
    EXPECT_TRUE(g_LoadedStage.m_PaletteBlocks.empty() && g_LoadedStage.m_PaletteCharas.empty() &&
                g_LoadedStage.m_PaletteItems.empty());
    EXPECT_TRUE(g_LoadedStage.m_Blocks.empty() && g_LoadedStage.m_Charas.empty() &&
                g_LoadedStage.m_Items.empty());
    EXPECT_EQ(2u, g_PlayStage.m_Charas.size());

    EXPECT_EQ(25, g_LoadedHeroDef.m_nMaxHp);
    EXPECT_EQ(12, g_LoadedHeroDef.m_wY);
}

TEST_F(StageFileTest, NewestNumberedVersionIsRead)
{
    WriteStage("data/stg4/w.stg4", SampleWithHeroHp(1));
    WriteStage("data/stg4/w.stg4_007", SampleWithHeroHp(7));
    WriteStage("data/stg4/w.stg4_123", SampleWithHeroHp(123));
    // The suffix is compared as a number: 123 beats 99, although as text 99 would sort after 123.
    WriteStage("data/stg4/w.stg4_99", SampleWithHeroHp(99));

    ASSERT_TRUE(Load("data\\stg4\\w.stg4", true));
    EXPECT_EQ(123, g_LoadedHeroDef.m_nMaxHp);
    EXPECT_EQ("data\\stg4\\w.stg4_123", g_PlayStage.m_strPath);
    EXPECT_EQ(1, g_PlayStage.m_bFindNewest);

    // Only the unnumbered file: nothing to read, and nothing said.
    WriteStage("data/stg4/solo.stg4", SampleWithHeroHp(5));
    EXPECT_FALSE(Load("data\\stg4\\solo.stg4", true));
    EXPECT_EQ(0u, m_pBoxes->Count());
    // 123 is still the hero of the previous load, so a search that finds nothing leaves the
    // outputs alone.
    EXPECT_EQ(123, g_LoadedHeroDef.m_nMaxHp);
}

TEST_F(StageFileTest, TrailerIsCheckedFrom174)
{
    struct Case {
        uint32_t version;
        bool loads;
    };
    // A 173 file already ends in the trailer word but loads even when that word is wrong; at 174
    // the same damage is refused. The 172 file is written unaltered.
    for (const Case c : {Case{172, true}, Case{173, true}, Case{174, false}}) {
        SCOPED_TRACE(c.version);
        ResetCloseRequestsForTest();
        m_pBoxes->Clear();
        Bytes bytes = SampleWithHeroHp(static_cast<int32_t>(c.version), c.version);
        if (c.version >= 173) bytes[bytes.size() - 4] ^= 0x01;   // a wrong trailer word
        WriteStage("data/stg4/t.stg4", bytes);
        EXPECT_EQ(c.loads, Load("data\\stg4\\t.stg4"));
        EXPECT_EQ(c.loads, !IsCloseRequested());
        if (!c.loads) {
            EXPECT_THAT(BoxTexts(), testing::ElementsAre("ステージファイル data\\stg4\\t.stg4 が破損しています！"));
        }
    }
    // A correct trailer at 174 passes.
    WriteStage("data/stg4/t.stg4", SampleWithHeroHp(174, 174));
    EXPECT_TRUE(Load("data\\stg4\\t.stg4"));
    EXPECT_EQ(174, g_LoadedHeroDef.m_nMaxHp);
}

TEST_F(StageFileTest, FailedLoadsLeaveTheStagesAsTheyWere)
{
    WriteStage("data/stg4/good.stg4", SampleWithHeroHp(25));
    ASSERT_TRUE(Load("data\\stg4\\good.stg4"));

    const std::string readFail = "ステージファイル data\\stg4\\bad.stg4 の読み込みに失敗しました！";
    const std::string damaged = "ステージファイル data\\stg4\\bad.stg4 が破損しています！";
    const std::string noHero = "主人公が配置されていないのでプレイできません！";

    Bytes newer = SampleWithHeroHp(1);
    const uint32_t v871 = 871;
    // The version is the first word of the file, and 871 is one above the current version.
    std::memcpy(newer.data(), &v871, 4);
    Bytes cut = SampleWithHeroHp(1);
    cut.resize(cut.size() / 2);
    Bytes hostile = SampleWithHeroHp(1);   // the result-line count lies; the trailer is intact
    cStageData sample = SampleStage();
    cRecordWriter head;
    // The size of the body saved on its own serves as the offset of the count to overwrite, so it
    // follows changes in the body's layout.
    sample.SaveBody(head);
    const uint32_t huge = 0xFFFFFFF0u;
    std::memcpy(hostile.data() + head.Size(), &huge, 4);
    cStageData heroless = SampleStage();
    heroless.m_Charas[1].m_wGraphicIndex = 0;   // a player without a graphic is no hero
    const Bytes noHeroBytes = WriteAtCurrent(heroless);

    struct Case {
        const char* name;
        const Bytes* bytes;   // null: no file
        std::string box;
        bool closes;
    };
    // The two kinds of outcome differ in the last column: a failed read only shows its box, while
    // a damaged file or one without a hero also requests the close.
    const Case cases[] = {
        {"missing", nullptr, readFail, false},
        {"newer", &newer, readFail, false},
        {"truncated", &cut, damaged, true},
        {"hostile count", &hostile, readFail, false},
        {"no hero", &noHeroBytes, noHero, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetCloseRequestsForTest();
        m_pBoxes->Clear();
        std::filesystem::remove(m_Dir / "data/stg4/bad.stg4");
        if (c.bytes) WriteStage("data/stg4/bad.stg4", *c.bytes);
        // The missing case needs this too, because WriteStage doesn't run after the file is
        // removed.
        InvalidatePathCache();
        EXPECT_FALSE(Load("data\\stg4\\bad.stg4"));
        EXPECT_THAT(BoxTexts(), testing::ElementsAre(c.box));
        EXPECT_EQ(c.closes, IsCloseRequested());

        EXPECT_EQ("data\\stg4\\good.stg4", g_PlayStage.m_strPath);
        EXPECT_EQ(2u, g_PlayStage.m_Charas.size());
        EXPECT_EQ(25, g_PlayStage.m_Charas[1].m_nMaxHp);
        EXPECT_EQ(300, g_LoadedStage.m_nTimeLimit);
        EXPECT_TRUE(g_LoadedStage.m_Charas.empty());
        EXPECT_EQ(25, g_LoadedHeroDef.m_nMaxHp);
    }
}

TEST_F(StageFileTest, QuitWhileWaitingGivesUp)
{
    WriteStage("data/stg4/a.stg4", SampleWithHeroHp(9));
    // The quit is already queued when the load begins, so the caller meets it while waiting for
    // thLoad.
    PostQuitToCurrent(0);
    EXPECT_FALSE(Load("data\\stg4\\a.stg4"));
    EXPECT_THAT(m_Dir.ReadFile("EC_Game.txt"), testing::HasSubstr("msg.message == WM_QUIT\n"));
    EXPECT_EQ(0u, m_pBoxes->Count());
    EXPECT_TRUE(g_PlayStage.m_Charas.empty());
    EXPECT_FALSE(thLoad.HasHandle());
}

TEST_F(StageFileTest, StopOfTheCallerEndsTheWait)
{
    WriteStage("data/stg4/a.stg4", SampleWithHeroHp(9));
    std::atomic<int> entered{0};
    std::atomic<int> never{0};
    SetStageWorkerHookForTest([&] {
        entered = 1;
        WaitFlagOrStop(never, 3000);   // a read that takes long; ends on thLoad's stop
    });

    std::atomic<int> result{-1};
    // The load gets a thread of its own so that the test can go on and request a stop through that
    // thread's context.
    cThread caller;
    ASSERT_EQ(1, caller.Start([&] {
        result = Load("data\\stg4\\a.stg4") ? 1 : 0;
        return 0u;
    }));
    // Stopping only once the worker is inside the hook makes sure that the caller's load is under
    // way.
    ASSERT_TRUE(WaitUntilOrStop([&] { return entered.load() != 0; }, 3000));
    caller.Context()->RequestStop();
    // This limit is shorter than the hook's 3000, so a result in time shows that the stop reached
    // thLoad and the hook didn't simply run out.
    ASSERT_TRUE(WaitUntilOrStop([&] { return result.load() != -1; }, 2500));
    caller.Exit();

    EXPECT_EQ(0, result.load());
    EXPECT_EQ(0u, m_pBoxes->Count());
    EXPECT_TRUE(g_PlayStage.m_Charas.empty());
    EXPECT_FALSE(thLoad.HasHandle());
}

} // namespace
} // namespace tv::test
