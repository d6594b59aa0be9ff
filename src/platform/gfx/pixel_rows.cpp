/*
 * Blends, tints, keys, reverses and gathers rows of 16-bit and 32-bit pixels, with the widest
 * vector instructions that both the processor and g_nSimdCap allow. The public functions at the
 * end choose a form on each call, and the forms in the unnamed namespace do the work: whole groups
 * first, then the rest of the row by a scalar loop, a narrower form or a masked group. The scalar
 * helpers define the arithmetic, and each vector form has to give the same bits, so a change to
 * one rounding rule must be made in all of them. Nothing here clips or checks pointers.
 */
#include "platform/gfx/pixel_rows.h"

#include <cstddef>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
// Guards the vector code and the run-time choice among its forms; without it the public functions
// use their scalar loops alone.
#define TV_X86 1
// GCC 12's AVX-512 headers trip its own uninitialised-value warning (clang has no
// such warning to silence).
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#endif

namespace tv::gfx {

namespace {

// Product of two channels scaled back to 0..255, rounded to nearest. 255 leaves the other factor
// unchanged, since (255 * x + 127) / 255 is x, and 0 gives 0. With 128 and 100 it is 12927 / 255 =
// 50.
inline uint32_t Mul8(uint32_t a, uint32_t b) { return (a * b + 127) / 255; }

// (s * a + d * (255 - a) + 127) / 255 on all four channels, a = source alpha.
inline uint32_t Blend1(uint32_t src, uint32_t dst)
{
    const uint32_t a = src >> 24, ia = 255 - a;
    // Two channels are worked on at once, each in its own 16-bit half. The largest sum is 255 *
    // 255 + 127 = 65152, so the lower half never carries into the upper one.
    uint32_t rb = (src & 0xFF00FFu) * a + (dst & 0xFF00FFu) * ia + 0x7F007Fu;
    // Divides both halves by 255 without a division: t / 255 is (t + 1 + (t >> 8)) >> 8 in this
    // range. Source 200 over target 100 at alpha 128 gives t = 25600 + 12700 + 127 = 38427, then
    // (38427 + 1 + 150) >> 8 = 150.
    rb = ((rb + 0x10001u + ((rb >> 8) & 0xFF00FFu)) >> 8) & 0xFF00FFu;
    uint32_t ag = ((src >> 8) & 0xFF00FFu) * a + ((dst >> 8) & 0xFF00FFu) * ia + 0x7F007Fu;
    // Alpha and green belong in the high byte of each half, where the quotient already stands, so
    // the final shift is left out and the mask picks the high bytes.
    ag = (ag + 0x10001u + ((ag >> 8) & 0xFF00FFu)) & 0xFF00FF00u;
    return rb | ag;
}

// Multiplies texel and colour channel by channel, alpha included, so a colour with alpha 128 also
// halves the weight that a following blend gives the texel.
inline uint32_t Modulate1(uint32_t t, uint32_t c)
{
    return (Mul8(t >> 24, c >> 24) << 24) | (Mul8((t >> 16) & 0xFF, (c >> 16) & 0xFF) << 16) |
           (Mul8((t >> 8) & 0xFF, (c >> 8) & 0xFF) << 8) | Mul8(t & 0xFF, c & 0xFF);
}

// Turns a 1555 pixel into 565 and drops its alpha bit. Green gains a sixth bit by repeating its
// top bit, so 16 becomes 33, the same value that unpacking to ARGB8 and packing to 565 gives.
inline uint16_t To565(uint32_t t)
{
    const uint32_t g5 = (t >> 5) & 31;
    return static_cast<uint16_t>((((t >> 10) & 31) << 11) | (((g5 << 1) | (g5 >> 4)) << 5) | (t & 31));
}

// Blends the pixels from i up to n. The masks force bits on: with 0xFF000000 as texMask the
// texel's alpha reads as 255 and its colour replaces the target. dstMask is or-ed in again after
// the blend so that the stored pixel has those bits set too.
void BlendTail(uint32_t* dst, const uint32_t* src, int i, int n, uint32_t texMask, uint32_t dstMask)
{
    for (; i < n; ++i) dst[i] = Blend1(src[i] | texMask, dst[i] | dstMask) | dstMask;
}

// The scalar form of the modulate rows. texMask goes in before the multiplication, so a texel
// forced opaque ends up with exactly the alpha of the colour, and that product is the weight of
// the blend.
void ModulateTail(uint32_t* dst, const uint32_t* src, int i, int n, uint32_t texMask, uint32_t colour,
                  uint32_t dstMask, bool blend)
{
    for (; i < n; ++i) {
        const uint32_t m = Modulate1(src[i] | texMask, colour);
        dst[i] = (blend ? Blend1(m, dst[i] | dstMask) : m) | dstMask;
    }
}

#ifdef TV_X86
// (t + 127) / 255 in 16-bit lanes for t <= 65025: x / 255 == ((x + 1) * 257) >> 16 for
// every 16-bit x, so it is the high half of (t + 128) * 257.
inline __m128i DivRound255(__m128i t)
{
    return _mm_mulhi_epu16(_mm_add_epi16(t, _mm_set1_epi16(128)), _mm_set1_epi16(257));
}
// Copies the alpha of each of the two pixels over its four lanes. Channels lie as b, g, r, a from
// the low lane up, so alpha is lane 3 of each half, and SSE2 needs one shuffle for each half.
inline __m128i AlphaSpread(__m128i p16)
{
    return _mm_shufflehi_epi16(_mm_shufflelo_epi16(p16, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
}
inline __m128i Blend16(__m128i s16, __m128i d16)
{
    const __m128i a = AlphaSpread(s16);
    const __m128i ia = _mm_sub_epi16(_mm_set1_epi16(255), a);
    // The two products share a weight of 255, so their sum is at most 255 * 255 = 65025. It fits
    // an unsigned 16-bit lane, and the low halves of the multiplications lose nothing.
    return DivRound255(_mm_add_epi16(_mm_mullo_epi16(s16, a), _mm_mullo_epi16(d16, ia)));
}

// The target attribute lets this function use AVX2 while the rest of the file is built for the
// base processor. Code marked this way must be reached only after HaveAvx2 or HaveAvx512 has
// answered true.
__attribute__((target("avx2"))) inline __m256i DivRound255x(__m256i t)
{
    return _mm256_mulhi_epu16(_mm256_add_epi16(t, _mm256_set1_epi16(128)), _mm256_set1_epi16(257));
}
__attribute__((target("avx2"))) inline __m256i AlphaSpreadx(__m256i p16)
{
    return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(p16, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
}
__attribute__((target("avx2"))) inline __m256i Blend16x(__m256i s16, __m256i d16)
{
    const __m256i a = AlphaSpreadx(s16);
    const __m256i ia = _mm256_sub_epi16(_mm256_set1_epi16(255), a);
    return DivRound255x(_mm256_add_epi16(_mm256_mullo_epi16(s16, a), _mm256_mullo_epi16(d16, ia)));
}

// Widens four pixels to 16-bit lanes in two halves, blends each and narrows them again. The loads
// and stores are the unaligned kind, so a row may start at any pixel.
void BlendSse2(uint32_t* dst, const uint32_t* src, int n, uint32_t texMask, uint32_t dstMask)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i tm = _mm_set1_epi32(static_cast<int>(texMask)), dm = _mm_set1_epi32(static_cast<int>(dstMask));
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128i s = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i)), tm);
        const __m128i d = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i)), dm);
        const __m128i lo = Blend16(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero));
        const __m128i hi = Blend16(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero));
        // The lanes are at most 255 after the division, so the saturating pack only narrows them.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_or_si128(_mm_packus_epi16(lo, hi), dm));
    }
    BlendTail(dst, src, i, n, texMask, dstMask);
}

