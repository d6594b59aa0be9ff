// The blit back end's frame restore after a switch-away lost every video-memory
// surface: the started frame's restore brings back the picture slots and every other
// container of pictures (character bitmaps, effects, swords, the stage's shown
// pictures, the screens' surfaces, the message windows) and draws the digit images
// again.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "graphics/dd_fixture.h"
#include "graphics/font.h"
#include "graphics/graphic_source.h"
#include "graphics/slots.h"
#include "kernel/scene_manager.h"
#include "play/stage_graphics.h"
#include "play/stage_world.h"
#include "records/database.h"
#include "screens/menu_scene.h"
#include "shell/start_up.h"
#include "support/fake_font_engine.h"

namespace tv::test {
namespace {

// Supplies the fake font engine that the digit images are drawn with, and empties the global
// containers the test fills, since they outlive a single test.
class FrameRestore : public cDDFixture {
protected:
    void SetUp() override
    {
        cDDFixture::SetUp();
        gfx::SetFontEngine(&m_FontEngine);
    }
    void TearDown() override
    {
        // Surfaces and fonts go first, while the font engine and the base fixture's drawing
        // objects are still there.
        ReleaseStageBitmaps();
        ClearMessageSurfaces();
        DDReleaseSurfaces(g_ScreenSurfaces);
        // Surfaces and their infos are parallel lists, so they are cleared together.
        g_ScreenSurfaces.clear();
        g_ScreenSurfaceInfo.clear();
        for (DDSURFACEDATA& sd : g_NumberSurfaces) DDReleaseSurface(&sd);
        for (Font* f : g_FontList) f->Release();
        g_FontList.clear();
        g_Database.SetDefaults();
        gfx::SetFontEngine(nullptr);
        cDDFixture::TearDown();
    }
    // Copies the pixels row by row into a plain vector, which stays comparable after the surface
    // itself is lost and filled again.
    static std::vector<uint32_t> Pixels(DDSURFACEDATA& sd)
    {
        const gfx::cPixelBuffer& p = sd.lpDDraw->lpSurface->Pixels();
        std::vector<uint32_t> out;
        for (int y = 0; y < p.Height(); ++y)
            for (int x = 0; x < p.Width(); ++x) out.push_back(p.Get(x, y));
        return out;
    }
    static bool Lost(const DDSURFACEDATA& sd) { return sd.lpDDraw->lpSurface->IsLost(); }

    cFakeFontEngine m_FontEngine;
};

TEST_F(FrameRestore, BlitBackEndRestoresEveryPictureContainerAndTheDigitImages)
{
    ASSERT_TRUE(Start(0, 16, 0));
    // Each pixel's colour comes from its position: red reaches 252 at x = 63 and green 248 at y =
    // 31, both within a byte. A blank or shifted picture therefore can't pass for the restored
    // one.
    const std::string file = WritePicture("Sheet.bmp", TrueColour(64, 32, 24, [](int x, int y) -> uint32_t {
        return static_cast<uint32_t>(x * 4) << 16 | static_cast<uint32_t>(y * 8) << 8 | 0x40;
    }));
    // The stage's pictures, loaded by play's own loaders from the database.
    g_Database.m_CharaBmpList.resize(2);
    g_Database.m_CharaBmpList[1].m_strFile = file;
    g_Database.m_SwordList.resize(1);
    g_Database.m_SwordList[0].m_strFileL = file;
    g_Database.m_SwordList[0].m_strFileR = file;
    g_Database.m_EffectList.resize(2);
    g_Database.m_EffectList[1].m_strFile = file;
    LoadCharaBitmaps();
    LoadSwordBitmaps();
    LoadEffectBitmaps();
    // A shown picture of the current stage, a screen's surface, a message window.
    cStageWorld world(cStageData{}, cCompatSwitches{});
    // Makes this world the current one for as long as the scope lives, so it has to last until
    // after the restore.
    cCurrentWorldScope scope(world);
    world.m_Screen.m_PictureSurfaces.emplace_back();
    ASSERT_EQ(DDCreateSurfaceFromFile(&world.m_Screen.m_PictureSurfaces.back(), file.c_str(), 1, g_nDDBpp, 0, 0, nullptr, 0,
                                      0, 0, 0),
              0);
    // This surface and the next have no file behind them, so a restore can bring back the surface
    // but not its contents.
    ASSERT_TRUE(DDAddSurface(g_ScreenSurfaces, g_ScreenSurfaceInfo, 32, 32, 1, 0, 0, 0));
    ASSERT_TRUE(DDAddSurfaceToList(Off_Msg.m_Surfaces, Off_Msg.m_Infos, 32, 32, 1, 0, 0, 0));
    // The digit images of the three fonts, in the colours of a palette.
    for (int i = 0; i < 256; ++i)
        g_PalTable[i] = DDPALENTRY{static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i / 2), 0};
    // The order matters: the font infos are needed to create the fonts, and the number surfaces
    // need the fonts and both info tables.
    InitFontInfo();
    for (FONTINFO& info : g_FontInfo) info.nFastFont = 0;
    ASSERT_TRUE(CreateFonts(g_Fonts, g_FontInfo, FONT_COUNT));
    InitNumberSurfaceInfo();
    ASSERT_TRUE(CreateNumberSurfaces(g_NumberSurfaces, g_NumberSurfaceInfo, FONT_COUNT, g_Fonts, g_FontInfo));

