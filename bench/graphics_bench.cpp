// Speed of the two software devices on full-screen work (640 x 480 blits and quads, the
// heaviest draws of a frame), each next to its yardstick measured in the same run: memcpy
// of the same bytes (Memcpy/bytes4 for 32-bit work, Memcpy/bytes2 for 16-bit work).
// Read each figure as a multiple of its yardstick.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "platform/gfx/blit_device.h"
#include "platform/gfx/render_device.h"

namespace {

using namespace tv::gfx;

void Memcpy(benchmark::State& state, int bytesPerPixel)
{
    // 1,228,800 bytes at 4 bytes a pixel and 614,400 at 2. The cast comes first so that the whole
    // product is computed as size_t.
    const size_t n = static_cast<size_t>(640) * 480 * bytesPerPixel;
    // Filling both buffers touches their memory before the timing starts, so first-use page faults
    // stay out of the loop.
    std::vector<uint8_t> a(n, 1), b(n, 2);
    for (auto _ : state) {
        std::memcpy(b.data(), a.data(), n);
        // Nobody reads the copy, so these two calls keep the compiler from dropping it.
        benchmark::DoNotOptimize(b.data());
        benchmark::ClobberMemory();
    }
    // Items are pixels, not bytes, 307,200 an iteration, so the rates of both depths can be set
    // against the blits directly.
    state.SetItemsProcessed(state.iterations() * 640 * 480);
}

void OpaqueBlit(benchmark::State& state, int depth)
{
    std::unique_ptr<cBlitDevice> dev;
    cBlitDevice::Create(depth, dev);
    cBlitSurface *src = nullptr, *dst = nullptr;
    dev->CreateSurface(640, 480, false, src);
    dev->CreateSurface(640, 480, false, dst);
    for (auto _ : state) {
        // Flags of 0 ask for no colour key, which makes this the plain-copy counterpart of
        // KeyedBlit.
        dev->BltFast(dst, 0, 0, src, nullptr, 0);
        benchmark::DoNotOptimize(dst->Pixels().Bits());
    }
    state.SetItemsProcessed(state.iterations() * 640 * 480);
}

void KeyedBlit(benchmark::State& state, int depth)
{
    std::unique_ptr<cBlitDevice> dev;
    cBlitDevice::Create(depth, dev);
    cBlitSurface *src = nullptr, *dst = nullptr;
    dev->CreateSurface(640, 480, false, src);
    dev->CreateSurface(640, 480, false, dst);
    // Cells of 8 x 8 pixels, where every third diagonal holds the key value 0: exactly a third of
    // the picture is skipped, in runs of 8. At y = 0, x = 0..7 is keyed and x = 8 holds 56. The
    // largest value is 639 * 7 + 479 = 4952, so it fits both depths, and the only opaque formula
    // result of 0, at x = y = 0, falls in a keyed cell.
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) src->Pixels().Set(x, y, ((x / 8 + y / 8) % 3 == 0) ? 0 : (x * 7 + y) & 0xFFFF);
    // The key belongs to the source surface; the blit's flag only switches its use on.
    src->SetColorKey(0, 0);
    for (auto _ : state) {
        dev->BltFast(dst, 0, 0, src, nullptr, kBltFastSrcColorKey);
        benchmark::DoNotOptimize(dst->Pixels().Bits());
    }
    state.SetItemsProcessed(state.iterations() * 640 * 480);
}

void StretchedKeyedBlit(benchmark::State& state)
{
    std::unique_ptr<cBlitDevice> dev;
    cBlitDevice::Create(32, dev);
    cBlitSurface *src = nullptr, *dst = nullptr;
    dev->CreateSurface(320, 240, false, src);
    dev->CreateSurface(640, 480, false, dst);
    // Cells of 4 x 4 double to 8 x 8 on the target, giving the same pattern as KeyedBlit. The
    // added 0x10000 keeps opaque pixels away from the key and needs more than 16 bits, which suits
    // the fixed depth of 32.
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x) src->Pixels().Set(x, y, ((x / 4 + y / 4) % 3 == 0) ? 0 : (x * 7 + y) | 0x10000);
    src->SetColorKey(0, 0);
    const cGfxRect whole{0, 0, 640, 480};
    for (auto _ : state) {
        dev->Blt(dst, &whole, src, nullptr, kBltKeySrc);
        benchmark::DoNotOptimize(dst->Pixels().Bits());
    }
    // Counts the pixels written, 307,200, not the 76,800 read.
    state.SetItemsProcessed(state.iterations() * 640 * 480);
}

