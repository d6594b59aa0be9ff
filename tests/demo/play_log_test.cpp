// The play log, a tool for comparing two builds of the program frame by frame: with
// TV_PLAY_LOG naming a file, the demo's stages (the first on the input that clears it,
// and once more with blocks shown by chance), the benchmark's stress stages and small
// growing stages (contact, solid, clash) are played in free play from their start on
// each back end, each from two seeds (a stage takes its seed from the program's clock,
// a virtual one here), and every frame's world state hash and the hash of the frame as
// shown go to the file, one line a frame, then the sounds asked for over the run. Two
// builds that play alike write the same file:
//
//   TV_PLAY_LOG=/tmp/new.log build/tests/tests_demo --gtest_filter='*PlayLog*'
//   (the same with the other build's tests_demo into /tmp/old.log), then cmp the two.
//
// Without TV_PLAY_LOG the test is skipped.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/clock.h"
#include "bench_stages/bench_stages.h"
#include "demo/demo_world.h"
#include "screens/game_start.h"

namespace tv::test {
namespace {

constexpr const char* kContactStage = "data\\stg4\\contact-250.stg4";
constexpr const char* kSolidStage = "data\\stg4\\solid-250.stg4";
constexpr const char* kClashStage = "data\\stg4\\clash-250.stg4";
constexpr const char* kChanceStage = "data\\stg4\\chance.stg4";

// The demo's first stage with a row of clouds shown by chance: their condition compares
// common variable 0 (always 0) with a random 0 or 1, so every drawn frame draws random
// numbers and the seed shows in the picture.
bool WriteChanceStage(std::string& error)
{
    cStageData stage;
    if (!stage.LoadFromFile(demo::kDemoStageFiles[0])) {
        error = "cannot read " + demo::kDemoStageFiles[0];
        return false;
    }
    AddCloudsShownByChance(stage);
    if (stage.SaveToFile(std::string(kChanceStage) + "_000")) return true;
    error = std::string("cannot write ") + kChanceStage;
    return false;
}

class PlayLog : public cDemoWorld, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override
    {
        m_bRenderBackEnd = GetParam();
        if (!std::getenv("TV_PLAY_LOG")) GTEST_SKIP() << "TV_PLAY_LOG names no file";
        cDemoWorld::SetUp();
        SetClock(&m_Clock);
    }
    void TearDown() override
    {
        SetClock(nullptr);
        cDemoWorld::TearDown();
    }
    bool WriteMoreData(std::string& error) override
    {
        const auto& root = m_Dir.Path();
        return bench::WriteStressStages(root, error) && bench::WriteContactStage(root, kContactStage, 250, error) &&
               bench::WriteSolidStage(root, kSolidStage, 250, error) &&
               bench::WriteClashStage(root, kClashStage, 250, error) && WriteChanceStage(error);
    }
    cVirtualClock m_Clock{5000};
};

TEST_P(PlayLog, EveryFramesWorldAndPictureOfEveryStage)
{
    struct sStage {
        std::string file, script;
    };
    const sStage stages[] = {
        {"data\\stg4\\stage1-1.stg4", DemoStage1Run()},
        {kChanceStage, DemoStage1Run()},
        {"data\\stg4\\stage1-2.stg4", "R*90 R+1*30 N*30 L+2*40 R+1*60"},
        {"data\\stg4\\stage1-3.stg4", "R*90 R+1*30 N*30 L+2*40 R+1*60"},
        {"data\\stg4\\c01-1.stg4", "R*90 R+1*30 N*30 L+2*40 R+1*60"},
        {bench::kStress2000Stage, "N*120"},
        {bench::kStress8000Stage, "N*60"},
        {kContactStage, "N*60"},
        {kSolidStage, "N*60"},
        {kClashStage, "N*120"},
    };
    const char* path = std::getenv("TV_PLAY_LOG");
    const std::string backEnd = GetParam() ? "render" : "blit";
    // Both back ends append to the one file, the render back end's run first.
    FILE* out = std::fopen(path, GetParam() ? "w" : "a");
    ASSERT_NE(out, nullptr) << path;
    RunGame([&] {
        for (const uint64_t seedTime : {5000ull, 987654321ull}) {
            for (const sStage& s : stages) {
                m_Clock.Set(seedTime);
                g_SceneManager.m_nCurrent = SCENE_TITLE;
                Frame();
                g_GameType = GAMETYPE_FREE;
                g_GameMode = 2;
                ASSERT_TRUE(LoadStageForFreePlay(s.file.c_str(), true)) << s.file;
                g_SceneManager.m_nPrevious = SCENE_TITLE;
                g_SceneManager.m_nCurrent = SCENE_PLAY;
                ASSERT_TRUE(RunToPlayState(PLAYSTATE_PLAY, 300)) << s.file;
                std::vector<uint64_t> worlds, shown;
                PlayScript(s.script, worlds, &shown);
                EXPECT_GT(worlds.size(), 30u) << s.file;
                for (size_t f = 0; f < worlds.size(); ++f)
                    std::fprintf(out, "%s %s seed %u frame %zu world %016llx shown %016llx\n", backEnd.c_str(),
                                 s.file.c_str(), Play() ? Play()->m_nSeed : 0u, f,
                                 static_cast<unsigned long long>(worlds[f]),
                                 static_cast<unsigned long long>(f < shown.size() ? shown[f] : 0));
            }
        }
    });
    // The sounds are asked for through the window thread, which this thread serves.
    std::fprintf(out, "%s sounds", backEnd.c_str());
    for (int n : TakeSounds()) std::fprintf(out, " %d", n);
    std::fprintf(out, "\n");
    std::fclose(out);
}

INSTANTIATE_TEST_SUITE_P(BothBackEnds, PlayLog, ::testing::Values(1, 0),
                         [](const auto& info) { return info.param ? "Render" : "Blit"; });

} // namespace
} // namespace tv::test