// Eight texels blended over eight target pixels (the target's mask or-ed in). A fully
// transparent group needs no arithmetic: the blend gives the target back.
__attribute__((target("avx2"))) inline __m256i BlendGroupx(__m256i s, __m256i d, __m256i dm, __m256i zero)
{
    // The compare fills the bytes of each pixel whose alpha is 0, and -1 means all 32 bytes are
    // filled. The d handed back already carries the target mask, so it can be stored as it is.
    if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(_mm256_srli_epi32(s, 24), zero)) == -1) return d;
    // The AVX2 unpack and pack instructions both work within each 128-bit half, so the pixel order
    // that the unpacking splits is restored by the pack and no permute is needed.
    const __m256i lo = Blend16x(_mm256_unpacklo_epi8(s, zero), _mm256_unpacklo_epi8(d, zero));
    const __m256i hi = Blend16x(_mm256_unpackhi_epi8(s, zero), _mm256_unpackhi_epi8(d, zero));
    return _mm256_or_si256(_mm256_packus_epi16(lo, hi), dm);
}

__attribute__((target("avx2"))) void BlendAvx2(uint32_t* dst, const uint32_t* src, int n, uint32_t texMask,
                                                uint32_t dstMask)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i tm = _mm256_set1_epi32(static_cast<int>(texMask)), dm = _mm256_set1_epi32(static_cast<int>(dstMask));
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i s = _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i)), tm);
        const __m256i d = _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + i)), dm);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), BlendGroupx(s, d, dm, zero));
    }
    BlendTail(dst, src, i, n, texMask, dstMask);
}

