// The render device and the blit device: object rules, clears, locks, read-back, loss,
// presentation, stretched and keyed blits, the flip chain and the clipper.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/gfx/blit_device.h"
#include "platform/gfx/render_device.h"
#include "hosts/headless/headless_presenter.h"

namespace tv::gfx {
namespace {

// The render device tests share this fixture: an 8 x 4 device in R5G6B5 over a headless presenter,
// so a clear, a present or a frame can be checked pixel by pixel against small known values. The
// presenter is not passed to the device; it is installed through the free function SetPresenter,
// so it is in place before creation and is taken out again in TearDown. A test drives the device,
// then reads the result from the back buffer, from a read-back surface or from the last frame
// shown.
class RenderDevice : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetPresenter(&m_Presenter);
        cPresentParams p;
        p.m_nBackBufferWidth = 8;
        p.m_nBackBufferHeight = 4;
        // A 16-bit target keeps the stored pixel and the presented ARGB value different, so a
        // missing conversion in either direction shows up.
        p.m_eBackBufferFormat = ePixelFormat::R5G6B5;
        ASSERT_EQ(cRenderDevice::Create(p, cDeviceCaps{}, m_Device), kGfxOk);
    }
    // Runs before the members are destroyed, so the global presenter pointer never outlives
    // m_Presenter.
    void TearDown() override { SetPresenter(nullptr); }

    // Declared before the device, so it is destroyed after it.
    cHeadlessPresenter m_Presenter;
    std::unique_ptr<cRenderDevice> m_Device;
};

// Both directions of the conversion are checked: the clear colour packed into the back buffer,
// then the packed pixel widened to opaque ARGB in the frame.
TEST_F(RenderDevice, ClearConvertsToTheTargetFormatAndPresentsArgb)
{
    // The edges are left, top, right, bottom, with right and bottom outside: column 2 of row 1
    // takes the second colour, while column 4 keeps the blue.
    const cGfxRect rect{2, 1, 4, 3};
    ASSERT_EQ(m_Device->Clear(nullptr, 0, 0xFF0000FF), kGfxOk);
    ASSERT_EQ(m_Device->Clear(&rect, 1, 0x00FF8040), kGfxOk);
    const cPixelBuffer& bb = m_Device->BackBuffer()->Pixels();
    EXPECT_EQ(bb.Get(0, 0), 0x001Fu);
    EXPECT_EQ(bb.Get(2, 1), PackArgb(ePixelFormat::R5G6B5, 0x00FF8040));
    EXPECT_EQ(bb.Get(4, 1), 0x001Fu);
    ASSERT_EQ(m_Device->Present(), kGfxOk);
    ASSERT_EQ(m_Presenter.FrameCount(), 1);
    const std::vector<uint32_t> frame = m_Presenter.LastFrame();
    EXPECT_EQ(frame[0], 0xFF0000FFu);
    // Row 1, column 3 of a frame 8 pixels wide, which lies inside the rectangle. The clear passed
    // alpha 0, yet the expected value is opaque, because R5G6B5 stores no alpha.
    EXPECT_EQ(frame[1 * 8 + 3], UnpackToArgb(ePixelFormat::R5G6B5, PackArgb(ePixelFormat::R5G6B5, 0xFFFF8040)));
}

