/*
 * Works out what an edit box shows after a change, without touching the box or keeping state.
 * CheckEditChange cuts the text to the read limit, looks for a Backspace that joins lines, wraps
 * long lines, counts the lines and last brings the selection into range. Line breaks are CR LF and
 * selection positions are byte offsets.
 */
#include "shell/edit_rules.h"

#include <algorithm>

#include "base/sjis.h"

namespace tv {

// Only an exact 0 takes a default; a negative limit stays, which is why later code clamps with
// max. Applying this twice changes nothing.
sEditLimits EffectiveLimits(const sEditLimits& limits)
{
    sEditLimits e = limits;
    if (e.nReadSize == 0) e.nReadSize = 4096;
    if (e.nLineLength == 0) e.nLineLength = 1024;
    if (e.nLineLimit == 0) e.nLineLimit = 32;
    return e;
}

// Read size 10 gives 9 bytes, or 18 with double-byte counting (2 x 10 - 1 - 1), room for nine
// two-byte characters. Size 1 or less gives 0.
size_t ReadByteLimit(const sEditLimits& e)
{
    const long count = e.bDoubleByte ? 2L * e.nReadSize - 1 : e.nReadSize;
    return count > 1 ? static_cast<size_t>(count - 1) : 0;
}

std::string ReadEditText(std::string_view shown, const sEditLimits& e)
{
    std::string text(shown);
    SjisTruncate(text, ReadByteLimit(e));
    return text;
}

size_t EditLength(std::string_view text, bool doubleByte)
{
    if (!doubleByte) return text.size();
    size_t n = 0;
    for (size_t i = 0; i < text.size();) {
        const uint8_t b = static_cast<uint8_t>(text[i]);
        if (IsSjisLead(b) && i + 1 < text.size() && IsSjisTrail(static_cast<uint8_t>(text[i + 1]))) {
            ++n;
            i += 2;
        } else {
            // A CR LF pair thus counts one, for its CR. WrapLines measures a later line from its
            // line feed on, which adds nothing in this counting.
            if (b != '\n') ++n;
            ++i;
        }
    }
    return n;
}

size_t EditLineCount(std::string_view text)
{
    if (text.empty()) return 0;
    return static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
}

namespace {

constexpr int kMaxRemovals = 999999;

// Long lines wrapped: the overflow of a line starts a new line and joins the next one.
void WrapLines(std::string& text, size_t& selStart, size_t& selEnd, const sEditLimits& e)
{
    // Line length 4 with double-byte counting turns "abcdef", CR LF, "gh" into "abcd", CR LF,
    // "efgh": a break goes in at 4 and the old one after "ef" is taken out.
    const size_t lineLength = static_cast<size_t>(std::max(e.nLineLength, 0));
    size_t lineStart = 0;
    for (int line = 0; line < e.nLineLimit; ++line) {
        size_t lineEnd = text.find('\r', lineStart);
        if (lineEnd == std::string::npos) lineEnd = text.size();
        size_t cut = lineEnd;
        if (EditLength(std::string_view(text).substr(lineStart, cut - lineStart), e.bDoubleByte) > lineLength) {
            // With double-byte counting a halved character still counts one, so the cut moves on
            // to its first byte and does not split it.
            for (int removed = 0; removed < kMaxRemovals && cut > lineStart; ++removed) {
                --cut;
                if (EditLength(std::string_view(text).substr(lineStart, cut - lineStart), e.bDoubleByte) <= lineLength)
                    break;
            }
            text.insert(cut, "\r\n");
            if (selStart >= cut) selStart += 2;
            if (selEnd >= cut) selEnd += 2;
            const size_t joined = text.find("\r\n", lineEnd + 2);
            if (joined != std::string::npos) text.erase(joined, 2);
            lineEnd = cut;
        }
        const size_t next = text.find('\r', lineEnd);
        if (next == std::string::npos) break;
        lineStart = next + 1;
    }
}

} // namespace

sEditState CheckEditChange(const std::string& previous, const sEditState& shown, const sEditLimits& limits,
                           bool backspaceDown, bool settingUp)
{
    const sEditLimits e = EffectiveLimits(limits);
    sEditState out;
    out.strText = ReadEditText(shown.strText, e);
    out.nSelStart = shown.nSelStart;
    out.nSelEnd = shown.nSelEnd;
    const size_t readStart = shown.nSelStart;
    const size_t readEnd = shown.nSelEnd;

    // Zeros have become defaults by now, so this is skipped only when both limits are negative.
    if (e.nLineLimit > 0 || e.nLineLength > 0) {
        bool refused = false;
        // Backspace over a line break that would join two lines into one too long.
        if (backspaceDown && readStart == readEnd && previous.size() == out.strText.size() + 2 &&
            EditLineCount(out.strText) < EditLineCount(previous)) {
            // The part of the line before the cursor, taken from the old text. For "abcd", CR LF,
            // "ef" and a limit of 4 it is "abcd", already full, so the join is refused and the old
            // text returns.
            std::string head = previous.substr(0, std::min(readStart, previous.size()));
            const size_t lf = head.rfind('\n');
            if (lf != std::string::npos) head = head.substr(lf);
            if (EditLength(head, e.bDoubleByte) >= static_cast<size_t>(std::max(e.nLineLength, 0))) {
                out.strText = previous;
                refused = true;
            }
        }
        if (!refused) {
            WrapLines(out.strText, out.nSelStart, out.nSelEnd, e);
            if (EditLineCount(out.strText) > static_cast<size_t>(std::max(e.nLineLimit, 0))) {
                // While the box is being filled, the old text is also cut from its end to one
                // line's length; a player's edit is simply undone.
                if (settingUp) {
                    out.strText = previous;
                    const size_t lineLength = static_cast<size_t>(std::max(e.nLineLength, 0));
                    while (!out.strText.empty() && EditLength(out.strText, e.bDoubleByte) > lineLength)
                        out.strText.pop_back();
                } else {
                    out.strText = previous;
                    // WrapLines may have moved the selection for a text that is now dropped.
                    out.nSelStart = readStart;
                    out.nSelEnd = readEnd;
                }
            }
        }
        // Keeps a position from standing between the CR and LF of one break.
        auto fixEnd = [&](size_t& pos) {
            if (pos > 0 && pos < out.strText.size() && out.strText[pos] == '\n' && out.strText[pos - 1] == '\r') ++pos;
        };
        fixEnd(out.nSelStart);
        fixEnd(out.nSelEnd);
    }
    // The text may have become shorter than the selection the box reported.
    out.nSelStart = std::min(out.nSelStart, out.strText.size());
    out.nSelEnd = std::min(out.nSelEnd, out.strText.size());
    return out;
}

} // namespace tv
