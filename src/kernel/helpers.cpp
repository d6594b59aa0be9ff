/*
 * Builds texts, draws random integers and rewrites game paths, mostly by filling a string the
 * caller passes in. The formatting calls all go through one unbounded formatter and then cut its
 * result at a character boundary. The path code walks Shift-JIS text character by character to
 * find separators, and goes through UTF-8 where it meets the host's own paths. The only state kept
 * here is the random generator's, one per thread, so a seed set on one thread does not affect
 * draws on another.
 */
#include "kernel/helpers.h"

#include <cstdio>
#include <vector>

#include "base/host_path.h"
#include "base/sjis.h"

namespace tv {

// ---- strings ----

std::string VFormat(const char* format, va_list args)
{
    // The measuring pass consumes its argument list, so it runs on a copy and leaves args intact
    // for the pass that writes.
    va_list copy;
    va_copy(copy, args);
    int needed = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    // Covers a formatting error (negative) as well as an empty result.
    if (needed <= 0) return std::string();
    // The extra byte takes the terminator vsnprintf writes; the resize below drops it again.
    std::string text(static_cast<size_t>(needed) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, args);
    text.resize(static_cast<size_t>(needed));
    return text;
}

void FormatString(std::string& out, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = VFormat(format, args);
    va_end(args);
    SjisTruncate(text, kFormatLimit - 1);
    // out is replaced only after formatting is finished, so its own text may be among the
    // arguments.
    out = std::move(text);
}

std::string& AppendFormat(std::string& out, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = VFormat(format, args);
    va_end(args);
    // The limit applies to the added piece, not to the total length of out.
    SjisTruncate(text, kFormatLimit - 1);
    out += text;
    return out;
}

int SyncStringLength(std::string& text)
{
    size_t zero = text.find('\0');
    if (zero != std::string::npos) text.resize(zero);
    return static_cast<int>(text.size());
}

std::string SubString(const std::string& text, int start, int count)
{
    size_t zero = text.find('\0');
    int64_t length = static_cast<int64_t>(zero == std::string::npos ? text.size() : zero);
    // Widened to 64 bits so that start + count cannot overflow.
    int64_t from = start;
    int64_t n = count;
    if (from < 0) {
        // The part before the text counts against the length: start -2 with count 5 on "abcdef"
        // gives n = 3 and "abc".
        n += from;
        from = 0;
    } else if (from > length) {
        return std::string();
    }
    if (n == 0) return std::string();
    if (n < 0 || from + n > length) n = length - from;
    return text.substr(static_cast<size_t>(from), static_cast<size_t>(n));
}

// ---- numbers ----

int DigitCount(int value)
{
    // Division truncates toward zero, so negative values, INT32_MIN included, need no negation,
    // and 0 counts as one digit.
    int digits = 1;
    while ((value /= 10) != 0) ++digits;
    return digits;
}

void FormatNumber(std::string& out, int value, int minDigits, bool keepZeros, bool plusSign)
{
    int digits = DigitCount(value);
    // minDigits can only widen the field; a value with more digits is never cut.
    int n = (minDigits <= 0 || minDigits < digits) ? digits : minDigits;
    // Negated in 64 bits because the magnitude of INT32_MIN does not fit an int.
    int64_t magnitude = value < 0 ? -static_cast<int64_t>(value) : value;
    std::string text(static_cast<size_t>(n), '0');
    for (int i = n - 1; i >= 0; --i) {
        text[static_cast<size_t>(i)] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    }
    if (!keepZeros) {
        // Stops before the last digit, so 0 still shows as "0".
        for (size_t i = 0; i + 1 < text.size() && text[i] == '0'; ++i) text[i] = ' ';
    }
    // The sign goes in front of the padding and is not counted in minDigits: -42 with minDigits 5
    // and no kept zeros becomes "-   42".
    if (value < 0) text.insert(text.begin(), '-');
    else if (plusSign) text.insert(text.begin(), '+');
    out = std::move(text);
}

namespace {
thread_local uint32_t t_RandomState = 1;
}

void SeedRandom(uint32_t seed) { t_RandomState = seed; }

uint32_t RandomState() { return t_RandomState; }

int NextRandom()
{
    // Unsigned arithmetic gives the wrap modulo 2^32; from state 1 the new state is 2745024 and
    // the draw is 41.
    t_RandomState = t_RandomState * 214013u + 2531011u;
    return static_cast<int>((t_RandomState >> 16) & 0x7FFF);
}

int RandBetween(int a, int b)
{
    int64_t low = a < b ? a : b;
    int64_t high = a < b ? b : a;
    int64_t span = high - low + 1;   // up to 2^32: never zero, never overflowing
    // Bounds 5 and 2 give low 2 and span 4, so a draw of 7 yields 2 + 3 = 5. Equal bounds still
    // use up a draw.
    return static_cast<int>(low + NextRandom() % span);
}

// ---- paths ----

namespace {

bool IsSeparatorAt(const std::string& path, size_t pos, size_t len)
{
    // The length test rejects a '\' byte inside a double-byte character, provided pos is at the
    // start of a character.
    return len == 1 && (path[pos] == '\\' || path[pos] == '/');
}

// Position just after the last single-byte separator that is not the last byte;
// npos when there is none.
size_t AfterLastSeparator(const std::string& path)
{
    // Scans forward from the start, because a byte seen from the end cannot be told apart as a
    // whole character or a second half. "a/b/" gives 2, as the final separator does not count.
    size_t found = std::string::npos;
    size_t pos = 0;
    while (pos < path.size()) {
        size_t len = SjisCharLength(path, pos);
        if (IsSeparatorAt(path, pos, len) && pos + 1 < path.size()) found = pos + 1;
        pos += len;
    }
    return found;
}

std::vector<std::string> SplitComponents(const std::string& path)
{
    std::vector<std::string> parts;
    std::string part;
    size_t pos = 0;
    while (pos < path.size()) {
        size_t len = SjisCharLength(path, pos);
        if (IsSeparatorAt(path, pos, len)) {
            // Empty parts are dropped, so leading, doubled and trailing separators leave no trace.
            if (!part.empty()) parts.push_back(std::move(part));
            part.clear();
        } else {
            part.append(path, pos, len);
        }
        pos += len;
    }
    if (!part.empty()) parts.push_back(std::move(part));
    return parts;
}

bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }

} // namespace

