// Projectile drawing: the Shot sheet by facing, 1:1 or scaled, invisible shots.
#include <gtest/gtest.h>

#include "graphics/slots.h"
#include "play/play_draw_fixture.h"
#include "play/shot.h"
#include "play/stage_graphics.h"
#include "records/database.h"

namespace tv::test {
namespace {

// Runs each test once per parameter, 0 for Blit and 1 for Render. Pixels are compared with one
// another, not with fixed colours, so the same checks serve both.
class ShotDrawTest : public cPlayDrawFixture, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override
    {
        cPlayDrawFixture::SetUp();
        ASSERT_TRUE(Start(GetParam(), GetParam() ? 32 : 16));
        // Slots 20 and 38 are made with 50, 21 and 39 with 60; that difference lets the pixel
        // checks tell the two facings apart.
        MakeSlot(20, 64, 480, 50);
        MakeSlot(21, 64, 480, 60);
        MakeSlot(38, 64, 480, 50);
        MakeSlot(39, 64, 480, 60);
    }
    static cShot At(int x, int y, uint32_t dir, int scale, int invisible)
    {
        cShot s;
        s.m_bProjectile = 1;
        s.m_nDir = dir;
        s.m_Def.m_bySize = static_cast<uint8_t>(scale);
        s.m_Def.m_byInvisible = static_cast<uint8_t>(invisible);
        s.m_nDispW = s.m_nDispH = 16 * scale;
        s.m_ScreenRect.m_nLeft = x;
        s.m_ScreenRect.m_nTop = y;
        // The rectangle includes its last pixel: at x 300 and scale 3 it runs from 300 to 347.
        s.m_ScreenRect.m_nRight = x + 16 * scale - 1;
        s.m_ScreenRect.m_nBottom = y + 16 * scale - 1;
        return s;
    }
    // The frame is stored row by row, 640 pixels to a row, so x must stay below 640.
    static uint32_t Px(const std::vector<uint32_t>& f, int x, int y) { return f[static_cast<size_t>(y * 640 + x)]; }
};

TEST_P(ShotDrawTest, SheetByFacingScaledAndInvisible)
{
    DDFillPal(&g_sdBackBuffer, 16);
    cShot left = At(100, 100, 0, 1, 0);
    cShot right = At(200, 100, 1, 1, 0);
    cShot big = At(300, 100, 0, 3, 0);
    cShot none = At(400, 100, 0, 1, 1);
    for (cShot* s : {&left, &right, &big, &none}) s->Draw(&g_sdBackBuffer, 0);
    EXPECT_FALSE(IsCloseRequested());
    const std::vector<uint32_t> f = Frame();
    // No shot covers (10, 10), so it gives the background colour as the frame holds it.
    const uint32_t back = Px(f, 10, 10);
    EXPECT_NE(back, Px(f, 108, 108));
    EXPECT_NE(back, Px(f, 208, 108));
    EXPECT_NE(Px(f, 108, 108), Px(f, 208, 108));   // each facing its own sheet
    EXPECT_EQ(back, Px(f, 116, 108));               // 16 x 16 at scale 1
    EXPECT_EQ(Px(f, 108, 108), Px(f, 347, 147));    // 48 x 48 at scale 3
    EXPECT_EQ(back, Px(f, 348, 108));
    EXPECT_EQ(back, Px(f, 408, 108));               // invisible: nothing
}

TEST_P(ShotDrawTest, SwordsFromTheSwordPictureOfTheirFacing)
{
    // The sword list is global, so it is kept here and put back at the end for later tests.
    const std::vector<cSwordDef> saved = g_Database.m_SwordList;
    cSwordDef sword;
    cSwordFrame f;
    f.m_nWidth = 24;
    f.m_nHeight = 8;
    sword.m_Frames = {f};
    g_Database.m_SwordList = {sword};
    g_SwordSurfaces.assign(4, DDSURFACEDATA{});
    // Pictures 0 and 2 share a value, as do 1 and 3, so a pixel shows which of the two values was
    // drawn, not which pair it came from.
    const int colours[4] = {70, 80, 70, 80};
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(DDCreateSurface(&g_SwordSurfaces[static_cast<size_t>(i)], 64, 64, 1, 1, 0, 0, 0));
        DDFillPal(&g_SwordSurfaces[static_cast<size_t>(i)], static_cast<uint32_t>(colours[i]));
    }
    DDFillPal(&g_sdBackBuffer, 16);
    cShot left = At(100, 100, 0, 1, 0), right = At(200, 100, 1, 1, 0), big = At(300, 100, 1, 2, 0);
    for (cShot* s : {&left, &right, &big}) {
        // Clearing this makes Draw use the sword pictures. The left and right shots keep the 16 x
        // 16 display size from At, yet must appear as 24 x 8, so at scale 1 the drawn size follows
        // the sword frame.
        s->m_bProjectile = 0;
        s->m_nBaseDispW = 24;
        s->m_nBaseDispH = 8;
    }
    big.m_nDispW = 48;
    big.m_nDispH = 16;
    left.m_nCount = 0;
    for (cShot* s : {&left, &right, &big}) s->Draw(&g_sdBackBuffer, 0);
    const std::vector<uint32_t> fr = Frame();
    const uint32_t back = Px(fr, 10, 10);
    EXPECT_NE(back, Px(fr, 123, 107));
    EXPECT_EQ(back, Px(fr, 124, 107));   // the frame's 24 x 8
    EXPECT_EQ(back, Px(fr, 110, 108));
    EXPECT_NE(Px(fr, 110, 104), Px(fr, 210, 104));   // mirrored picture facing right
    // The far corner of the big sword is 300 + 48 - 1 and 100 + 16 - 1.
    EXPECT_EQ(Px(fr, 210, 104), Px(fr, 347, 115));   // scaled to 48 x 16
    EXPECT_EQ(back, Px(fr, 348, 108));
    // A frame index past the sword's frames draws nothing.
    cShot stray = At(400, 100, 0, 1, 0);
    stray.m_bProjectile = 0;
    // The sword has one frame, so 0 is the only valid index.
    stray.m_nCount = 5;
    stray.Draw(&g_sdBackBuffer, 0);
    EXPECT_FALSE(IsCloseRequested());
    // The surfaces are released first, because clearing the vector destroys the records that the
    // release needs.
    for (DDSURFACEDATA& sd : g_SwordSurfaces) DDReleaseSurface(&sd);
    g_SwordSurfaces.clear();
    g_Database.m_SwordList = saved;
}

INSTANTIATE_TEST_SUITE_P(BothBackEnds, ShotDrawTest, ::testing::Values(0, 1),
                         [](const auto& info) { return info.param ? "Render" : "Blit"; });

} // namespace
} // namespace tv::test