// BlendAvx2 over a row read backwards, dst[i] from src[-i].
__attribute__((target("avx2"))) void BlendMirroredAvx2(uint32_t* dst, const uint32_t* src, int n, uint32_t texMask,
                                                        uint32_t dstMask)
{
    const __m256i zero = _mm256_setzero_si256();
    // The intrinsic lists lanes from the highest down, so lane 0 takes element 7 and lane 7 takes
    // element 0.
    const __m256i reverse = _mm256_set_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i tm = _mm256_set1_epi32(static_cast<int>(texMask)), dm = _mm256_set1_epi32(static_cast<int>(dstMask));
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        // src is the first texel read and the row runs towards lower addresses, so the group is
        // loaded from its lowest address: for i = 0 it covers src[-7] to src[0], and the permute
        // puts src[0] first.
        const __m256i t = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src - i - 7));
        const __m256i s = _mm256_or_si256(_mm256_permutevar8x32_epi32(t, reverse), tm);
        const __m256i d = _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + i)), dm);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), BlendGroupx(s, d, dm, zero));
    }
    // At most seven texels remain. They are turned round one at a time, since another full load
    // would read before the last texel of the row, and then take the ordinary forward tail.
    uint32_t rest[8];
    for (int k = 0; i + k < n; ++k) rest[k] = src[-(i + k)];
    BlendTail(dst + i, rest, 0, n - i, texMask, dstMask);
}

// Modulate in 16-bit lanes: (t * c + 127) / 255 with c spread as {b, g, r, a} twice.
inline __m128i Mod16(__m128i t16, __m128i mul)
{
    // Both factors are at most 255, so the product fits the lane, and DivRound255 gives the same
    // rounding as Mul8.
    return DivRound255(_mm_mullo_epi16(t16, mul));
}

void ModulateSse2(uint32_t* dst, const uint32_t* src, int n, uint32_t texMask, uint32_t colour, uint32_t dstMask,
                  bool blend)
{
    const __m128i zero = _mm_setzero_si128();
    // Holds the colour as 16-bit channels twice over, matching the two pixels in each unpacked
    // half.
    const __m128i mul = _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(colour)), zero);
    const __m128i tm = _mm_set1_epi32(static_cast<int>(texMask)), dm = _mm_set1_epi32(static_cast<int>(dstMask));
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128i s = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i)), tm);
        __m128i lo = Mod16(_mm_unpacklo_epi8(s, zero), mul);
        __m128i hi = Mod16(_mm_unpackhi_epi8(s, zero), mul);
        if (blend) {
            const __m128i d = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i)), dm);
            // The blend weight is the alpha of the modulated texel, which Blend16 takes from lo
            // and hi, so the modulation has to come first.
            lo = Blend16(lo, _mm_unpacklo_epi8(d, zero));
            hi = Blend16(hi, _mm_unpackhi_epi8(d, zero));
        }
        // Without blending, the tinted texels replace the target outright, and only dm is added to
        // them.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_or_si128(_mm_packus_epi16(lo, hi), dm));
    }
    ModulateTail(dst, src, i, n, texMask, colour, dstMask, blend);
}

__attribute__((target("avx2"))) void ModulateAvx2(uint32_t* dst, const uint32_t* src, int n, uint32_t texMask,
                                                   uint32_t colour, uint32_t dstMask, bool blend)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i mul = _mm256_unpacklo_epi8(_mm256_set1_epi32(static_cast<int>(colour)), zero);
    const __m256i tm = _mm256_set1_epi32(static_cast<int>(texMask)), dm = _mm256_set1_epi32(static_cast<int>(dstMask));
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i s = _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i)), tm);
        __m256i lo = DivRound255x(_mm256_mullo_epi16(_mm256_unpacklo_epi8(s, zero), mul));
        __m256i hi = DivRound255x(_mm256_mullo_epi16(_mm256_unpackhi_epi8(s, zero), mul));
        if (blend) {
            const __m256i d = _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + i)), dm);
            lo = Blend16x(lo, _mm256_unpacklo_epi8(d, zero));
            hi = Blend16x(hi, _mm256_unpackhi_epi8(d, zero));
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), _mm256_or_si256(_mm256_packus_epi16(lo, hi), dm));
    }
    ModulateTail(dst, src, i, n, texMask, colour, dstMask, blend);
}

