#pragma once
// Finding drawn words in a picture: the test font draws each character as a solid box
// (support/fake_font_engine.h), so a word is one run of the text colour as wide as its
// characters. Used to check that a text was drawn, and to click where a player sees it.
#include <cstdint>
#include <vector>

namespace tv::test {

// The lowest row of a width-pixel-wide frame that holds runs of `colour` with the
// given widths, in that order from left to right (other runs may lie between): their
// centres go to xs and the row to y. false when no row holds them all.
inline bool FindWordRuns(const std::vector<uint32_t>& frame, int width, uint32_t colour,
                         const std::vector<int>& widths, std::vector<int>& xs, int& y)
{
    const int height = width > 0 ? static_cast<int>(frame.size() / static_cast<size_t>(width)) : 0;
    for (int row = height - 1; row >= 0; --row) {
        const uint32_t* line = frame.data() + static_cast<size_t>(row) * width;
        xs.clear();
        for (int x = 0; x < width && xs.size() < widths.size();) {
            if (line[x] != colour) {
                ++x;
                continue;
            }
            int end = x;
            while (end < width && line[end] == colour) ++end;
            if (end - x == widths[xs.size()]) xs.push_back((x + end) / 2);
            x = end;
        }
        if (xs.size() == widths.size()) {
            y = row;
            return true;
        }
    }
    return false;
}

} // namespace tv::test
