// Number fields of input lines: the value of a few fixed columns and the
// table index it selects.
//
// fieldValue gives exactly parseNumber's value; a text on which parseNumber
// would fail counts as 0, because file content never stops a reader.
// plainField is the quick path for the usual field of digits, spaces and a
// ":" after them, whose value it gives as a whole number. tableIndex rounds
// a value as a stored real to the nearest whole number (ties to even).
#pragma once

#include <cmath>
#include <string_view>

#include "base/value_text.h"

namespace vox {

/// True when `text` is digits and spaces, possibly ended by ":" and anything
/// after it; *value is then parseNumber's value (blanks inside a number are
/// ignored, so "1 2" is 12). False for any other text.
inline bool plainField(std::string_view text, int* value) {
  int v = 0;
  for (char ch : text) {
    if (ch >= '0' && ch <= '9') {
      v = v * 10 + (ch - '0');
    } else if (ch == ':') {
      break;
    } else if (ch != ' ') {
      return false;
    }
  }
  *value = v;
  return true;
}

/// parseNumber(text), or 0 where it would fail.
inline double fieldValue(std::string_view text) {
  int plain;
  if (plainField(text, &plain)) return plain;
  double parsed = 0;
  return scanNumber(text, &parsed) ? 0 : parsed;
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