// With blend, a texel is written only where its top bit is set; without it every texel is written.
// When to565 is false the stored value is the source value itself, alpha bit included.
void Argb1555Sse2(uint16_t* dst, const uint16_t* src, int n, bool blend, bool to565)
{
    const __m128i m31 = _mm_set1_epi16(31);
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        __m128i v = t;
        if (to565) {
            // The mask keeps the alpha bit, which the shift brings down next to red, out of the
            // 565 value.
            const __m128i r = _mm_and_si128(_mm_srli_epi16(t, 10), m31);
            const __m128i g5 = _mm_and_si128(_mm_srli_epi16(t, 5), m31);
            const __m128i g6 = _mm_or_si128(_mm_slli_epi16(g5, 1), _mm_srli_epi16(g5, 4));
            v = _mm_or_si128(_mm_or_si128(_mm_slli_epi16(r, 11), _mm_slli_epi16(g6, 5)), _mm_and_si128(t, m31));
        }
        if (blend) {
            const __m128i keep = _mm_srai_epi16(t, 15);   // all ones where the alpha bit is set
            const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
            // The selection comes from t and not from v, because after the conversion to 565 the
            // top bit of v belongs to red.
            v = _mm_or_si128(_mm_and_si128(keep, v), _mm_andnot_si128(keep, d));
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), v);
    }
    for (; i < n; ++i) {
        const uint32_t t = src[i];
        if (blend && !(t & 0x8000)) continue;
        dst[i] = to565 ? To565(t) : static_cast<uint16_t>(t);
    }
}

// Copies texels except those from lo to lo + span, both ends included, where the target stays. A
// span of 0 keys a single value.
void Keyed16Sse2(uint16_t* dst, const uint16_t* src, int n, uint32_t lo, uint32_t span)
{
    // With lo = 100 and span = 5, a texel of 103 gives 3, which saturates to 0 and is keyed; 99
    // wraps to 65535, leaves 65530 and is drawn.
    const __m128i vlo = _mm_set1_epi16(static_cast<short>(lo)), vspan = _mm_set1_epi16(static_cast<short>(span));
    const __m128i zero = _mm_setzero_si128();
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
        // (s - lo) <= span, unsigned: the saturating excess over span is 0.
        const __m128i keyed = _mm_cmpeq_epi16(_mm_subs_epu16(_mm_sub_epi16(s, vlo), vspan), zero);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i),
                         _mm_or_si128(_mm_and_si128(keyed, d), _mm_andnot_si128(keyed, s)));
    }
    // Here the subtraction wraps at 32 bits instead of 16. The loop and the vectors agree as long
    // as lo + span stays within 16 bits.
    for (; i < n; ++i) dst[i] = static_cast<uint32_t>(src[i] - lo) <= span ? dst[i] : src[i];
}

