#pragma once
// The pixel pipeline of the render device: one pre-transformed, textured quad drawn into
// a pixel buffer through texture stage 0 and source-alpha blending.
//
// Geometry: four vertices in triangle-strip order (top-left, bottom-left, top-right,
// bottom-right for an upright quad). Pixel (px, py) is sampled at its centre, which is
// at (px, py) in vertex space, so a quad whose edges lie at x - 0.5 .. x + w - 0.5
// covers exactly the columns x .. x + w - 1; points on an edge belong to the quad on a
// top or left edge only.
// Sampling: point sampling with wrap. For an axis-aligned quad with whole-pixel edges
// and whole-texel coordinates, column k of the quad reads texel
// srcX + floor((2k + 1) * srcW / (2w)) (srcW may be negative: mirrored), rows likewise.
#include <cstdint>
#include <vector>

#include "platform/gfx/pixel_buffer.h"

namespace tv::gfx {

struct cQuadVertex {
    float m_fX = 0, m_fY = 0, m_fZ = 0, m_fRhw = 1;
    uint32_t m_dwDiffuse = 0xFFFFFFFF;
    float m_fU = 0, m_fV = 0;
};
static_assert(sizeof(cQuadVertex) == 28);

// Texture stage operations and arguments, numbered as the drawing code stores them.
enum eTextureOp : uint32_t {
    kTopDisable = 1,
    kTopSelectArg1 = 2,
    kTopSelectArg2 = 3,
    kTopModulate = 4,
    kTopModulate2x = 5,
    kTopModulate4x = 6,
    kTopAdd = 7,
    kTopSubtract = 10,
    kTopBlendFactorAlpha = 14,
};
enum eTextureArg : uint32_t {
    kTaDiffuse = 0,
    kTaCurrent = 1,
    kTaTexture = 2,
    kTaTFactor = 3,
};

struct cStageState {
    uint32_t m_uColorOp = kTopModulate;
    uint32_t m_uColorArg1 = kTaTexture;
    uint32_t m_uColorArg2 = kTaCurrent;
    uint32_t m_uAlphaOp = kTopSelectArg1;
    uint32_t m_uAlphaArg1 = kTaTexture;
    uint32_t m_uAlphaArg2 = kTaCurrent;
    uint32_t m_dwTextureFactor = 0xFFFFFFFF;
};

// The colour stage 0 gives for one pixel (ARGB8): texel (white without a texture),
// interpolated vertex colour, stage state. Exposed for tests of the operation table.
uint32_t CombineStage(const cStageState& stage, uint32_t texel, uint32_t diffuse);
// (s * a + d * (255 - a) + 127) / 255 on all four channels, a = source alpha. Two
// channels at a time; t / 255 == (t + 1 + (t >> 8)) >> 8 holds for every t below 65535.
inline uint32_t BlendSrcAlpha(uint32_t src, uint32_t dst)
{
    const uint32_t a = src >> 24, ia = 255 - a;
    uint32_t rb = (src & 0xFF00FFu) * a + (dst & 0xFF00FFu) * ia + 0x7F007Fu;
    rb = ((rb + 0x10001u + ((rb >> 8) & 0xFF00FFu)) >> 8) & 0xFF00FFu;
    uint32_t ag = ((src >> 8) & 0xFF00FFu) * a + ((dst >> 8) & 0xFF00FFu) * ia + 0x7F007Fu;
    ag = (ag + 0x10001u + ((ag >> 8) & 0xFF00FFu)) & 0xFF00FF00u;
    return rb | ag;
}

// Told of a draw's pixels just before they are written: the rectangle [x0, x1) x
// [y0, y1) of the target that holds them, and whether every pixel of it is stored
// without the target's earlier value being read (opaque). A draw that does not know
// says not opaque.
class cTargetWatch {
public:
    virtual void BeforeDraw(int x0, int y0, int x1, int y1, bool opaque) = 0;

protected:
    ~cTargetWatch() = default;
};

// Draws the quad. texture may be null (samples white). alphaBlend off writes the stage
// result as it is. texelsSettled: nothing writes the texture while it is drawn (it is
// not locked), so which of its texels are opaque may be taken from its own record of
// that; a blended sprite over opaque texels is then copied, which gives the same bits.
// watch, when given, hears of the pixels before they are written.
void RasterizeQuad(cPixelBuffer& target, const cQuadVertex vertices[4], const cPixelBuffer* texture,
                   const cStageState& stage, bool alphaBlend, bool texelsSettled = true,
                   cTargetWatch* watch = nullptr);
// The same draw through the general per-pixel path only: the reference the fast paths
// of RasterizeQuad must match bit for bit.
void RasterizeQuadReference(cPixelBuffer& target, const cQuadVertex vertices[4], const cPixelBuffer* texture,
                            const cStageState& stage, bool alphaBlend);

// A sprite as the drawing layer has it, in whole numbers: the destination rectangle, the
// source rectangle in texels (a negative size reads backwards from its first edge:
// mirrored), the texture size the texel coordinates are divided by, the vertex colour.
struct cSpriteRect {
    int m_nX = 0, m_nY = 0, m_nWidth = 0, m_nHeight = 0;
    int m_nSrcX = 0, m_nSrcY = 0, m_nSrcWidth = 0, m_nSrcHeight = 0;
    int m_nTexWidth = 1, m_nTexHeight = 1;
    uint32_t m_dwDiffuse = 0xFFFFFFFF;
};
// The sprite's quad: edges half a pixel before the rectangle's, texel coordinates the
// source rectangle's divided by the texture size, in single precision.
void SpriteQuad(const cSpriteRect& sprite, cQuadVertex out[4]);
// RasterizeQuad of SpriteQuad(sprite), bit for bit. An unscaled sprite (upright or
// mirrored) inside its texture is drawn from the whole numbers without the quad.
void RasterizeSprite(cPixelBuffer& target, const cSpriteRect& sprite, const cPixelBuffer* texture,
                     const cStageState& stage, bool alphaBlend, bool texelsSettled = true,
                     cTargetWatch* watch = nullptr);
// The same draw written only into the target's rows [Top(), Bottom()): what the whole draw
// gives there, bit for bit.
void RasterizeSprite(const cPixelRows& target, const cSpriteRect& sprite, const cPixelBuffer* texture,
                     const cStageState& stage, bool alphaBlend, bool texelsSettled = true,
                     cTargetWatch* watch = nullptr);

// Sprites of one texture, stage and blend drawn into one target one after another, each
// exactly as RasterizeSprite draws it: what they share (formats, masks, whether the stage
// hands the texel through) is worked out once, and the commonest sprite (unscaled,
// upright or mirrored, inside its texture, its texel handed through onto 32 bits) is drawn
// straight from its whole numbers. The target, texture and stage must not change while
// the run is drawn, and the target must not be the texture. Given rows of the target, the
// run writes only those, each as the whole run writes it.
class cSpriteRun {
public:
    cSpriteRun(cPixelBuffer& target, const cPixelBuffer* texture, const cStageState& stage, bool alphaBlend,
               bool texelsSettled);
    cSpriteRun(const cPixelRows& target, const cPixelBuffer* texture, const cStageState& stage, bool alphaBlend,
               bool texelsSettled);
    void Draw(const cSpriteRect& sprite, cTargetWatch* watch);

private:
    bool DrawPlain(const cSpriteRect& sprite, cTargetWatch* watch);

