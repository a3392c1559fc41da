// Number fields of input lines: the value of a few fixed columns and the
// table index it selects.
//
// fieldValue gives exactly parseNumber's value, with a quick path for the
// usual digits, blanks and ":"; a text on which parseNumber would fail
// counts as 0, because file content never stops a reader. tableIndex rounds
// the value as a stored real to the nearest whole number (ties to even).
#pragma once

#include <cmath>
#include <string_view>

#include "console/value_text.h"

namespace vox {

/// parseNumber(text), or 0 where it would fail.
inline double fieldValue(std::string_view text) {
  int value = 0;
  for (char ch : text) {
    if (ch >= '0' && ch <= '9') {
      value = value * 10 + (ch - '0');
    } else if (ch == ':') {
      return value;  // ends the number; blanks before it were ignored
    } else if (ch != ' ') {
      double parsed = 0;
      return tryParseNumber(text, &parsed) ? parsed : 0;
    }
  }
  return value;
}

/// The index 0 to `last` that `value`, stored as a real, rounds to; false
/// when it rounds outside.
inline bool tableIndex(double value, int last, int* index) {
  if (!(value >= -1 && value <= last + 1)) return false;
  float stored = static_cast<float>(value);
  float whole = std::nearbyint(stored);
  if (whole < 0 || whole > static_cast<float>(last)) return false;
  *index = static_cast<int>(whole);
  return true;
}

}  // namespace vox