    // Holds pointers into the containers, so none of them may grow or shrink before the last
    // check.
    std::vector<DDSURFACEDATA*> fromFile = {&world.m_Screen.m_PictureSurfaces.back()};
    for (std::vector<DDSURFACEDATA>* v : {&g_CharaExcSurfaces, &g_SwordSurfaces, &g_EffectSurfaces})
        for (DDSURFACEDATA& sd : *v) fromFile.push_back(&sd);
    // One shown picture, four character surfaces, four sword surfaces and two effect surfaces.
    // Without the exact count, a loader that made nothing would go unnoticed, as the loops below
    // would just compare less.
    ASSERT_EQ(fromFile.size(), 1u + 4 + 4 + 2);
    std::vector<std::vector<uint32_t>> before;
    for (DDSURFACEDATA* sd : fromFile) before.push_back(Pixels(*sd));
    std::vector<std::vector<uint32_t>> digits;
    for (DDSURFACEDATA& sd : g_NumberSurfaces) {
        digits.push_back(Pixels(sd));
        // If every pixel equalled the first one, the image would be blank, and comparing blank
        // with blank later would prove nothing.
        ASSERT_NE(std::count(digits.back().begin(), digits.back().end(), digits.back()[0]),
                  static_cast<long>(digits.back().size()))
            << "the digits are drawn";
    }

    lpDD->LoseSurfaces();
    // Confirms that the loss really happened; otherwise the restore could pass by doing nothing.
    ASSERT_TRUE(Lost(*fromFile[0]));
    ASSERT_TRUE(Lost(g_NumberSurfaces[0]));
    ASSERT_TRUE(StartedFrameServices().RestoreLostSurfaces());

    for (size_t i = 0; i < fromFile.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_FALSE(Lost(*fromFile[i]));
        EXPECT_EQ(Pixels(*fromFile[i]), before[i]) << "loaded again from its file";
        // bLost isn't the surface's own state, which is already good here: after a reload it is 1
        // where nDDMemory is 0, and 0 elsewhere.
        EXPECT_EQ(fromFile[i]->bLost, fromFile[i]->nDDMemory == 0 ? 1 : 0);
    }
    // One surface from each container without files. Its bLost stays 1 to tell the owner that the
    // contents are gone.
    for (DDSURFACEDATA* sd : {&g_ScreenSurfaces[0], &Off_Msg.m_Surfaces.front()}) {
        ASSERT_FALSE(Lost(*sd));
        EXPECT_EQ(sd->bLost, 1) << "an empty surface comes back for its owner to draw";
    }
    for (int i = 0; i < FONT_COUNT; ++i) {
        ASSERT_FALSE(Lost(g_NumberSurfaces[i])) << i;
        // No file holds the digits, so equal pixels mean they were drawn with the same fonts and
        // palette.
        EXPECT_EQ(Pixels(g_NumberSurfaces[i]), digits[static_cast<size_t>(i)]) << "digits of font " << i << " drawn again";
    }
    EXPECT_TRUE(StartedFrameServices().RestoreLostSurfaces()) << "nothing lost: nothing to do";
}

} // namespace
} // namespace tv::test
