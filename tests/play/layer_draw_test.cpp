// A layered stage drawn by the play screen: characters and shots of the eight layers
// cover one another layer by layer, and within a layer in list order, whatever their
// order in the lists; a character removed when its death display ends leaves the rest
// of the frame drawn as before.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/slots.h"
#include "play/chara_fixture.h"
#include "play/play_draw_fixture.h"
#include "play/play_scene.h"
#include "play/shot.h"
#include "play/shot_fire.h"
#include "play/stage_graphics.h"
#include "play/stage_world.h"
#include "support/world/test_world.h"
#include "support/world/test_world_session.h"

namespace tv::test {
namespace {

class LayerDrawTest : public cPlayDrawFixture, public ::testing::WithParamInterface<int> {
protected:
    static constexpr uint32_t kCharaColour = 0x40C040u;
    void SetUp() override
    {
        cPlayDrawFixture::SetUp();
        ASSERT_TRUE(Start(GetParam(), 32));
        // Characters: 32 x 32 cells of one colour; shots: the 16-dot row of graphic g
        // in palette colour 150 + g.
        const std::string sheet = WritePicture("Character1.bmp", Picture(128, 64, [](int, int) { return kCharaColour; }));
        for (int s : {4, 5}) ASSERT_EQ(0, DDCreateSurfaceFromFile(&g_SurfaceSlots[s], sheet.c_str(), 1, g_nDDBpp, 0, 0, nullptr, 0, s == 5 ? 32 : 0, 0, 0));
        for (int s : {22, 23}) ASSERT_EQ(0, DDCreateSurfaceFromFile(&g_SurfaceSlots[s], sheet.c_str(), 1, g_nDDBpp, 1, 1, nullptr, 0, s == 23 ? 32 : 0, 0, 0));
        for (int s : {20, 21, 38, 39}) {
            MakeSlot(s, 64, 480, 0);
            for (int g = 0; g < 30; ++g) DDFillRectPal(&g_SurfaceSlots[s], 0, 16 * g, 64, 16, 150 + g);
        }
        MakeSlot(68, 640, 480, 0);
        MakeSlot(70, 256, 256, 0);
        SelectSurfaceSet();
        cStageData& st = m_T.Stage();
        st.m_bLayers = 1;
        st.m_bShowStartCaption = st.m_bShowStartMark = st.m_bShowClear = 0;
        st.m_bQuickStageOver = 0;
        m_T.PlaceCharaDef(0, cTestWorld::CharaDef().m_byGroup, 1, 9, {}).m_byZ = 0;
        for (int x = 0; x < 20; ++x) m_T.PlaceBlock(x, 10, BLOCK_SOLID);
        ReadyForPlayScreen(m_T, 5);
    }
    // A placed character of layer z standing on the floor at column bx.
    void PlaceChara(int bx, int z)
    {
        cCharaDef d = cTestWorld::CharaDef();
        d.m_byKind = 1;
        d.m_wX = static_cast<uint16_t>(bx);
        d.m_wY = 9;
        d.m_nHeldItem = -1;
        d.m_byZ = static_cast<uint8_t>(z);
        m_T.Stage().m_Charas.push_back(d);
    }
    void EnterPlay()
    {
        m_Scene.Update();
        m_Scene.Update();
        ASSERT_EQ(m_Scene.m_nState, PLAYSTATE_PLAY);
    }
    cChara& CharaOfLayer(int z)
    {
        for (cChara& c : m_Scene.World()->m_CharaList)
            if (c.m_Def.m_byZ == z) return c;
        ADD_FAILURE() << "no character of layer " << z;
        return m_Scene.World()->m_CharaList.front();
    }
    // A standing shot of `owner`, layer z, graphic g, its top-left corner at the owner's
    // top-left moved by (dx, dy).
    cShot& Shot(cChara& owner, int z, int g, double dx, double dy)
    {
        cStageWorld& w = *m_Scene.World();
        cEdShot part;
        part.m_byGroup = 1;
        part.m_byCount = 1;
        part.m_byFormation = 2;
        FireShotAction(w, owner, part);
        cShot& s = w.m_Shots.back();
        s.m_dX = owner.m_dX + dx;
        s.m_dY = owner.m_dY + dy;
        s.m_Def.m_byZ = static_cast<uint8_t>(z);
        s.m_nGraphic = g;
        return s;
    }
    // The drawn colour at the screen position of world point (x, y).
    uint32_t At(const std::vector<uint32_t>& f, double x, double y)
    {
        const cStageWorld& w = *m_Scene.World();
        const int sx = static_cast<int>(x - w.m_ScrollX.m_dPos), sy = static_cast<int>(y - w.m_ScrollY.m_dPos);
        return f[static_cast<size_t>(sy) * 640 + static_cast<size_t>(sx)] & 0xFFFFFFu;
    }
    uint32_t ShotColour(int g) const
    {
        const DDPALENTRY& e = g_PalTable[150 + g];
        return static_cast<uint32_t>(e.peRed) << 16 | static_cast<uint32_t>(e.peGreen) << 8 | e.peBlue;
    }

