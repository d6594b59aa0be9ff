// Shift-JIS counting shared by the text routines.
#include "graphics/text.h"

#include <cstring>
#include <string_view>

#include "base/sjis.h"

namespace tv {

int LineLength(const char* text)
{
    // A null text counts as an empty line.
    if (!text) return 0;
    int n = 0;
    while (text[n] != 0 && text[n] != '\n') ++n;
    return n;
}

int IsDBCS(const char* p)
{
    if (!p || p[0] == 0) return 0;
    // p[0] is not 0 here, so p[1] is at worst the terminator, which leaves a lead byte at the end
    // counted as single.
    return IsSjisLead(static_cast<uint8_t>(p[0])) && IsSjisTrail(static_cast<uint8_t>(p[1])) ? 1 : 0;
}

int CountChars(const char* text)
{
    if (!text) return 0;
    int count = 0;
    for (const char* p = text; *p;) {
        if (IsDBCS(p)) {
            ++count;
            p += 2;
            continue;
        }
        if (*p != '\n') ++count;
        ++p;
    }
    return count;
}

void CopyTextBounded(char* dst, size_t size, const char* text)
{
    if (!dst || size == 0) return;
    const std::string_view src = text ? std::string_view(text) : std::string_view();
    // One byte stays reserved for the 0: with size 4, two full-width characters (4 bytes) are cut
    // to one.
    const size_t n = SjisCutLength(src, size - 1);
    if (n > 0) std::memcpy(dst, src.data(), n);
    dst[n] = 0;
}

} // namespace tv
