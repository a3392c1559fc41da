// Value text: how a number becomes text and how text becomes a number.
//
// Reals are single-precision floats; the functions here take them widened to
// double (exactly), so a whole count held in 64 bits can be passed as well
// and is shown from its exact value. Every function is pure except todayText().
// Failures throw vox::Failure (5, 6, 13). parseNumber does not allocate;
// the text forms do.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/failure.h"

namespace vox {

/// Print form of a number: sign position ("-" or a space), up to 7
/// significant digits in fixed or exponent notation, one trailing space.
/// 18 gives " 18 ", 1/3 gives " .3333333 ", 12345678 gives " 1.234568E+07 ".
/// Fails with 6 for an infinity or NaN, which no stored real can be.
std::string numberText(double value);

/// Fill the one number field of `picture` ("    ## ", "###.#% ") with
/// `value`; the overflow forms start with "%". Fails with 5 for a picture
/// that is empty, has no field or a field over 24 positions.
std::string formatUsing(std::string_view picture, double value);

/// Numeric value of the start of `text`: decimal with exponent, &H hex and
/// &O octal, blanks inside ignored, 0 when no digits. Fails with 6 beyond the
/// double range and 13 for a bad "%" or "&" suffix.
double parseNumber(std::string_view text);

/// parseNumber without throwing: stores the value in *value and returns no
/// error, or returns the code parseNumber would fail with (Overflow,
/// TypeMismatch) and leaves *value alone. For readers of files, where
/// content never fails.
std::optional<ErrorCode> scanNumber(std::string_view text, double* value);

/// Round a double to the nearest single-precision real, as storing a value
/// into a real does. Fails with 6 beyond the real range (about 3.4E+38).
float storeReal(double value);

/// The nearest whole number, ties to the even one. Fails with 6 outside
/// -32768 to 32767 (and for NaN).
int toWhole(double value);

/// A date as MM-DD-YYYY: dateText(2000, 1, 5) is "01-05-2000".
std::string dateText(int year, int month, int day);

/// The local system date as MM-DD-YYYY.
std::string todayText();

}  // namespace vox