// Pixels of a render target travel through a system memory surface: GetRenderTargetData brings
// them out, a lock on the copy reads and edits them, and UpdateSurface puts them back.
TEST_F(RenderDevice, RenderTargetsAreReadBackNotLocked)
{
    cTexture* rt = nullptr;
    ASSERT_EQ(m_Device->CreateTexture(4, 4, kUsageRenderTarget, ePixelFormat::A8R8G8B8, ePool::Default, rt), kGfxOk);
    cRenderSurface* copy = nullptr;
    ASSERT_EQ(m_Device->CreateOffscreenPlainSurface(4, 4, ePixelFormat::A8R8G8B8, ePool::SystemMem, copy), kGfxOk);
    uint8_t* bits;
    int pitch;
    EXPECT_EQ(rt->Level0()->Lock(bits, pitch), kGfxInvalidCall);
    ASSERT_EQ(m_Device->SetRenderTarget(rt->Level0()), kGfxOk);
    ASSERT_EQ(m_Device->Clear(nullptr, 0, 0x80112233), kGfxOk);
    ASSERT_EQ(m_Device->GetRenderTargetData(rt->Level0(), copy), kGfxOk);
    ASSERT_EQ(copy->Lock(bits, pitch), kGfxOk);
    // Four pixels of 4 bytes, with no padding, so the pixel index below can be computed from the
    // width.
    EXPECT_EQ(pitch, 16);
    EXPECT_EQ(LoadPixel(bits, 4), 0x80112233u);
    // Index 5 is row 1, column 1 (1 * 4 + 1), the pixel read back from the target after the
    // update.
    reinterpret_cast<uint32_t*>(bits)[5] = 0xFFABCDEF;
    ASSERT_EQ(copy->Unlock(), kGfxOk);
    ASSERT_EQ(m_Device->UpdateSurface(copy, rt->Level0()), kGfxOk);
    EXPECT_EQ(rt->Level0()->Pixels().Get(1, 1), 0xFFABCDEFu);
    // A non-target cannot become the target.
    cTexture* plain = nullptr;
    ASSERT_EQ(m_Device->CreateTexture(4, 4, kUsageNone, ePixelFormat::A8R8G8B8, ePool::Managed, plain), kGfxOk);
    EXPECT_EQ(m_Device->SetRenderTarget(plain->Level0()), kGfxInvalidCall);
    // The refused call must leave the earlier target bound.
    EXPECT_EQ(m_Device->RenderTarget(), rt->Level0());
}

// The texture is source and target of the same draw. With texels 0, 10, 20, 30 in red, the shift
// gives 0, 10, 20 in pixels 1 to 3; if the draw read its own output, pixel 2 would pick up the 0
// just written to pixel 1.
TEST_F(RenderDevice, SamplingTheCurrentTargetReadsWhatItHeldBefore)
{
    cTexture* rt = nullptr;
    ASSERT_EQ(m_Device->CreateTexture(4, 1, kUsageRenderTarget, ePixelFormat::A8R8G8B8, ePool::Default, rt), kGfxOk);
    cPixelBuffer& px = rt->Level0()->Pixels();
    for (int x = 0; x < 4; ++x) px.Set(x, 0, MakeArgb(255, x * 10, 0, 0));
    m_Device->SetRenderTarget(rt->Level0());
    m_Device->SetTexture(rt);
    // Shift the row right by one, reading texels 0..2 into pixels 1..3.
    const cQuadVertex v[4] = {{0.5f, -0.5f, 0, 1, 0xFFFFFFFF, 0, 0}, {0.5f, 0.5f, 0, 1, 0xFFFFFFFF, 0, 1},
                              {3.5f, -0.5f, 0, 1, 0xFFFFFFFF, 0.75f, 0}, {3.5f, 0.5f, 0, 1, 0xFFFFFFFF, 0.75f, 1}};
    // Pixel centres lie on whole coordinates, so x from 0.5 to 3.5 covers pixels 1 to 3, and u
    // from 0 to 0.75 covers three of the four texels. Pixel 1 samples u = 0.125, the middle of
    // texel 0.
    EXPECT_EQ(m_Device->DrawQuad(v), kGfxInvalidCall) << "outside a scene";
    ASSERT_EQ(m_Device->BeginScene(), kGfxOk);
    ASSERT_EQ(m_Device->DrawQuad(v), kGfxOk);
    EXPECT_EQ(ArgbR(px.Get(1, 0)), 0u);
    EXPECT_EQ(ArgbR(px.Get(2, 0)), 10u);
    EXPECT_EQ(ArgbR(px.Get(3, 0)), 20u);
}

