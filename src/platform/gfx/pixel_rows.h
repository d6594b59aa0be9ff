#pragma once
// The inner loops of the software devices' common draws, one row at a time. Each gives
// exactly the bits of the per-pixel rules (see quad_raster.h for the blend and the
// modulate, blit_device.h for keys and the 16-bit conversion); the vector forms only
// change how many pixels go at once. AVX2 is used where the processor has it, SSE2
// otherwise.
#include <cstddef>
#include <cstdint>

namespace tv::gfx {

// dst[i] = blend(src[i] | texMask over dst[i] | dstMask) | dstMask (source alpha).
void BlendRow32(uint32_t* dst, const uint32_t* src, int n, uint32_t texMask, uint32_t dstMask);

// The same over `rows` rows at once (one call a sprite); strides in pixels, negative
// for a source read upwards.
void BlendRect32(uint32_t* dst, ptrdiff_t dstStride, const uint32_t* src, ptrdiff_t srcStride, int n, int rows,
                 uint32_t texMask, uint32_t dstMask);

// BlendRect32 with each source row read backwards, dst[i] from src[-i]: the unscaled
// sprite mirrored horizontally, src at the texel its first pixel shows.
void BlendMirroredRect32(uint32_t* dst, ptrdiff_t dstStride, const uint32_t* src, ptrdiff_t srcStride, int n,
                         int rows, uint32_t texMask, uint32_t dstMask);

// The tinted sprite: m = MODULATE(src[i] | texMask, colour) per channel, then either
// blended over dst (blend) or stored; dstMask is or-ed into what is written.
void ModulateRow32(uint32_t* dst, const uint32_t* src, int n, uint32_t texMask, uint32_t colour,
                   uint32_t dstMask, bool blend);
void ModulateRect32(uint32_t* dst, ptrdiff_t dstStride, const uint32_t* src, ptrdiff_t srcStride, int n, int rows,
                    uint32_t texMask, uint32_t colour, uint32_t dstMask, bool blend);

// A1R5G5B5 texels onto a 16-bit target: with blend, texels whose alpha bit is clear are
// skipped; to565 converts each stored texel to R5G6B5 (green widened by its top bit).
void Argb1555Row16(uint16_t* dst, const uint16_t* src, int n, bool blend, bool to565);

// Keyed copies: pixels whose raw value v satisfies (v - lo) <= span (unsigned, in the
// pixel's width after widening to 32 bits) are skipped. The 16-bit form requires
// lo + span <= 0xFFFF.
void KeyedRow32(uint32_t* dst, const uint32_t* src, int n, uint32_t lo, uint32_t span);
void KeyedRow16(uint16_t* dst, const uint16_t* src, int n, uint32_t lo, uint32_t span);

// Caps the instruction set the rows use (1 SSE2, 2 AVX2, 3 AVX-512; never more than the
// processor has) and returns the previous cap. For tests of each form.
int LimitRowSimd(int level);

// out[i] = src[-i] for i < n: a row read backwards (the sprite mirrored horizontally).
void ReverseRow32(uint32_t* out, const uint32_t* src, int n);

// out[i] = the 32-bit pixel at column cols[i] of row.
void GatherRow32(uint32_t* out, const uint8_t* row, const int* cols, int n);

} // namespace tv::gfx
