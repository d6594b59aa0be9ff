#include "platform/gfx/quad_raster.h"

#include "platform/gfx/pixel_rows.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>


namespace tv::gfx {

namespace {

inline uint32_t Mul8(uint32_t a, uint32_t b) { return (a * b + 127) / 255; }

inline uint32_t Channel(uint32_t c, int shift) { return (c >> shift) & 0xFF; }

inline uint32_t PickArg(uint32_t arg, uint32_t texel, uint32_t diffuse, uint32_t factor)
{
    switch (arg & 0xF) {
    case kTaTexture: return texel;
    case kTaTFactor: return factor;
    default: return diffuse;   // diffuse, and "current", which is the diffuse colour at stage 0
    }
}

inline uint32_t ApplyOp(uint32_t op, uint32_t a1, uint32_t a2, uint32_t factorAlpha)
{
    switch (op) {
    case kTopSelectArg1: return a1;
    case kTopSelectArg2: return a2;
    case kTopModulate: return Mul8(a1, a2);
    case kTopModulate2x: return std::min<uint32_t>(255, Mul8(a1, a2) * 2);
    case kTopModulate4x: return std::min<uint32_t>(255, Mul8(a1, a2) * 4);
    case kTopAdd: return std::min<uint32_t>(255, a1 + a2);
    case kTopSubtract: return a1 > a2 ? a1 - a2 : 0;
    case kTopBlendFactorAlpha: return (a1 * factorAlpha + a2 * (255 - factorAlpha) + 127) / 255;
    default: return a1;
    }
}

inline uint32_t Combine(const cStageState& stage, uint32_t texel, uint32_t diffuse)
{
    const uint32_t factor = stage.m_dwTextureFactor;
    const uint32_t factorAlpha = factor >> 24;
    uint32_t rgb;
    uint32_t alpha;
    if (stage.m_uColorOp == kTopDisable) {
        // A disabled stage 0 passes the vertex colour, alpha included.
        return diffuse;
    }
    const uint32_t c1 = PickArg(stage.m_uColorArg1, texel, diffuse, factor);
    const uint32_t c2 = PickArg(stage.m_uColorArg2, texel, diffuse, factor);
    rgb = (ApplyOp(stage.m_uColorOp, Channel(c1, 16), Channel(c2, 16), factorAlpha) << 16) |
          (ApplyOp(stage.m_uColorOp, Channel(c1, 8), Channel(c2, 8), factorAlpha) << 8) |
          ApplyOp(stage.m_uColorOp, Channel(c1, 0), Channel(c2, 0), factorAlpha);
    if (stage.m_uAlphaOp == kTopDisable) {
        alpha = diffuse >> 24;
    } else {
        const uint32_t a1 = PickArg(stage.m_uAlphaArg1, texel, diffuse, factor) >> 24;
        const uint32_t a2 = PickArg(stage.m_uAlphaArg2, texel, diffuse, factor) >> 24;
        alpha = ApplyOp(stage.m_uAlphaOp, a1, a2, factorAlpha);
    }
    return (alpha << 24) | rgb;
}

inline int64_t FloorDiv(int64_t a, int64_t b)
{
    if (b < 0) { a = -a; b = -b; }
    int64_t q = a / b;
    if ((a % b) != 0 && a < 0) --q;
    return q;
}

inline int Wrap(int64_t i, int size)
{
    if (i >= 0 && i < size) return static_cast<int>(i);
    int64_t m = i % size;
    if (m < 0) m += size;
    return static_cast<int>(m);
}

inline bool NearInt(double d) { return std::fabs(d - std::nearbyint(d)) < 1e-4; }

// Whether all four lie within 1e-4 of an integer, and those integers. Below 1e15 the
// nearest integer is found by truncation (what the rounding call gives, without the call).
bool NearInts(const double (&d)[4], int64_t (&out)[4])
{
    bool small = true;
    for (double v : d) small = small && std::fabs(v) < 1e15;
    if (!small) {
        for (int i = 0; i < 4; ++i) {
            if (!NearInt(d[i])) return false;
            out[i] = static_cast<int64_t>(std::nearbyint(d[i]));
        }
        return true;
    }
    for (int i = 0; i < 4; ++i) {
        out[i] = static_cast<int64_t>(d[i] < 0 ? d[i] - 0.5 : d[i] + 0.5);
        if (!(std::fabs(d[i] - static_cast<double>(out[i])) < 1e-4)) return false;
    }
    return true;
}

inline uint32_t SampleTexel(const cPixelBuffer& tex, int x, int y)
{
    return UnpackToArgb(tex.Format(), LoadPixel(tex.Row(y) + static_cast<size_t>(x) * tex.Bpp(), tex.Bpp()));
}

// Writes one stage result into the target, blended or not.
class cTargetWriter {
public:
    cTargetWriter(const cPixelRows& target, bool blend)
        : m_Target(target), m_eFormat(target.Format()), m_nBpp(target.Bpp()), m_bBlend(blend) {}