// Walks the order a caller has to follow after a loss: poll until the device reports that it can
// be reset, release what lives in the default pool, then reset and present again.
TEST_F(RenderDevice, LossAndMemoryFailuresHappenOnlyWhenInjected)
{
    cTexture* t = nullptr;
    // The plan fails one creation: the first call below gets the error and the identical second
    // call succeeds.
    m_Device->FaultsForDefaultPool() = cFaultPlan{1, kGfxOutOfVideoMemory};
    EXPECT_EQ(m_Device->CreateTexture(4, 4, kUsageRenderTarget, ePixelFormat::A1R5G5B5, ePool::Default, t),
              kGfxOutOfVideoMemory);
    ASSERT_EQ(m_Device->CreateTexture(4, 4, kUsageRenderTarget, ePixelFormat::A1R5G5B5, ePool::Default, t), kGfxOk);
    EXPECT_EQ(m_Device->TestCooperativeLevel(), kGfxOk);
    m_Device->InjectDeviceLost(1);
    EXPECT_EQ(m_Device->Present(), kGfxDeviceLost);
    // The two polls differ although nothing happens between them: the first still reports the
    // loss, the second that a reset is now possible.
    EXPECT_EQ(m_Device->TestCooperativeLevel(), kGfxDeviceLost);
    EXPECT_EQ(m_Device->TestCooperativeLevel(), kGfxDeviceNotReset);
    // A refused reset does not end the sequence; the same call succeeds once the texture is
    // released.
    EXPECT_EQ(m_Device->Reset(m_Device->Params()), kGfxInvalidCall) << "a default-pool texture is alive";
    m_Device->Release(t);
    EXPECT_EQ(m_Device->Reset(m_Device->Params()), kGfxOk);
    EXPECT_EQ(m_Device->Present(), kGfxOk);
}

// A presenter that copies every frame (the default of PresentTakenFrame): what the
// device shows when it never hands its back buffer over.
class cCopyingPresenter final : public cPresenter {
public:
    // The pitch counts pixels, not bytes, since it is added to a uint32_t pointer. Rows are
    // appended without their padding, so m_vLast holds exactly width * height pixels and compares
    // directly with the headless presenter's frame.
    bool PresentFrame(const uint32_t* argb, int width, int height, int pitch) override
    {
        m_vLast.clear();
        for (int y = 0; y < height; ++y) m_vLast.insert(m_vLast.end(), argb + y * pitch, argb + y * pitch + width);
        return true;
    }
    int RefreshRateHz() override { return 0; }
    void ClientSize(int& width, int& height) override { width = 640, height = 480; }
    void SetVSync(bool) override {}
    void WaitForVerticalBlank() override {}
    bool SetDialogMode(bool) override { return true; }
    void SetCursorVisible(bool) override {}
    void SetFullScreen(bool) override {}
    bool IsFullScreen() override { return false; }
    void Minimize() override {}
    void ShowNormal() override {}

    std::vector<uint32_t> m_vLast;
};

