/*
 * Converts text between CP932 and UTF-8 through iconv, and cuts, decodes and case-folds it with
 * plain byte and code point rules. The strict and lossy conversions share cConverter::Run and
 * differ in the callback for bytes that do not convert: Fail ends the run, while the lossy
 * callbacks append a replacement and step on. The descriptors are thread-local, so conversions
 * take no lock.
 */
#include "base/sjis.h"

#include <cerrno>
#include <iconv.h>

namespace tv {
namespace {

// iconv descriptors carry conversion state and are not thread-safe, so every thread
// opens its own pair on first use.
class cConverter {
public:
    cConverter(const char* to, const char* from) : m_Cd(iconv_open(to, from)) {}
    ~cConverter()
    {
        if (m_Cd != reinterpret_cast<iconv_t>(-1)) iconv_close(m_Cd);
    }
    cConverter(const cConverter&) = delete;
    cConverter& operator=(const cConverter&) = delete;

    // Converts in; on a byte sequence that does not convert, calls onBad(out, in, left)
    // which may append a replacement and must advance in (returns false to give up).
    template <class BadFn>
    bool Run(std::string_view in, std::string& out, BadFn onBad)
    {
        out.clear();
        if (m_Cd == reinterpret_cast<iconv_t>(-1)) return false;
        // Puts the descriptor back in its initial state, since an earlier run may have given up
        // midway.
        iconv(m_Cd, nullptr, nullptr, nullptr, nullptr);
        char* pIn = const_cast<char*>(in.data());
        size_t inLeft = in.size();
        char buf[1024];
        while (inLeft > 0) {
            char* pOut = buf;
            size_t outLeft = sizeof(buf);
            size_t r = iconv(m_Cd, &pIn, &inLeft, &pOut, &outLeft);
            out.append(buf, pOut - buf);
            if (r != static_cast<size_t>(-1)) continue;
            // A full buffer is no error: its bytes are already appended and pIn has moved on, so
            // the next round continues with an empty buffer.
            if (errno == E2BIG) continue;
            // EILSEQ or EINVAL (incomplete sequence at the end)
            iconv(m_Cd, nullptr, nullptr, nullptr, nullptr);
            // If onBad left pIn where it is, the same bytes would fail again and the loop would
            // never end.
            if (!onBad(out, pIn, inLeft)) return false;
        }
        char* pOut = buf;
        size_t outLeft = sizeof(buf);
        iconv(m_Cd, nullptr, nullptr, &pOut, &outLeft);
        out.append(buf, pOut - buf);
        return true;
    }

private:
    iconv_t m_Cd;
};

cConverter& SjisToUtf8Converter()
{
    thread_local cConverter s_Conv("UTF-8", "CP932");
    return s_Conv;
}

cConverter& Utf8ToSjisConverter()
{
    thread_local cConverter s_Conv("CP932", "UTF-8");
    return s_Conv;
}

bool Fail(std::string&, char*&, size_t&) { return false; }

} // namespace

size_t SjisCharLength(std::string_view text, size_t pos)
{
    if (pos + 1 < text.size() && IsSjisLead(static_cast<uint8_t>(text[pos])) &&
        IsSjisTrail(static_cast<uint8_t>(text[pos + 1])))
        return 2;
    return 1;
}

size_t SjisCutLength(std::string_view text, size_t maxBytes)
{
    if (text.size() <= maxBytes) return text.size();
    // The walk starts at the front because a byte such as 0x82 can be a lead or a trail, which
    // cannot be told from the middle of the text.
    size_t pos = 0;
    while (pos < text.size()) {
        size_t len = SjisCharLength(text, pos);
        // With bytes 41 82 A0 and maxBytes 2, the first character moves pos to 1 and the pair
        // would reach 3, so the result is 1.
        if (pos + len > maxBytes) break;
        pos += len;
    }
    return pos;
}

void SjisTruncate(std::string& text, size_t maxBytes)
{
    text.resize(SjisCutLength(text, maxBytes));
}

std::optional<std::string> SjisToUtf8(std::string_view sjis)
{
    std::string out;
    if (!SjisToUtf8Converter().Run(sjis, out, Fail)) return std::nullopt;
    return out;
}

std::optional<std::string> Utf8ToSjis(std::string_view utf8)
{
    std::string out;
    if (!Utf8ToSjisConverter().Run(utf8, out, Fail)) return std::nullopt;
    return out;
}

std::string SjisToUtf8Lossy(std::string_view sjis)
{
    std::string out;
    bool ok = SjisToUtf8Converter().Run(sjis, out, [](std::string& o, char*& in, size_t& left) {
        o += "\xEF\xBF\xBD";
        // Only one byte is skipped, so the byte after a bad lead is tried again on its own.
        ++in;
        --left;
        return true;
    });
    if (!ok) {   // no converter at all: keep the ASCII part
        out.clear();
        for (char c : sjis) out += (static_cast<uint8_t>(c) < 0x80) ? c : '?';
    }
    return out;
}

std::string Utf8ToSjisLossy(std::string_view utf8)
{
    std::string out;
    bool ok = Utf8ToSjisConverter().Run(utf8, out, [](std::string& o, char*& in, size_t& left) {
        o += '?';
        ++in;
        --left;
        // Skipping the continuation bytes gives one '?' for a whole character that CP932 lacks,
        // not one for each of its bytes.
        while (left > 0 && (static_cast<uint8_t>(*in) & 0xC0) == 0x80) {
            ++in;
            --left;
        }
        return true;
    });
    if (!ok) {
        out.clear();
        for (char c : utf8) out += (static_cast<uint8_t>(c) < 0x80) ? c : '?';
    }
    return out;
}

} // namespace tv

