// An end met while a stage plays names where: the stage's file and the character whose
// flow ran into it, next to the list and the entry, in the box and the report log.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "base/sjis.h"
#include "flow/flow_test_util.h"
#include "flow/status_ops.h"
#include "kernel/close_request.h"
#include "kernel/run_end.h"
#include "play/flow_state.h"
#include "shell/services.h"
#include "support/logged_fixture.h"
#include "support/world/test_world.h"

namespace tv::test {
namespace {

class EndPlaceTest : public cLoggedGameRootFixture {
protected:
    void TearDown() override
    {
        SetEndPlaceProvider(nullptr);
        cLoggedGameRootFixture::TearDown();
    }
    // The box of a stage whose guard sets variable `index` of list `kind` (0 the common
    // variables, 1 the stage's) to 4 in its first frame, played on a thread of its own, as
    // the game thread plays in the program.
    std::string BoxOfAGuardSettingVariable(int kind, int index)
    {
        cTestWorld t;
        t.Stage().m_strPath = "data\\stg4\\castle.stg4_870";
        t.Build();
        t.AddHero(cTestWorld::CharaDef(), 2, 9);
        cCharaDef guard = cTestWorld::CharaDef();
        guard.m_strName = "見張り";
        cFlowCommand set = Cmd(22);
        set.m_vParams = {1, kind, index, 0, 0, STATUSOP_SET, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        guard.m_vFlows = {Flow(TRIGGER_ALWAYS, {set})};
        t.AddChara(guard, 5, 9);
        SetEndPlaceProvider(PlayPlace);
        std::thread game([&] { t.RunFrames(1); });
        game.join();
        EXPECT_TRUE(IsFatalCloseRequested());
        return m_pBoxes->Count() == 1 ? m_pBoxes->Texts()[0] : std::string();
    }
};

TEST_F(EndPlaceTest, AnEndMetInPlayNamesTheStageAndTheCharacter)
{
    // The stage has 1000 variables.
    const std::string box = BoxOfAGuardSettingVariable(1, 5000);
    EXPECT_NE(std::string::npos, box.find("The game refers to stage variable 5000, which does not exist.\n"
                                          "ステージ (stage): data\\stg4\\castle.stg4_870\n"
                                          "キャラクター (character): 見張り"))
        << SjisToUtf8Lossy(box);
    EXPECT_NE(std::string::npos, Report().find(SjisToUtf8Lossy("キャラクター (character): 見張り"))) << Report();
    // The UI thread serves requests while play runs: it names no place.
    EXPECT_EQ("", PlayPlace());
}

// The common variables are named as the author knows them, as in a code command's
// expression.
TEST_F(EndPlaceTest, ACommonVariableOutOfItsListIsNamedAsOne)
{
    const std::string box = BoxOfAGuardSettingVariable(0, 5000);
    EXPECT_NE(std::string::npos, box.find("The game refers to common variable 5000, which does not exist.\n"))
        << SjisToUtf8Lossy(box);
}

// An expression refused in play says where as an end does, and play goes on. Met every
// frame, its box comes once a run for each place, also when its text carries a value
// that changes from frame to frame.
TEST_F(EndPlaceTest, AnExpressionErrorNamesThePlaceOnceForEach)
{
    cTestWorld t;
    t.Stage().m_strPath = "data\\stg4\\castle.stg4_870";
    t.Build();
    t.AddHero(cTestWorld::CharaDef(), 2, 9);
    cFlowCommand code = Cmd(37);
    code.m_strText = "S1 = rand(1,1000) / 0";
    for (const char* name : {"見張り", "門番"}) {
        cCharaDef guard = cTestWorld::CharaDef();
        guard.m_strName = name;
        guard.m_vFlows = {Flow(TRIGGER_ALWAYS, {code})};
        t.AddChara(guard, 5, 9);
    }
    SetEndPlaceProvider(PlayPlace);
    std::thread game([&] { t.RunFrames(5); });
    game.join();
    EXPECT_FALSE(IsCloseRequested());
    ASSERT_EQ(2u, m_pBoxes->Count());
    for (size_t i = 0; i < 2; ++i) {
        const std::string box = m_pBoxes->Texts()[i];
        EXPECT_EQ(0u, box.find("0除算が行われました！(S1 = ")) << SjisToUtf8Lossy(box);
        EXPECT_NE(std::string::npos, box.find(" / 0)\n"
                                              "ステージ (stage): data\\stg4\\castle.stg4_870\n"
                                              "キャラクター (character): "))
            << SjisToUtf8Lossy(box);
        EXPECT_NE(std::string::npos, box.find(std::string(i == 0 ? "見張り" : "門番") +
                                              "\n式 (expression): \"S1 = rand(1,1000) / 0\""))
            << SjisToUtf8Lossy(box);
    }
}

} // namespace
} // namespace tv::test
