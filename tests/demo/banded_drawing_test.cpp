// The frames of play drawn in bands on the drawing workers against the same frames drawn
// on one thread: the demo's stages played from their start (the first one on the input
// that clears it) and the benchmark's stress stages (hundreds of shooters, thousands of
// shots, the wave over the whole screen, the frame finished in the virtual back buffer),
// every frame as shown byte for byte the same, and the play itself too.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bench_stages/bench_stages.h"
#include "demo/demo_world.h"
#include "platform/gfx/drawing_bands.h"
#include "screens/game_start.h"

namespace tv::test {
namespace {

class BandedDrawing : public cDemoWorld {
protected:
    bool WriteMoreData(std::string& error) override { return bench::WriteStressStages(m_Dir.Path(), error); }
    void TearDown() override
    {
        gfx::SetDrawingBands(0);
        cDemoWorld::TearDown();
    }

    struct sPlayed {
        std::vector<uint64_t> worlds, shown;
    };
    // The stage in free play from its start, the script's frames (or until the stage
    // ends), with the drawing in `bands` bands (every run of sprites among them).
    sPlayed Play(const std::string& stage, const std::string& script, int bands)
    {
        gfx::SetDrawingBands(bands, 0, 0);
        sPlayed out;
        g_SceneManager.m_nCurrent = SCENE_TITLE;
        Frame();
        g_GameType = GAMETYPE_FREE;
        g_GameMode = 2;
        EXPECT_TRUE(LoadStageForFreePlay(stage.c_str(), true)) << stage;
        g_SceneManager.m_nPrevious = SCENE_TITLE;
        g_SceneManager.m_nCurrent = SCENE_PLAY;
        EXPECT_TRUE(RunToPlayState(PLAYSTATE_PLAY, 300)) << stage;
        PlayScript(script, out.worlds, &out.shown);
        return out;
    }
};

TEST_F(BandedDrawing, TheDemoAndStressStagesShowTheBytesOfOneThread)
{
    struct sStage {
        std::string file, script;
    };
    const sStage stages[] = {
        {"data\\stg4\\stage1-1.stg4", DemoStage1Run()},
        {"data\\stg4\\stage1-2.stg4", "R*90 R+1*30 N*30"},
        {"data\\stg4\\stage1-3.stg4", "R*90 R+1*30 N*30"},
        {"data\\stg4\\c01-1.stg4", "R*90 R+1*30 N*30"},
        {bench::kStress2000Stage, "N*90"},
        {bench::kStress8000Stage, "N*40"},
    };
    RunGame([&] {
        for (const sStage& s : stages) {
            const sPlayed one = Play(s.file, s.script, 1);
            const sPlayed banded = Play(s.file, s.script, 4);
            ASSERT_GT(one.shown.size(), 30u) << s.file;
            EXPECT_EQ(one.worlds, banded.worlds) << s.file << ": the play itself";
            ASSERT_EQ(one.shown.size(), banded.shown.size()) << s.file;
            for (size_t f = 0; f < one.shown.size(); ++f)
                ASSERT_EQ(one.shown[f], banded.shown[f]) << s.file << ": frame " << f << " of " << one.shown.size();
        }
    });
}

} // namespace
} // namespace tv::test