namespace tv {

std::optional<std::u32string> DecodeUtf8(std::string_view utf8)
{
    std::u32string out;
    out.reserve(utf8.size());
    size_t i = 0;
    while (i < utf8.size()) {
        uint8_t b = static_cast<uint8_t>(utf8[i]);
        if (b < 0x80) {
            out += static_cast<char32_t>(b);
            ++i;
            continue;
        }
        int len;
        char32_t cp;
        // C0 and C1 are left out because they could only begin overlong forms, and bytes above F4
        // because they would pass U+10FFFF.
        if (b >= 0xC2 && b <= 0xDF) { len = 2; cp = b & 0x1F; }
        else if (b >= 0xE0 && b <= 0xEF) { len = 3; cp = b & 0x0F; }
        else if (b >= 0xF0 && b <= 0xF4) { len = 4; cp = b & 0x07; }
        else return std::nullopt;
        if (i + len > utf8.size()) return std::nullopt;
        for (int k = 1; k < len; ++k) {
            uint8_t c = static_cast<uint8_t>(utf8[i + k]);
            if ((c & 0xC0) != 0x80) return std::nullopt;
            // Each continuation byte adds six bits: E3 81 82 goes 0x3, 0xC1, 0x3042.
            cp = (cp << 6) | (c & 0x3F);
        }
        // The lead byte alone does not rule out bad values: E0 80 80 has the right shape but
        // decodes to 0, below the three-byte minimum of 0x800.
        if ((len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) || cp > 0x10FFFF ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return std::nullopt;
        out += cp;
        i += len;
    }
    return out;
}

char32_t FoldCase(char32_t c)
{
    if (c >= U'A' && c <= U'Z') return c + 0x20;
    if (c < 0x80) return c;
    // 0xD7 is the multiplication sign, not a letter, so it stays as it is.
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 0x20;           // Latin-1
    if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) return c + 0x20;        // Greek
    if (c >= 0x410 && c <= 0x42F) return c + 0x20;                      // Cyrillic
    // These capitals have their small letters 0x50 higher, not 0x20: U+0401 becomes U+0451.
    if (c >= 0x400 && c <= 0x40F) return c + 0x50;                      // Cyrillic Ё etc.
    if (c >= 0xFF21 && c <= 0xFF3A) return c + 0x20;                    // full-width Latin
    return c;
}

} // namespace tv
