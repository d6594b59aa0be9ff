// Surface records and pictures: empty surfaces in each memory kind, pictures with their
// transparent colour and mirrored cells at 16 and 32 bits, palette numbers, the
// transparent colour, fills, and the blit-device copies.
#include "graphics/dd_fixture.h"
#include "platform/gfx/pixel_format.h"

namespace tv::test {
namespace {

using gfx::ePixelFormat;
using gfx::PackArgb;

// Runs surface creation, file loading, keying, fills and palette lookups on the render device
// (first argument of Start is 1) and the blit device (0), then compares the pixels read back with
// values worked out here. Pictures are built in memory, written into the fixture's directory and
// loaded by name. Where keying matters, Start comes first and the transparent colour is set before
// the load or the new render target that uses it. The device records, palette table and surface
// list are globals, so a test that changes device or depth calls DDRelease before the next Start.
constexpr uint32_t kMagenta = 0xFFFF00FF;

// An 8-bit picture: index 0 magenta (the transparent colour), the rest greys and colours.
gfx::cBmpImage IndexedPicture(int w, int h, int bits)
{
    gfx::cBmpImage img;
    img.m_nWidth = w;
    img.m_nHeight = h;
    img.m_nBitCount = bits;
    const int entries = 1 << bits;
    // Green is i * 29 mod 256 and 29 is odd, so no entry but 0 has green 0 and none can equal
    // magenta by accident. Entry 1 is (53, 29, 7).
    for (int i = 0; i < entries; ++i)
        img.m_vPalette.push_back(i == 0 ? kMagenta : (0xFF000000u | (i * 53 % 256) << 16 | (i * 29 % 256) << 8 | (i * 7 % 256)));
    // Index 0 runs in diagonals: at y = 0 it falls on x = 0, 3, 6 and so on. Low depths get extra
    // zeros from the modulo: at 1 bit, x = 2, y = 0 gives 14 % 2 = 0.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) img.m_vIndices.push_back(static_cast<uint8_t>((x + 2 * y) % 3 == 0 ? 0 : (x * 7 + y) % entries));
    // The resolved colours are stored beside the indices, row by row from the top. A later change
    // to m_vIndices does not reach them.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) img.m_vPixels.push_back(img.m_vPalette[img.m_vIndices[y * w + x]]);
    return img;
}

uint32_t Colour(const gfx::cBmpImage& img, int x, int y)
{
    // Pictures with a palette are read through their indices, so a change to the indices shows
    // here; deeper ones use the stored pixels.
    return img.m_nBitCount <= 8 ? img.m_vPalette[img.m_vIndices[y * img.m_nWidth + x]] : img.m_vPixels[y * img.m_nWidth + x];
}

class DDSurfaceTest : public cDDFixture {};

TEST_F(DDSurfaceTest, KeyedAndMirroredPicturesMatchPixelByPixel)
{
    // bpp is the display depth, bits the picture's own depth, topDown the row order in the file,
    // and mirror the cell width in pixels, 0 for none.
    struct Case { int bpp, bits; bool topDown; int mirror; };
    // Ten columns divide evenly into cells of 5, but cells of 4 leave two columns over and cells
    // of 3 leave one, which tests the remainder.
    const Case cases[] = {{32, 8, false, 0}, {32, 8, true, 4}, {32, 1, false, 3}, {32, 4, true, 0},
                          {32, 24, false, 5}, {16, 8, false, 4}, {16, 24, true, 0}, {16, 4, false, 5}};
    for (const Case& c : cases) {
        ASSERT_TRUE(Start(1, c.bpp, 1));
        gfx::cBmpImage img;
        if (c.bits <= 8) {
            img = IndexedPicture(10, 6, c.bits);
        } else {
            img = TrueColour(10, 6, 24, [](int x, int y) { return (x + y) % 4 == 0 ? kMagenta : (0x102030u * (x + 1)) ^ (y << 3); });
        }
        // The top-left pixel and palette entry 0 are both magenta, so this picture supplies the
        // transparent colour used by the load below.
        const std::string pal = WritePicture("Palette.bmp", IndexedPicture(16, 24, 8));
        const std::string file = WritePicture("pic.bmp", img, c.topDown);
        ASSERT_EQ(DDSetTransmit(pal.c_str()), 1);
        DDSURFACEDATA sd{};
        ASSERT_EQ(DDCreateSurfaceFromFile(&sd, file.c_str(), 1, c.bpp, 0, DTMEMORYTYPE_VIDEO_RT, nullptr, 0, c.mirror, 0, 0), 0)
            << c.bpp << "/" << c.bits;
        EXPECT_EQ(sd.nWidth, 10);
        EXPECT_EQ(sd.nHeight, 6);
        EXPECT_EQ(sd.nMirrorWidth, c.mirror);
        const ePixelFormat tf = lpDTCon->fmtTexture;
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 10; ++x) {
                int sx = x;
                // Columns are reversed inside whole cells, and a partial cell at the right stays
                // as it is. With mirror 4, x = 5 lies in cell 1 and reads column 4 + 3 - 1 = 6,
                // while x = 9 lies in cell 2, past the 10 / 4 = 2 whole cells, and reads column 9.
                if (c.mirror) {
                    const int cell = x / c.mirror;
                    sx = cell < 10 / c.mirror ? cell * c.mirror + c.mirror - 1 - x % c.mirror : x;
                }
                const uint32_t colour = Colour(img, sx, y);
                // A keyed pixel must become 0 with its alpha cleared; packing magenta as it stands
                // would leave it opaque.
                const uint32_t expected = colour == kMagenta ? 0 : PackArgb(tf, colour);
                ASSERT_EQ(Texel(sd, x, y), expected) << c.bpp << "/" << c.bits << " mirror " << c.mirror << " at " << x << "," << y;
            }
        DDFreeSurface(&sd);
        // The record is a local of this loop, so its address must not stay at the end of the
        // global list once it is freed.
        EXPECT_TRUE(g_SurfaceList.empty() || g_SurfaceList.back() != &sd);
        DDRelease();
    }
}

TEST_F(DDSurfaceTest, SixteenBitKeepsTheTransparentColourInEightBitChannels)
{
    ASSERT_TRUE(Start(1, 16, 1));
    // A true-colour palette picture whose top-left pixel is magenta.
    const std::string pal = WritePicture("Palette.bmp", TrueColour(16, 24, 24, [](int x, int y) { return x + y == 0 ? kMagenta : 0u; }));
    ASSERT_EQ(DDSetTransmit(pal.c_str()), 1);
    EXPECT_EQ(lpDTCon->dwTransmitBack, kMagenta);
    // Magenta in A1R5G5B5: alpha 0x8000, red 0x7C00 and blue 0x001F add up to 0xFC1F.
    EXPECT_EQ(lpDTCon->wTransmitBack_16, 0xFC1F);
    EXPECT_EQ(lpDTCon->rgbColorKey16.rgbtRed, 255);
    EXPECT_EQ(lpDTCon->rgbColorKey16.rgbtGreen, 0);
    // Black pixels of a true-colour picture stay visible; magenta ones are keyed.
    const std::string file = WritePicture("pic.bmp", TrueColour(2, 1, 24, [](int x, int) { return x ? kMagenta : 0u; }));
    DDSURFACEDATA sd{};
    ASSERT_EQ(DDCreateSurfaceFromFile(&sd, file.c_str(), 1, 16, 0, 0, nullptr, 0, 0, 0, 0), 0);
    // 0x8000 is the alpha bit alone, opaque black. It must differ from the 0 of the keyed pixel
    // beside it, or black parts of a picture would vanish.
    EXPECT_EQ(Texel(sd, 0, 0), 0x8000u);
    EXPECT_EQ(Texel(sd, 1, 0), 0u);
    // A new render target starts with the transparent colour, opaque.
    DDSURFACEDATA rt{};
    ASSERT_TRUE(DDCreateSurface(&rt, 8, 8, 1, 0, DTMEMORYTYPE_VIDEO_RT, 0, 0));
    EXPECT_EQ(Texel(rt, 3, 3), 0xFC1Fu);
    // Palette number 0 stands for transparent on the render device, so the fill writes 0 rather
    // than the colour of entry 0.
    DDFillPal(&rt, 0);
    EXPECT_EQ(Texel(rt, 3, 3), 0u);
    DDFreeSurface(&rt);
    DDFreeSurface(&sd);
}

TEST_F(DDSurfaceTest, MemoryKindsAndTheirFallbacks)
{
    ASSERT_TRUE(Start(1, 32, 1));
    DDSetTransmit(255, 0, 255);
    DDSURFACEDATA rt{}, sys{}, nort{}, fallback{};
    ASSERT_TRUE(DDCreateSurface(&rt, 16, 8, 0, 0, DTMEMORYTYPE_VIDEO_RT, 0, 0));
    EXPECT_TRUE(rt.lpDT->bRenderTarget);
    EXPECT_NE(rt.lpDT->lpSystemSurface, nullptr);
    EXPECT_STREQ(rt.szName, "OffScreen");
    EXPECT_STREQ(rt.szFileName, "E");
    EXPECT_EQ(Texel(rt, 0, 0), kMagenta) << "starts with the transparent colour, opaque";
    ASSERT_TRUE(DDCreateSurface(&sys, 16, 8, 0, 1, DTMEMORYTYPE_SYSTEM, 0, 0));
    EXPECT_FALSE(sys.lpDT->bRenderTarget);
    // A system-memory surface cannot become the target: the call returns 0 and the device keeps
    // the target it had.
    gfx::cRenderSurface* before = lpDevice->RenderTarget();
    EXPECT_EQ(DDSetRenderTarget(0, &sys), 0);
    EXPECT_EQ(lpDevice->RenderTarget(), before);
    EXPECT_EQ(sys.lpDT->lpTexture->Pool(), gfx::ePool::SystemMem);
    // A request for VIDEO_NORT is recorded as VIDEO_RT, so code that reads nMemoryType back must
    // not expect the requested value.
    ASSERT_TRUE(DDCreateSurface(&nort, 16, 8, 0, 0, DTMEMORYTYPE_VIDEO_NORT, 0, 0));
    EXPECT_EQ(nort.lpDT->nMemoryType, DTMEMORYTYPE_VIDEO_RT);
    // With video memory reported as full, creation still succeeds, but in system memory and
    // without render-target use. Callers have to look at the record to learn which kind they got.
    lpDevice->FaultsForDefaultPool() = gfx::cFaultPlan{1, gfx::kGfxOutOfVideoMemory};
    ASSERT_TRUE(DDCreateSurface(&fallback, 16, 8, 0, 0, DTMEMORYTYPE_VIDEO_RT, 0, 0));
    EXPECT_EQ(fallback.lpDT->nMemoryType, DTMEMORYTYPE_SYSTEM);
    EXPECT_FALSE(fallback.lpDT->bRenderTarget);
    EXPECT_EQ(g_SurfaceList.size(), 4u + 2u);   // with VirBackBuffer and WorkSD
    // Indices follow the order of creation, and sys was created directly after rt.
    EXPECT_EQ(rt.lpDT->nIndex + 1, sys.lpDT->nIndex);
    for (DDSURFACEDATA* sd : {&rt, &sys, &nort, &fallback}) DDFreeSurface(sd);
    EXPECT_EQ(g_SurfaceList.size(), 2u);

    // A failing system-memory texture shows the advice and closes the program.
    lpDTCon->strFailMessage = "advice";
    // System memory has no further fallback, so this failure makes the call return false and
    // requests the fatal close.
    lpDevice->FaultsForSystemPool() = gfx::cFaultPlan{1, gfx::kGfxOutOfMemory};
    DDSURFACEDATA bad{};
    EXPECT_FALSE(DDCreateSurface(&bad, 16, 8, 0, 1, DTMEMORYTYPE_SYSTEM, 0, 0));
    EXPECT_TRUE(IsFatalCloseRequested());
    DDFreeSurface(&bad);
}

TEST_F(DDSurfaceTest, AliasesMissingAndHostileFiles)
{
    ASSERT_TRUE(Start(1, 32, 1));
    const std::string file = WritePicture("pic.bmp", IndexedPicture(12, 5, 8));
    DDSURFACEDATA target{}, alias{};
    // With a target record passed in, the alias takes its sizes from the file but gets no texture
    // of its own.
    ASSERT_EQ(DDCreateSurfaceFromFile(&alias, file.c_str(), 1, 32, 0, 0, &target, 0, 4, 0, 0), 0);
    EXPECT_EQ(alias.lpDT->lpTexture, nullptr);
    EXPECT_EQ(alias.nWidth, 12);
    EXPECT_EQ(alias.nTexHeight, 5);
    DDFreeSurface(&alias);

    DDSURFACEDATA sd{};
    EXPECT_EQ(DDCreateSurfaceFromFile(&sd, "bmp\\missing.bmp", 1, 32, 0, 0, nullptr, 0, 0, 0, 0), DDERR_LOADIMAGE);
    DDFreeSurface(&sd);
    static const char kBad[] = "BM\x10\0\0\0\0\0\0\0\xFF\xFF\0\0(\0\0\0";   // offset far past the end
    // The explicit length keeps the embedded zeros; built from the bare pointer, the string would
    // end after three characters.
    m_Dir.WriteFile("bmp/bad.bmp", std::string(kBad, sizeof kBad - 1));
    EXPECT_EQ(DDCreateSurfaceFromFile(&sd, "bmp\\bad.bmp", 1, 32, 0, 0, nullptr, 0, 0, 0, 0), DDERR_LOADIMAGE);
    DDFreeSurface(&sd);
    int tooLarge = 7;
    // The file does not exist, yet the call returns 1 and leaves tooLarge at 7.
    EXPECT_EQ(DDCheckBitmapSize(tooLarge, "bmp\\missing.bmp", 640, 480), 1);
    EXPECT_EQ(tooLarge, 7) << "the render device takes any size";
    EXPECT_FALSE(DDLogSurfaceError(DDERR_LOADIMAGE));
    EXPECT_TRUE(DDLogSurfaceError(0));
}

TEST_F(DDSurfaceTest, PaletteNumbersAndTransparentColourPerBackEnd)
{
    // Channels are 8 bits wide here: (255, 128, 8) becomes 0xFF8008, with the top byte set to 0xFF
    // on the render device and left 0 on the blit device at 32 bits.
    g_PalTable[7] = DDPALENTRY{255, 128, 8, 0};
    struct Case { int bD3D, bpp; uint32_t pal0, pal7, key, back; };
    const Case cases[] = {
        {1, 32, 0, 0xFFFF8008, 0, 0xFFFF00FF},
        {1, 16, 0, 0xFFFF8008, 0, 0xFFFF00FF},
        {0, 32, 0xFF00FF /*entry 0 is set to magenta below*/, 0xFF8008, 0xFF00FF, 0},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(Start(c.bD3D, c.bpp, 1));
        // Entry 0 holds magenta in each case, so the 0 expected from the render device comes from
        // the number 0 itself and not from the table.
        g_PalTable[0] = DDPALENTRY{255, 0, 255, 0};
        DDSetTransmit(255, 0, 255);
        EXPECT_EQ(PalNumToRGB(0), c.pal0) << c.bD3D << "/" << c.bpp;
        EXPECT_EQ(PalNumToRGB(7), c.pal7) << c.bD3D << "/" << c.bpp;
        // The table ends at 255; a number beyond it gives 0.
        EXPECT_EQ(PalNumToRGB(300), 0u);
        EXPECT_EQ(g_dwDDColorKey, c.key);
        if (lpDTCon) {
            EXPECT_EQ(lpDTCon->dwTransmitBack, c.back);
            EXPECT_EQ(lpDTCon->dwTransmitTexture, 0u);
        }
        DDRelease();
    }
    // The blit device at 16 bits: 5-6-5 fields; entries hold field values.
    ASSERT_TRUE(Start(0, 16, 0));
    // 31 << 11 is 0xF800 and 63 << 5 is 0x07E0, together 0xFFE0. DDSetTransmit below still takes
    // 8-bit channels and narrows them itself, to 0xF81F.
    g_PalTable[7] = DDPALENTRY{31, 63, 0, 0};
    EXPECT_EQ(PalNumToRGB(7), 0xFFE0u);
    DDSetTransmit(255, 0, 255);
    EXPECT_EQ(g_dwDDColorKey, 0xF81Fu);
}

TEST_F(DDSurfaceTest, FillsClipToTheSurface)
{
    ASSERT_TRUE(Start(1, 32, 1));
    DDSURFACEDATA sys{};
    ASSERT_TRUE(DDCreateSurface(&sys, 8, 4, 0, 1, DTMEMORYTYPE_SYSTEM, 0, 0));
    DDFillColor(&sys, 0xFF000000);
    // Position, then size: columns -2 to 1 and rows 1 to 10 are cut to columns 0 to 1 and rows 1
    // to 3. The checks take the far corner inside, then one pixel to the right and one above.
    DDFillRectColor(&sys, -2, 1, 4, 10, 0xFFFFFFFF);   // covers columns 0 and 1 only
    EXPECT_EQ(Texel(sys, 1, 3), 0xFFFFFFFFu);
    EXPECT_EQ(Texel(sys, 2, 1), 0xFF000000u);
    EXPECT_EQ(Texel(sys, 0, 0), 0xFF000000u);
    DDSURFACEDATA rt{};
    ASSERT_TRUE(DDCreateSurface(&rt, 8, 4, 0, 0, DTMEMORYTYPE_VIDEO_RT, 0, 0));
    DDFillRectColor(&rt, -2, 0, 4, 4, 0xFF00FF00);
    EXPECT_EQ(Texel(rt, 1, 0), 0xFF00FF00u);
    EXPECT_NE(Texel(rt, 2, 0), 0xFF00FF00u);
    // Column 8 is the first one past a width of 8.
    DDPutPixel(&rt, 8, 0, 7);   // outside: nothing
    DDFreeSurface(&rt);
    DDFreeSurface(&sys);
}

TEST_F(DDSurfaceTest, BlitDeviceCopiesPictures)
{
    // 16-bit display: a true-colour pixel that packs to the key moves by one.
    ASSERT_TRUE(Start(0, 16, 0));
    lpDDCon->rgbColorKey = RGBTRIPLE{255, 0, 255};
    DDSetTransmit(255, 0, 255);
    const uint32_t key = g_dwDDColorKey;
    const std::string file = WritePicture("pic.bmp", TrueColour(3, 1, 24, [](int x, int) {
        return x == 0 ? kMagenta : x == 1 ? 0xFFFF04FFu /* packs to the key */ : 0xFF0000FFu;
    }));
    DDSURFACEDATA sd{};
    ASSERT_EQ(DDCreateSurfaceFromFile(&sd, file.c_str(), 1, 16, 1, 0, nullptr, 0, 0, 0, 0), 0);
    const gfx::cPixelBuffer& px = sd.lpDDraw->lpSurface->Pixels();
    EXPECT_EQ(px.Get(0, 0), key);
    // 0xF81E instead of the key 0xF81F, so a pixel that is not the transparent colour is not
    // skipped as one.
    EXPECT_EQ(px.Get(1, 0), key - 1) << "blue field at its maximum: minus one";
    EXPECT_EQ(px.Get(2, 0), 0x001Fu);
    DDFreeSurface(&sd);
    DDRelease();

    // 8-bit display: indices are copied, mirrored per cell; other depths are refused.
    ASSERT_TRUE(Start(0, 8, 0));
    const gfx::cBmpImage img = IndexedPicture(6, 2, 8);
    const std::string indexed = WritePicture("idx.bmp", img);
    ASSERT_EQ(DDCreateSurfaceFromFile(&sd, indexed.c_str(), 1, 8, 1, 0, nullptr, 0, 3, 0, 0), 0);
    // Row 1 starts at index 6. For x = 4 the source is 6 + 3 + 2 - 1 = 10, the middle of the
    // second cell, and for x = 3 it is 11, the cell's last column.
    for (int x = 0; x < 6; ++x)
        EXPECT_EQ(sd.lpDDraw->lpSurface->Pixels().Get(x, 1), img.m_vIndices[6 + (x / 3) * 3 + 2 - x % 3]) << x;
    DDFreeSurface(&sd);
    // The 24-bit file from the first half has no indices to copy, so loading it on the 8-bit
    // display fails.
    EXPECT_EQ(DDCreateSurfaceFromFile(&sd, file.c_str(), 1, 8, 1, 0, nullptr, 0, 0, 0, 0), DDERR_LOADIMAGE);
    DDFreeSurface(&sd);
}

TEST_F(DDSurfaceTest, PaletteFromAnEightBitPicture)
{
    ASSERT_TRUE(Start(1, 32, 1));
    // A palette picture: colour i shown at column i mod 16 of row 8 + i / 16.
    gfx::cBmpImage img = IndexedPicture(16, 24, 8);
    // Entry 37 goes to row 8 + 2 = 10, column 5. The 16 rows from row 8 down hold the 256 entries,
    // which is why the picture is 24 high.
    for (int i = 0; i < 256; ++i) img.m_vIndices[(8 + i / 16) * 16 + i % 16] = static_cast<uint8_t>(i);
    const std::string file = WritePicture("plt.bmp", img);
    DDPALENTRY pal[256]{};
    ASSERT_TRUE(DDLoadPaletteFromFile(pal, file.c_str(), 0));
    EXPECT_EQ(pal[0].peRed, 255);
    EXPECT_EQ(pal[0].peBlue, 255);
    // Entry 5 has red 5 * 53 mod 256 = 9.
    EXPECT_EQ(pal[5].peRed, gfx::ArgbR(img.m_vPalette[5]));
    EXPECT_EQ(pal[5].peFlags, 0xFF);
    EXPECT_FALSE(DDLoadPaletteFromFile(pal, "bmp\\none.bmp", 0));
}

} // namespace
} // namespace tv::test
