#pragma once
// Small shared routines: formatting into strings, substrings, decimal texts, the
// game's random integers, two geometry records and file-name manipulation. Texts and
// paths are Shift-JIS; a '\' that is the second byte of a double-byte character is
// never a separator.
#include <cstdarg>
#include <cstdint>
#include <string>

namespace tv {

// ---- strings ----

// printf-style formatting; the result is bounded to kFormatLimit - 1 bytes, cut at a
// character boundary.
constexpr size_t kFormatLimit = 5120;
void FormatString(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
std::string& AppendFormat(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Unbounded printf-style formatting of a va_list.
std::string VFormat(const char* format, va_list args);

// Cuts the string at its first zero byte (after code wrote into its buffer directly);
// returns the new length.
int SyncStringLength(std::string& text);

// Part of text (up to its first zero byte): a negative start shortens the count, a
// start beyond the end or a count of 0 gives "", a count past the end (or negative
// after the shortening) takes the rest.
std::string SubString(const std::string& text, int start, int count);

// ---- geometry ----

struct RectD {
    double m_dLeft = 0, m_dTop = 0, m_dRight = 0, m_dBottom = 0;
    RectD() = default;
    RectD(double left, double top, double right, double bottom)
        : m_dLeft(left), m_dTop(top), m_dRight(right), m_dBottom(bottom) {}
    // Closed intervals on both axes: rectangles that only touch overlap.
    bool Overlaps(const RectD& other) const
    {
        return m_dLeft <= other.m_dRight && m_dRight >= other.m_dLeft && m_dTop <= other.m_dBottom &&
               m_dBottom >= other.m_dTop;
    }
};

// Scratch words of the collision passes.
struct CollisionWork {
    uint32_t m_aWords[16] = {};
};

// ---- numbers ----

int DigitCount(int value);   // 1..10, the sign not counted

// Decimal text with at least minDigits digits (the digit count when minDigits <= 0);
// leading zeros become blanks unless keepZeros; "-" before negative values, "+" before
// the others when plusSign.
void FormatNumber(std::string& out, int value, int minDigits, bool keepZeros, bool plusSign);

// The calling thread's generator: state 1 at the thread's start; each draw sets
// state = state * 214013 + 2531011 (mod 2^32) and yields (state >> 16) & 0x7FFF.
void SeedRandom(uint32_t seed);   // the calling thread only
uint32_t RandomState();            // the calling thread's state (SeedRandom puts it back)
int NextRandom();                  // 0..32767
// Uniform-ish integer between a and b inclusive, bounds in either order:
// low + draw % (high - low + 1), the span computed in 64 bits.
int RandBetween(int a, int b);

// ---- paths ----

// An absolute path becomes relative to the game folder ('\' separators, no ".\"
// prefix); a relative one stays. 0 when no relative form exists (a drive letter, no
// working directory, a name without a Shift-JIS form); the path is then unchanged.
int ToRelativePath(std::string& path);
inline int ToRelativePathStr(std::string& path) { return ToRelativePath(path); }

// A relative path becomes absolute against the game folder ("." and ".." folded);
// an absolute one stays. 0 when the game folder cannot be named; path unchanged.
int ToAbsolutePath(std::string& path);

// Keeps the part after the last single-byte '\' or '/' (unless that is the last byte).
void StripDirectory(std::string& path);

// The last "." is searched in the whole path, folders included.
// out = path with the text after its last "." replaced by extension; with no (or an
// empty) extension the "." goes too. 0 when path has no "."; out is then a copy.
int ChangeExtension(std::string& out, const std::string& path, const char* extension);
int RemoveExtension(std::string& path);   // 0 when there is no "."
inline int RemoveExtensionStr(std::string& path) { return RemoveExtension(path); }
// out = the text after the last "."; 0 (out emptied) when there is none.
int GetExtension(std::string& out, const std::string& path);
// out = "<path without extension> (<n>).<extension>"; 0 when path has no extension,
// out is then a copy of path.
int MakeNumberedName(std::string& out, const std::string& path, int n);

// The newest numbered version of a file: base = path with the extension changed to
// extension, then the existing name base + "_" + three digits with the highest number.
// 1: out = that name (the folder part and spelling of path, the number's digits).
// 0: FindNewestVersionFile leaves out unchanged; FindNewestVersionFileStr sets out
// to base.
int FindNewestVersionFile(std::string& out, const std::string& path, const char* extension);
int FindNewestVersionFileStr(std::string& out, const std::string& path, const char* extension);

} // namespace tv
