// Item drawing: the picture 1:1 or scaled at the screen rectangle, hidden items, the
// held frame.
#include <gtest/gtest.h>

#include "graphics/slots.h"
#include "play/item.h"
#include "play/play_draw_fixture.h"
#include "play/stage_build.h"
#include "support/world/test_world.h"

namespace tv::test {
namespace {

// Draws items through cItem::Draw onto the back buffer and reads the finished frame back as
// pixels, once for each back end. SetUp must have the graphics started and the slots filled before
// the world is built, since At places items by that world's scroll position. The tests compare
// colours with an empty spot of the background, so they need no exact item colour.
class ItemDrawTest : public cPlayDrawFixture, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override
    {
        cPlayDrawFixture::SetUp();
        ASSERT_TRUE(Start(GetParam(), GetParam() ? 32 : 16));
        MakeSlot(40, 128, 480, 50);
        MakeSlot(41, 128, 480, 50);
        MakeSlot(43, 64, 480, 200);
        SelectSurfaceSet();
        m_T.Build();
    }
    cItem At(int x, int y, int giant, int hidden)
    {
        cItemDef d;
        d.m_wGraphicIndex = 1;
        d.m_byHidden = static_cast<uint8_t>(hidden);
        cItem item;
        SetUpItem(item, m_T.World(), 0, d);
        item.m_Def.m_byGiant = static_cast<uint8_t>(giant);
        // The factor goes into the item's own definition after SetUpItem, so the display size is
        // set by hand to match: factor 2 gives 64 x 64.
        item.m_nDispW = item.m_nDispH = 32 * giant;
        // Standing where the view shows it at (x, y).
        const cStageWorld& w = m_T.World();
        item.m_dX = x + w.m_ScrollX.m_dPos + item.m_nDispOffX;
        item.m_dY = y + w.m_ScrollY.m_dPos + item.m_nDispOffY;
        return item;
    }
    void Draw(cItem& item, int bHold) { item.Draw(&g_sdBackBuffer, bHold, m_T.World().m_ScrollX, m_T.World().m_ScrollY); }
    static uint32_t Px(const std::vector<uint32_t>& f, int x, int y) { return f[static_cast<size_t>(y * 640 + x)]; }

    cTestWorld m_T;
};

TEST_P(ItemDrawTest, PlainScaledAndHidden)
{
    DDFillPal(&g_sdBackBuffer, 16);
    cItem plain = At(100, 100, 1, 0);
    cItem giant = At(200, 100, 2, 0);
    cItem hidden = At(300, 100, 1, 1);
    Draw(plain, 0);
    Draw(giant, 0);
    // Tick is read before and after, because a hidden item must not advance its animation either,
    // whereas one ordinary draw leaves plain at tick 1.
    const int nTick = hidden.m_Anim.Tick();
    Draw(hidden, 0);
    EXPECT_EQ(nTick, hidden.m_Anim.Tick());
    EXPECT_EQ(1, plain.m_Anim.Tick());
    Draw(plain, 1);   // held: the same frame, no tick
    EXPECT_EQ(1, plain.m_Anim.Tick());
    EXPECT_FALSE(IsCloseRequested());

    const std::vector<uint32_t> f = Frame();
    const uint32_t back = Px(f, 10, 10);
    const uint32_t item = Px(f, 116, 116);
    EXPECT_NE(back, item);
    EXPECT_EQ(back, Px(f, 133, 116));    // a 1:1 item covers 32 dots only
    EXPECT_EQ(item, Px(f, 200, 100));
    // The last covered dot is 200 + 64 - 1 = 263, so 264 is background again.
    EXPECT_EQ(item, Px(f, 263, 163));    // the giant one covers 64 x 64
    EXPECT_EQ(back, Px(f, 264, 116));
    EXPECT_EQ(back, Px(f, 316, 116));    // hidden: nothing drawn
}

INSTANTIATE_TEST_SUITE_P(BothBackEnds, ItemDrawTest, ::testing::Values(0, 1),
                         [](const auto& info) { return info.param ? "Render" : "Blit"; });

} // namespace
} // namespace tv::test
