/*
 * Rewrites message text in place, putting formatted numbers where variable fields stand. A single
 * scan from left to right reads a field and its options, looks the number up in the common or
 * stage list and lets FormatMessageValue build the replacement. The scan resumes behind the
 * inserted value, so inserted text is never read as a field.
 */
#include "play/message_vars.h"

#include "graphics/text.h"

namespace tv {

namespace {

// Variable numbers stop growing past this; only 1..1000 name a variable.
constexpr int kNumberCap = 1000000;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

} // namespace

std::string FormatMessageValue(int32_t value, int width, bool bPlus, bool bZero)
{
    // Widened before the sign is dropped, because the lowest 32-bit value has no positive 32-bit
    // counterpart.
    const int64_t magnitude = value < 0 ? -static_cast<int64_t>(value) : value;
    std::string digits = std::to_string(magnitude);
    // The width counts digits only and the sign comes on top: -5 with width 3 and bZero becomes
    // "-005".
    if (width > static_cast<int>(digits.size())) digits.insert(0, static_cast<size_t>(width) - digits.size(), bZero ? '0' : ' ');
    if (!bZero) {
        for (size_t i = 0; i + 1 < digits.size() && (digits[i] == '0' || digits[i] == ' '); ++i) digits[i] = ' ';
    }
    if (value < 0) return "-" + digits;
    return bPlus ? "+" + digits : digits;
}

void ExpandMessageVars(std::string& text, const std::vector<int32_t>& commonVars,
                       const std::vector<int32_t>& stageVars)
{
    size_t i = 0;
    while (i < text.size()) {
        if (IsDBCS(text.c_str() + i)) {
            i += 2;
            continue;
        }
        if (text[i] != '#') {
            ++i;
            continue;
        }
        bool common = false, stage = false, options = false, plus = false, zero = false;
        int number = 0, width = 0;
        size_t end = i + 1;   // one past the field
        while (end < text.size()) {
            const char c = text[end];
            if (!options && IsDigit(c)) {
                // Checked before the digit is added, so the number ends at 9999999 at most and
                // cannot overflow.
                if (number < kNumberCap) number = number * 10 + (c - '0');
            } else if (!options && (c == 'C' || c == 'c')) {
                common = true;
            } else if (!options && (c == 'S' || c == 's')) {
                stage = true;
            } else if (!options && c == '_') {
                options = true;
            } else if (options && IsDigit(c)) {
                // A later digit replaces an earlier one: "_12" means width 2.
                width = c - '0';
            } else if (options && (c == 'P' || c == 'p')) {
                plus = true;
            } else if (options && (c == 'Z' || c == 'z')) {
                zero = true;
            } else {
                if (c == '.') ++end;
                break;
            }
            ++end;
        }
        const std::vector<int32_t>* vars = common ? &commonVars : (stage ? &stageVars : nullptr);
        if (!vars || number < 1 || number > 1000 || static_cast<size_t>(number) >= vars->size()) {
            // Resumes at the character that ended the field, so in "##C1" the second mark still
            // starts a field.
            i = end;
            continue;
        }
        const std::string value = FormatMessageValue((*vars)[static_cast<size_t>(number)], width, plus, zero);
        text.replace(i, end - i, value);
        i += value.size();
    }
}

} // namespace tv
