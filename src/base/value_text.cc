#include "base/value_text.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "base/failure.h"

namespace vox {

namespace {

/// A nonnegative magnitude as a digit string: value = d[0..n) times 10^e.
/// Zero is the single digit "0" with e = 0. At most 16 digits.
struct Digits {
  char d[17];
  int n;
  int e;

  bool isZero() const { return d[0] == '0'; }

  void setZero() {
    d[0] = '0';
    n = 1;
    e = 0;
  }

  void dropTrailingZeros() {
    while (n > 1 && d[n - 1] == '0') {
      --n;
      ++e;
    }
  }

  /// The digit standing for 10^power, '0' where D has none.
  char digitAt(int power) const {
    if (isZero()) return '0';
    int index = e + n - 1 - power;
    return index >= 0 && index < n ? d[index] : '0';
  }

  /// Count of digits before the decimal point (may be 0 or negative).
  int integerCount() const { return isZero() ? 0 : e + n; }
};

/// The first 16 significant digits of |value|'s exact decimal expansion,
/// cut (not rounded), trailing zeros dropped. `value` must be finite.
Digits decimalDigits(double value) {
  Digits x;
  value = std::fabs(value);
  if (value == 0) {
    x.setZero();
    return x;
  }
  // 767 digits after the point expand any double exactly. The form is
  // always "d.", the 767 digits, then "e" and the exponent ("e+05",
  // "e-300"), so the 16 digits and the exponent are taken from their places.
  constexpr int kPrecision = 767;
  char buf[kPrecision + 16];
  std::to_chars_result r =
      std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, kPrecision);
  x.d[0] = buf[0];
  std::memcpy(x.d + 1, buf + 2, 15);
  x.n = 16;
  const char* q = buf + 2 + kPrecision + 1;
  bool negative = *q == '-';
  int exponent = 0;
  std::from_chars(q + 1, r.ptr, exponent);
  if (negative) exponent = -exponent;
  x.e = exponent - (x.n - 1);
  x.dropTrailingZeros();
  return x;
}

/// Rounds x half up to k (>= 0) significant digits; a value that rounds
/// away entirely becomes zero.
void roundTo(Digits& x, int k) {
  if (x.isZero() || x.n <= k) return;
  bool up = x.d[k] >= '5';
  x.e += x.n - k;
  x.n = k;
  if (up) {
    int j = k - 1;
    while (j >= 0 && x.d[j] == '9') x.d[j--] = '0';
    if (j < 0) {
      x.d[0] = '1';
      x.n = 1;
      x.e += k;
    } else {
      ++x.d[j];
    }
  }
  if (x.n == 0) {
    x.setZero();
    return;
  }
  x.dropTrailingZeros();
}

/// Appends "E+07" / "E-08" / "E+300": at least two exponent digits.
void appendExponent(std::string& out, int exponent) {
  out += 'E';
  out += exponent < 0 ? '-' : '+';
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d", std::abs(exponent));
  out += buf;
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool isDigit(char c) { return c >= '0' && c <= '9'; }

/// Exact powers of ten as doubles.
constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                             1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

/// mantissa * 10^exponent, correctly rounded. 0 for underflow; returns
/// false for a result beyond the double range.
bool scaleDecimal(uint64_t mantissa, long exponent, double* out) {
  if (mantissa == 0) {
    *out = 0;
    return true;
  }
  if (mantissa <= (uint64_t{1} << 53) && exponent >= -22 && exponent <= 22) {
    double m = static_cast<double>(mantissa);
    *out = exponent >= 0 ? m * kPow10[exponent] : m / kPow10[-exponent];
    return true;
  }
  // The mantissa has at most 18 digits, so these bounds are far outside the
  // double range on either side.
  if (exponent > 400) return false;
  if (exponent < -400) {
    *out = 0;
    return true;
  }
  char buf[48];
  char* p = std::to_chars(buf, buf + 24, mantissa).ptr;
  *p++ = 'e';
  p = std::to_chars(p, buf + sizeof buf, exponent).ptr;
  *p = '\0';
  // strtod rounds correctly, and digits with an exponent and no point read
  // the same in every locale. Beyond the range it gives an infinity; below
  // it, zero or a subnormal, which stands.
  double value = std::strtod(buf, nullptr);
  if (std::isinf(value)) return false;
  *out = value;
  return true;
}

}  // namespace

std::string numberText(double value) {
  if (!std::isfinite(value)) fail(ErrorCode::Overflow);
  Digits x = decimalDigits(value);
  if (x.isZero()) return " 0 ";
  roundTo(x, 7);
  std::string out;
  out += value < 0 ? '-' : ' ';
  int point = x.e + x.n;  // digits before the decimal point
  if (std::abs(x.e) <= 7 && point <= 7) {
    if (point > 0) {
      for (int j = 0; j < point; ++j) out += j < x.n ? x.d[j] : '0';
      if (x.n > point) {
        out += '.';
        out.append(x.d + point, x.n - point);
      }
    } else {
      out += '.';
      out.append(-point, '0');
      out.append(x.d, x.n);
    }
  } else {
    out += x.d[0];
    if (x.n > 1) {
      out += '.';
      out.append(x.d + 1, x.n - 1);
    }
    appendExponent(out, point - 1);
  }
  out += ' ';
  return out;
}

std::string formatUsing(std::string_view picture, double value) {
  // The field: a run of '#', optionally one '.' with more '#' after it; a
  // '.' directly followed by '#' may open it.
  size_t size = picture.size();
  auto pointOpens = [&](size_t i) {
    return picture[i] == '.' && i + 1 < size && picture[i + 1] == '#';
  };
  size_t start = 0;
  while (start < size && picture[start] != '#' && !pointOpens(start)) ++start;
  if (start == size) fail(ErrorCode::IllegalFunctionCall);
  size_t pos = start;
  int p = 0, q = 0;
  while (pos < size && picture[pos] == '#') {
    ++p;
    ++pos;
  }
  bool hasPoint = false;
  if (pos < size && pointOpens(pos)) {
    hasPoint = true;
    ++pos;
    while (pos < size && picture[pos] == '#') {
      ++q;
      ++pos;
    }
  }
  if (p + q + (hasPoint ? 1 : 0) > 24) fail(ErrorCode::IllegalFunctionCall);
  if (!std::isfinite(value)) fail(ErrorCode::Overflow);

  bool negative = value < 0;
  Digits x = decimalDigits(value);
  int count = x.integerCount() + q;
  if (count >= 0) roundTo(x, count);
  int i = x.integerCount() > 0 ? x.integerCount() : 0;
  int needed = i + (negative ? 1 : 0);

  std::string out(picture.substr(0, start));
  auto appendDecimals = [&](int firstPower) {
    if (!hasPoint) return;
    out += '.';
    for (int t = 1; t <= q; ++t) out += x.digitAt(firstPower - t);
  };

  if (needed <= p) {
    int spaces = p - needed;
    if (i == 0 && spaces > 0) {
      // A value below 1 shows a "0" before the point when there is room.
      out.append(spaces - 1, ' ');
      if (negative) out += '-';
      out += '0';
    } else {
      out.append(spaces, ' ');
      if (negative) out += '-';
    }
    for (int power = i - 1; power >= 0; --power) out += x.digitAt(power);
    appendDecimals(0);
  } else if (needed - p <= 4) {
    out += '%';
    if (negative) out += '-';
    for (int power = i - 1; power >= 0; --power) out += x.digitAt(power);
    appendDecimals(0);
  } else {
    int m = p - 1 + q == 0 ? 1 : p - 1;
    if (m < 0) m = 0;
    roundTo(x, m + q);
    int top = x.integerCount();
    out += '%';
    out += negative ? '-' : ' ';
    for (int k = 0; k < m; ++k) out += x.digitAt(top - 1 - k);
    appendDecimals(top - m);
    appendExponent(out, top - m);
  }
  out.append(picture.substr(pos));
  return out;
}

namespace {

/// The unread rest of a number's text.
struct NumberCursor {
  const char* p;    ///< the next byte
  const char* end;  ///< one past the last byte