// Arithmetic on 16-bit lanes in 512-bit registers belongs to AVX-512BW, which is why the blend and
// modulate forms name that target and HaveAvx512 asks for it.
__attribute__((target("avx512bw"))) inline __m512i DivRound255z(__m512i t)
{
    return _mm512_mulhi_epu16(_mm512_add_epi16(t, _mm512_set1_epi16(128)), _mm512_set1_epi16(257));
}
__attribute__((target("avx512bw"))) inline __m512i Blend16z(__m512i s16, __m512i d16)
{
    const __m512i a = _mm512_shufflehi_epi16(_mm512_shufflelo_epi16(s16, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
    const __m512i ia = _mm512_sub_epi16(_mm512_set1_epi16(255), a);
    return DivRound255z(_mm512_add_epi16(_mm512_mullo_epi16(s16, a), _mm512_mullo_epi16(d16, ia)));
}

// The AVX-512 forms take whole rectangles (one call a sprite) and finish each row with a
// masked group, so that narrow and clipped sprites need no one-pixel-at-a-time tail.
__attribute__((target("avx512bw"))) inline __m512i BlendGroupz(__m512i s, __m512i d, __m512i zero)
{
    const __m512i lo = Blend16z(_mm512_unpacklo_epi8(s, zero), _mm512_unpacklo_epi8(d, zero));
    const __m512i hi = Blend16z(_mm512_unpackhi_epi8(s, zero), _mm512_unpackhi_epi8(d, zero));
    return _mm512_packus_epi16(lo, hi);
}

// Sixteen texels blended over sixteen target pixels, the target's mask or-ed in. A fully
// transparent group needs no arithmetic: the blend gives the target back.
__attribute__((target("avx512bw"))) inline __m512i BlendWholeGroupz(__m512i s, __m512i d, __m512i dm, __m512i zero)
{
    // The compare gives one bit for each pixel; 0xFFFF means that all sixteen have alpha 0.
    if (_mm512_cmpeq_epi32_mask(_mm512_srli_epi32(s, 24), zero) == 0xFFFF) return d;
    return _mm512_or_si512(BlendGroupz(s, d, zero), dm);
}

// The strides count pixels, not bytes, because they are added to uint32_t pointers. A negative
// stride walks the rows upwards.
__attribute__((target("avx512bw"))) void BlendAvx512(uint32_t* dst, ptrdiff_t dstStride, const uint32_t* src,
                                                      ptrdiff_t srcStride, int n, int rows, uint32_t texMask,
                                                      uint32_t dstMask)
{
    const __m512i zero = _mm512_setzero_si512();
    const __m512i tm = _mm512_set1_epi32(static_cast<int>(texMask)), dm = _mm512_set1_epi32(static_cast<int>(dstMask));
    // One bit for each pixel left after the groups of sixteen. For n = 21 there is one whole group
    // and 21 & 15 = 5, so the mask is 0x1F; it is the same for every row and is made once.
    const __mmask16 tail = static_cast<__mmask16>((1u << (n & 15)) - 1);
    for (int r = 0; r < rows; ++r, dst += dstStride, src += srcStride) {
        int i = 0;
        for (; i + 16 <= n; i += 16) {
            const __m512i s = _mm512_or_si512(_mm512_loadu_si512(src + i), tm);
            const __m512i d = _mm512_or_si512(_mm512_loadu_si512(dst + i), dm);
            _mm512_storeu_si512(dst + i, BlendWholeGroupz(s, d, dm, zero));
        }
        if (i < n) {
            // Lanes outside the mask are neither read nor written, so the last group can reach
            // beyond the rectangle, or beyond the buffer, without touching what is there.
            const __m512i s = _mm512_or_si512(_mm512_maskz_loadu_epi32(tail, src + i), tm);
            const __m512i d = _mm512_or_si512(_mm512_maskz_loadu_epi32(tail, dst + i), dm);
            _mm512_mask_storeu_epi32(dst + i, tail, _mm512_or_si512(BlendGroupz(s, d, zero), dm));
        }
    }
}

// BlendAvx512 over rows read backwards: each group is the reversed group that ends at
// src - i (the last one's top lanes only).
__attribute__((target("avx512bw"))) void BlendMirroredAvx512(uint32_t* dst, ptrdiff_t dstStride, const uint32_t* src,
                                                              ptrdiff_t srcStride, int n, int rows, uint32_t texMask,
                                                              uint32_t dstMask)
{
    const __m512i zero = _mm512_setzero_si512();
    const __m512i reverse = _mm512_set_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    const __m512i tm = _mm512_set1_epi32(static_cast<int>(texMask)), dm = _mm512_set1_epi32(static_cast<int>(dstMask));
    const int m = n & 15;
    const __mmask16 tail = static_cast<__mmask16>((1u << m) - 1);
    // The remaining texels sit at the high end of a group loaded backwards. With m = 5 the mask is
    // 0x1F << 11 = 0xF800, the lanes of src[-i - 4] to src[-i].
    const __mmask16 tailFrom = static_cast<__mmask16>(tail << (16 - m));
    for (int r = 0; r < rows; ++r, dst += dstStride, src += srcStride) {
        int i = 0;
        for (; i + 16 <= n; i += 16) {
            const __m512i t = _mm512_permutexvar_epi32(reverse, _mm512_loadu_si512(src - i - 15));
            const __m512i s = _mm512_or_si512(t, tm);
            const __m512i d = _mm512_or_si512(_mm512_loadu_si512(dst + i), dm);
            _mm512_storeu_si512(dst + i, BlendWholeGroupz(s, d, dm, zero));
        }
        if (i < n) {
            // The masked-off low lanes would lie before the last texel of the row and are not
            // read. Reversing brings the wanted texels down to lanes 0 to m - 1, where the tail
            // mask applies.
            const __m512i t = _mm512_permutexvar_epi32(reverse, _mm512_maskz_loadu_epi32(tailFrom, src - i - 15));
            const __m512i s = _mm512_or_si512(t, tm);
            const __m512i d = _mm512_or_si512(_mm512_maskz_loadu_epi32(tail, dst + i), dm);
            _mm512_mask_storeu_epi32(dst + i, tail, _mm512_or_si512(BlendGroupz(s, d, zero), dm));
        }
    }
}

// Shared by the whole groups and the masked last one. d is used only when blend is set, so the
// caller may pass zeros otherwise.
__attribute__((target("avx512bw"))) inline __m512i ModulateGroupz(__m512i s, __m512i d, __m512i tm, __m512i mul,
                                                                   __m512i dm, __m512i zero, bool blend)
{
    s = _mm512_or_si512(s, tm);
    __m512i lo = DivRound255z(_mm512_mullo_epi16(_mm512_unpacklo_epi8(s, zero), mul));
    __m512i hi = DivRound255z(_mm512_mullo_epi16(_mm512_unpackhi_epi8(s, zero), mul));
    if (blend) {
        d = _mm512_or_si512(d, dm);
        lo = Blend16z(lo, _mm512_unpacklo_epi8(d, zero));
        hi = Blend16z(hi, _mm512_unpackhi_epi8(d, zero));
    }
    return _mm512_or_si512(_mm512_packus_epi16(lo, hi), dm);
}

__attribute__((target("avx512bw"))) void ModulateAvx512(uint32_t* dst, ptrdiff_t dstStride, const uint32_t* src,
                                                         ptrdiff_t srcStride, int n, int rows, uint32_t texMask,
                                                         uint32_t colour, uint32_t dstMask, bool blend)
{
    const __m512i zero = _mm512_setzero_si512();
    const __m512i mul = _mm512_unpacklo_epi8(_mm512_set1_epi32(static_cast<int>(colour)), zero);
    const __m512i tm = _mm512_set1_epi32(static_cast<int>(texMask)), dm = _mm512_set1_epi32(static_cast<int>(dstMask));
    const __mmask16 tail = static_cast<__mmask16>((1u << (n & 15)) - 1);
    for (int r = 0; r < rows; ++r, dst += dstStride, src += srcStride) {
        int i = 0;
        for (; i + 16 <= n; i += 16) {
            // A plain replacement does not depend on the old target, so the load is left out.
            const __m512i d = blend ? _mm512_loadu_si512(dst + i) : zero;
            _mm512_storeu_si512(dst + i, ModulateGroupz(_mm512_loadu_si512(src + i), d, tm, mul, dm, zero, blend));
        }
        if (i < n) {
            const __m512i d = blend ? _mm512_maskz_loadu_epi32(tail, dst + i) : zero;
            _mm512_mask_storeu_epi32(dst + i, tail, ModulateGroupz(_mm512_maskz_loadu_epi32(tail, src + i), d, tm, mul, dm, zero, blend));
        }
    }
}

__attribute__((target("avx2"))) void Argb1555Avx2(uint16_t* dst, const uint16_t* src, int n, bool blend, bool to565)
{
    const __m256i m31 = _mm256_set1_epi16(31);
    int i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m256i t = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
        __m256i v = t;
        if (to565) {
            const __m256i r = _mm256_and_si256(_mm256_srli_epi16(t, 10), m31);
            const __m256i g5 = _mm256_and_si256(_mm256_srli_epi16(t, 5), m31);
            const __m256i g6 = _mm256_or_si256(_mm256_slli_epi16(g5, 1), _mm256_srli_epi16(g5, 4));
            v = _mm256_or_si256(_mm256_or_si256(_mm256_slli_epi16(r, 11), _mm256_slli_epi16(g6, 5)),
                                _mm256_and_si256(t, m31));
        }
        if (blend) {
            const __m256i keep = _mm256_srai_epi16(t, 15);
            // Nothing is stored for such a group, which gives the same result because each pixel
            // would keep its target value.
            if (_mm256_testz_si256(keep, keep)) continue;   // every texel transparent
            const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + i));
            // Each lane of keep is all ones or all zeros, so choosing byte by byte never splits a
            // pixel.
            v = _mm256_blendv_epi8(d, v, keep);
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), v);
    }
    // Up to fifteen texels remain; the SSE2 form takes eight of them at once if it can and
    // finishes the rest singly.
    Argb1555Sse2(dst + i, src + i, n - i, blend, to565);
}

