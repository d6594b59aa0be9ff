#pragma once
// The 32-bit arithmetic of game values. Stored values come from data files and saves,
// so any of them may sit at INT32_MIN or INT32_MAX; these helpers give the results the
// game's two's-complement arithmetic gives, with no undefined behaviour anywhere:
// wrapping add/sub/mul, division and remainder by 0 that leave the value, INT32_MIN / -1
// defined, percentages rounded half away from zero, and doubles truncated as the x86
// conversion does (toward zero; NaN or out of range gives INT32_MIN).
#include <cmath>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tv {

inline int32_t WrapAdd(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
inline int32_t WrapSub(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
inline int32_t WrapMul(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}
inline int32_t WrapNeg(int32_t a) { return WrapSub(0, a); }

// a x b where an overflow of the true product gives a bound instead of a wrapped
// value: hi when the true product is positive, lo when it is negative. The product is
// taken as overflowing when it does not fit a signed field of `bits` bits (8, 16 or 32);
// the caller clamps the result into [lo, hi] afterwards.
inline int32_t MulToBound(int32_t a, int32_t b, int32_t lo, int32_t hi, int bits = 32)
{
    const int64_t p = static_cast<int64_t>(a) * b;
    const int64_t top = (int64_t{1} << (bits - 1)) - 1;
    if (p > top) return hi;
    if (p < -top - 1) return lo;
    return static_cast<int32_t>(p);
}

// a / b truncated toward zero; b == 0 leaves a; INT32_MIN / -1 is INT32_MIN.
inline int32_t DivOrKeep(int32_t a, int32_t b)
{
    if (b == 0) return a;
    if (b == -1) return WrapNeg(a);
    return a / b;
}
// a % b with the sign of a; b == 0 leaves a; INT32_MIN % -1 is 0.
inline int32_t ModOrKeep(int32_t a, int32_t b)
{
    if (b == 0) return a;
    if (b == -1) return 0;
    return a % b;
}

inline int32_t Clamp32(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : (v > hi ? hi : v); }

// |a| divisible by |c|, on the magnitudes in 64 bits (c == 0 is the caller's rule).
inline bool MagnitudeDivisible(int32_t a, int32_t c)
{
    int64_t x = a < 0 ? -static_cast<int64_t>(a) : a;
    int64_t y = c < 0 ? -static_cast<int64_t>(c) : c;
    return y != 0 && x % y == 0;
}

// Arithmetic shift right (the "halved by shifting" of the game rules).
inline int32_t ShiftRight(int32_t v, int n) { return v >> n; }

// The x86 truncating conversion: toward zero, NaN and values outside the 32-bit range
// give INT32_MIN (the "integer indefinite" value).
inline int32_t DoubleToInt(double d)
{
#if defined(__SSE2__)
    // The processor's own conversion gives exactly that, in one instruction.
    return _mm_cvttsd_si32(_mm_set_sd(d));
#else
    if (!(d > -2147483649.0 && d < 2147483648.0)) return INT32_MIN;
    return static_cast<int32_t>(d);
#endif
}

// Rounds half away from zero, then converts as DoubleToInt.
inline int32_t RoundToInt(double d) { return DoubleToInt(std::round(d)); }

// round(a x b x 0.01): the product formed in 32 bits (wrapping), rounded half away
// from zero.
inline int32_t PercentOf(int32_t a, int32_t b)
{
    return RoundToInt(static_cast<double>(WrapMul(a, b)) * 0.01);
}

// Widening that keeps a stored byte's or short's signedness.
inline int32_t SignedByte(uint8_t v) { return static_cast<int8_t>(v); }
inline int32_t SignedShort(uint16_t v) { return static_cast<int16_t>(v); }

} // namespace tv