void BlendedQuad(benchmark::State& state, ePixelFormat backFormat, ePixelFormat textureFormat, uint32_t diffuse)
{
    cPresentParams params;
    params.m_eBackBufferFormat = backFormat;
    std::unique_ptr<cRenderDevice> dev;
    cRenderDevice::Create(params, cDeviceCaps{}, dev);
    cTexture* tex = nullptr;
    dev->CreateTexture(1024, 512, kUsageNone, textureFormat, ePool::Managed, tex);
    cPixelBuffer& px = tex->Level0()->Pixels();
    // Alpha is (x + y) & 0xFF, so it changes from pixel to pixel: at x = 200, y = 100 it is 44.
    // A1R5G5B5 has one alpha bit and can keep this only as on or off.
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) px.Set(x, y, PackArgb(textureFormat, MakeArgb((x + y) & 0xFF, x & 0xFF, y & 0xFF, 0x40)));
    dev->SetTexture(tex);
    // Only the filled 640 x 480 corner of the 1024 x 512 texture is shown: u ends at 0.625 and v
    // at 0.9375.
    const float u = 640.0f / 1024, v = 480.0f / 512;
    // The corners sit half a pixel up and left, as Direct3D 9 rules place pixel centres on whole
    // numbers; each texel then falls on exactly one pixel. The order is a strip: top left, bottom
    // left, top right, bottom right.
    const cQuadVertex quad[4] = {{-0.5f, -0.5f, 0, 1, diffuse, 0, 0}, {-0.5f, 479.5f, 0, 1, diffuse, 0, v},
                                 {639.5f, -0.5f, 0, 1, diffuse, u, 0}, {639.5f, 479.5f, 0, 1, diffuse, u, v}};
    // The scene is opened once, outside the loop, so only the draws are timed. The target is not
    // cleared, and each draw blends over the last.
    dev->BeginScene();
    for (auto _ : state) {
        dev->DrawQuad(quad);
        benchmark::DoNotOptimize(dev->BackBuffer()->Pixels().Bits());
    }
    dev->EndScene();
    state.SetItemsProcessed(state.iterations() * 640 * 480);
}

