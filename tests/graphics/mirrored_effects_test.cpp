// The processor's effects read a mirrored picture slot as mirrored: a character facing
// left with mosaic, lens or blur, and the software tint, half and rotation, draw the
// mirrored cells on both back ends. Under the render back end the mirrored slot is an
// alias of the unmirrored picture; under the blit back end a surface of its own that
// holds the mirrored cells.
#include <functional>
#include <memory>
#include <vector>

#include "graphics/dd_fixture.h"
#include "graphics/dd_pixel_effects.h"
#include "graphics/dd_rotate.h"
#include "graphics/dd_tint.h"
#include "graphics/pixel_probe.h"
#include "graphics/slots.h"
#include "support/scripted_message_box.h"
#include "base/message_box.h"

namespace tv::test {
namespace {

// A 64 x 32 sheet of two 32-dot cells, no two pixels alike and none black (the key of
// these tests' textures).
uint32_t Sheet(int x, int y) { return static_cast<uint32_t>(10 + x * 3) << 16 | static_cast<uint32_t>(20 + y * 7) << 8 | ((x * y) % 200 + 30); }
// The same sheet with each cell mirrored by hand.
uint32_t SheetMirrored(int x, int y) { return Sheet(32 * (x / 32) + 31 - x % 32, y); }

class MirroredEffects : public cDDFixture {
protected:
    void SetUp() override
    {
        cDDFixture::SetUp();
        m_pBoxes = std::make_shared<cScriptedMessageBox>();
        SetMessageBoxBackend(m_pBoxes);
        InitSurfaceInfo();
        WritePicture("Character1.bmp", TrueColour(64, 32, 24, Sheet));
        WritePicture("Character2.bmp", TrueColour(64, 32, 24, SheetMirrored));
        for (int i = 0; i < 256; ++i) g_PalTable[i] = DDPALENTRY{static_cast<uint8_t>(i), 40, static_cast<uint8_t>(255 - i), 0};
    }
    void TearDown() override
    {
        DDReleaseSurface(&m_Dst);
        DDRelease();
        for (DDSURFACEDATA& sd : g_SurfaceSlots) sd = DDSURFACEDATA{};
        SetMessageBoxBackend(nullptr);
        cDDFixture::TearDown();
    }
    // Slot 4 Character1.bmp, slot 5 its mirrored copy, slot 6 the sheet mirrored by
    // hand; the destination a 64 x 32 surface in system memory (not a render target, so
    // the tint, half and rotation take their processor paths).
    void StartWithSlots(int bD3D, int bpp)
    {
        ASSERT_TRUE(DDInit(bD3D, nullptr, 640, 480, bpp, 0, bD3D || bpp == 32 ? 1 : 0, 1, 60, 0, g_SurfaceSlots,
                           g_SurfaceInfo, SURFACE_SLOT_COUNT, 0));
        LinkSurfaceAliases();
        const int list[] = {4, 5, 6};
        ASSERT_TRUE(DDLoadSurfaces(g_SurfaceSlots, list, 3));
        ASSERT_TRUE(DDCreateSurface(&m_Dst, 64, 32, 0, 1, DTMEMORYTYPE_SYSTEM, 0, 0));
    }
    // The destination's pixels after the effect drew from the slot, on a grey start.
    std::vector<uint32_t> Drawn(const std::function<void(DDSURFACEDATA*, DDSURFACEDATA*)>& effect, DDSURFACEDATA* src)
    {
        DDFillRectColor(&m_Dst, 0, 0, 64, 32, 0xFF808080u);
        effect(&m_Dst, src);
        std::vector<uint32_t> out;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 64; ++x) out.push_back(ReadRaw(&m_Dst, x, y));
        return out;
    }

    std::shared_ptr<cScriptedMessageBox> m_pBoxes;
    DDSURFACEDATA m_Dst{};
};

struct sEffect {
    const char* szName;
    std::function<void(DDSURFACEDATA* dst, DDSURFACEDATA* src)> fnDraw;
    bool bSameOnBothBackEnds;   // the same arithmetic on both (tint and half differ by design)
};

std::vector<sEffect> Effects()
{
    return {
        {"mosaic", [](DDSURFACEDATA* d, DDSURFACEDATA* s) { DDMosaic(d, 2, 1, 30, 30, 3, s, 32, 0, 0, nullptr); }, true},
        {"blur", [](DDSURFACEDATA* d, DDSURFACEDATA* s) { DDBlur(d, 0, 0, 32, 32, 2, 2, s, 32, 0, 0, nullptr); }, true},
        {"lens", [](DDSURFACEDATA* d, DDSURFACEDATA* s) { DDLens(d, 16, 16, 12, 6, s, 44, 14, 0, 0, nullptr); }, true},
        {"rotate", [](DDSURFACEDATA* d, DDSURFACEDATA* s) { DDRotate(d, 0, 0, 32, 32, 10, 16, 30, s, 32, 0, 0); }, true},
        {"tint", [](DDSURFACEDATA* d, DDSURFACEDATA* s) { DDBltTint(d, 0, 0, 32, 32, s, 32, 0, 0, g_PalTable, nullptr, 77, 2, nullptr); }, false},
        {"half", [](DDSURFACEDATA* d, DDSURFACEDATA* s) { DDBltHalf(d, 1, 0, 31, 32, s, 33, 0, 0, nullptr); }, false},
    };
}

TEST_F(MirroredEffects, ReadTheMirroredCellsOnBothBackEnds)
{
    for (const int bpp : {32, 16}) {
        std::vector<std::vector<uint32_t>> byBackEnd[2];
        for (const int bD3D : {1, 0}) {
            SCOPED_TRACE(testing::Message() << (bD3D ? "render" : "blit") << " back end at " << bpp << " bits");
            StartWithSlots(bD3D, bpp);
            ASSERT_EQ(m_pBoxes->Count(), 0u);
            for (const sEffect& e : Effects()) {
                SCOPED_TRACE(e.szName);
                auto draw = [&](DDSURFACEDATA* src) { return Drawn(e.fnDraw, src); };
                const std::vector<uint32_t> plain = draw(&g_SurfaceSlots[4]);
                const std::vector<uint32_t> mirrored = draw(&g_SurfaceSlots[5]);
                const std::vector<uint32_t> byHand = draw(&g_SurfaceSlots[6]);
                EXPECT_NE(plain, byHand) << "the effect shows which way the cell faces";
                EXPECT_TRUE(mirrored == byHand) << "the mirrored slot draws the unmirrored cells";
                byBackEnd[bD3D].push_back(mirrored);
            }
            DDReleaseSurface(&m_Dst);
            m_Dst = DDSURFACEDATA{};
            DDRelease();
            for (DDSURFACEDATA& sd : g_SurfaceSlots) sd = DDSURFACEDATA{};
        }
        // At 32 bits the copies and averages agree pixel for pixel (red, green, blue).
        if (bpp != 32) continue;
        const std::vector<sEffect> effects = Effects();
        for (size_t i = 0; i < effects.size(); ++i) {
            if (!effects[i].bSameOnBothBackEnds) continue;
            SCOPED_TRACE(effects[i].szName);
            ASSERT_EQ(byBackEnd[0][i].size(), byBackEnd[1][i].size());
            int differing = 0;
            for (size_t p = 0; p < byBackEnd[0][i].size(); ++p)
                differing += (byBackEnd[0][i][p] & 0xFFFFFF) != (byBackEnd[1][i][p] & 0xFFFFFF);
            EXPECT_EQ(differing, 0);
        }
    }
}

} // namespace
} // namespace tv::test
