#pragma once
// The edit box's policing of its text, as one function of what it is given: the text
// as it stood after the last check, the text the box holds now with its selection,
// the binding's limits and whether Backspace is held. It answers the text and
// selection the box shows afterwards. The box reads its text through a count (the
// read size, or twice it less one when double-byte characters count as one), counts
// characters, wraps lines that grew too long and refuses an edit that would leave more
// lines than allowed, restoring the previous text.
#include <cstddef>
#include <string>
#include <string_view>

namespace tv {

struct sEditLimits {
    int nReadSize = 0;       // characters a read returns, terminator included; 0: 4096
    int nLineLength = 0;     // most characters on a line; 0: 1024
    int nLineLimit = 0;      // most lines; 0: 32
    bool bDoubleByte = false;
};

struct sEditState {
    std::string strText;
    size_t nSelStart = 0;
    size_t nSelEnd = 0;
    bool operator==(const sEditState&) const = default;
};

// The limits with the defaults of a 0 filled in.
sEditLimits EffectiveLimits(const sEditLimits& limits);
// Bytes a read may return: read size - 1, or 2 x read size - 2 with double-byte counting.
size_t ReadByteLimit(const sEditLimits& effective);
// The text as a read returns it: cut to the read's bytes at a character boundary.
std::string ReadEditText(std::string_view shown, const sEditLimits& effective);
// Length by the binding's counting: with double-byte counting a lead byte with a valid
// trail byte counts one, a line feed none and any other byte one; otherwise bytes.
size_t EditLength(std::string_view text, bool doubleByte);
// Line feeds + 1; 0 for an empty text.
size_t EditLineCount(std::string_view text);

// The change check. `limits` as bound (defaults are applied here).
sEditState CheckEditChange(const std::string& previous, const sEditState& shown, const sEditLimits& limits,
                           bool backspaceDown, bool settingUp);

} // namespace tv