// The stress stage's commonest draw: 2,000 blended 16 x 16 sprites a frame, cut from a
// sheet of cells, every other one mirrored, some hanging over the screen's edges: the
// per-sprite set-up more than the pixels. rects: the same sprites handed over as the
// ordered batch hands them, whole-number rectangles (DrawSprites), not quads.
void SmallSprites(benchmark::State& state, bool tinted, bool rects)
{
    cPresentParams params;
    params.m_eBackBufferFormat = ePixelFormat::X8R8G8B8;
    std::unique_ptr<cRenderDevice> dev;
    cRenderDevice::Create(params, cDeviceCaps{}, dev);
    cTexture* tex = nullptr;
    dev->CreateTexture(256, 512, kUsageNone, ePixelFormat::A8R8G8B8, ePool::Managed, tex);
    cPixelBuffer& px = tex->Level0()->Pixels();
    for (int y = 0; y < 512; ++y)
        for (int x = 0; x < 256; ++x) {
            // Each 16 x 16 cell holds a disc around its middle: opaque below a squared distance of
            // 36, half transparent below 56, clear outside. A point at dx = 0, dy = -7 gives 49
            // and so 0x80; the corner gives 128 and so 0.
            const int dx = x % 16 - 8, dy = y % 16 - 8;
            const uint32_t a = dx * dx + dy * dy < 36 ? 0xFF : (dx * dx + dy * dy < 56 ? 0x80 : 0);
            px.Set(x, y, MakeArgb(a, x & 0xFF, y & 0xFF, (x + y) & 0xFF));
        }
    dev->SetTexture(tex);
    const uint32_t diffuse = tinted ? 0xC0FFC080u : 0xFFFFFFFFu;
    std::vector<cQuadVertex> quads;
    std::vector<cSpriteRect> sprites;
    for (int k = 0; k < 2000; ++k) {
        // Positions run from -10 to 649 and from -10 to 489, so sprites are cut at all four edges
        // and a few lie wholly past the right or bottom one. This px is a screen position and
        // hides the pixel buffer above.
        const int px = (k * 37) % 660 - 10, py = (k * 53) % 500 - 10;
        const int sx = 16 * (k % 16), sy = 16 * (k % 32);
        const bool flip = k % 2 == 1;
        // A mirrored sprite starts at its cell's right edge with a negative width: k = 1 reads
        // from 32 with width -16.
        sprites.push_back({px, py, 16, 16, flip ? sx + 16 : sx, sy, flip ? -16 : 16, 16, 256, 512, diffuse});
        const float x = static_cast<float>((k * 37) % 660 - 10) - 0.5f, y = static_cast<float>((k * 53) % 500 - 10) - 0.5f;
        const float u0 = static_cast<float>(16 * (k % 16)), v0 = static_cast<float>(16 * (k % 32));
        const bool mirrored = k % 2 == 1;
        // The same mirroring as swapped texture edges: k = 1 gives uA = 32 / 256 and uB = 16 /
        // 256. Both lists must describe the same sprites, or the two ways of drawing could not be
        // compared.
        const float uA = (mirrored ? u0 + 16 : u0) / 256, uB = (mirrored ? u0 : u0 + 16) / 256;
        const float vA = v0 / 512, vB = (v0 + 16) / 512;
        quads.insert(quads.end(), {{x, y, 0, 1, diffuse, uA, vA}, {x, y + 16, 0, 1, diffuse, uA, vB},
                                   {x + 16, y, 0, 1, diffuse, uB, vA}, {x + 16, y + 16, 0, 1, diffuse, uB, vB}});
    }
    dev->BeginScene();
    for (auto _ : state) {
        // One call for the whole batch against 2,000 calls of four vertices each. Both lists are
        // built beforehand in either case.
        if (rects) dev->DrawSprites(sprites.data(), static_cast<int>(sprites.size()));
        else for (size_t k = 0; k < quads.size(); k += 4) dev->DrawQuad(&quads[k]);
        benchmark::DoNotOptimize(dev->BackBuffer()->Pixels().Bits());
    }
    dev->EndScene();
    // Counts the full 512,000 pixels of the sprites, including clear ones and those beyond the
    // screen.
    state.SetItemsProcessed(state.iterations() * 2000 * 16 * 16);
}

} // namespace

BENCHMARK_CAPTURE(Memcpy, bytes4, 4)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Memcpy, bytes2, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(OpaqueBlit, depth32, 32)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(KeyedBlit, depth32, 32)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(KeyedBlit, depth16, 16)->Unit(benchmark::kMicrosecond);
BENCHMARK(StretchedKeyedBlit)->Unit(benchmark::kMicrosecond);
// White leaves the texel's colour unchanged when multiplied; the next case brings in a half alpha
// and unequal colours.
BENCHMARK_CAPTURE(BlendedQuad, argb_on_x8, ePixelFormat::X8R8G8B8, ePixelFormat::A8R8G8B8, 0xFFFFFFFFu)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BlendedQuad, argb_tinted_on_x8, ePixelFormat::X8R8G8B8, ePixelFormat::A8R8G8B8, 0x80FF8040u)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BlendedQuad, a1r5g5b5_on_r5g6b5, ePixelFormat::R5G6B5, ePixelFormat::A1R5G5B5, 0xFFFFFFFFu)
    ->Unit(benchmark::kMicrosecond);

// The flags are tinted, then rects, so each plain or tinted case has a _rects twin drawing the
// same sprites.
BENCHMARK_CAPTURE(SmallSprites, plain, false, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(SmallSprites, tinted, true, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(SmallSprites, plain_rects, false, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(SmallSprites, tinted_rects, true, true)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