// A 32-bit back buffer whose every pixel is opaque is handed to a presenter that takes
// frames instead of being converted; what is drawn next, and what is read, is what the
// back buffer would hold had it been copied: a frame drawn over only in part (the rest
// comes back from the frame handed over, before a blend reads it or at the present),
// covered piece by piece, written raw through a lock (converted again), read back, and
// kept when the presenter holding the frame goes away.
TEST(RenderDeviceFrames, AHandedOverBackBufferDrawsOnAsACopiedOneDoes)
{
    constexpr int kW = 16, kH = 6;
    // What one run leaves to compare: the frame shown at each present, the back buffer after the
    // presenter has gone, and how many presents handed the buffer over.
    struct sRun {
        std::vector<std::vector<uint32_t>> vFrames;
        std::vector<uint32_t> vBack;
        int nHanded = 0;
    };
    // Plays one fixed script of draws on a fresh device, with only the presenter differing, so a
    // difference between the two results comes from the handing over.
    auto run = [](bool taking) {
        sRun out;
        // Held by pointer so that it can be destroyed in the middle of the run, while the device
        // is still alive.
        auto headless = std::make_unique<cHeadlessPresenter>();
        cCopyingPresenter copying;
        // The cast gives both branches of the conditional a common type; two unrelated derived
        // pointers would not compile.
        cPresenter* presenter = taking ? static_cast<cPresenter*>(headless.get()) : &copying;
        SetPresenter(presenter);
        cPresentParams p;
        p.m_nBackBufferWidth = kW;
        p.m_nBackBufferHeight = kH;
        std::unique_ptr<cRenderDevice> dev;
        EXPECT_EQ(cRenderDevice::Create(p, cDeviceCaps{}, dev), kGfxOk);
        // Left half opaque texels, right half of every alpha.
        cTexture* tex = nullptr;
        EXPECT_EQ(dev->CreateTexture(kW, kH, kUsageNone, ePixelFormat::A8R8G8B8, ePool::Managed, tex), kGfxOk);
        // In the right half alpha varies with the position, for example (8 * 37) & 255 = 40 at x =
        // 8, y = 0, so draws from there depend on what the back buffer already holds.
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                tex->Level0()->Pixels().Set(x, y, MakeArgb(x < kW / 2 ? 255 : (x * 37 + y * 11) & 255, x * 15, y * 40, 99));
        dev->SetTexture(tex);
        // Draws the part of the texture that lies under the rectangle, one texel to a pixel: the
        // texture has the size of the back buffer, so the texture coordinates are x / kW and y /
        // kH, and the -0.5 puts the edges between pixel centres.
        auto quad = [&](int x, int y, int w, int h) {
            const float x0 = x - 0.5f, y0 = y - 0.5f, x1 = x + w - 0.5f, y1 = y + h - 0.5f;
            const float u0 = static_cast<float>(x) / kW, v0 = static_cast<float>(y) / kH;
            const float u1 = static_cast<float>(x + w) / kW, v1 = static_cast<float>(y + h) / kH;
            const cQuadVertex v[4] = {{x0, y0, 0, 1, 0xFFFFFFFF, u0, v0}, {x0, y1, 0, 1, 0xFFFFFFFF, u0, v1},
                                      {x1, y0, 0, 1, 0xFFFFFFFF, u1, v0}, {x1, y1, 0, 1, 0xFFFFFFFF, u1, v1}};
            EXPECT_EQ(dev->DrawQuad(v), kGfxOk);
        };
        // The opaque half of the texture drawn at x, every row: a copy covering [x, x + 8).
        auto opaqueHalf = [&](int x) {
            const float x0 = x - 0.5f, x1 = x + kW / 2 - 0.5f, y1 = kH - 0.5f;
            const cQuadVertex v[4] = {{x0, -0.5f, 0, 1, 0xFFFFFFFF, 0, 0}, {x0, y1, 0, 1, 0xFFFFFFFF, 0, 1},
                                      {x1, -0.5f, 0, 1, 0xFFFFFFFF, 0.5f, 0}, {x1, y1, 0, 1, 0xFFFFFFFF, 0.5f, 1}};
            EXPECT_EQ(dev->DrawQuad(v), kGfxOk);
        };
        // Ends the scene, presents, records the frame and opens the next scene, so the draws
        // between two calls are always inside one.
        auto present = [&] {
            EXPECT_EQ(dev->EndScene(), kGfxOk);
            EXPECT_EQ(dev->Present(), kGfxOk);
            out.vFrames.push_back(taking ? headless->LastFrame() : copying.m_vLast);
            EXPECT_EQ(dev->BeginScene(), kGfxOk);
        };
        EXPECT_EQ(dev->BeginScene(), kGfxOk);
        // Gives each pixel a top byte of 255 before the first present, the condition for handing
        // the buffer over.
        EXPECT_EQ(dev->Clear(nullptr, 0, 0xFF204060u), kGfxOk);
        present();
        present();                        // nothing drawn: the whole frame comes back
        opaqueHalf(0);
        // Columns 8 to 15 of rows 0, 4 and 5 are drawn by nothing in this frame, so they have to
        // come from the previous one.
        quad(8, 1, 8, 3);                 // a blend over what is still the frame handed over
        present();
        opaqueHalf(0);
        // The two halves together cover all 16 columns, though neither draw covers the frame
        // alone.
        opaqueHalf(8);                    // covered piece by piece
        quad(4, 0, 12, 6);
        present();
        uint8_t* bits = nullptr;
        int pitch = 0;
        EXPECT_EQ(dev->BackBuffer()->Lock(bits, pitch), kGfxOk);
        // Pixel 3 of row 0, looked up again in the fifth frame at the end of the test.
        reinterpret_cast<uint32_t*>(bits)[3] = 0x00123456u;   // raw, its top byte not 255
        EXPECT_EQ(dev->BackBuffer()->Unlock(), kGfxOk);
        present();
        // The rectangle spans the whole buffer but is passed as a list of one, not as the null
        // that means everything. It also overwrites the raw pixel, which makes the buffer opaque
        // again.
        const cGfxRect rows{0, 0, kW, kH};
        EXPECT_EQ(dev->Clear(&rows, 1, 0xFF102030u), kGfxOk);
        quad(2, 2, 5, 2);
        present();
        // Only columns 1 to 3 change, so the remaining 13 come from the frame before.
        quad(1, 0, 3, 6);
        present();
        // The presenter leaves while it holds the frame the back buffer still stands on.
        SetPresenter(nullptr);
        headless.reset();
        const cPixelBuffer& back = dev->BackBuffer()->Pixels();
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) out.vBack.push_back(back.Get(x, y));
        out.nHanded = dev->HandedPresentCount();
        dev->Release(tex);
        return out;
    };
    const sRun taken = run(true), copied = run(false);
    EXPECT_EQ(copied.nHanded, 0);
    // The script presents seven times, and one of those frames holds the raw pixel whose top byte
    // is 0.
    EXPECT_GE(taken.nHanded, 5) << "the opaque frames were handed over";
    // Must stop the test on a mismatch, since the loop indexes both lists with the same i.
    ASSERT_EQ(taken.vFrames.size(), copied.vFrames.size());
    for (size_t i = 0; i < taken.vFrames.size(); ++i) EXPECT_TRUE(taken.vFrames[i] == copied.vFrames[i]) << "frame " << i;
    // Frame 4 is the present after the lock: the raw 0x00123456 is shown with its top byte set to
    // 255.
    EXPECT_EQ(copied.vFrames[4][3], 0xFF123456u) << "the presenter's frame is opaque";
    EXPECT_TRUE(taken.vBack == copied.vBack);
}