__attribute__((target("avx2"))) void Keyed16Avx2(uint16_t* dst, const uint16_t* src, int n, uint32_t lo, uint32_t span)
{
    const __m256i vlo = _mm256_set1_epi16(static_cast<short>(lo)), vspan = _mm256_set1_epi16(static_cast<short>(span));
    const __m256i zero = _mm256_setzero_si256();
    int i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + i));
        // The same saturating test as in Keyed16Sse2, with sixteen texels at a time.
        const __m256i keyed = _mm256_cmpeq_epi16(_mm256_subs_epu16(_mm256_sub_epi16(s, vlo), vspan), zero);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), _mm256_blendv_epi8(s, d, keyed));
    }
    Keyed16Sse2(dst + i, src + i, n - i, lo, span);
}

__attribute__((target("avx2"))) void Keyed32Avx2(uint32_t* dst, const uint32_t* src, int n, uint32_t lo, uint32_t span)
{
    // Unsigned (s - lo) <= span as a signed compare of values moved by 2^31.
    const __m256i vlo = _mm256_set1_epi32(static_cast<int>(lo));
    // AVX2 compares 32-bit lanes only as signed numbers, and flipping the top bit turns unsigned
    // order into signed order. A texel equal to lo becomes the smallest signed value and is keyed;
    // lo - 1 becomes 0x7FFFFFFF, the largest.
    const __m256i bias = _mm256_set1_epi32(static_cast<int>(0x80000000u));
    const __m256i vspan = _mm256_set1_epi32(static_cast<int>(span ^ 0x80000000u));
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + i));
        const __m256i x = _mm256_xor_si256(_mm256_sub_epi32(s, vlo), bias);
        const __m256i over = _mm256_cmpgt_epi32(x, vspan);   // not keyed
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), _mm256_blendv_epi8(d, s, over));
    }
    for (; i < n; ++i) dst[i] = (src[i] - lo) <= span ? dst[i] : src[i];
}