    void Put(int x, int y, uint32_t argb)
    {
        uint8_t* p = m_Target.Row(y) + static_cast<size_t>(x) * m_nBpp;
        if (m_bBlend) {
            const uint32_t a = argb >> 24;
            if (a == 0) return;   // leaves every channel as it was
            if (a != 255) argb = BlendSrcAlpha(argb, UnpackToArgb(m_eFormat, LoadPixel(p, m_nBpp)));
        }
        StorePixel(p, m_nBpp, PackArgb(m_eFormat, argb));
    }

private:
    const cPixelRows& m_Target;
    ePixelFormat m_eFormat;
    int m_nBpp;
    bool m_bBlend;
};

// Rows of texel indices and gathered texels, kept from one draw to the next so that a
// steady frame of sprites allocates nothing.
struct cRasterScratch {
    std::vector<int> m_Cols, m_Rows;
    std::vector<uint32_t> m_Row32;
    std::vector<uint16_t> m_Row16;
};

cRasterScratch& Scratch()
{
    thread_local cRasterScratch s_Scratch;
    return s_Scratch;
}

thread_local std::vector<cQuadSample>* t_pSampleLog = nullptr;

void Note(eQuadRows rows, int x, int y, int w, int h)
{
    if (t_pSampleLog) t_pSampleLog->push_back({x, y, w, h, rows});
}

// True when stage 0 hands the texel through unchanged for this vertex colour.
bool StagePassesTexel(const cStageState& s, uint32_t diffuse)
{
    if (diffuse != 0xFFFFFFFF) return false;
    const bool colorArgsTexDiffuse = s.m_uColorArg1 == kTaTexture && (s.m_uColorArg2 == kTaDiffuse || s.m_uColorArg2 == kTaCurrent);
    const bool alphaArgsTexDiffuse = s.m_uAlphaArg1 == kTaTexture && (s.m_uAlphaArg2 == kTaDiffuse || s.m_uAlphaArg2 == kTaCurrent);
    const bool color = (s.m_uColorOp == kTopSelectArg1 && s.m_uColorArg1 == kTaTexture) ||
                       (s.m_uColorOp == kTopModulate && colorArgsTexDiffuse);
    const bool alpha = (s.m_uAlphaOp == kTopSelectArg1 && s.m_uAlphaArg1 == kTaTexture) ||
                       (s.m_uAlphaOp == kTopModulate && alphaArgsTexDiffuse);
    return color && alpha;
}

// Texel indices along one axis of an axis-aligned quad, for each covered pixel: either a
// run (start + step * i with step -1, 0 or 1, never wrapping inside the covered span: the
// unscaled sprite, upright or mirrored, and the untextured quad), which needs no table,
// or a table of one index a pixel.
class cAxisTexels {
public:
    bool Run() const { return m_bRun; }
    int Start() const { return m_nStart; }
    int Step() const { return m_nStep; }
    int At(int i) const { return m_bRun ? m_nStart + m_nStep * i : m_Table[static_cast<size_t>(i)]; }
    // The indices one a pixel (filled from the run on the first call).
    const int* Table()
    {
        if (m_bRun && !m_bTable) {
            m_Table.resize(static_cast<size_t>(m_nCount));
            for (int i = 0; i < m_nCount; ++i) m_Table[static_cast<size_t>(i)] = m_nStart + m_nStep * i;
            m_bTable = true;
        }
        return m_Table.data();
    }
    // Contiguous (each index one past the previous one) within the first n.
    bool Contiguous(int n) const
    {
        if (m_bRun) return m_nStep == 1 || n <= 1;
        for (int i = 1; i < n; ++i)
            if (m_Table[static_cast<size_t>(i)] != m_Table[0] + i) return false;
        return true;
    }

