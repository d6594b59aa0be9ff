// Recovery after a lost device: pictures from files come back with their pixels,
// empty surfaces come back flagged for their owners, system memory keeps its contents,
// and a request on a healthy device changes nothing.
#include <cstring>
#include <vector>

#include "graphics/blt_fixture.h"
#include "graphics/dd_fade.h"
#include "graphics/dd_restore.h"

namespace tv::test {
namespace {

// Provokes a loss, asks for recovery and compares pixels, texture pointers and bLost flags with
// those taken before. Under the render device the loss is injected into the device, noticed by
// DDFlip and repaired by DDRestoreSurface; under the blit device the surfaces are lost and
// DDRestore repairs them. Pixels drawn over a loaded picture tell a reload from a surface that was
// kept. The blit tests hand their slots to DDInit, while records in a container need a
// RestoreSurface call of their own.
uint32_t PictureColour(int x, int y) { return 0x102030u * static_cast<uint32_t>(x + 1) + static_cast<uint32_t>(y); }

class RestoreDeviceTest : public cBltFixture {
protected:
    void TearDown() override
    {
        // The palette test writes to this global; clearing it keeps the entry from reaching later
        // tests.
        std::memset(g_PalOut, 0, sizeof g_PalOut);
        cBltFixture::TearDown();
    }
    std::string Picture() { return WritePicture("pic.bmp", TrueColour(4, 2, 24, PictureColour)); }
    // Reads the pixels row by row within the record's own width and height, so two results can be
    // compared whole.
    static std::vector<uint32_t> Texels(DDSURFACEDATA& sd)
    {
        std::vector<uint32_t> out;
        for (int y = 0; y < sd.nHeight; ++y)
            for (int x = 0; x < sd.nWidth; ++x) out.push_back(PixelsOf(sd).Get(x, y));
        return out;
    }
};

TEST_F(RestoreDeviceTest, ALostRenderDeviceComesBackWithItsPictures)
{
    ASSERT_TRUE(Start(1, 32, 1));
    // Set before the surfaces are made: it is the colour the empty one is expected to hold after
    // the recovery.
    DDSetTransmit(255, 0, 255);
    const std::string file = Picture();
    DDSURFACEDATA pic{}, mirrored{}, work{}, sys{};
    ASSERT_EQ(DDCreateSurfaceFromFile(&pic, file.c_str(), 1, 32, 0, DTMEMORYTYPE_VIDEO_RT, nullptr, 0, 0, 0, 0), 0);
    // The 2 is all that differs from the load above, so the recovery has to repeat the load's
    // arguments for this picture to match its own earlier texels.
    ASSERT_EQ(DDCreateSurfaceFromFile(&mirrored, file.c_str(), 1, 32, 0, DTMEMORYTYPE_VIDEO_RT, nullptr, 0, 2, 0, 0), 0);
    ASSERT_TRUE(DDCreateSurface(&work, 2, 1, 1, 0, DTMEMORYTYPE_VIDEO_RT, 0, 0));
    ASSERT_TRUE(DDCreateSurface(&sys, 2, 1, 0, 0, DTMEMORYTYPE_SYSTEM, 0, 0));
    PixelsOf(work).Set(0, 0, 0xFF111111u);
    PixelsOf(sys).Set(0, 0, 0xFF222222u);
    const std::vector<uint32_t> picBefore = Texels(pic), mirroredBefore = Texels(mirrored);
    gfx::cTexture* sysTexture = sys.lpDT->lpTexture;

    // Not resettable yet: the request fails and is repeated later.
    lpDevice->InjectDeviceLost(1);
    // The flip is where the loss comes to light; it returns 0 and presents nothing.
    EXPECT_EQ(DDFlip(60), 0);
    EXPECT_EQ(DDRestoreSurface(), 0);
    EXPECT_NE(ErrorLogText().find(U8(u8"リセット可能な状態ではありません")), std::string::npos);
    // The textures are already gone after a failed attempt, so nothing may use a video record's
    // lpTexture until a later request succeeds.
    EXPECT_EQ(pic.lpDT->lpTexture, nullptr) << "video textures are released for the reset";
    EXPECT_EQ(sys.lpDT->lpTexture, sysTexture) << "system memory is kept";

    // The injected count of 1 covered one refused attempt, so the second request gets through.
    EXPECT_EQ(DDRestoreSurface(), 1);
    EXPECT_NE(ErrorLogText().find("Restore Out"), std::string::npos);
    EXPECT_FALSE(lpDevice->IsLost());
    // The back buffer's record has to follow the device's current surface after the reset.
    EXPECT_EQ(g_sdBackBuffer.lpDT->lpSurface, lpDevice->BackBuffer());
    EXPECT_EQ(Texels(pic), picBefore);
    EXPECT_EQ(Texels(mirrored), mirroredBefore);
    EXPECT_EQ(pic.bLost, 0);
    EXPECT_EQ(mirrored.bLost, 0);
    EXPECT_EQ(work.bLost, 1) << "an empty surface's owner must draw it again";
    EXPECT_EQ(PixelsOf(work).Get(0, 0), 0xFFFF00FFu) << "filled with the transparent colour";
    EXPECT_EQ(PixelsOf(sys).Get(0, 0), 0xFF222222u);
    EXPECT_EQ(g_sdWorkSD.bLost, 1);

    // The restored device draws and presents again.
    DDBltFast(&g_sdBackBuffer, 0, 0, 4, 2, &pic, 0, 0, 0);
    EXPECT_EQ(DDFlip(60), 1);
    // Pixel 1 of the first row is PictureColour(1, 0) = 0x204060, shown as 0xFF204060.
    EXPECT_EQ(m_Presenter.LastFrame()[1], 0xFF000000u | PictureColour(1, 0));
    for (DDSURFACEDATA* sd : {&pic, &mirrored, &work, &sys}) DDFreeSurface(sd);
}

TEST_F(RestoreDeviceTest, AFullScreenWindowMinimisedByTheLossIsShownAgainAfterTheReset)
{
    for (int window : {0, 1}) {
        ASSERT_TRUE(Start(1, 32, window));
        // The presenter's counts are read after the start and subtracted later, so only what the
        // loss and the recovery add is compared.
        const int minimised = m_Presenter.MinimizeCount(), shown = m_Presenter.ShowNormalCount();
        // With 0 the device can be reset at once, and the first request already succeeds.
        lpDevice->InjectDeviceLost(0);
        EXPECT_EQ(DDFlip(60), 0);
        EXPECT_EQ(DDRestoreSurface(), 1);
        EXPECT_EQ(m_Presenter.MinimizeCount() - minimised, window ? 0 : 1) << window;
        EXPECT_EQ(m_Presenter.ShowNormalCount() - shown, window ? 0 : 1) << window;
        DDRelease();
    }
}

TEST_F(RestoreDeviceTest, ARequestOnAHealthyDeviceChangesNothing)
{
    ASSERT_TRUE(Start(1, 16, 1));
    const std::string file = Picture();
    DDSURFACEDATA pic{}, work{};
    ASSERT_EQ(DDCreateSurfaceFromFile(&pic, file.c_str(), 1, 16, 0, DTMEMORYTYPE_VIDEO_RT, nullptr, 0, 0, 0, 0), 0);
    ASSERT_TRUE(DDCreateSurface(&work, 2, 1, 1, 0, DTMEMORYTYPE_VIDEO_RT, 0, 0));
    // 0x8421 is the alpha bit plus the lowest bit of each colour, a mark that refilling the
    // surface would wipe out.
    PixelsOf(work).Set(0, 0, 0x8421u);
    gfx::cTexture* picTexture = pic.lpDT->lpTexture;
    gfx::cTexture* workTexture = work.lpDT->lpTexture;
    EXPECT_EQ(DDRestoreSurface(), 1);
    // Unchanged pointers show that the textures were not released and created anew.
    EXPECT_EQ(pic.lpDT->lpTexture, picTexture);
    EXPECT_EQ(work.lpDT->lpTexture, workTexture);
    EXPECT_EQ(PixelsOf(work).Get(0, 0), 0x8421u);
    EXPECT_EQ(work.bLost, 0);
    EXPECT_EQ(ErrorLogText().find("Restore In"), std::string::npos);
    for (DDSURFACEDATA* sd : {&pic, &work}) DDFreeSurface(sd);
}

TEST_F(RestoreDeviceTest, EachRecoveryAnswersOnTheOtherBackEnd)
{
    ASSERT_TRUE(Start(1, 32, 1));
    // Calling the other back end's recovery returns success and only logs a message, so the return
    // value does not tell a caller that nothing was restored.
    EXPECT_TRUE(DDRestore());
    EXPECT_NE(ErrorLogText().find(U8(u8"D3DではDDRestoreは未対応")), std::string::npos);
    DDRelease();
    ASSERT_TRUE(Start(0, 32, 1));
    EXPECT_EQ(DDRestoreSurface(), 1);
    EXPECT_NE(ErrorLogText().find(U8(u8"DDではDDRestoreSurfaceは未対応")), std::string::npos);
}

// Starts the blit device with a slot array, which DDRestore, having no arguments, can reach only
// through what DDInit was given.
class RestoreSurfacesTest : public RestoreDeviceTest {
protected:
    bool StartWithSlots(int bpp)
    {
        // The 3 is the length of m_Slots, and the two have to change together.
        return DDInit(0, nullptr, 640, 480, bpp, 0, 0, 1, 60, 0, m_Slots, nullptr, 3, 0);
    }
    // Kept in the fixture so that the array outlives the device that was given it.
    DDSURFACEDATA m_Slots[3]{};
};

TEST_F(RestoreSurfacesTest, ASwitchAwayReloadsVideoSlotsAndKeepsSystemOnes)
{
    ASSERT_TRUE(StartWithSlots(32));
    const std::string file = Picture();
    ASSERT_EQ(DDCreateSurfaceFromFile(&m_Slots[0], file.c_str(), 0, 32, 0, 0, nullptr, 0, 0, 0, 0), 0);
    // The 1 after the depth puts this slot in system memory; otherwise it is loaded like slot 0.
    ASSERT_EQ(DDCreateSurfaceFromFile(&m_Slots[1], file.c_str(), 0, 32, 1, 0, nullptr, 0, 0, 0, 0), 0);
    ASSERT_TRUE(DDCreateSurface(&m_Slots[2], 4, 4, 0, 0, 0, 0, 0));
    // Taken before the mark below, so it holds the file's own pixels; the first of them is
    // 0x102030, unlike the mark.
    const std::vector<uint32_t> fromFile = Texels(m_Slots[0]);
    PixelsOf(m_Slots[0]).Set(0, 0, 0x00ABCDEFu);
    PixelsOf(m_Slots[1]).Set(0, 0, 0x00ABCDEFu);

    EXPECT_TRUE(DDRestore()) << "nothing lost: nothing to do";
    EXPECT_EQ(PixelsOf(m_Slots[0]).Get(0, 0), 0x00ABCDEFu);

    lpDD->LoseSurfaces();
    EXPECT_TRUE(DDIsPrimaryLost());
    EXPECT_TRUE(DDRestore());
    EXPECT_FALSE(DDIsPrimaryLost());
    EXPECT_FALSE(g_sdBackBuffer.lpDDraw->lpSurface->IsLost());
    EXPECT_EQ(Texels(m_Slots[0]), fromFile) << "reloaded from its file";
    EXPECT_EQ(PixelsOf(m_Slots[1]).Get(0, 0), 0x00ABCDEFu) << "system memory keeps its pixels";
    EXPECT_EQ(m_Slots[0].bLost, 0);
    // The empty slot has no file to come back from, so its flag stays set for the owner, while the
    // reloaded slot's flag is clear.
    EXPECT_EQ(m_Slots[2].bLost, 1);
    EXPECT_EQ(DDFlip(60), 1);
}

TEST_F(RestoreSurfacesTest, ContainerRecordsAreRestoredOneByOne)
{
    ASSERT_TRUE(StartWithSlots(16));
    const std::string file = Picture();
    // These records are not among the slots given to DDInit.
    std::vector<DDSURFACEDATA> records(3);
    ASSERT_TRUE(DDCreateSurface(&records[0], 4, 4, 0, 0, 0, 0, 0));
    ASSERT_EQ(DDCreateSurfaceFromFile(&records[1], file.c_str(), 0, 16, 0, 0, nullptr, 0, 0, 0, 0), 0);
    ASSERT_TRUE(DDCreateSurface(&records[2], 4, 4, 0, 1, 0, 0, 0));
    const std::vector<uint32_t> fromFile = Texels(records[1]);
    lpDD->LoseSurfaces();
    EXPECT_TRUE(RestoreSurface(records)) << "an empty surface has nothing to reload; that is no failure";
    EXPECT_EQ(records[0].bLost, 1);
    // A container record keeps its flag even when its picture was reloaded, unlike a slot after
    // DDRestore.
    EXPECT_EQ(records[1].bLost, 1);
    EXPECT_EQ(Texels(records[1]), fromFile);
    // This one was created in system memory and was not lost.
    EXPECT_EQ(records[2].bLost, 0);
    DDReleaseSurfaces(records);
}

TEST_F(RestoreSurfacesTest, AtEightBitsThePaletteShownBeforeTheLossIsSetAgain)
{
    ASSERT_TRUE(StartWithSlots(8));
    g_PalOut[5] = DDPALENTRY{10, 20, 30, 0};
    gfx::cPaletteEntry lostEntry{0, 0, 0, 0};
    // Overwrites the device's palette behind the back of g_PalOut, so 10, 20, 30 can return only
    // if the recovery sets the entries from g_PalOut.
    lpDDPal->SetEntries(5, 1, &lostEntry);
    lpDD->LoseSurfaces();
    EXPECT_TRUE(DDRestore());
    gfx::cPaletteEntry e;
    ASSERT_EQ(lpDDPal->GetEntries(5, 1, &e), gfx::kGfxOk);
    EXPECT_EQ(e.m_uRed, 10);
    EXPECT_EQ(e.m_uGreen, 20);
    EXPECT_EQ(e.m_uBlue, 30);
}

} // namespace
} // namespace tv::test