int ToRelativePath(std::string& path)
{
    if (!IsAbsoluteGamePath(path)) return 1;
    if (path.size() >= 2 && path[1] == ':') return 0;   // another drive
    auto utf8 = SjisToUtf8(path);
    if (!utf8) return 0;
    // Replaced only after the conversion: in UTF-8 a '\' byte is always a real backslash, in
    // Shift-JIS it may be half a character.
    for (char& c : *utf8)
        if (c == '\\') c = '/';
    auto rel = GamePathFromHost(*utf8);
    if (!rel) return 0;
    path = std::move(*rel);
    return 1;
}

int ToAbsolutePath(std::string& path)
{
    if (IsAbsoluteGamePath(path)) return 1;
    auto root = AbsoluteGameRoot();
    if (!root) return 0;
    auto sjisRoot = Utf8ToSjis(*root);
    if (!sjisRoot) return 0;
    // The root's components come first, so ".." in path can climb above the game folder: root
    // "/srv/game" with "..\save" gives "/srv/save".
    std::vector<std::string> parts = SplitComponents(*sjisRoot);
    for (std::string& part : SplitComponents(path)) {
        if (part == ".") continue;
        if (part == "..") {
            // At the top of the file system ".." has nothing to remove and is ignored.
            if (!parts.empty()) parts.pop_back();
            continue;
        }
        parts.push_back(std::move(part));
    }
    std::string out;
    for (const std::string& part : parts) out += "/" + part;
    if (out.empty()) out = "/";
    path = std::move(out);
    return 1;
}

void StripDirectory(std::string& path)
{
    if (path.size() < 2) return;
    size_t after = AfterLastSeparator(path);
    if (after != std::string::npos) path.erase(0, after);
}

int ChangeExtension(std::string& out, const std::string& path, const char* extension)
{
    // A byte search is enough here, since '.' (0x2E) lies below the range of Shift-JIS second
    // bytes.
    size_t dot = path.rfind('.');
    if (dot == std::string::npos) {
        out = path;
        return 0;
    }
    if (extension && *extension) out = path.substr(0, dot + 1) + extension;
    else out = path.substr(0, dot);
    return 1;
}

int RemoveExtension(std::string& path)
{
    size_t dot = path.rfind('.');
    if (dot == std::string::npos) return 0;
    path.resize(dot);
    return 1;
}

int GetExtension(std::string& out, const std::string& path)
{
    size_t dot = path.rfind('.');
    if (dot == std::string::npos) {
        out.clear();
        return 0;
    }
    // A path ending in "." has an empty extension and still returns 1.
    out = path.substr(dot + 1);
    return 1;
}

int MakeNumberedName(std::string& out, const std::string& path, int n)
{
    std::string extension;
    if (!GetExtension(extension, path)) {
        out = path;
        return 0;
    }
    std::string base = path;
    RemoveExtension(base);
    // "save.dat" with n = 2 becomes "save (2).dat".
    out = base + " (" + std::to_string(n) + ")." + extension;   // "%s (%d).%s", unbounded
    return 1;
}

int FindNewestVersionFile(std::string& out, const std::string& path, const char* extension)
{
    std::string base;
    // The result is ignored on purpose: without a "." base is simply a copy of path, and the
    // search goes on with that.
    ChangeExtension(base, path, extension);
    size_t after = AfterLastSeparator(base);
    std::string folder, name;
    if (after == std::string::npos) {
        name = base;
    } else {
        // The folder keeps its trailing separator, so folder + name is base again.
        folder = base.substr(0, after);
        name = base.substr(after);
    }
    if (name.empty()) return 0;
    // One listing of the folder instead of a thousand lookups.
    int best = -1;
    for (const std::string& entry : ListGameDirectory(folder)) {
        // The exact length check comes first and makes the reads of '_' and the three digits stay
        // inside entry.
        if (entry.size() != name.size() + 4 || entry[name.size()] != '_') continue;
        const char* d = entry.data() + name.size() + 1;
        if (!IsAsciiDigit(d[0]) || !IsAsciiDigit(d[1]) || !IsAsciiDigit(d[2])) continue;
        if (!GameNamesEqual(entry.substr(0, name.size()), name)) continue;
        int number = (d[0] - '0') * 100 + (d[1] - '0') * 10 + (d[2] - '0');
        // best starts at -1, so a version _000 counts as found.
        if (number > best) best = number;
    }
    if (best < 0) return 0;
    char digits[4] = {static_cast<char>('0' + best / 100), static_cast<char>('0' + best / 10 % 10),
                      static_cast<char>('0' + best % 10), '\0'};
    // Built from base rather than the listed entry, which keeps the caller's spelling:
    // "data/map.txt" with extension "dat" and entries map.dat_003 and map.dat_012 gives
    // "data/map.dat_012".
    out = base + "_" + digits;
    return 1;
}

int FindNewestVersionFileStr(std::string& out, const std::string& path, const char* extension)
{
    if (FindNewestVersionFile(out, path, extension)) return 1;
    // The failed search left out untouched, so path is still intact here even if both are the same
    // string.
    ChangeExtension(out, path, extension);
    return 0;
}

} // namespace tv
