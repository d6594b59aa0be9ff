// The picture command: keyed pictures replaced in place or erased, the surface and
// descriptor lists kept in step with the pictures (also when a file fails to load),
// the waits of pictures that stop the game, pictures on characters and odd sizes.
#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "flow/command_table.h"
#include "flow/flow_test_util.h"
#include "flow/screen_sound_commands.h"
#include "play/display_objects.h"
#include "play/play_draw_fixture.h"
#include "play/play_screen.h"
#include "base/sjis.h"
#include "play/stage_world.h"
#include "records/database.h"
#include "kernel/close_request.h"
#include "kernel/int32.h"
#include "support/world/test_world.h"

namespace tv::test {
namespace {

struct WaitCall {
    int kind, button, frames, noMinimum;
    size_t pictures;   // pictures standing while the loop ran
    bool operator==(const WaitCall&) const = default;
};

// One shown picture as the three lists hold it.
struct Shown {
    int nPicture;
    std::string strFile;   // the descriptor's
    int nSurfaceW;         // the surface's
    int nKey;              // -1 unkeyed
    bool operator==(const Shown&) const = default;
};

// What a picture command sets; the rest of the 15 parameters are 0.
struct PicArgs {
    int nPicture = 1;
    int nKey = -1;         // -1: not keyed
    int nKind = 0;
    int nCellX = 0, nCellY = 0, nOffX = 0, nOffY = 0;
    int nPercent = 100;
    int nLife = 1;         // until the stage ends
    int nTime = 0;         // tenths
    int bStop = 0;
    int bOneFrame = 0;
};

class PictureCommandTest : public cPlayDrawFixture {
protected:
    void SetUp() override
    {
        cPlayDrawFixture::SetUp();
        ASSERT_TRUE(BackEnd() ? Start(1, 32) : Start(0, 16));
        const std::string a = WritePicture("a.bmp", Picture(20, 10, [](int x, int y) {
            return (x + y) % 2 ? 0xFF8000u : 0x2040C0u;
        }));
        const std::string b = WritePicture("b.bmp", Picture(12, 6, [](int, int) { return 0x30C030u; }));
        std::vector<cPictureDef>& defs = m_T.Database().m_PictureList;
        defs.resize(5);
        defs[1].m_strFile = a;
        defs[2].m_strFile = b;
        defs[3].m_strFile = a;   // another picture of the same file
        defs[4].m_strFile = "bmp\\missing.bmp";
        cStageWorld& w = m_T.Build();
        cCharaDef hero = cTestWorld::CharaDef();
        hero.m_byKind = 0;
        m_pHero = &m_T.AddHero(hero, 2, 10);
        m_pChara = &m_T.AddChara(cTestWorld::CharaDef(), 5, 10);
        w.m_RunWait = [this, &w](int kind, int button, int frames, int noMinimum) {
            m_Waits.push_back({kind, button, frames, noMinimum, w.m_Pictures.size()});
            if (m_OnWait) m_OnWait(w);
            return 1;
        };
    }
    void TearDown() override
    {
        EXPECT_EQ(m_bCloseExpected, IsCloseRequested());
        ClearPictures(m_T.World());
        cPlayDrawFixture::TearDown();
    }
    // 0 the blit device, 1 the render device.
    virtual int BackEnd() const { return 0; }
    static cFlowCommand Command(const PicArgs& a, int kind = 0)
    {
        cFlowCommand c = Cmd(kind ? 17 : 32, 0, false, kind);
        c.m_vParams = {a.nPicture, a.nKind, a.nCellX, a.nCellY, a.nOffX, a.nOffY, 0, a.nPercent, a.nLife, a.nTime,
                       a.bStop, 0, a.nKey >= 0 ? 1 : 0, a.nKey >= 0 ? a.nKey : 0, a.bOneFrame};
        return c;
    }
    // As a character's flow runs it (kind 0) or as an item's command list does (kind 1).
    void Show(const PicArgs& a, int kind = 0)
    {
        cFlowCommand c = Command(a, kind);
        if (kind) {
            FlowCommandTable[17](*m_pChara, c);
            return;
        }
        cStageWorld& w = m_T.World();
        cCurrentGuard guard(w);
        w.m_Cur.m_pCurChara = m_pChara;
        cCommandState s;
        s.m_pCmd = &c;
        RunCommand(*m_pChara, s);
    }
    std::vector<Shown> Pictures()
    {
        cStageWorld& w = m_T.World();
        std::vector<Shown> out;
        EXPECT_EQ(w.m_Pictures.size(), w.m_Screen.m_PictureSurfaces.size()) << "surfaces in step";
        EXPECT_EQ(w.m_Pictures.size(), w.m_Screen.m_PictureInfos.size()) << "descriptors in step";
        auto sd = w.m_Screen.m_PictureSurfaces.begin();
        auto info = w.m_Screen.m_PictureInfos.begin();
        for (const cPictureObj& p : w.m_Pictures) {
            if (sd == w.m_Screen.m_PictureSurfaces.end() || info == w.m_Screen.m_PictureInfos.end()) break;
            out.push_back({p.m_nPicture, info->szFileName, sd->nWidth, p.m_nValue1 ? p.m_nValue2 : -1});
            ++sd;
            ++info;
        }
        return out;
    }
    cStageWorld& W() { return m_T.World(); }

