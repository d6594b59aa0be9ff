// Colour cycling and the palette choice: the ping-pong step at its edges, the pulsing
// blend colours of the render device (intensities, turns, operations, the four-colour
// phase), the 8-bit palette group rotation, and the palette choice's table file, its
// recolouring and its failures.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "graphics/dd_fade.h"
#include "graphics/dd_fixture.h"
#include "support/scripted_message_box.h"
#include "base/message_box.h"
#include "screens/system_data.h"
#include "shell/colour_cycle.h"
#include "kernel/log.h"
#include "support/u8.h"

namespace tv::test {
namespace {

TEST(PingPongStep, TurnsAtTheLastValueInsideTheInterval)
{
    struct Case { int v, d, step, low, high; int v2, d2, result; };
    const Case cases[] = {
        {0, 0, 16, 0, 255, 16, 0, 0},       // rising
        {240, 0, 16, 0, 255, 240, 1, 0},    // 256 is not below 255: undone, turned
        {238, 0, 16, 0, 255, 254, 0, 0},    // 254 is still inside
        {239, 0, 16, 0, 255, 239, 1, 0},    // 255 reaches high: turned
        {32, 1, 16, 0, 255, 16, 1, 0},      // falling
        {16, 1, 16, 0, 255, 16, 0, 1},      // 0 reaches low: undone, turned, reported
        {5, 1, 16, 0, 255, 5, 0, 1},
        {100, 1, 10, 90, 200, 100, 0, 1},   // the bounds are the arguments
        {2147483000, 0, 1000, 0, 2147483647, 2147483000, 1, 0},   // no overflow
    };
    for (const Case& c : cases) {
        int v = c.v, d = c.d;
        EXPECT_EQ(PingPongStep(v, d, c.step, c.low, c.high), c.result) << c.v << " " << c.d;
        EXPECT_EQ(v, c.v2) << c.v << " " << c.d;
        EXPECT_EQ(d, c.d2) << c.v << " " << c.d;
    }
}

class ColourCycleTest : public cDDFixture {
protected:
    void SetUp() override
    {
        cDDFixture::SetUp();
        ResetLogsForTest();
        SetErrorLog(1, "EC_Game.txt");
        m_pBoxes = std::make_shared<cScriptedMessageBox>();
        SetMessageBoxBackend(m_pBoxes);
        ResetColourCycleForTest();
        g_SystemData.SetDefaults();
    }
    void TearDown() override
    {
        ResetColourCycleForTest();
        g_SystemData.SetDefaults();
        std::memset(g_PalOut, 0, sizeof g_PalOut);
        std::memset(g_BlendTable, 0, sizeof g_BlendTable);
        cDDFixture::TearDown();
        SetMessageBoxBackend(nullptr);
        SetFullScreenBoxHook(nullptr);
        ResetLogsForTest();
    }
    static uint32_t Colour(int n) { return static_cast<uint32_t>(g_CycleColours[n][0]); }
    static int Op(int n) { return g_CycleColours[n][1]; }