    cRecordingFlowPort m_Port;
    cTestWorld m_T;
    cDrawingSession m_Session{m_T, m_Port};
    cPlayScene m_Scene{m_Session};
};

// Characters of layers 6 and 2 (listed in that order) with shots of layers 5, 3, 1 and
// two of layer 4 listed against the layer order: where they overlap the higher layer
// shows, and of the two shots of one layer the later in the list.
TEST_P(LayerDrawTest, HigherLayersCoverLowerOnesAndLaterShotsEarlierOnes)
{
    PlaceChara(5, 6);
    PlaceChara(9, 2);
    EnterPlay();
    cChara& high = CharaOfLayer(6);
    cChara& low = CharaOfLayer(2);
    cShot& over = Shot(low, 5, 1, 4, 4);      // covers the layer-2 character
    cShot& under = Shot(high, 3, 2, 4, 4);    // under the layer-6 character
    cShot& second = Shot(low, 4, 4, 60, 4);   // of one layer: the later in the list on top
    Shot(low, 4, 3, 52, 4);
    cShot& below = Shot(low, 1, 8, 16, 16);   // under the layer-2 character
    const double overX = over.m_dX, overY = over.m_dY, underX = under.m_dX, underY = under.m_dY;
    const double bothX = second.m_dX, bothY = second.m_dY, belowX = below.m_dX, belowY = below.m_dY;
    for (int i = 0; i < 3; ++i) m_Scene.Update();
    ASSERT_EQ(5u, m_Scene.World()->m_Shots.size());
    const std::vector<uint32_t> f = Frame();
    EXPECT_EQ(ShotColour(1), At(f, overX + 8, overY + 8));
    EXPECT_EQ(kCharaColour, At(f, low.m_dX + 20, low.m_dY + 20));
    EXPECT_EQ(kCharaColour, At(f, underX + 8, underY + 8));
    EXPECT_EQ(kCharaColour, At(f, belowX + 5, belowY + 5));
    EXPECT_EQ(ShotColour(8), At(f, belowX + 5, belowY + 14));   // beyond the character
    EXPECT_EQ(ShotColour(3), At(f, bothX + 2, bothY + 8));       // the later shot where both stand
    EXPECT_EQ(ShotColour(4), At(f, bothX + 12, bothY + 8));      // the earlier beyond it
}

// A dead character of layer 2 between shots it fired on layers 1, 2 and 5: in the frame
// whose drawing ends its death display it goes, the character of its layer listed after
// it is drawn, and the shots of its own and later
// layers are still drawn, in that frame and the next.
TEST_P(LayerDrawTest, ACharacterGoneWhileDrawnLeavesTheShotsDrawn)
{
    PlaceChara(9, 2);
    PlaceChara(12, 2);
    EnterPlay();
    cChara& dying = CharaOfLayer(2);
    const cChara& next = m_Scene.World()->m_CharaList.back();
    const double x = dying.m_dX, y = dying.m_dY;
    Shot(dying, 1, 5, 40, 0);
    Shot(dying, 2, 6, 60, 0);
    Shot(dying, 5, 7, 80, 0);
    ASSERT_EQ(0, dying.OnDeath());
    int nFrames = 0;
    while (m_Scene.World()->m_CharaList.size() == 2 && nFrames < 200) {
        m_Scene.Update();
        ++nFrames;
    }
    ASSERT_EQ(1u, m_Scene.World()->m_CharaList.size());
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        const std::vector<uint32_t> f = Frame();
        EXPECT_EQ(ShotColour(5), At(f, x + 48, y + 8));
        EXPECT_EQ(ShotColour(6), At(f, x + 68, y + 8));
        EXPECT_EQ(ShotColour(7), At(f, x + 88, y + 8));
        EXPECT_EQ(kCharaColour, At(f, next.m_dX + 20, next.m_dY + 20));   // the character after it
        m_Scene.Update();
    }
    EXPECT_FALSE(IsCloseRequested());
}

INSTANTIATE_TEST_SUITE_P(BothBackEnds, LayerDrawTest, ::testing::Values(0, 1),
                         [](const auto& info) { return info.param ? "Render" : "Blit"; });

} // namespace
} // namespace tv::test