    explicit cAxisTexels(std::vector<int>& table) : m_Table(table) {}
    void Map(double edgeA, double edgeB, double coordA, double coordB, int texSize, int first, int count, bool fast);
    void SetRun(int start, int step, int count)
    {
        m_bRun = true;
        m_bTable = false;
        m_nStart = start;
        m_nStep = step;
        m_nCount = count;
    }

private:
    std::vector<int>& m_Table;
    bool m_bRun = false, m_bTable = false;
    int m_nStart = 0, m_nStep = 0, m_nCount = 0;
};

void cAxisTexels::Map(double edgeA, double edgeB, double coordA, double coordB, int texSize, int first, int count,
                      bool fast)
{
    std::vector<int>& out = m_Table;
    m_bRun = false;
    if (texSize <= 0) {
        if (fast) return SetRun(0, 0, count);
        out.assign(static_cast<size_t>(count), 0);
        return;
    }
    const double spanPix = edgeB - edgeA;
    const double ta = coordA * texSize, tb = coordB * texSize;
    int64_t whole[4];
    if (NearInts({edgeA + 0.5, edgeB + 0.5, ta, tb}, whole)) {
        // Whole pixels and whole texels: exact integer rule.
        const int64_t start = whole[0];
        const int64_t w = static_cast<int64_t>(std::nearbyint(spanPix));
        const int64_t s0 = whole[2];
        const int64_t sw = whole[3] - s0;
        if (fast && (sw == w || sw == -w)) {
            // One texel a pixel (the unscaled sprite): the rule gives s0 + k, mirrored
            // s0 - k - 1; a run when it stays inside the texture, else stepped with the
            // wrap instead of a division per pixel.
            const int step = sw == w ? 1 : -1;
            const int64_t k0 = first - start;
            int t = Wrap(step > 0 ? s0 + k0 : s0 - k0 - 1, texSize);
            if (step > 0 ? count <= texSize - t : count <= t + 1) return SetRun(t, step, count);
            out.resize(static_cast<size_t>(count));
            for (int i = 0; i < count; ++i) {
                out[i] = t;
                if (step > 0) {
                    if (++t == texSize) t = 0;
                } else if (--t < 0) {
                    t = texSize - 1;
                }
            }
            return;
        }
        out.resize(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) {
            const int64_t k = first + i - start;
            out[i] = Wrap(s0 + FloorDiv((2 * k + 1) * sw, 2 * w), texSize);
        }
        return;
    }
    out.resize(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const double t = (first + i - edgeA) / spanPix;
        const double c = (coordA + t * (coordB - coordA)) * texSize;
        out[i] = Wrap(static_cast<int64_t>(std::floor(c)), texSize);
    }
}

// Stage 0 as "texel times vertex colour": colour MODULATE(TEXTURE, DIFFUSE) and alpha
// either SELECTARG1(TEXTURE), MODULATE(TEXTURE, DIFFUSE) or disabled (the vertex
// alpha). The colour to modulate by comes out in `colour` (alpha 255 when the alpha
// stage selects the texel); `alphaMask` is or-ed into each texel first (all ones in the
// alpha byte when the texel's alpha is not used: 255 times the vertex alpha is the
// vertex alpha).
bool StageModulatesTexel(const cStageState& s, uint32_t diffuse, uint32_t& colour, uint32_t& alphaMask)
{
    const bool argsTD = s.m_uColorArg1 == kTaTexture && (s.m_uColorArg2 == kTaDiffuse || s.m_uColorArg2 == kTaCurrent);
    if (s.m_uColorOp != kTopModulate || !argsTD) return false;
    alphaMask = 0;
    if (s.m_uAlphaOp == kTopDisable) {
        colour = diffuse;
        alphaMask = 0xFF000000u;
        return true;
    }
    if (s.m_uAlphaOp == kTopSelectArg1 && s.m_uAlphaArg1 == kTaTexture) {
        colour = diffuse | 0xFF000000u;
        return true;
    }
    if (s.m_uAlphaOp == kTopModulate && s.m_uAlphaArg1 == kTaTexture &&
        (s.m_uAlphaArg2 == kTaDiffuse || s.m_uAlphaArg2 == kTaCurrent)) {
        colour = diffuse;
        return true;
    }
    return false;
}

// True when stage 0 never reads the texel (fills): the quad is then one colour.
bool StageIgnoresTexel(const cStageState& s)
{
    auto reads = [](uint32_t op, uint32_t arg1, uint32_t arg2) {
        const bool texture1 = (arg1 & 0xF) == kTaTexture, texture2 = (arg2 & 0xF) == kTaTexture;
        return (op != kTopSelectArg2 && texture1) || (op != kTopSelectArg1 && texture2);
    };
    if (s.m_uColorOp == kTopDisable) return true;
    if (reads(s.m_uColorOp, s.m_uColorArg1, s.m_uColorArg2)) return false;
    return s.m_uAlphaOp == kTopDisable || !reads(s.m_uAlphaOp, s.m_uAlphaArg1, s.m_uAlphaArg2);
}

bool IsAxisAligned(const cQuadVertex* v)
{
    return v[1].m_fX == v[0].m_fX && v[3].m_fX == v[2].m_fX && v[2].m_fY == v[0].m_fY && v[3].m_fY == v[1].m_fY &&
           v[1].m_fU == v[0].m_fU && v[3].m_fU == v[2].m_fU && v[2].m_fV == v[0].m_fV && v[3].m_fV == v[1].m_fV &&
           v[1].m_dwDiffuse == v[0].m_dwDiffuse && v[2].m_dwDiffuse == v[0].m_dwDiffuse &&
           v[3].m_dwDiffuse == v[0].m_dwDiffuse && v[0].m_fX != v[2].m_fX && v[0].m_fY != v[1].m_fY;
}

// First and one-past-last pixel centre inside [lo, hi) (left/top edge inclusive).
void CoveredRange(double a, double b, int limit, int& first, int& last)
{
    const double lo = std::min(a, b), hi = std::max(a, b);
    first = static_cast<int>(std::max(0.0, std::ceil(lo)));
    last = static_cast<int>(std::min<double>(limit, std::ceil(hi)));
}

// Copies `count` pixels of rows that lie one after another in both buffers (a whole-width
// copy such as a full-screen sky) in pieces of 64 KB: one memcpy a row starts the string
// copy 480 times a screen, which costs a sixth more than the same bytes in few pieces.
inline void CopyRunOfRows32(uint32_t* dst, const uint32_t* src, size_t count)
{
    constexpr size_t kPiece = 16384;
    for (size_t done = 0; done < count; done += kPiece)
        std::memcpy(dst + done, src + done, std::min(kPiece, count - done) * 4);
}

// An opaque sprite's rows copied, each texel or-ed with mask (strides in pixels).
inline void CopyRows32(uint32_t* dst, ptrdiff_t ds, const uint32_t* src, ptrdiff_t ss, int n, int count, uint32_t mask)
{
    if (!mask && ds == n && ss == n) return CopyRunOfRows32(dst, src, static_cast<size_t>(n) * count);
    // The block-sized rows copied with their length known here, so each row is a few
    // moves in place rather than a call into the library's copy.
    if (!mask && n == 32) {
        for (int r = 0; r < count; ++r, dst += ds, src += ss) std::memcpy(dst, src, 32 * 4);
        return;
    }
    if (!mask && n == 16) {
        for (int r = 0; r < count; ++r, dst += ds, src += ss) std::memcpy(dst, src, 16 * 4);
        return;
    }
    for (int r = 0; r < count; ++r, dst += ds, src += ss) {
        if (!mask) {
            std::memcpy(dst, src, static_cast<size_t>(n) * 4);
            continue;
        }
        // Locals, so that the stores cannot be taken to change them and the loop vectorises.
        uint32_t* __restrict d = dst;
        const uint32_t* __restrict t = src;
        for (int i = 0; i < n; ++i) d[i] = t[i] | mask;
    }
}

// Hands the quad's texels to draw(dst, dstStride, src, srcStride, rows) (strides in
// pixels) a block of rows at a time: the texture itself when the columns are contiguous,
// all rows at once when they are a run too (the unscaled sprite, mirrored vertically or
// not); otherwise rows gathered into the scratch (reversed for a sprite mirrored
// horizontally) in blocks small enough to stay in the first-level cache.
template <class T, class Draw>
void ForTexelBlocks(const cPixelRows& target, int x0, int y0, int y1, const cPixelBuffer& tex, cAxisTexels& cols,
                    cAxisTexels& rows, int n, std::vector<T>& scratch, Draw draw)
{
    constexpr int kSize = static_cast<int>(sizeof(T));
    const ptrdiff_t dstStride = target.Pitch() / kSize;
    T* dst = reinterpret_cast<T*>(target.Row(y0)) + x0;
    const int h = y1 - y0, start = cols.At(0);
    auto texRow = [&](int j) { return reinterpret_cast<const T*>(tex.Row(rows.At(j))); };
    if (cols.Contiguous(n)) {
        if (rows.Run()) return draw(dst, dstStride, texRow(0) + start, rows.Step() * (tex.Pitch() / kSize), h);
        for (int j = 0; j < h; ++j) draw(dst + j * dstStride, dstStride, texRow(j) + start, 0, 1);
        return;
    }
    const bool mirroredRun = cols.Run() && cols.Step() == -1;
    const int* table = mirroredRun ? nullptr : cols.Table();
    const int block = std::clamp(4096 / n, 1, h);
    scratch.resize(static_cast<size_t>(block) * n);
    for (int j = 0; j < h; j += block) {
        const int count = std::min(block, h - j);
        for (int r = 0; r < count; ++r) {
            const T* row = texRow(j + r);
            T* out = scratch.data() + static_cast<size_t>(r) * n;
            if (mirroredRun) {
                if constexpr (sizeof(T) == 4) {
                    ReverseRow32(out, row + start, n);
                } else {
                    const T* sp = row + start;
                    for (int i = 0; i < n; ++i) out[i] = sp[-i];
                }
            } else {
                for (int i = 0; i < n; ++i) out[i] = row[table[i]];
            }
        }
        draw(dst + j * dstStride, dstStride, scratch.data(), n, count);
    }
}

// The covered pixels [x0, x1) x [y0, y1) (not empty) of an axis-aligned quad of one
// vertex colour, with the texel indices of its columns and rows.
void DrawAxisRect(const cPixelRows& target, int x0, int y0, int x1, int y1, cAxisTexels& cols, cAxisTexels& rows,
                  uint32_t diffuse, const cPixelBuffer* tex, const cStageState& stage, bool blend, bool fast,
                  bool texelsSettled, cTargetWatch* watch)
{
    auto before = [&](bool opaque) {
        if (watch) watch->BeforeDraw(x0, y0, x1, y1, opaque);
    };
    cRasterScratch& scratch = Scratch();
    const bool passTexel = StagePassesTexel(stage, diffuse);

    // The common sprite case: 32-bit texels onto a 32-bit target, texel passed through.
    // Blending needs no branches: alpha 0 gives the target back and alpha 255 the
    // texel, exactly, so the loops stay simple enough to vectorise.
    if (fast && tex && passTexel && tex->Bpp() == 4 && target.Bpp() == 4) {
        const uint32_t texMask = tex->Format() == ePixelFormat::X8R8G8B8 ? 0xFF000000u : 0;
        const uint32_t dstMask = target.Format() == ePixelFormat::X8R8G8B8 ? 0xFF000000u : 0;
        const int n = x1 - x0, h = y1 - y0;
        // Over texels that are all opaque (a sky, a solid tile) the blend gives each
        // texel itself, alpha included: such a sprite is copied.
        bool copy = !blend;
        // Texels read whose stored alpha is 255 already: or-ing the target's 255 in changes nothing.
        bool storedOpaque = false;
        if (blend && texelsSettled && cols.Contiguous(n) && rows.Run()) {
            const int r0 = rows.At(0), r1 = rows.At(h - 1);
            copy = tex->IsOpaque(cols.At(0), std::min(r0, r1), n, std::abs(r1 - r0) + 1);
            storedOpaque = copy && tex->Format() == ePixelFormat::A8R8G8B8;
        }
        Note(copy ? eQuadRows::Copy : eQuadRows::Blend, x0, y0, n, h);
        before(copy);
        if (!copy && n > 1 && cols.Run() && cols.Step() == -1 && rows.Run()) {
            // Mirrored, not stretched: blended straight from the texture, each row backwards.
            const ptrdiff_t texStride = rows.Step() * (tex->Pitch() / 4);
            BlendMirroredRect32(reinterpret_cast<uint32_t*>(target.Row(y0)) + x0, target.Pitch() / 4,
                                reinterpret_cast<const uint32_t*>(tex->Row(rows.At(0))) + cols.At(0), texStride, n, h,
                                texMask, dstMask);
            return;
        }
        ForTexelBlocks<uint32_t>(target, x0, y0, y1, *tex, cols, rows, n, scratch.m_Row32,
                                 [&](uint32_t* dst, ptrdiff_t ds, const uint32_t* src, ptrdiff_t ss, int count) {
                                     if (!copy) return BlendRect32(dst, ds, src, ss, n, count, texMask, dstMask);
                                     CopyRows32(dst, ds, src, ss, n, count, storedOpaque ? 0 : texMask | dstMask);
                                 });
        return;
    }
    // Tinted or faded sprites: texel times a constant vertex colour, then blended.
    uint32_t modColour = 0, alphaMask = 0;
    if (fast && tex && tex->Bpp() == 4 && target.Bpp() == 4 &&
        StageModulatesTexel(stage, diffuse, modColour, alphaMask)) {
        const uint32_t texMask = (tex->Format() == ePixelFormat::X8R8G8B8 ? 0xFF000000u : 0) | alphaMask;
        const uint32_t dstMask = target.Format() == ePixelFormat::X8R8G8B8 ? 0xFF000000u : 0;
        const int n = x1 - x0;
        Note(eQuadRows::Modulate, x0, y0, n, y1 - y0);
        before(false);
        ForTexelBlocks<uint32_t>(target, x0, y0, y1, *tex, cols, rows, n, scratch.m_Row32,
                                 [&](uint32_t* dst, ptrdiff_t ds, const uint32_t* src, ptrdiff_t ss, int count) {
                                     ModulateRect32(dst, ds, src, ss, n, count, texMask, modColour, dstMask, blend);
                                 });
        return;
    }
    // 1-bit-alpha texels onto a 16-bit target: a texel is either skipped or stored.
    if (fast && tex && passTexel && tex->Format() == ePixelFormat::A1R5G5B5 && target.Bpp() == 2) {
        const bool to565 = target.Format() == ePixelFormat::R5G6B5;
        const int n = x1 - x0;
        Note(blend ? eQuadRows::Blend : eQuadRows::Copy, x0, y0, n, y1 - y0);
        before(false);
        ForTexelBlocks<uint16_t>(target, x0, y0, y1, *tex, cols, rows, n, scratch.m_Row16,
                                 [&](uint16_t* dst, ptrdiff_t ds, const uint16_t* src, ptrdiff_t ss, int count) {
                                     for (int r = 0; r < count; ++r, dst += ds, src += ss)
                                         Argb1555Row16(dst, src, n, blend, to565);
                                 });
        return;
    }
    const uint32_t white = Combine(stage, 0xFFFFFFFF, diffuse);
    cTargetWriter writer(target, blend);
    // Fills onto a 32-bit target: a stage that does not read the texel gives one colour
    // for the whole quad (with a texture bound, the rule of the next path; without one,
    // the general path's: a store, skipped at alpha 0 when blending).
    if (fast && target.Bpp() == 4 && ((tex && tex->Bpp() == 4 && StageIgnoresTexel(stage)) || !tex)) {
        const int n = x1 - x0;
        const bool dstX8 = target.Format() == ePixelFormat::X8R8G8B8;
        uint32_t value = 0;
        bool store = !blend;
        if (tex) {
            value = Combine(stage, 0, diffuse);
            // The blend gives the target back at alpha 0 and the colour at 255, exactly.
            const uint32_t a = value >> 24;
            if (blend && a == 0) {
                if (!dstX8) return;
                before(false);
                for (int j = y0; j < y1; ++j) {
                    uint32_t* dst = reinterpret_cast<uint32_t*>(target.Row(j)) + x0;
                    for (int i = 0; i < n; ++i) dst[i] |= 0xFF000000u;
                }
                return;
            }
            if (blend && a == 255) store = true;
            if (store) value |= dstX8 ? 0xFF000000u : 0;
        } else {
            const uint32_t a = white >> 24;
            if (blend && a == 0) return;
            if (!blend || a == 255) {
                store = true;
                uint8_t packed[4];
                StorePixel(packed, 4, PackArgb(target.Format(), white));
                value = LoadPixel(packed, 4);
            }
        }
        if (store) {
            Note(eQuadRows::Fill, x0, y0, n, y1 - y0);
            before(true);
            for (int j = y0; j < y1; ++j) std::fill_n(reinterpret_cast<uint32_t*>(target.Row(j)) + x0, n, value);
            return;
        }
        if (tex) {
            Note(eQuadRows::Blend, x0, y0, n, y1 - y0);
            before(false);
            std::vector<uint32_t>& row = scratch.m_Row32;
            row.assign(static_cast<size_t>(n), value);
            BlendRect32(reinterpret_cast<uint32_t*>(target.Row(y0)) + x0, target.Pitch() / 4, row.data(), 0, n, y1 - y0, 0,
                        dstX8 ? 0xFF000000u : 0);
            return;
        }
        // Untextured and partly transparent: the general path below.
    }
    Note(eQuadRows::PerPixel, x0, y0, x1 - x0, y1 - y0);
    before(false);
    const int* colTable = cols.Table();
    // Any stage with 32-bit texels onto a 32-bit target.
    if (fast && tex && tex->Bpp() == 4 && target.Bpp() == 4) {
        const uint32_t texMask = tex->Format() == ePixelFormat::X8R8G8B8 ? 0xFF000000u : 0;
        const bool dstX8 = target.Format() == ePixelFormat::X8R8G8B8;
        for (int j = y0; j < y1; ++j) {
            const uint32_t* src = reinterpret_cast<const uint32_t*>(tex->Row(rows.At(j - y0)));
            uint32_t* dst = reinterpret_cast<uint32_t*>(target.Row(j));
            const uint32_t dstMask = dstX8 ? 0xFF000000u : 0;
            for (int i = x0; i < x1; ++i) {
                const uint32_t s = Combine(stage, src[colTable[i - x0]] | texMask, diffuse);
                dst[i] = (blend ? BlendSrcAlpha(s, dst[i] | dstMask) : s) | dstMask;
            }
        }
        return;
    }
    for (int j = y0; j < y1; ++j) {
        const int ty = rows.At(j - y0);
        for (int i = x0; i < x1; ++i) {
            uint32_t out;
            if (!tex) {
                out = white;
            } else {
                const uint32_t texel = SampleTexel(*tex, colTable[i - x0], ty);
                out = passTexel ? texel : Combine(stage, texel, diffuse);
            }
            writer.Put(i, j, out);
        }
    }
}

void DrawAxisAligned(const cPixelRows& target, const cQuadVertex* v, const cPixelBuffer* tex, const cStageState& stage,
                     bool blend, bool fast, bool texelsSettled, cTargetWatch* watch)
{
    int x0, x1, y0, y1;
    CoveredRange(v[0].m_fX, v[2].m_fX, target.Width(), x0, x1);
    CoveredRange(v[0].m_fY, v[1].m_fY, target.Height(), y0, y1);
    // The texels of a row depend on that row alone: the rows outside the band are left out.
    y0 = std::max(y0, target.Top());
    y1 = std::min(y1, target.Bottom());
    if (x0 >= x1 || y0 >= y1) return;
    cRasterScratch& scratch = Scratch();
    cAxisTexels cols(scratch.m_Cols), rows(scratch.m_Rows);
    const int texW = tex ? tex->Width() : 0, texH = tex ? tex->Height() : 0;
    cols.Map(v[0].m_fX, v[2].m_fX, v[0].m_fU, v[2].m_fU, texW, x0, x1 - x0, fast);
    rows.Map(v[0].m_fY, v[1].m_fY, v[0].m_fV, v[1].m_fV, texH, y0, y1 - y0, fast);
    DrawAxisRect(target, x0, y0, x1, y1, cols, rows, v[0].m_dwDiffuse, tex, stage, blend, fast, texelsSettled, watch);
}

// One axis of an unscaled sprite in whole numbers: destination [at, at + size) clipped to
// [0, limit), texels from src upwards (srcSize == size) or from src - 1 downwards
// (srcSize == -size, mirrored), all inside [0, texSize). This is what Map works out from
// the sprite's quad: its edges at - 0.5 and at + size - 0.5 are exact in single precision
// below 2^22, and its texel coordinates src / texSize land within a small fraction of a
// texel of src for any side below 2^16, where a pixel centre reads half a texel in.
// Only [lo, limit) is drawn. False when the sprite is not such a one; first >= last when
// nothing is covered.
inline bool SpriteAxis(int at, int size, int src, int srcSize, int texSize, int lo, int limit, int& first, int& last,
                       int& start, int& step)
{
    constexpr int64_t kEdge = int64_t{1} << 22;
    const int64_t end = int64_t{at} + size;
    if (size <= 0 || at <= -kEdge || end >= kEdge || texSize <= 0 || texSize >= (1 << 16)) return false;
    if (srcSize == size) {
        if (src < 0 || int64_t{src} + size > texSize) return false;
        step = 1;
    } else if (srcSize == -size) {
        if (src > texSize || int64_t{src} - size < 0) return false;
        step = -1;
    } else {
        return false;
    }
    first = std::max(at, lo);
    last = static_cast<int>(std::min<int64_t>(end, limit));
    start = step > 0 ? src + (first - at) : src - (first - at) - 1;
    return true;
}

inline double Edge(const cQuadVertex& a, const cQuadVertex& b, double px, double py)
{
    return (static_cast<double>(b.m_fX) - a.m_fX) * (py - a.m_fY) - (static_cast<double>(b.m_fY) - a.m_fY) * (px - a.m_fX);
}

// Top or left edge of a triangle of positive area (y grows downwards).
inline bool TopLeft(const cQuadVertex& a, const cQuadVertex& b)
{
    const double dx = static_cast<double>(b.m_fX) - a.m_fX, dy = static_cast<double>(b.m_fY) - a.m_fY;
    return (dy == 0 && dx > 0) || dy < 0;
}

inline uint32_t LerpColor(uint32_t c0, uint32_t c1, uint32_t c2, double l0, double l1, double l2)
{
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const double v = Channel(c0, shift) * l0 + Channel(c1, shift) * l1 + Channel(c2, shift) * l2;
        const int iv = std::clamp(static_cast<int>(std::floor(v + 0.5)), 0, 255);
        out |= static_cast<uint32_t>(iv) << shift;
    }
    return out;
}

void DrawTriangle(const cPixelRows& target, cQuadVertex a, cQuadVertex b, cQuadVertex c, const cPixelBuffer* tex,
                  const cStageState& stage, bool blend, cTargetWatch* watch)
{
    double area = Edge(a, b, c.m_fX, c.m_fY);
    if (area == 0 || !std::isfinite(area)) return;
    if (area < 0) { std::swap(b, c); area = -area; }
    const double minX = std::min({a.m_fX, b.m_fX, c.m_fX}), maxX = std::max({a.m_fX, b.m_fX, c.m_fX});
    const double minY = std::min({a.m_fY, b.m_fY, c.m_fY}), maxY = std::max({a.m_fY, b.m_fY, c.m_fY});
    const int x0 = static_cast<int>(std::max(0.0, std::ceil(minX)));
    const int x1 = static_cast<int>(std::min<double>(target.Width() - 1, std::floor(maxX)));
    const int y0 = static_cast<int>(std::max<double>(target.Top(), std::ceil(minY)));
    const int y1 = static_cast<int>(std::min<double>(target.Bottom() - 1, std::floor(maxY)));
    if (x0 <= x1 && y0 <= y1) {
        Note(eQuadRows::PerPixel, x0, y0, x1 - x0 + 1, y1 - y0 + 1);
        if (watch) watch->BeforeDraw(x0, y0, x1 + 1, y1 + 1, false);
    }
    const bool tl0 = TopLeft(b, c), tl1 = TopLeft(c, a), tl2 = TopLeft(a, b);
    const int texW = tex ? tex->Width() : 0, texH = tex ? tex->Height() : 0;
    cTargetWriter writer(target, blend);
    for (int py = y0; py <= y1; ++py) {
        for (int px = x0; px <= x1; ++px) {
            const double w0 = Edge(b, c, px, py), w1 = Edge(c, a, px, py), w2 = Edge(a, b, px, py);
            if (w0 < 0 || w1 < 0 || w2 < 0) continue;
            if ((w0 == 0 && !tl0) || (w1 == 0 && !tl1) || (w2 == 0 && !tl2)) continue;
            const double l0 = w0 / area, l1 = w1 / area, l2 = w2 / area;
            const uint32_t diffuse = LerpColor(a.m_dwDiffuse, b.m_dwDiffuse, c.m_dwDiffuse, l0, l1, l2);
            uint32_t texel = 0xFFFFFFFF;
            if (tex) {
                const double u = (a.m_fU * l0 + b.m_fU * l1 + c.m_fU * l2) * texW;
                const double v = (a.m_fV * l0 + b.m_fV * l1 + c.m_fV * l2) * texH;
                texel = SampleTexel(*tex, Wrap(static_cast<int64_t>(std::floor(u)), texW),
                                    Wrap(static_cast<int64_t>(std::floor(v)), texH));
            }
            writer.Put(px, py, Combine(stage, texel, diffuse));
        }
    }
}

} // namespace

