#include "base/cp437.h"

#include <gtest/gtest.h>

namespace vox {
namespace {

TEST(Cp437, Glyphs) {
  EXPECT_EQ(cp437Utf8(0xC5), "┼");
  EXPECT_EQ(cp437Utf8(0x00), " ");
  EXPECT_EQ(cp437Utf8(0x01), "☺");
  EXPECT_EQ(cp437Utf8(0x1B), "←");
  EXPECT_EQ(cp437Utf8(0x1F), "▼");
  EXPECT_EQ(cp437Utf8(0x7F), "⌂");
  EXPECT_EQ(cp437Utf8(0xE1), "ß");
  EXPECT_EQ(cp437Utf8(0xFF), "\u00A0");
  EXPECT_EQ(toUtf8("A\x07\x1b[2J\x9b"), "A•←[2J¢");
}

TEST(Cp437, EveryByteRoundTrips) {
  for (int b = 1; b < 256; ++b) {
    EXPECT_EQ(cp437FromChar(cp437Char(static_cast<unsigned char>(b))), b) << b;
    EXPECT_EQ(fromUtf8(cp437Utf8(static_cast<unsigned char>(b))),
              std::string(1, static_cast<char>(b)))
        << b;
  }
  EXPECT_EQ(cp437FromChar(U'β'), 0xE1);  // a look-alike typed for ß
  EXPECT_EQ(cp437FromChar(U'€'), -1);
}

TEST(Cp437, FromUtf8ReplacesWhatItCannotMap) {
  struct Case {
    std::string in, out;
  };
  const Case cases[] = {
      {"Caf\xC3\xA9", "Caf\x82"},
      {"\t a\r", "\t a\r"},  // ASCII stays as it is
      {"1\xE2\x82\xAC"
       "2",
       "1?2"},                      // a character the code page lacks
      {"\xC5\xFF", "??"},           // bytes that are not UTF-8
      {"\xE2\x94", "?"},            // a character cut short
      {"\xC0\xAF", "??"},           // an overlong form
      {"\xED\xA0\x80", "?"},        // a surrogate
      {"\xF0\x9F\x98\x80x", "?x"},  // outside the basic plane
  };
  for (const Case& c : cases) EXPECT_EQ(fromUtf8(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace vox