// The answer depends on kind, usage and format together: dynamic use is accepted for a texture and
// not available for a surface. P8 is an invalid call for both kinds, a different code from a usage
// that is not available.
TEST_F(RenderDevice, FormatChecksAnswerWhatCreationWouldDo)
{
    struct Case { eResourceKind kind; uint32_t usage; ePixelFormat format; GfxResult want; };
    const Case cases[] = {
        {eResourceKind::Texture, kUsageNone, ePixelFormat::A8R8G8B8, kGfxOk},
        {eResourceKind::Texture, kUsageRenderTarget, ePixelFormat::X8R8G8B8, kGfxOk},
        {eResourceKind::Texture, kUsageDynamic, ePixelFormat::A1R5G5B5, kGfxOk},
        {eResourceKind::Texture, kUsageDepthStencil, ePixelFormat::R5G6B5, kGfxNotAvailable},
        {eResourceKind::Texture, kUsageNone, ePixelFormat::P8, kGfxInvalidCall},
        {eResourceKind::Surface, kUsageNone, ePixelFormat::R5G6B5, kGfxOk},
        {eResourceKind::Surface, kUsageRenderTarget, ePixelFormat::X8R8G8B8, kGfxOk},
        {eResourceKind::Surface, kUsageDynamic, ePixelFormat::X8R8G8B8, kGfxNotAvailable},
        {eResourceKind::Surface, kUsageWriteOnly, ePixelFormat::X8R8G8B8, kGfxNotAvailable},
        {eResourceKind::Surface, kUsageNone, ePixelFormat::P8, kGfxInvalidCall},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.want, m_Device->CheckDeviceFormat(c.kind, c.usage, c.format))
            << static_cast<int>(c.kind) << " " << c.usage << " " << static_cast<int>(c.format);
    // The answer must also follow the caps given at creation. On a device without dynamic
    // textures, both the check and the creation itself refuse what the fixture's device accepts.
    cDeviceCaps noDynamic;
    noDynamic.m_bDynamicTextures = false;
    std::unique_ptr<cRenderDevice> device;
    ASSERT_EQ(cRenderDevice::Create(m_Device->Params(), noDynamic, device), kGfxOk);
    EXPECT_EQ(kGfxNotAvailable, device->CheckDeviceFormat(eResourceKind::Texture, kUsageDynamic, ePixelFormat::A8R8G8B8));
    cTexture* texture = nullptr;
    EXPECT_NE(kGfxOk, device->CreateTexture(4, 4, kUsageDynamic, ePixelFormat::A8R8G8B8, ePool::Default, texture));
}

