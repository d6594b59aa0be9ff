// Projectile drawing: the Shot sheet by facing, 1:1 or scaled, invisible shots.
#include <gtest/gtest.h>

#include "graphics/slots.h"
#include "play/play_draw_fixture.h"
#include "play/shot.h"

namespace tv::test {
namespace {

class ShotDrawTest : public cPlayDrawFixture, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override
    {
        cPlayDrawFixture::SetUp();
        ASSERT_TRUE(Start(GetParam(), GetParam() ? 32 : 16));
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
        s.m_ScreenRect.m_nRight = x + 16 * scale - 1;
        s.m_ScreenRect.m_nBottom = y + 16 * scale - 1;
        return s;
    }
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
    const uint32_t back = Px(f, 10, 10);
    EXPECT_NE(back, Px(f, 108, 108));
    EXPECT_NE(back, Px(f, 208, 108));
    EXPECT_NE(Px(f, 108, 108), Px(f, 208, 108));   // each facing its own sheet
    EXPECT_EQ(back, Px(f, 116, 108));               // 16 x 16 at scale 1
    EXPECT_EQ(Px(f, 108, 108), Px(f, 347, 147));    // 48 x 48 at scale 3
    EXPECT_EQ(back, Px(f, 348, 108));
    EXPECT_EQ(back, Px(f, 408, 108));               // invisible: nothing
}

INSTANTIATE_TEST_SUITE_P(BothBackEnds, ShotDrawTest, ::testing::Values(0, 1),
                         [](const auto& info) { return info.param ? "Render" : "Blit"; });

} // namespace
} // namespace tv::test