  /// True when every byte has been read.
  bool atEnd() const { return p == end; }
  /// Whether the next byte is `c` (false at the end).
  bool next(char c) const { return p < end && *p == c; }
  /// Steps over blanks.
  void skipBlanks() {
    while (p < end && isBlank(*p)) ++p;
  }
};

/// The quick path for the common case of file columns: a text that holds
/// nothing but up to nine digits (after the blanks already skipped).
bool readPlainDigits(NumberCursor at, double* value) {
  const char* s = at.p;
  uint32_t whole = 0;
  while (s < at.end && isDigit(*s) && s - at.p < 9)
    whole = whole * 10 + static_cast<uint32_t>(*s++ - '0');
  if (s != at.end) return false;
  *value = whole;
  return true;
}

/// The value of `c` as a digit of `base` (8 or 16), or -1.
int radixDigit(char c, int base) {
  if (c >= '0' && c <= '7') return c - '0';
  if (base != 16) return -1;
  if (isDigit(c)) return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

/// An octal (`&O` or `&`) or hexadecimal (`&H`) number, the `&` already
/// read; its digits up to the first byte that is none.
std::optional<ErrorCode> readRadix(NumberCursor& at, double* result) {
  int base = 8;
  if (at.next('H') || at.next('h')) {
    base = 16;
    ++at.p;
  } else if (at.next('O') || at.next('o')) {
    ++at.p;
  }
  double value = 0;
  for (int digit; !at.atEnd() && (digit = radixDigit(*at.p, base)) >= 0; ++at.p)
    value = value * base + digit;
  if (std::isinf(value)) return ErrorCode::Overflow;
  *result = value;
  return std::nullopt;
}

/// The exponent's digits after `E` or `D` (blanks between them allowed),
/// with its sign; digits past the sixth add nothing more.
long readExponent(NumberCursor& at) {
  at.skipBlanks();
  bool negative = false;
  if (at.next('+') || at.next('-')) {
    negative = *at.p == '-';
    ++at.p;
  }
  long digits = 0;
  for (;;) {
    at.skipBlanks();
    if (at.atEnd() || !isDigit(*at.p)) break;
    if (digits < 100000) digits = digits * 10 + (*at.p - '0');
    ++at.p;
  }
  return negative ? -digits : digits;
}

/// A decimal number: a sign, digits with at most one point and an exponent,
/// blanks allowed anywhere between them; up to 18 significant digits count.
std::optional<ErrorCode> readDecimal(NumberCursor& at, double* result) {
  bool negative = false;
  if (at.next('+') || at.next('-')) {
    negative = *at.p == '-';
    ++at.p;
  }
  uint64_t mantissa = 0;
  int significant = 0;
  long exponent = 0;
  bool anyDigit = false, seenPoint = false;
  for (;;) {
    at.skipBlanks();
    if (at.atEnd()) break;
    char c = *at.p;
    if (isDigit(c)) {
      anyDigit = true;
      if (significant < 18) {
        if (mantissa != 0 || c != '0') {
          mantissa = mantissa * 10 + static_cast<uint64_t>(c - '0');
          ++significant;
        }
        if (seenPoint) --exponent;
      } else if (!seenPoint) {
        ++exponent;
      }
      ++at.p;
    } else if (c == '.' && !seenPoint) {
      seenPoint = true;
      ++at.p;
    } else if (anyDigit && (c == 'E' || c == 'e' || c == 'D' || c == 'd')) {
      ++at.p;
      exponent += readExponent(at);
      break;
    } else {
      break;
    }
  }
  double value = 0;
  if (!scaleDecimal(mantissa, exponent, &value)) return ErrorCode::Overflow;
  *result = negative && value != 0 ? -value : value;
  return std::nullopt;
}

/// A type mark after the number (`%` a 16-bit whole number, `&` a 32-bit
/// one) that `value` must fit; anything else after the number is ignored.
std::optional<ErrorCode> checkTypeMark(NumberCursor at, double value) {
  at.skipBlanks();
  if (!at.next('%') && !at.next('&')) return std::nullopt;
  bool whole = value == std::floor(value);
  bool fits = *at.p == '%' ? value >= -32768 && value <= 32767
                           : value >= -2147483648.0 && value <= 2147483647.0;
  if (!whole || !fits) return ErrorCode::TypeMismatch;
  return std::nullopt;
}

}  // namespace

std::optional<ErrorCode> scanNumber(std::string_view text, double* value) {
  NumberCursor at{text.data(), text.data() + text.size()};
  at.skipBlanks();
  if (readPlainDigits(at, value)) return std::nullopt;
  double result = 0;
  std::optional<ErrorCode> error;
  if (at.next('&')) {
    ++at.p;
    error = readRadix(at, &result);
  } else {
    error = readDecimal(at, &result);
  }
  if (!error) error = checkTypeMark(at, result);
  if (!error) *value = result;
  return error;
}

double parseNumber(std::string_view text) {
  double value = 0;
  if (std::optional<ErrorCode> error = scanNumber(text, &value)) fail(*error);
  return value;
}

float storeReal(double value) {
  float stored = static_cast<float>(value);
  if (!std::isfinite(stored)) fail(ErrorCode::Overflow);
  return stored;
}

int toWhole(double value) {
  if (!(value > -32769 && value < 32768)) fail(ErrorCode::Overflow);  // also NaN
  double whole = std::floor(value);
  double fraction = value - whole;
  if (fraction > 0.5 || (fraction == 0.5 && std::fmod(whole, 2) != 0)) whole += 1;
  if (whole < -32768 || whole > 32767) fail(ErrorCode::Overflow);
  return static_cast<int>(whole);
}

std::string dateText(int year, int month, int day) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d-%02d-%04d", month, day, year);
  return buf;
}

std::string todayText() {
  std::time_t now = std::time(nullptr);
  // The program has one thread: the library's own local time will do.
  const std::tm* local = std::localtime(&now);
  if (local == nullptr) return dateText(1900, 1, 0);
  return dateText(local->tm_year + 1900, local->tm_mon + 1, local->tm_mday);
}

}  // namespace vox