// One source row, 100 101 7 103 104 with 7 as its key, goes through a stretched blit and then fast
// blits, so each expected row can be worked out by hand.
TEST(BlitDevice, StretchKeyFillAndFastBlit)
{
    std::unique_ptr<cBlitDevice> dev;
    ASSERT_EQ(cBlitDevice::Create(16, dev), kGfxOk);
    cBlitSurface *src = nullptr, *dst = nullptr;
    ASSERT_EQ(dev->CreateSurface(5, 1, true, src), kGfxOk);
    ASSERT_EQ(dev->CreateSurface(8, 2, false, dst), kGfxOk);
    for (int x = 0; x < 5; ++x) src->Pixels().Set(x, 0, 100 + x);
    src->Pixels().Set(2, 0, 7);   // the key
    src->SetColorKey(7, 7);
    const cGfxRect all{0, 0, 8, 2};
    // The background of 1 shows where a keyed pixel was skipped.
    ASSERT_EQ(dev->Blt(dst, &all, nullptr, nullptr, kBltColorFill, 1), kGfxOk);
    // src = srcX + floor(k * srcW / w): 5 -> 8 columns
    const cGfxRect d{0, 0, 8, 1}, s{0, 0, 5, 1};
    ASSERT_EQ(dev->Blt(dst, &d, src, &s, kBltKeySrc), kGfxOk);
    // Columns 0 to 7 read source columns 0 0 1 1 2 3 3 4. Column 4 lands on the key, so the
    // background stays.
    const uint32_t expected[8] = {100, 100, 101, 101, 1, 103, 103, 104};
    for (int k = 0; k < 8; ++k) EXPECT_EQ(dst->Pixels().Get(k, 0), expected[k]) << k;
    EXPECT_EQ(dst->Pixels().Get(0, 1), 1u);
    // Five pixels from column 3 end exactly at the width of 8, and source column 2, the key, lands
    // on column 5. Starting at column 4 would need 9 columns, hence the refusal below.
    ASSERT_EQ(dev->BltFast(dst, 3, 1, src, &s, 0), kGfxOk);
    EXPECT_EQ(dst->Pixels().Get(5, 1), 7u) << "without the key flag the key colour is copied";
    EXPECT_EQ(dev->BltFast(dst, 4, 1, src, &s, 0), kGfxInvalidCall) << "a fast blit has no clipping";
    // Puts row 1 back to the background, because the unkeyed blit has left source pixels there.
    dst->Pixels().Fill(0, 1, 8, 1, 1);
    ASSERT_EQ(dev->BltFast(dst, 0, 1, src, &s, kBltFastSrcColorKey), kGfxOk);
    // The last entry lies past the five source pixels and must keep the background.
    const uint32_t keyed[6] = {100, 101, 1, 103, 104, 1};
    for (int k = 0; k < 6; ++k) EXPECT_EQ(dst->Pixels().Get(k, 1), keyed[k]) << k;
    dev->LoseSurfaces();
    // A lost surface refuses blits until it is restored, and Restore brings back the surface but
    // not its picture: the pixel that held 100 reads 0.
    EXPECT_EQ(dev->Blt(dst, &d, src, &s, 0), kGfxSurfaceLost);
    EXPECT_EQ(dst->Restore(), kGfxOk);
    EXPECT_EQ(dst->Pixels().Get(0, 0), 0u);
}