uint32_t CombineStage(const cStageState& stage, uint32_t texel, uint32_t diffuse)
{
    return Combine(stage, texel, diffuse);
}

namespace {

void Rasterize(const cPixelRows& target, const cQuadVertex vertices[4], const cPixelBuffer* texture,
               const cStageState& stage, bool alphaBlend, bool fast, bool texelsSettled, cTargetWatch* watch)
{
    if (target.Empty() || target.Format() == ePixelFormat::P8) return;
    if (texture && texture->Empty()) texture = nullptr;
    for (int i = 0; i < 4; ++i)
        if (!std::isfinite(vertices[i].m_fX) || !std::isfinite(vertices[i].m_fY)) return;
    if (IsAxisAligned(vertices)) {
        DrawAxisAligned(target, vertices, texture, stage, alphaBlend, fast, texelsSettled, watch);
        return;
    }
    // Triangle strip: (0, 1, 2) and (2, 1, 3).
    DrawTriangle(target, vertices[0], vertices[1], vertices[2], texture, stage, alphaBlend, watch);
    DrawTriangle(target, vertices[2], vertices[1], vertices[3], texture, stage, alphaBlend, watch);
}

} // namespace

void RasterizeQuad(cPixelBuffer& target, const cQuadVertex vertices[4], const cPixelBuffer* texture,
                   const cStageState& stage, bool alphaBlend, bool texelsSettled, cTargetWatch* watch)
{
    if (target.Empty()) return;
    Rasterize(cPixelRows(target), vertices, texture, stage, alphaBlend, true, texelsSettled, watch);
}