    // Palette picture: an 8-bit bitmap whose colour table is entry i = (i, 255 - i, i / 2).
    void WritePalettePicture()
    {
        gfx::cBmpImage img;
        img.m_nWidth = 16;
        img.m_nHeight = 16;
        img.m_nBitCount = 8;
        for (uint32_t i = 0; i < 256; ++i) img.m_vPalette.push_back(gfx::MakeArgb(255, i, 255 - i, i / 2));
        img.m_vIndices.assign(256, 0);
        img.m_vPixels.assign(256, img.m_vPalette[0]);
        m_Dir.WriteFile("bmp/plt/Palette.bmp", std::string(reinterpret_cast<const char*>(gfx::EncodeBmp(img).data()),
                                                           gfx::EncodeBmp(img).size()));
    }
    void WriteTable(const std::string& name, char fill)
    {
        m_Dir.WriteFile("bmp/hbt/" + name, std::string(kBlendTableSize, fill));
    }
    std::shared_ptr<cScriptedMessageBox> m_pBoxes;
};

TEST_F(ColourCycleTest, WhitePulsesAndUsesEachTurningValueTwice)
{
    ASSERT_TRUE(Start(1, 32, 1));
    const int expect[] = {0,   16,  32,  48,  64,  80,  96,  112, 128, 144, 160, 176, 192, 208, 224, 240, 240,
                          224, 208, 192, 176, 160, 144, 128, 112, 96,  80,  64,  48,  32,  16,  16,  32,  48};
    for (const int i1 : expect) {
        CycleColours();
        ASSERT_EQ(Colour(1), gfx::MakeArgb(255, i1, i1, i1)) << i1;
        EXPECT_EQ(Op(1), static_cast<int>(D3DTOP_ADD));
    }
    // Every entry pulses alike; the purples carry a quarter of the intensity.
    ResetColourCycleForTest();
    for (int n = 0; n < 16; ++n) CycleColours();   // the 16th call uses 240
    EXPECT_EQ(Colour(1), 0xFFF0F0F0u);
    EXPECT_EQ(Colour(2), 0xFFF0F0F0u);
    EXPECT_EQ(Op(2), static_cast<int>(D3DTOP_SUBTRACT));
    EXPECT_EQ(Colour(3), 0xFFF00000u);
    EXPECT_EQ(Colour(4), 0xFF00F000u);
    EXPECT_EQ(Colour(5), 0xFF0000F0u);
    EXPECT_EQ(Colour(6), 0xFFF0F000u);
    EXPECT_EQ(Colour(7), 0xFFF0003Cu);
    EXPECT_EQ(Colour(8), 0xFF3C00F0u);
    EXPECT_EQ(Colour(0), 0u);
    EXPECT_EQ(Op(0), 0);

    // Another speed: 0, 100, 200, 200, 100, 100, 200.
    ResetColourCycleForTest();
    g_SystemData.m_nCycleStep = 100;
    for (const uint32_t i : {0u, 100u, 200u, 200u, 100u, 100u, 200u}) {
        CycleColours();
        EXPECT_EQ(Colour(3), gfx::MakeArgb(255, i, 0, 0)) << i;
    }
}

TEST_F(ColourCycleTest, SpeedAndPaletteSwitchComeFromTheLoadedSystemData)
{
    ASSERT_TRUE(Start(1, 32, 1));
    cSystemData stored;
    stored.m_nCycleStep = 40;
    stored.m_bPaletteCycle = 1;
    ASSERT_TRUE(stored.SaveToFile("System.dat"));
    ASSERT_TRUE(LoadSystemDataFrom("System.dat"));
    for (const uint32_t i : {0u, 40u, 80u}) {
        CycleColours();
        EXPECT_EQ(Colour(3), gfx::MakeArgb(255, i, 0, 0)) << i;
    }
    EXPECT_EQ(g_SystemData.m_bPaletteCycle, 1);
}

TEST_F(ColourCycleTest, FourColoursChangeAfterEachFullSwing)
{
    ASSERT_TRUE(Start(1, 32, 1));
    // At speed 16 the first swing (from 0) lasts 31 calls, the later ones (from 16) 30;
    // the call that ends a swing still shows the old colour.
    struct Case { int call; uint32_t colour; };
    const Case cases[] = {
        {2, 0xFF100000u},   {31, 0xFF100000u},  {32, 0xFF001000u}, {33, 0xFF002000u}, {61, 0xFF001000u},
        {62, 0xFF000010u},  {91, 0xFF000010u},  {92, 0xFF101000u}, {121, 0xFF101000u},
        {122, 0xFF100000u},
    };
    int call = 0;
    for (const Case& c : cases) {
        while (call < c.call) {
            CycleColours();
            ++call;
        }
        EXPECT_EQ(Colour(9), c.colour) << c.call;
        EXPECT_EQ(Op(9), static_cast<int>(D3DTOP_ADD));
    }
}

TEST_F(ColourCycleTest, EightBitPaletteGroupsRotateEverySixthCall)
{
    ASSERT_TRUE(Start(0, 8, 0));
    g_SystemData.m_bPaletteCycle = 1;
    for (int i = 0; i < 256; ++i) g_PalOut[i] = DDPALENTRY{static_cast<uint8_t>(i), 0, 0, 0};
    for (int n = 0; n < 5; ++n) CycleColours();
    EXPECT_EQ(g_PalOut[208].peRed, 208);
    CycleColours();
    const int reds[] = {209, 210, 211, 208, 213, 214, 215, 212};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(g_PalOut[208 + i].peRed, reds[i]) << 208 + i;
    EXPECT_EQ(g_PalOut[236].peRed, 237);
    EXPECT_EQ(g_PalOut[239].peRed, 236);
    EXPECT_EQ(g_PalOut[207].peRed, 207);
    EXPECT_EQ(g_PalOut[240].peRed, 240);
    // The rotated range goes to the display's palette.
    gfx::cPaletteEntry shown[32];
    ASSERT_NE(lpDDPal, nullptr);
    lpDDPal->GetEntries(208, 32, shown);
    EXPECT_EQ(shown[0].m_uRed, 209);
    EXPECT_EQ(shown[31].m_uRed, 236);
    for (int n = 0; n < 6; ++n) CycleColours();
    EXPECT_EQ(g_PalOut[208].peRed, 210);
    // No render-device table is touched here.
    EXPECT_EQ(Colour(1), 0u);

    // Switch off: nothing.
    g_SystemData.m_bPaletteCycle = 0;
    for (int n = 0; n < 12; ++n) CycleColours();
    EXPECT_EQ(g_PalOut[208].peRed, 210);
}

TEST_F(ColourCycleTest, TrueColourBlitDeviceDoesNothing)
{
    ASSERT_TRUE(Start(0, 16, 0));
    g_SystemData.m_bPaletteCycle = 1;
    for (int i = 0; i < 256; ++i) g_PalOut[i] = DDPALENTRY{static_cast<uint8_t>(i), 0, 0, 0};
    for (int n = 0; n < 12; ++n) CycleColours();
    EXPECT_EQ(g_PalOut[208].peRed, 208);
    EXPECT_EQ(Colour(1), 0u);
}

TEST_F(ColourCycleTest, PaletteChoiceLoadsItsTableAndRecoloursTheMiddleRange)
{
    ASSERT_TRUE(Start(0, 8, 0));
    WritePalettePicture();
    struct Case { int p; const char* file; int entry, former; };
    const Case cases[] = {
        {0, "hbt00.dat", 16, 16},
        {5, "hbt05.dat", 16, 96},     // moved down by 80 places
        {5, "hbt05.dat", 207, 95},    // cyclically within 16..207
        {12, "hbt12.dat", 16, 16},    // every group a copy of 16..31
        {12, "hbt12.dat", 207, 31},
        {23, "hbt23.dat", 16, 192},   // every group a copy of 192..207
        {23, "hbt23.dat", 100, 196},
    };
    for (const Case& c : cases) {
        WriteTable(c.file, static_cast<char>(c.p + 1));
        std::memset(g_BlendTable, 0, sizeof g_BlendTable);
        ASSERT_EQ(LoadHbtPalette(c.p), 1) << c.p;
        EXPECT_EQ(g_BlendTable[12345], c.p + 1) << "the table of the choice is loaded";
        EXPECT_EQ(g_PalTable[c.entry].peRed, c.former) << c.p << " entry " << c.entry;
        EXPECT_EQ(g_PalTable[c.entry].peGreen, 255 - c.former);
        EXPECT_EQ(g_PalTable[15].peRed, 15) << "outside the range untouched";
        EXPECT_EQ(g_PalTable[208].peRed, 208);
        EXPECT_EQ(std::memcmp(g_PalOut, g_PalTable, sizeof g_PalOut), 0) << "the output palette follows";
    }
    EXPECT_EQ(m_pBoxes->Count(), 0u);
}

TEST_F(ColourCycleTest, PaletteChoiceFailures)
{
    ASSERT_TRUE(Start(0, 8, 0));
    // A missing table: the box names the file, the result is 0.
    EXPECT_EQ(LoadHbtPalette(5), 0);
    ASSERT_EQ(m_pBoxes->Count(), 1u);
    EXPECT_EQ(m_pBoxes->Boxes()[0].m_strText, "bmp\\hbt\\hbt05.dat の読み込みに失敗！");
    // A table without a readable palette picture: a diagnostic line, no box.
    WriteTable("hbt05.dat", 1);
    EXPECT_EQ(LoadHbtPalette(5), 0);
    EXPECT_EQ(m_pBoxes->Count(), 1u);
    EXPECT_NE(m_Dir.ReadFile("EC_Game.txt").find(U8(u8"DDLoadPaletteFromFile失敗")), std::string::npos);
    // A number past the last colour family loads its table and leaves the range alone.
    WritePalettePicture();
    WriteTable("hbt40.dat", 1);
    EXPECT_EQ(LoadHbtPalette(40), 1);
    EXPECT_EQ(g_PalTable[100].peRed, 100);
}

TEST_F(ColourCycleTest, PaletteChoiceIsForTheEightBitBlitDeviceOnly)
{
    ASSERT_TRUE(Start(1, 32, 1));
    EXPECT_EQ(LoadHbtPalette(5), 1);
    EXPECT_EQ(m_pBoxes->Count(), 0u) << "no table is looked for";
}

} // namespace
} // namespace tv::test