// Picks out[i] from column cols[i] of the row. The columns may repeat or run in any order, but
// each must lie inside the row, as none is checked.
__attribute__((target("avx2"))) void Gather32Avx2(uint32_t* out, const uint8_t* row, const int* cols, int n)
{
    const int* src = reinterpret_cast<const int*>(row);
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i idx = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(cols + i));
        // The scale of 4 makes the indices count pixels, as cols does, and not bytes.
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_i32gather_epi32(src, idx, 4));
    }
    for (; i < n; ++i) out[i] = static_cast<uint32_t>(src[cols[i]]);
}

__attribute__((target("avx512f"))) void ReverseAvx512(uint32_t* out, const uint32_t* src, int n)
{
    const __m512i reverse = _mm512_set_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    int i = 0;
    for (; i + 16 <= n; i += 16)
        _mm512_storeu_si512(out + i, _mm512_permutexvar_epi32(reverse, _mm512_loadu_si512(src - i - 15)));
    if (i < n) {
        // The last m texels are the top m lanes of the group that ends at src - i.
        const int m = n - i;
        // For m = 3 the lanes written are 0x7, and the load mask is 0x7 << 13 = 0xE000, so nothing
        // before the last texel wanted is read.
        const __mmask16 lanes = static_cast<__mmask16>((1u << m) - 1);
        const __m512i v = _mm512_maskz_loadu_epi32(static_cast<__mmask16>(lanes << (16 - m)), src - i - 15);
        _mm512_mask_storeu_epi32(out + i, lanes, _mm512_permutexvar_epi32(reverse, v));
    }
}

__attribute__((target("avx2"))) void ReverseAvx2(uint32_t* out, const uint32_t* src, int n)
{
    const __m256i reverse = _mm256_set_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        // The group ends at src - i and starts seven texels lower; reversed, it continues out in
        // reading order.
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src - i - 7));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_permutevar8x32_epi32(v, reverse));
    }
    for (; i < n; ++i) out[i] = src[-i];
}

// 3 allows AVX-512, 2 stops at AVX2, and anything lower leaves the SSE2 forms or the plain loops.
int g_nSimdCap = 3;   // the widest instruction set the rows may use

bool HaveAvx2()
{
    // The processor is asked once, while the cap is compared on every call, so LimitRowSimd takes
    // effect from the next row on.
    static const bool have = __builtin_cpu_supports("avx2");
    return have && g_nSimdCap >= 2;
}
bool HaveAvx512()
{
    static const bool have = __builtin_cpu_supports("avx512bw");
    return have && g_nSimdCap >= 3;
}
#endif

} // namespace

// Returns the former cap so that the caller can put it back afterwards. The cap is a plain int
// that every row call reads, so change it only while no other thread is drawing. On other
// processors there is nothing to limit and the result is 0.
int LimitRowSimd(int level)
{
#ifdef TV_X86
    const int old = g_nSimdCap;
    g_nSimdCap = level;
    return old;
#else
    (void)level;
    return 0;
#endif
}

void BlendRect32(uint32_t* dst, ptrdiff_t dstStride, const uint32_t* src, ptrdiff_t srcStride, int n, int rows,
                 uint32_t texMask, uint32_t dstMask)
{
    if (n <= 0) return;
#ifdef TV_X86
    // The AVX-512 form takes the whole rectangle; the others work row by row, with the function
    // chosen once for all rows.
    if (HaveAvx512()) return BlendAvx512(dst, dstStride, src, srcStride, n, rows, texMask, dstMask);
    void (*row)(uint32_t*, const uint32_t*, int, uint32_t, uint32_t) = HaveAvx2() ? BlendAvx2 : BlendSse2;
    for (int r = 0; r < rows; ++r, dst += dstStride, src += srcStride) row(dst, src, n, texMask, dstMask);
#else
    for (int r = 0; r < rows; ++r, dst += dstStride, src += srcStride) BlendTail(dst, src, 0, n, texMask, dstMask);
#endif
}

// src points at the texel for the leftmost target pixel, and the row is read from there towards
// lower addresses: dst[i] comes from src[-i].
void BlendMirroredRect32(uint32_t* dst, ptrdiff_t dstStride, const uint32_t* src, ptrdiff_t srcStride, int n,
                         int rows, uint32_t texMask, uint32_t dstMask)
{
    if (n <= 0) return;
#ifdef TV_X86
    if (HaveAvx512()) return BlendMirroredAvx512(dst, dstStride, src, srcStride, n, rows, texMask, dstMask);
    if (HaveAvx2()) {
        for (int r = 0; r < rows; ++r, dst += dstStride, src += srcStride)
            BlendMirroredAvx2(dst, src, n, texMask, dstMask);
        return;
    }
#endif
    // Otherwise each row is blended from its reversed copy.
    thread_local std::vector<uint32_t> t_Row;
    // The copy belongs to the thread, so threads drawing different bands do not share it, and it
    // keeps its storage between calls.
    t_Row.resize(static_cast<size_t>(n));
    for (int r = 0; r < rows; ++r, dst += dstStride, src += srcStride) {
        ReverseRow32(t_Row.data(), src, n);
        // A single row never uses its strides, so 0 serves for both.
        BlendRect32(dst, 0, t_Row.data(), 0, n, 1, texMask, dstMask);
    }
}

