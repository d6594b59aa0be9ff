#pragma once
// Variable fields of message text: "#" then C (common) or S (stage), the variable
// number, and after "_" the options: one digit of width, P for a plus sign, Z for
// leading zeros. A field ends at the first other character; a "." that ends it is part
// of the field. Shift-JIS pairs are skipped whole, so a trail byte never starts a field.
#include <cstdint>
#include <string>
#include <vector>

namespace tv {

// Replaces every valid field by its value. A field is valid with a mark and a number
// from 1 up to the last index of its variables (common wins over stage); any other
// field is left as written.
void ExpandMessageVars(std::string& text, const std::vector<int32_t>& commonVars,
                       const std::vector<int32_t>& stageVars);

// One value as a field shows it: digits padded on the left to width (blanks, or zeros
// with bZero, the last digit always a digit), then "-" or, with bPlus, "+" in front.
std::string FormatMessageValue(int32_t value, int width, bool bPlus, bool bZero);

} // namespace tv