void SpriteQuad(const cSpriteRect& r, cQuadVertex out[4])
{
    const float tw = static_cast<float>(r.m_nTexWidth), th = static_cast<float>(r.m_nTexHeight);
    const float x0 = r.m_nX - 0.5f, y0 = r.m_nY - 0.5f;
    const float x1 = r.m_nX + r.m_nWidth - 0.5f, y1 = r.m_nY + r.m_nHeight - 0.5f;
    const float u0 = r.m_nSrcX / tw, v0 = r.m_nSrcY / th;
    const float u1 = (r.m_nSrcX + r.m_nSrcWidth) / tw, v1 = (r.m_nSrcY + r.m_nSrcHeight) / th;
    const uint32_t c = r.m_dwDiffuse;
    out[0] = {x0, y0, 0, 1, c, u0, v0};
    out[1] = {x0, y1, 0, 1, c, u0, v1};
    out[2] = {x1, y0, 0, 1, c, u1, v0};
    out[3] = {x1, y1, 0, 1, c, u1, v1};
}

void RasterizeSprite(cPixelBuffer& target, const cSpriteRect& r, const cPixelBuffer* texture,
                     const cStageState& stage, bool alphaBlend, bool texelsSettled, cTargetWatch* watch)
{
    if (target.Empty()) return;
    RasterizeSprite(cPixelRows(target), r, texture, stage, alphaBlend, texelsSettled, watch);
}