void BlendRow32(uint32_t* dst, const uint32_t* src, int n, uint32_t texMask, uint32_t dstMask)
{
    BlendRect32(dst, 0, src, 0, n, 1, texMask, dstMask);
}

// colour is ARGB and multiplies every texel. With blend false the target is overwritten, even
// where the product has alpha 0.
void ModulateRect32(uint32_t* dst, ptrdiff_t dstStride, const uint32_t* src, ptrdiff_t srcStride, int n, int rows,
                    uint32_t texMask, uint32_t colour, uint32_t dstMask, bool blend)
{
    if (n <= 0) return;
#ifdef TV_X86
    if (HaveAvx512()) return ModulateAvx512(dst, dstStride, src, srcStride, n, rows, texMask, colour, dstMask, blend);
    void (*row)(uint32_t*, const uint32_t*, int, uint32_t, uint32_t, uint32_t, bool) =
        HaveAvx2() ? ModulateAvx2 : ModulateSse2;
    for (int r = 0; r < rows; ++r, dst += dstStride, src += srcStride) row(dst, src, n, texMask, colour, dstMask, blend);
#else
    for (int r = 0; r < rows; ++r, dst += dstStride, src += srcStride)
        ModulateTail(dst, src, 0, n, texMask, colour, dstMask, blend);
#endif
}

void ModulateRow32(uint32_t* dst, const uint32_t* src, int n, uint32_t texMask, uint32_t colour, uint32_t dstMask,
                   bool blend)
{
    ModulateRect32(dst, 0, src, 0, n, 1, texMask, colour, dstMask, blend);
}

void Argb1555Row16(uint16_t* dst, const uint16_t* src, int n, bool blend, bool to565)
{
#ifdef TV_X86
    if (HaveAvx2()) return Argb1555Avx2(dst, src, n, blend, to565);
    Argb1555Sse2(dst, src, n, blend, to565);
#else
    for (int i = 0; i < n; ++i) {
        const uint32_t t = src[i];
        // A texel without its alpha bit leaves the target alone only when blending.
        if (blend && !(t & 0x8000)) continue;
        dst[i] = to565 ? To565(t) : static_cast<uint16_t>(t);
    }
#endif
}

// src is the last texel in memory of the stretch to be read. out must not overlap it, or texels
// would be overwritten before they are read.
void ReverseRow32(uint32_t* out, const uint32_t* src, int n)
{
#ifdef TV_X86
    if (HaveAvx512()) return ReverseAvx512(out, src, n);
    if (HaveAvx2()) return ReverseAvx2(out, src, n);
#endif
    // There is no SSE2 form, so this loop also serves x86 processors without AVX2 and a cap below
    // 2.
    for (int i = 0; i < n; ++i) out[i] = src[-i];
}

// Reads the row as 32-bit words, so it suits 4-byte formats only.
void GatherRow32(uint32_t* out, const uint8_t* row, const int* cols, int n)
{
#ifdef TV_X86
    if (HaveAvx2()) return Gather32Avx2(out, row, cols, n);
#endif
    const uint32_t* src = reinterpret_cast<const uint32_t*>(row);
    for (int i = 0; i < n; ++i) out[i] = src[cols[i]];
}

void KeyedRow32(uint32_t* dst, const uint32_t* src, int n, uint32_t lo, uint32_t span)
{
#ifdef TV_X86
    if (HaveAvx2()) return Keyed32Avx2(dst, src, n, lo, span);
#endif
    // The whole 32-bit value is compared, the top byte included, so lo and span must allow for
    // what that byte holds.
    for (int i = 0; i < n; ++i) dst[i] = (src[i] - lo) <= span ? dst[i] : src[i];
}

// The same rule as KeyedRow32 for 2-byte pixels, taken as raw stored values with no conversion to
// ARGB8.
void KeyedRow16(uint16_t* dst, const uint16_t* src, int n, uint32_t lo, uint32_t span)
{
#ifdef TV_X86
    if (HaveAvx2()) return Keyed16Avx2(dst, src, n, lo, span);
    Keyed16Sse2(dst, src, n, lo, span);
#else
    for (int i = 0; i < n; ++i) dst[i] = static_cast<uint32_t>(src[i] - lo) <= span ? dst[i] : src[i];
#endif
}

} // namespace tv::gfx
