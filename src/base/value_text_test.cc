#include "base/value_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "base/failure.h"
#include "tests/support/failure_code.h"

namespace vox {
namespace {

using voxtest::failureCode;

struct NumberCase {
  float value;
  const char* text;
};

TEST(NumberText, PrintForms) {
  // The form depends on the digits left after rounding to seven, not on size alone. 0.05 is the
  // digit 5 times 10^-2 and stays fixed, but 0.012345678 becomes 1234568 times 10^-8, and a power
  // beyond 7 either way forces the exponent form.
  const NumberCase cases[] = {
      {18, " 18 "},
      {0, " 0 "},
      {-0.0f, " 0 "},
      {-2, "-2 "},
      {1.0f / 3, " .3333333 "},
      {2.0f / 3, " .6666667 "},
      {0.1f, " .1 "},
      {0.05f, " .05 "},
      {-0.5f, "-.5 "},
      {0.5f, " .5 "},
      {123.456f, " 123.456 "},
      {1234567, " 1234567 "},
      {1234567.5f, " 1234568 "},
      {1000000, " 1000000 "},
      {12345678, " 1.234568E+07 "},
      {10000000, " 1E+07 "},
      {0.0000001f, " .0000001 "},
      {0.00000001f, " 1E-08 "},
      {0.012345678f, " 1.234568E-02 "},
      {3.4E+38f, " 3.4E+38 "},
      {53, " 53 "},
      // A carry out of the first digit raises the exponent.
      {9999999.5f, " 1E+07 "},
      {-12345678, "-1.234568E+07 "},
      {std::numeric_limits<float>::denorm_min(), " 1.401298E-45 "},
  };
  for (const NumberCase& c : cases) EXPECT_EQ(c.text, numberText(c.value)) << c.value;
}

TEST(NumberText, WholeCountsAndDoubles) {
  // A 64-bit count is shown from its exact value.
  EXPECT_EQ(" 1.234568E+10 ", numberText(12345678901.0));
  EXPECT_EQ(" 1E+300 ", numberText(1e300));
  // Infinity and NaN must be refused before any digits are taken, because decimalDigits needs a
  // finite value.
  EXPECT_EQ(6, failureCode([] { numberText(INFINITY); }));
  EXPECT_EQ(6, failureCode([] { numberText(NAN); }));
}

TEST(NumberText, DigitsAreCutBeforeRounding) {
  // 0.99999995 as a double: its 16 digits cut are 9999999499999999..., so
  // rounding at digit 8 looks at a 4, not at a rounded-up 5.
  EXPECT_EQ(" .9999999 ", numberText(0.99999994999999999));
}

struct PictureCase {
  const char* picture;
  float value;
  const char* text;
};

TEST(FormatUsing, Pictures) {
  // Up to four positions too many give "%" and the full number; beyond that the exponent form
  // takes over. In a two-position field 123456 is four over and prints whole, while 1234567 is
  // five over and prints as 1E+06. The exponent is read after rounding, so 9600000 gives 1E+07.
  // The sign is taken before rounding, which is why -0.04 shows as -0.0.
  const PictureCase cases[] = {
      {"    ## ", 18, "    18 "},
      {"    ## ", 7, "     7 "},
      {"    ## ", 0, "     0 "},
      {"    ## ", 100, "    %100 "},
      {"    ## ", 123456, "    %123456 "},
      {"    ## ", 1234567, "    % 1E+06 "},
      {"    ## ", 9600000, "    % 1E+07 "},
      {"    ## ", -2, "    -2 "},
      {"###.#% ", 44.4f, " 44.4% "},
      {"###.#% ", 5.5f, "  5.5% "},
      {"###.#% ", 0, "  0.0% "},
      {"###.#% ", 0.5f, "  0.5% "},
      {"###.#% ", 0.05f, "  0.1% "},
      {"###.#% ", 0.04f, "  0.0% "},
      {"###.#% ", 66.6f, " 66.6% "},
      {"###.#% ", 99.96f, "100.0% "},
      {"###.#% ", 100, "100.0% "},
      {"###.#% ", 1000, "%1000.0% "},
      {"###.#% ", 12.25f, " 12.3% "},
      // Rounding works on the stored binary value.
      {"###.#% ", 99.95f, " 99.9% "},
      {"###.#% ", 12.45f, " 12.4% "},
      {"###.#% ", 12.35f, " 12.4% "},
      // Negative values below 1 keep their sign, before the "0".
      {"###.#% ", -0.5f, " -0.5% "},
      {"###.#% ", -0.04f, " -0.0% "},
      {"#.#", -0.5f, "-.5"},
      // Exponent form with decimals, and a field opened by its point.
      {"###.#% ", 1e7f, "% 10.0E+06% "},
      {".##", 0.125f, ".13"},
      {".##", 3, "%3.00"},
      {"x##.##y", 3.14159f, "x 3.14y"},
      {"########################", 1, "                       1"},
      // One-position fields: the overflow forms start at 10, and at a sign.
      {"#", 5, "5"},
      {"#", 9.5, "%10"},
      {"#", -1, "%-1"},
      {"#", 1234567, "% 1E+06"},
      {"#.#", 9.94, "9.9"},
      {"#.#", 9.96, "%10.0"},
      {"#.#", -1, "%-1.0"},
  };
  for (const PictureCase& c : cases)
    EXPECT_EQ(c.text, formatUsing(c.picture, c.value)) << c.picture << " " << c.value;
}

TEST(FormatUsing, SixteenSignificantDigitsOfADouble) {
  // The digits after the sixteenth are shown as zeros, cut, not rounded.
  EXPECT_EQ("       12345678901234560",
            formatUsing("########################", 12345678901234567.0));
  // Thirteen digits before the point and three after it are exactly the 16 kept, so .4567 ends in
  // .456: the 7 is cut before roundTo could see it.
  EXPECT_EQ("       1234567890123.456",
            formatUsing("####################.###", 1234567890123.4567));
  EXPECT_EQ("0.3333333333333333", formatUsing("#.################", 1.0 / 3));
}

TEST(FormatUsing, BadPictures) {
  // No field at all, or a field of more than 24 positions (the point counts).
  for (const char* picture :
       {"", "   ", "%. ", "#########################", "############.############"})
    EXPECT_EQ(5, failureCode([&] { formatUsing(picture, 1); })) << '"' << picture << '"';
  // A point with no digit position after it is a literal behind the field.
  EXPECT_EQ("12.", formatUsing("##.", 12));
}

struct ParseCase {
  const char* text;
  // Compared for exact equality, so a parse that is off by one unit in the last place fails.
  double value;
};

TEST(ParseNumber, Values) {
  const ParseCase cases[] = {
      {"12", 12},
      {" 3", 3},
      {"3abc", 3},
      {"10]", 10},
      {"", 0},
      {"x1", 0},
      {"abc", 0},
      {"1.5", 1.5},
      {"-7", -7},
      {"1 2", 12},
      {"- 5", -5},
      {"2E1", 20},
      {"1D2", 100},
      {"2E", 2},
      {"2Ex", 2},
      {"2e+", 2},
      {"1.5e-1", 0.15},
      {"1 E 2", 100},
      {"&H1F", 31},
      {"&h1f", 31},
      {"&17", 15},
      {"&O17", 15},
      {"&o18", 1},
      {"& H10", 0},
      {"&H", 0},
      {"-", 0},
      {".", 0},
      {"E5", 0},
      {".5", 0.5},
      {"5.", 5},
      {"1.2.3", 1.2},
      {"\t\r\n 14 ", 14},
      {"+4", 4},
      {"0.05", 0.05},
      {"007", 7},
      {"12#", 12},
      {"1.5!", 1.5},
      {"7%", 7},
      {"-32768%", -32768},
      {"2.5 #", 2.5},
      {"100000&", 100000},
      // Only 18 significant digits count; further ones move the point.
      {"1234567890123456789", 1234567890123456780.0},
      {"0.1234567890123456789", 0.123456789012345678},
      {"123456789", 123456789},
      {"1234567890", 1234567890},
      {"1E308", 1e308},
      {"1E-400", 0},
      {"1.7976931348623157E308", 1.7976931348623157e308},
      // Below the normal range a subnormal stands, and one nearer 0 than
      // half the least of them is 0.
      {"2.2250738585072009E-308", 2.2250738585072009e-308},
      {"4.9406564584124654E-324", 4.9406564584124654e-324},
      {"3E-324", 4.9406564584124654e-324},
      {"2E-324", 0},
  };
  for (const ParseCase& c : cases) EXPECT_EQ(c.value, parseNumber(c.text)) << '"' << c.text << '"';
}

TEST(ParseNumber, Failures) {
  const struct {
    const char* text;
    int code;
  } cases[] = {
      {"1E400", 6},   {"-1E400", 6},    {"1.8E308", 6}, {"2.5%", 13},
      {"32768%", 13}, {"-32769 %", 13}, {"0.5&", 13},   {"3000000000&", 13},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.code, failureCode([&] { parseNumber(c.text); })) << c.text;
    // The 99 shows that a failed scan leaves the caller's value untouched.
    double value = 99;
    std::optional<ErrorCode> error = scanNumber(c.text, &value);
    // Must stop the test here, since the next line dereferences the optional.
    ASSERT_TRUE(error) << c.text;
    EXPECT_EQ(c.code, static_cast<int>(*error)) << c.text;
    EXPECT_EQ(99, value) << c.text;
  }
  double value = 0;
  EXPECT_FALSE(scanNumber(" 14", &value));
  EXPECT_EQ(14, value);
}

TEST(StoreReal, RoundsToFloatWithinRange) {
  EXPECT_EQ(0.1f, storeReal(0.1));
  EXPECT_EQ(3.4E+38f, storeReal(3.4E+38));
  EXPECT_EQ(std::numeric_limits<float>::max(), storeReal(std::numeric_limits<float>::max()));
  EXPECT_EQ(6, failureCode([] { storeReal(3.5E+38); }));
  EXPECT_EQ(6, failureCode([] { storeReal(-1e300); }));
  EXPECT_EQ(6, failureCode([] { storeReal(NAN); }));
}

TEST(ToWhole, NearestTiesToEven) {
  // Ties are settled from the floor: -32768.5 has floor -32769, which is odd, so it moves up to
  // -32768 and is in range.
  const struct {
    double value;
    int whole;
  } cases[] = {
      {2.5, 2},       {3.5, 4},         {1.4, 1},           {2.6, 3},
      {-0.5, 0},      {-1.5, -2},       {-2.5, -2},         {0.49999997f, 0},
      {32767, 32767}, {-32768, -32768}, {-32768.5, -32768}, {32767.4, 32767},
  };
  for (const auto& c : cases) EXPECT_EQ(c.whole, toWhole(c.value)) << c.value;
  // 32767.5 and -32768.6 pass the first range check and fail only after rounding, at 32768 and
  // -32769; the others fail at the first check.
  for (double bad : {40000.0, 32767.5, -32768.6, -1e30, double(NAN), double(INFINITY)})
    EXPECT_EQ(6, failureCode([&] { toWhole(bad); })) << bad;
}

TEST(TodayText, MonthDayYear) {
  EXPECT_EQ("01-05-2000", dateText(2000, 1, 5));
  EXPECT_EQ("12-31-1992", dateText(1992, 12, 31));
  std::string today = todayText();
  // The date depends on the clock, so only its shape is checked, and the size comes first so that
  // the indexing below stays in bounds.
  ASSERT_EQ(10u, today.size());
  EXPECT_EQ('-', today[2]);
  EXPECT_EQ('-', today[5]);
}

}  // namespace
}  // namespace vox
