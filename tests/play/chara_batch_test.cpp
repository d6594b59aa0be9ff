// The characters' sprite batch: under the render device the queued sprites are drawn
// sheet by sheet (ungrouped pictures first, then the registered character sheets in
// their order); with plain character drawing every sprite draws where it is made.
#include <gtest/gtest.h>

#include <vector>

#include "graphics/dd_blt.h"
#include "graphics/graphic_source.h"
#include "graphics/slots.h"
#include "play/play_draw_fixture.h"
#include "play/play_screen.h"
#include "play/stage_graphics.h"

namespace tv::test {
namespace {

class CharaBatchTest : public cPlayDrawFixture {
protected:
    void SetUp() override
    {
        cPlayDrawFixture::SetUp();
        ASSERT_TRUE(Start(1, 16));
        MakeSlot(4, 64, 64, 5);     // Character1
        MakeSlot(40, 64, 64, 9);    // items: not registered
        MakeSlot(45, 64, 64, 11);   // message window: not registered
        g_CharaExcSurfaces.resize(1);
        ASSERT_TRUE(DDCreateSurface(&g_CharaExcSurfaces[0], 64, 64, 1, 1, 0, 0, 0));
        DDFillPal(&g_CharaExcSurfaces[0], 7);
    }
    void TearDown() override
    {
        ReleaseStageBitmaps();
        DDResetBatchesForTest();
        cPlayDrawFixture::TearDown();
    }

    DDSURFACEDATA* Sheet(int s) { return s < 0 ? &g_CharaExcSurfaces[0] : &g_SurfaceSlots[s]; }
    void Put(int s, int x, int y = 0) { DDBltFast(&g_sdBackBuffer, x, y, 32, 32, Sheet(s), 0, 0, 1); }
    // Where the reference square of a sheet is drawn (at once, below the row).
    static int RefX(int s) { return s == 4 ? 300 : s == 40 ? 340 : s == 45 ? 380 : 420; }
};

TEST_F(CharaBatchTest, SpritesDrawSheetBySheetUnlessPlain)
{
    // Each row: the sheets queued at one spot, in order (-1: the project's character
    // bitmap); the sheet seen on top with the sorting batch, and with plain drawing.
    struct Case {
        int x;
        std::vector<int> queued;
        int sorted, plain;
    };
    const Case cases[] = {
        // A character queued first still draws over an ungrouped picture queued later.
        {0, {4, 40}, 4, 40},
        // Two character sheets: Character1 is registered before the project's bitmaps.
        {100, {-1, 4}, -1, 4},
        // A second sprite of an ungrouped picture joins its first one's place, before
        // the other ungrouped picture queued between them.
        {200, {40, 45, 40}, 45, 40},
    };
    for (int bPlain : {0, 1}) {
        for (int s : {4, 40, 45, -1}) Put(s, RefX(s), 100);
        {
            cCharaBatch batch(bPlain);
            for (const Case& c : cases)
                for (int s : c.queued) Put(s, c.x);
        }
        EXPECT_EQ(nullptr, g_BatchList.lpCurrent);
        const std::vector<uint32_t> frame = Frame();
        for (const Case& c : cases) {
            const int top = bPlain ? c.plain : c.sorted;
            EXPECT_EQ(frame[static_cast<size_t>(108 * 640 + RefX(top) + 8)], frame[static_cast<size_t>(8 * 640 + c.x + 8)])
                << "spot " << c.x << (bPlain ? " plain" : " sorted");
        }
    }
}

} // namespace
} // namespace tv::test
