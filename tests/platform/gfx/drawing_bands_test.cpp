// Draws cut into horizontal bands on the drawing workers against the same draws on one
// thread: runs of random sprites (every size, scaled, mirrored, past the edges, wrapping,
// tinted and faded, every format pair) and the conversion for the presenter, also over a
// back buffer whose last frame was handed to the presenter, must give the same bytes.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "hosts/headless/headless_presenter.h"
#include "platform/gfx/drawing_bands.h"
#include "platform/gfx/render_device.h"

namespace tv::gfx {
namespace {

constexpr int kW = 640, kH = 480, kTexW = 256, kTexH = 128;

// The workers back as the machine allows however a test ends.
class DrawingBands : public ::testing::Test {
protected:
    void TearDown() override
    {
        SetDrawingBands(0);
        SetPresenter(nullptr);
    }
};

std::vector<cSpriteRect> RandomRun(std::mt19937& rng, int count)
{
    std::vector<cSpriteRect> run;
    for (int i = 0; i < count; ++i) {
        cSpriteRect r;
        const int kind = static_cast<int>(rng() % 8);
        r.m_nWidth = kind == 0 ? kW : 1 + static_cast<int>(rng() % (kind < 3 ? 200 : 40));
        r.m_nHeight = kind == 0 ? kH : 1 + static_cast<int>(rng() % (kind < 3 ? 150 : 40));
        r.m_nX = kind == 0 ? 0 : static_cast<int>(rng() % (kW + 80)) - 40;
        r.m_nY = kind == 0 ? 0 : static_cast<int>(rng() % (kH + 80)) - 40;
        // Mostly a cell 1:1; else stretched, mirrored either way, or reaching past the sheet.
        const bool scaled = kind == 4, past = kind == 5;
        const int sw = scaled ? 1 + static_cast<int>(rng() % 90) : std::min(r.m_nWidth, kTexW);
        const int sh = scaled ? 1 + static_cast<int>(rng() % 90) : std::min(r.m_nHeight, kTexH);
        if (!scaled) {
            r.m_nWidth = sw;
            r.m_nHeight = sh;
        }
        r.m_nSrcX = past ? kTexW - sw / 2 : static_cast<int>(rng() % (kTexW - sw + 1));
        r.m_nSrcY = past ? kTexH - sh / 2 : static_cast<int>(rng() % (kTexH - sh + 1));
        r.m_nSrcWidth = sw;
        r.m_nSrcHeight = sh;
        if (rng() % 4 == 0) {
            r.m_nSrcX += sw;
            r.m_nSrcWidth = -sw;
        }
        if (rng() % 5 == 0) {
            r.m_nSrcY += sh;
            r.m_nSrcHeight = -sh;
        }
        r.m_nTexWidth = kTexW;
        r.m_nTexHeight = kTexH;
        const uint32_t colours[] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFF8040u, 0x80FFFFFFu};
        r.m_dwDiffuse = colours[rng() % 4];
        run.push_back(r);
    }
    return run;
}

struct sCase {
    ePixelFormat target, texture;
    uint32_t colorOp, alphaOp;
    bool blend;
};

// The case drawn on a device of its own: three runs of the same sprites over a cleared
// frame, the frame presented in between (its storage handed over), and the frames shown.
std::vector<std::vector<uint32_t>> Drawn(const sCase& c, int bands, uint32_t seed)
{
    SetDrawingBands(bands, 0, 0);
    cHeadlessPresenter presenter;
    SetPresenter(&presenter);
    cPresentParams p;
    p.m_nBackBufferWidth = kW;
    p.m_nBackBufferHeight = kH;
    p.m_eBackBufferFormat = c.target;
    std::unique_ptr<cRenderDevice> dev;
    EXPECT_EQ(kGfxOk, cRenderDevice::Create(p, cDeviceCaps{}, dev));
    cTexture* tex = nullptr;
    EXPECT_EQ(kGfxOk, dev->CreateTexture(kTexW, kTexH, kUsageNone, c.texture, ePool::Managed, tex));
    std::mt19937 rng(seed);
    for (int y = 0; y < kTexH; ++y) {
        const int mode = static_cast<int>(rng() % 4);
        for (int x = 0; x < kTexW; ++x) {
            uint32_t v = rng();
            if (mode == 1 || (x / 16 + y / 16) % 3 == 0) v |= 0xFF000000u;   // opaque cells: copied
            else if (mode == 2) v &= 0x00FFFFFFu;
            tex->Level0()->Pixels().Set(x, y, PackArgb(c.texture, v));
        }
    }
    cFixedStates fixed;
    fixed.m_bAlphaBlend = c.blend;
    dev->SetFixedStates(fixed);
    dev->SetTexture(tex);
    dev->Stage().m_uColorOp = c.colorOp;
    dev->Stage().m_uAlphaOp = c.alphaOp;
    std::vector<std::vector<uint32_t>> shown;
    EXPECT_EQ(kGfxOk, dev->BeginScene());
    EXPECT_EQ(kGfxOk, dev->Clear(nullptr, 0, 0xFF304050u));
    for (int frame = 0; frame < 3; ++frame) {
        const std::vector<cSpriteRect> run = RandomRun(rng, 300);
        EXPECT_EQ(kGfxOk, dev->DrawSprites(run.data(), static_cast<int>(run.size())));
        // Read as the presenter's frame is: its pixels made whole, not taken for writing.
        const cPixelBuffer& back = static_cast<const cRenderSurface*>(dev->BackBuffer())->Pixels();
        std::vector<uint32_t> bytes(static_cast<size_t>(back.Pitch()) * kH / 4 + 1);
        std::memcpy(bytes.data(), back.Row(0), static_cast<size_t>(back.Pitch()) * kH);
        shown.push_back(std::move(bytes));
        EXPECT_EQ(kGfxOk, dev->EndScene());
        EXPECT_EQ(kGfxOk, dev->Present());
        shown.push_back(presenter.LastFrame());
        EXPECT_EQ(kGfxOk, dev->BeginScene());
    }
    dev->Release(tex);
    SetPresenter(nullptr);
    return shown;
}

TEST_F(DrawingBands, SpriteRunsInBandsGiveTheBytesOfOneThread)
{
    const sCase cases[] = {
        {ePixelFormat::X8R8G8B8, ePixelFormat::A8R8G8B8, kTopModulate, kTopSelectArg1, true},
        {ePixelFormat::X8R8G8B8, ePixelFormat::A8R8G8B8, kTopModulate, kTopModulate, true},
        {ePixelFormat::X8R8G8B8, ePixelFormat::A8R8G8B8, kTopModulate, kTopSelectArg1, false},
        {ePixelFormat::X8R8G8B8, ePixelFormat::X8R8G8B8, kTopModulate, kTopDisable, true},
        {ePixelFormat::X8R8G8B8, ePixelFormat::A1R5G5B5, kTopSelectArg1, kTopSelectArg1, true},
        {ePixelFormat::R5G6B5, ePixelFormat::A1R5G5B5, kTopModulate, kTopSelectArg1, true},
        {ePixelFormat::A1R5G5B5, ePixelFormat::A8R8G8B8, kTopModulate, kTopModulate, true},
    };
    uint32_t seed = 1;
    for (const sCase& c : cases) {
        const std::vector<std::vector<uint32_t>> one = Drawn(c, 1, seed);
        for (int bands : {2, 4}) {
            const std::vector<std::vector<uint32_t>> banded = Drawn(c, bands, seed);
            ASSERT_EQ(one.size(), banded.size());
            for (size_t f = 0; f < one.size(); ++f)
                EXPECT_TRUE(one[f] == banded[f])
                    << "case " << (&c - cases) << ", " << bands << " bands, " << (f % 2 ? "shown" : "back buffer")
                    << " of frame " << f / 2;
        }
        ++seed;
    }
}

TEST_F(DrawingBands, TheConversionForThePresenterInBandsGivesTheBytesOfOneThread)
{
    std::mt19937 rng(77);
    for (ePixelFormat f : {ePixelFormat::X8R8G8B8, ePixelFormat::A8R8G8B8, ePixelFormat::R5G6B5,
                           ePixelFormat::A1R5G5B5, ePixelFormat::P8}) {
        cPixelBuffer px;
        ASSERT_TRUE(px.Allocate(kW, kH, f));
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) px.Set(x, y, rng());
        uint32_t palette[256];
        for (uint32_t& e : palette) e = rng();
        std::vector<uint32_t> one, banded;
        SetDrawingBands(1);
        ConvertToArgb(px, palette, one);
        SetDrawingBands(4, 0, 0);
        ConvertToArgb(px, palette, banded);
        EXPECT_TRUE(one == banded) << FormatName(f);
    }
}