    cTestWorld m_T;
    cHero* m_pHero = nullptr;
    cChara* m_pChara = nullptr;
    std::vector<WaitCall> m_Waits;
    std::function<void(cStageWorld&)> m_OnWait;
    bool m_bCloseExpected = false;
};

TEST_F(PictureCommandTest, KeyedPicturesAreReplacedInPlaceAndErased)
{
    Show({.nPicture = 1, .nKey = 5});
    Show({.nPicture = 2, .nKey = 6}, 1);   // an item's command
    Show({.nPicture = 1});
    EXPECT_EQ(Pictures(), (std::vector<Shown>{{1, "bmp\\a.bmp", 20, 5}, {2, "bmp\\b.bmp", 12, 6},
                                              {1, "bmp\\a.bmp", 20, -1}}));
    const DDSURFACEDATA* surface = &W().m_Screen.m_PictureSurfaces.front();
    const int32_t id = W().m_Pictures.front().m_nObjectId;

    // The same file: the surface stays, the picture is made anew in its place.
    Show({.nPicture = 3, .nKey = 5, .nPercent = 150});
    EXPECT_EQ(surface, &W().m_Screen.m_PictureSurfaces.front());
    EXPECT_NE(id, W().m_Pictures.front().m_nObjectId);
    EXPECT_EQ(30, W().m_Pictures.front().m_nW);
    EXPECT_EQ(Pictures(), (std::vector<Shown>{{3, "bmp\\a.bmp", 20, 5}, {2, "bmp\\b.bmp", 12, 6},
                                              {1, "bmp\\a.bmp", 20, -1}}));
    // Another file: loaded at the same position.
    Show({.nPicture = 2, .nKey = 5});
    EXPECT_EQ(Pictures(), (std::vector<Shown>{{2, "bmp\\b.bmp", 12, 5}, {2, "bmp\\b.bmp", 12, 6},
                                              {1, "bmp\\a.bmp", 20, -1}}));
    // Picture 0 with a key erases that picture only; with a key not shown, nothing.
    Show({.nPicture = 0, .nKey = 6});
    Show({.nPicture = 0, .nKey = 9});
    EXPECT_EQ(Pictures(), (std::vector<Shown>{{2, "bmp\\b.bmp", 12, 5}, {1, "bmp\\a.bmp", 20, -1}}));
    // Picture 0 without a key erases all.
    Show({.nPicture = 0});
    EXPECT_TRUE(Pictures().empty());
    EXPECT_TRUE(m_Waits.empty());
}

TEST_F(PictureCommandTest, WaitingPicturesStopTheGameWithTheirOwnWaitAndGoByIdentity)
{
    const Shown x{2, "bmp\\b.bmp", 12, -1}, k{1, "bmp\\a.bmp", 20, 7}, y{1, "bmp\\a.bmp", 20, -1};
    struct Case {
        PicArgs args;
        bool bEraseFirst;   // the loop's drawing ends the first picture meanwhile
        WaitCall wait;
        std::vector<Shown> after;
    };
    const Case cases[] = {
        {{.nLife = 0, .bStop = 1}, false, {3, 1, 0, 0, 4}, {x, k, y}},   // until the button
        {{.nLife = 2, .nTime = 4, .bStop = 1}, false, {3, 0, 24, 0, 4}, {x, k, y}},
        {{.nLife = 2, .nTime = 4, .bStop = 1, .bOneFrame = 1}, false, {3, 0, 1, 0, 4}, {x, k, y}},
        {{.nLife = 1, .bStop = 1}, false, {kKeepWaitRequest, 0, 0, 0, 4}, {x, k, y}},   // the last wait request
        {{.nLife = 0, .bStop = 1}, true, {3, 1, 0, 0, 4}, {k, y}},
        // Replacing the keyed one at its place: afterwards that picture goes, not
        // whatever stands at its old position.
        {{.nPicture = 3, .nKey = 7, .nLife = 0, .bStop = 1}, false, {3, 1, 0, 0, 3}, {x, y}},
        {{.nPicture = 3, .nKey = 7, .nLife = 0, .bStop = 1}, true, {3, 1, 0, 0, 3}, {y}},
    };
    for (const Case& c : cases) {
        Show({.nPicture = 0});
        Show({.nPicture = 2});
        Show({.nPicture = 1, .nKey = 7});
        Show({.nPicture = 1});
        m_Waits.clear();
        m_OnWait = nullptr;
        if (c.bEraseFirst) {
            m_OnWait = [](cStageWorld& w) {
                DDReleaseSurface(&w.m_Screen.m_PictureSurfaces.front());
                w.m_Screen.m_PictureSurfaces.pop_front();
                w.m_Screen.m_PictureInfos.pop_front();
                w.m_Pictures.pop_front();
            };
        }
        Show(c.args);
        EXPECT_EQ(m_Waits, std::vector<WaitCall>{c.wait}) << c.args.nLife << " " << c.args.nKey;
        EXPECT_EQ(Pictures(), c.after) << c.args.nLife << " " << c.args.nKey << " " << c.bEraseFirst;
    }
}

TEST_F(PictureCommandTest, AFileThatFailsToLoadAddsNothingAndAsksForTheClose)
{
    m_bCloseExpected = true;
    Show({.nPicture = 1, .nKey = 5});
    Show({.nPicture = 2});
    // Replacing the keyed picture: the old one has gone, nothing new stands in its place.
    Show({.nPicture = 4, .nKey = 5});
    EXPECT_EQ(Pictures(), (std::vector<Shown>{{2, "bmp\\b.bmp", 12, -1}}));
    EXPECT_TRUE(IsCloseRequested());
    const std::string line = "bmp\\missing.bmp 読み込み失敗！";
    EXPECT_EQ(m_pBoxes->Texts(), std::vector<std::string>{line});
    EXPECT_NE(Utf8ToSjisLossy(ErrorLog()).find(line), std::string::npos) << "the diagnostic log (UTF-8 on disk)";
    // Appended: nothing either.
    Show({.nPicture = 4, .bStop = 1});
    EXPECT_EQ(Pictures(), (std::vector<Shown>{{2, "bmp\\b.bmp", 12, -1}}));
    EXPECT_TRUE(m_Waits.empty()) << "no wait for a picture that is not shown";
    // A picture number outside the list changes nothing shown.
    Show({.nPicture = 9, .nKey = 2});
    EXPECT_EQ(1u, Pictures().size());
}

// Drawing on both devices.
class PictureDrawTest : public PictureCommandTest, public ::testing::WithParamInterface<int> {
protected:
    int BackEnd() const override { return GetParam(); }
};

TEST_P(PictureDrawTest, PicturesOnCharactersAndSizesOfNoneOrBelow)
{
    // On the executing character: placed once from its centre, then fixed on the stage.
    const int cx = DoubleToInt(m_pChara->m_dX + m_pChara->m_nW / 2 - 10) + 3;
    const int cy = DoubleToInt(m_pChara->m_dY + m_pChara->m_nH / 2 - 5) - 2;
    Show({.nPicture = 1, .nKind = 1, .nCellX = 7, .nCellY = 8, .nOffX = 3, .nOffY = -2});
    ASSERT_EQ(1u, W().m_Pictures.size());
    EXPECT_EQ(m_pChara->Id(), W().m_Pictures.back().m_nCharaId);
    EXPECT_EQ(cx, W().m_Pictures.back().m_nX);
    EXPECT_EQ(cy, W().m_Pictures.back().m_nY);
    // On the hero.
    Show({.nPicture = 2, .nKind = 2});
    EXPECT_EQ(m_pHero->Id(), W().m_Pictures.back().m_nCharaId);
    EXPECT_EQ(DoubleToInt(m_pHero->m_dX + m_pHero->m_nW / 2 - 6), W().m_Pictures.back().m_nX);
    // Screen cells keep their cells.
    Show({.nPicture = 1, .nKind = 3, .nCellX = 7, .nCellY = 8});
    EXPECT_EQ(7, W().m_Pictures.back().m_nX);
    EXPECT_EQ(0, W().m_Pictures.back().m_nCharaId);
    // With the stage following the character at every drawing, nothing is placed now.
    W().m_Compat.m_bCompat833 = 1;
    Show({.nPicture = 1, .nKind = 1, .nCellX = 7});
    EXPECT_EQ(7, W().m_Pictures.back().m_nX);

    // Negative and zero sizes draw nothing, wherever they are.
    Show({.nPicture = 0});
    DDFillPal(&g_sdBackBuffer, 16);
    const uint64_t blank = Hash(Frame());
    for (int percent : {-50, 0, -300}) {
        Show({.nPicture = 1, .nCellX = 1, .nCellY = 1, .nPercent = percent});
        Show({.nPicture = 2, .nKind = 3, .nCellX = 19, .nCellY = 14, .nPercent = percent});
    }
    EXPECT_EQ(-10, W().m_Pictures.front().m_nW);
    EXPECT_EQ(0, std::next(W().m_Pictures.begin(), 2)->m_nW);
    DDFillPal(&g_sdBackBuffer, 16);
    for (int i = 0; i < 3; ++i) {
        DrawPictures(W(), &g_sdBackBuffer, 0, 0);
        DrawPictures(W(), &g_sdBackBuffer, 1, 0);
    }
    EXPECT_EQ(blank, Hash(Frame()));
    EXPECT_EQ(6u, Pictures().size());
    // A scaled picture does draw.
    Show({.nPicture = 1, .nPercent = 200});
    DDFillPal(&g_sdBackBuffer, 16);
    DrawPictures(W(), &g_sdBackBuffer, 0, 0);
    EXPECT_NE(blank, Hash(Frame()));
}

INSTANTIATE_TEST_SUITE_P(BothBackEnds, PictureDrawTest, ::testing::Values(0, 1),
                         [](const auto& info) { return info.param ? "Render" : "Blit"; });

} // namespace
} // namespace tv::test