// Follows palette indices through a flip to the colours shown, then limits a blit to the primary
// with a clipper.
TEST(BlitDevice, FlipChainPresentsThePaletteColoursAndTheClipperBoundsBlits)
{
    cHeadlessPresenter presenter;
    SetPresenter(&presenter);
    std::unique_ptr<cBlitDevice> dev;
    ASSERT_EQ(cBlitDevice::Create(8, dev), kGfxOk);
    cBlitSurface* primary = nullptr;
    // A 4 x 2 primary with two back buffers, so a flip rotates three sets of pixels.
    ASSERT_EQ(dev->CreatePrimary(4, 2, 2, primary), kGfxOk);
    cPaletteEntry entries[256];
    entries[5] = cPaletteEntry{10, 20, 30, 0};
    cBlitPalette* pal = nullptr;
    ASSERT_EQ(dev->CreatePalette(entries, pal), kGfxOk);
    primary->SetPalette(pal);
    cBlitSurface* back = primary->AttachedBackBuffer();
    ASSERT_NE(back, nullptr);
    back->Pixels().Fill(0, 0, 4, 2, 5);
    ASSERT_EQ(dev->Flip(primary), kGfxOk);
    EXPECT_EQ(primary->Pixels().Get(0, 0), 5u);
    // The pointer taken before the flip is still the back buffer; the pixels move between the
    // surfaces, not the surface objects. The 5s are now in the primary, and back holds the
    // untouched second buffer.
    EXPECT_EQ(back->Pixels().Get(0, 0), 0u) << "the second back buffer rotated in";
    ASSERT_EQ(presenter.FrameCount(), 1);
    // Index 5 goes through the palette entry 10, 20, 30, which is 0A, 14, 1E in hex, with the top
    // byte opaque.
    EXPECT_EQ(presenter.LastFrame()[0], 0xFF0A141Eu);

    cBlitClipper* clipper = nullptr;
    dev->CreateClipper(clipper);
    clipper->SetClipRect(cGfxRect{0, 0, 2, 2});
    primary->SetClipper(clipper);
    const cGfxRect wide{0, 0, 4, 2};
    back->Pixels().Fill(0, 0, 4, 2, 9);
    // The blit asks for all four columns, but the clip rectangle ends before column 2, so that
    // pixel keeps the 5 from the flip.
    ASSERT_EQ(dev->Blt(primary, &wide, back, nullptr, 0), kGfxOk);
    EXPECT_EQ(primary->Pixels().Get(1, 0), 9u);
    EXPECT_EQ(primary->Pixels().Get(2, 0), 5u) << "outside the clipper";
    // The back buffers are not released separately, yet the count of live objects must come down
    // to 0 once the primary, the palette and the clipper are gone.
    dev->Release(primary);
    dev->Release(pal);
    dev->Release(clipper);
    EXPECT_EQ(dev->LiveObjects(), 0);
    // The presenter is a local of this test, so the global pointer is cleared before it goes out
    // of scope.
    SetPresenter(nullptr);
}

} // namespace
} // namespace tv::gfx