    cPixelRows m_Target;
    const cPixelBuffer* m_pTexture;
    const cStageState& m_Stage;
    bool m_bBlend, m_bSettled;
    bool m_bPlain = false;          // 32-bit texels onto 32 bits, the texel handed through at diffuse white
    bool m_bStoredOpaque = false;   // the texture stores alpha: an opaque rectangle is copied as it is
    uint32_t m_uTexMask = 0, m_uDstMask = 0;
    int m_nTexW = 0, m_nTexH = 0, m_nTargetW = 0, m_nTargetTop = 0, m_nTargetBottom = 0;
};

// What one draw covered (the rectangle of its target) and which row loop drew it: the
// benchmark's floor replays a frame's draws and copies through the same loops, in the
// same places, with nothing else around them.
enum class eQuadRows : uint8_t { Copy, Blend, Modulate, Fill, PerPixel };
struct cQuadSample {
    int m_nX = 0, m_nY = 0, m_nWidth = 0, m_nHeight = 0;
    eQuadRows m_eRows = eQuadRows::PerPixel;
};
// While a log is set, every quad drawn on this thread appends its sample to it, and the
// frame's other passes over its rows (a screen effect's copies, the conversion for the
// presenter) theirs through NoteQuadSample.
void SetQuadSampleLog(std::vector<cQuadSample>* log);
bool QuadSampleLogSet();
void NoteQuadSample(eQuadRows rows, int x, int y, int width, int height);

} // namespace tv::gfx