void RasterizeSprite(const cPixelRows& target, const cSpriteRect& r, const cPixelBuffer* texture,
                     const cStageState& stage, bool alphaBlend, bool texelsSettled, cTargetWatch* watch)
{
    int x0, x1, y0, y1, sx, sy, stepX, stepY;
    if (texture && !texture->Empty() && !target.Empty() && target.Format() != ePixelFormat::P8 &&
        texture->Width() == r.m_nTexWidth && texture->Height() == r.m_nTexHeight &&
        SpriteAxis(r.m_nX, r.m_nWidth, r.m_nSrcX, r.m_nSrcWidth, r.m_nTexWidth, 0, target.Width(), x0, x1, sx,
                   stepX) &&
        SpriteAxis(r.m_nY, r.m_nHeight, r.m_nSrcY, r.m_nSrcHeight, r.m_nTexHeight, target.Top(), target.Bottom(), y0,
                   y1, sy, stepY)) {
        if (x0 >= x1 || y0 >= y1) return;
        cRasterScratch& scratch = Scratch();
        cAxisTexels cols(scratch.m_Cols), rows(scratch.m_Rows);
        cols.SetRun(sx, stepX, x1 - x0);
        rows.SetRun(sy, stepY, y1 - y0);
        DrawAxisRect(target, x0, y0, x1, y1, cols, rows, r.m_dwDiffuse, texture, stage, alphaBlend, true, texelsSettled,
                     watch);
        return;
    }
    cQuadVertex quad[4];
    SpriteQuad(r, quad);
    Rasterize(target, quad, texture, stage, alphaBlend, true, texelsSettled, watch);
}