// A frame whose big draws are few is drawn on one thread, and so is the frame after it:
// the bands are chosen for a frame by what the frame before drew in draws big enough to
// be cut (from 100 pixels here), weighed at its present (from 1,000 pixels here).
TEST_F(DrawingBands, AFrameDrawsInBandsOnlyAfterAFrameThatDrewEnough)
{
    struct sFrame {
        const char* what;
        std::vector<int64_t> draws;   // the frame's draws, in pixels
        bool inBands;                 // whether its big draws go into bands
    };
    const sFrame frames[] = {
        {"the first frame, nothing drawn before", {500, 600}, false},
        {"after 1,100 pixels of big draws", {500, 99, 99, 99, 99, 99, 99}, true},
        {"after 500: small draws do not count", {1000}, false},
        {"after exactly the least", {}, true},
        {"after a frame that drew nothing", {2000}, false},
        {"after 2,000", {100}, true},
        {"after one draw of the least a draw is cut from", {}, false},
    };
    SetDrawingBands(4, 100, 1000);
    for (const sFrame& f : frames) {
        SCOPED_TRACE(f.what);
        EXPECT_EQ(f.inBands, FrameDrawsInBands());
        for (int64_t px : f.draws) EXPECT_EQ(px >= 100 && f.inBands, DrawInBands(px)) << px << " pixels";
        ExpectDrawing();
    }
    // A least frame of 0: every frame in bands, the first one too; one thread stays one.
    SetDrawingBands(4, 100, 0);
    for (int frame = 0; frame < 3; ++frame) {
        EXPECT_TRUE(FrameDrawsInBands());
        EXPECT_TRUE(DrawInBands(100));
        EXPECT_FALSE(DrawInBands(99));
        ExpectDrawing();
    }
    SetDrawingBands(1, 100, 0);
    EXPECT_FALSE(DrawInBands(1000000));
    EXPECT_FALSE(FrameDrawsInBands());
}

} // namespace
} // namespace tv::gfx