cSpriteRun::cSpriteRun(cPixelBuffer& target, const cPixelBuffer* texture, const cStageState& stage, bool alphaBlend,
                       bool texelsSettled)
    : cSpriteRun(cPixelRows(target), texture, stage, alphaBlend, texelsSettled)
{
}

cSpriteRun::cSpriteRun(const cPixelRows& target, const cPixelBuffer* texture, const cStageState& stage,
                       bool alphaBlend, bool texelsSettled)
    : m_Target(target), m_pTexture(texture), m_Stage(stage), m_bBlend(alphaBlend), m_bSettled(texelsSettled)
{
    m_bPlain = texture && !texture->Empty() && !target.Empty() && target.Format() != ePixelFormat::P8 &&
               texture->Bpp() == 4 && target.Bpp() == 4 && StagePassesTexel(stage, 0xFFFFFFFFu);
    if (!m_bPlain) return;
    m_uTexMask = texture->Format() == ePixelFormat::X8R8G8B8 ? 0xFF000000u : 0;
    m_uDstMask = target.Format() == ePixelFormat::X8R8G8B8 ? 0xFF000000u : 0;
    m_bStoredOpaque = texture->Format() == ePixelFormat::A8R8G8B8;
    m_nTexW = texture->Width();
    m_nTexH = texture->Height();
    m_nTargetW = target.Width();
    m_nTargetTop = target.Top();
    m_nTargetBottom = target.Bottom();
}

// The sprite as RasterizeSprite's whole-number path and the first row loops of
// DrawAxisRect draw it, with nothing looked up twice; false (nothing done) for any sprite
// they would draw otherwise.
bool cSpriteRun::DrawPlain(const cSpriteRect& r, cTargetWatch* watch)
{
    int x0, x1, y0, y1, sx, sy, stepX, stepY;
    if (r.m_dwDiffuse != 0xFFFFFFFFu || r.m_nTexWidth != m_nTexW || r.m_nTexHeight != m_nTexH ||
        !SpriteAxis(r.m_nX, r.m_nWidth, r.m_nSrcX, r.m_nSrcWidth, m_nTexW, 0, m_nTargetW, x0, x1, sx, stepX) ||
        !SpriteAxis(r.m_nY, r.m_nHeight, r.m_nSrcY, r.m_nSrcHeight, m_nTexH, m_nTargetTop, m_nTargetBottom, y0, y1, sy,
                    stepY))
        return false;
    if (x0 >= x1 || y0 >= y1) return true;
    const int n = x1 - x0, h = y1 - y0;
    const cPixelBuffer& tex = *m_pTexture;
    // The columns run forwards (a single column runs either way).
    const bool forwards = stepX == 1 || n <= 1;
    bool copy = !m_bBlend, storedOpaque = false;
    if (m_bBlend && m_bSettled && forwards) {
        const int last = sy + stepY * (h - 1);
        copy = tex.IsOpaque(sx, std::min(sy, last), n, std::abs(last - sy) + 1);
        storedOpaque = copy && m_bStoredOpaque;
    }
    // A mirrored copy gathers its rows first: left to the general path.
    if (copy && !forwards) return false;
    Note(copy ? eQuadRows::Copy : eQuadRows::Blend, x0, y0, n, h);
    if (watch) watch->BeforeDraw(x0, y0, x1, y1, copy);
    uint32_t* dst = reinterpret_cast<uint32_t*>(m_Target.Row(y0)) + x0;
    const uint32_t* src = reinterpret_cast<const uint32_t*>(tex.Row(sy)) + sx;
    const ptrdiff_t ds = m_Target.Pitch() / 4, ss = stepY * (tex.Pitch() / 4);
    if (!copy) {
        if (forwards) BlendRect32(dst, ds, src, ss, n, h, m_uTexMask, m_uDstMask);
        else BlendMirroredRect32(dst, ds, src, ss, n, h, m_uTexMask, m_uDstMask);
        return true;
    }
    CopyRows32(dst, ds, src, ss, n, h, storedOpaque ? 0 : m_uTexMask | m_uDstMask);
    return true;
}

void cSpriteRun::Draw(const cSpriteRect& sprite, cTargetWatch* watch)
{
    if (m_bPlain && DrawPlain(sprite, watch)) return;
    RasterizeSprite(m_Target, sprite, m_pTexture, m_Stage, m_bBlend, m_bSettled, watch);
}

void SetQuadSampleLog(std::vector<cQuadSample>* log) { t_pSampleLog = log; }
bool QuadSampleLogSet() { return t_pSampleLog != nullptr; }
void NoteQuadSample(eQuadRows rows, int x, int y, int width, int height) { Note(rows, x, y, width, height); }

void RasterizeQuadReference(cPixelBuffer& target, const cQuadVertex vertices[4], const cPixelBuffer* texture,
                            const cStageState& stage, bool alphaBlend)
{
    if (target.Empty()) return;
    Rasterize(cPixelRows(target), vertices, texture, stage, alphaBlend, false, false, nullptr);
}

} // namespace tv::gfx
