#include "report/clean_text.h"

#include <gtest/gtest.h>

namespace vox {
namespace {

TEST(CleanText, SingleBytes) {
  // Every byte but ESC, alone: exactly these fourteen go, in both reports.
  const std::string removed = "\x05\x07\x08\x0a\x0b\x0c\x0d\x0e\x0f\x11\x13\x18\x1a\x7f";
  for (int b = 0; b < 256; ++b) {
    if (b == 0x1b) continue;
    const std::string text(1, static_cast<char>(b));
    // Byte 0 is expected to stay: find looks through the characters of the string and not its
    // terminator, so NUL gives npos just as a letter does.
    const std::string expected = removed.find(text[0]) == std::string::npos ? text : "";
    EXPECT_EQ(cleanText(text, EscapeRule::None), expected) << "byte " << b;
    EXPECT_EQ(cleanText(text, EscapeRule::Colors), expected) << "byte " << b;
  }
}

TEST(CleanText, EscapeSequences) {
  struct Case {
    const char* why;
    std::string text;
    std::string ascii;  // cleaned for an ASCII report
    std::string ansi;   // cleaned for an ANSI report
  };
  const std::string color = "\x1b[1;33m";
  // Octal \033 stands where a hex digit follows, because "\x1bb" would be read as one hex number,
  // while octal stops after three digits. In the row with the cut colour, ESC [1; ends before the
  // next ESC and is dropped whole; the full colour after it is kept and so needs the closing
  // reset.
  const Case cases[] = {
      {"plain text is unchanged", "\x01 Eggs?\t\x82\xdb", "\x01 Eggs?\t\x82\xdb",
       "\x01 Eggs?\t\x82\xdb"},
      {"clear screen leaves nothing behind", "\x1b[2JYes", "Yes", "Yes"},
      {"colour, ended with the text", color + "Yes", "Yes", color + "Yes\x1b[0m"},
      {"colour reset without parameters", "\x1b[mX", "X", "\x1b[mX"},
      {"colour reset by the text itself", color + "Y\x1b[0mX", "YX", color + "Y\x1b[0mX"},
      {"reset before a last colour", "\x1b[0m" + color + "X", "X", "\x1b[0m" + color + "X\x1b[0m"},
      {"256-colour form", "\x1b[38;5;196mX", "X", "\x1b[38;5;196mX\x1b[0m"},
      {"private parameter is no colour", "\x1b[?25lX", "X", "X"},
      {"intermediate byte is no colour", "\x1b[1 mX", "X", "X"},
      {"final byte other than m", "\x1b[1;1HX", "X", "X"},
      {"key redefinition with a quoted string", "\x1b[0;68;\"dir\";13pQ", "Q", "Q"},
      {"quoted string holding any bytes", "\x1b[\"a\x1b\r\n\"pQ", "Q", "Q"},
      {"quoted string to the end", "\x1b[\"dir;13p", "", ""},
      {"window title ended by BEL", "\x1b]2;owned\x07Title", "Title", "Title"},
      {"string ended by ESC \\", "\x1b]0;t\x1b\\X", "X", "X"},
      {"ESC inside a string", "\033]2;a\033b\007c", "c", "c"},
      {"device control string", "\x1bPq#0\x1b\\X", "X", "X"},
      {"SOS, PM and APC strings", "\x1bXa\x07\x1b^b\x07\x1b_c\x07Z", "Z", "Z"},
      {"string to the end", "\x1b]2;never ends", "", ""},
      {"charset selection", "\x1b(BX", "X", "X"},
      {"reset and cursor save", "\033c\0337X", "X", "X"},
      {"control sequence cut by BEL", "\x1b[2\x07J", "J", "J"},
      {"control sequence cut by a high byte", "\x1b[2\x82", "\x82", "\x82"},
      {"control sequence at the end", "Q\x1b[1;3", "Q", "Q"},
      {"ESC alone at the end", "Q\x1b", "Q", "Q"},
      {"ESC before a glyph byte", "\x1b\x01", "\x01", "\x01"},
      {"ESC before ESC", "\x1b\x1b[2JX", "X", "X"},
      {"cut colour before a colour", "\x1b[1;" + color + "X", "X", color + "X\x1b[0m"},
      // Conceal or blink from a caller would otherwise hold for the rest of
      // the report, whose colour codes set the colour alone.
      {"caller's bracketed answer", "[Y] \x1b[8m\x1b]2;x\x07\x1b[2J", "[Y] ", "[Y] \x1b[8m\x1b[0m"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cleanText(c.text, EscapeRule::None), c.ascii) << c.why;
    EXPECT_EQ(cleanText(c.text, EscapeRule::Colors), c.ansi) << c.why;
    // Guards the table as well: an ESC put into an ascii column by mistake could pass the first
    // check, but not this one.
    EXPECT_EQ(cleanText(c.text, EscapeRule::None).find('\x1b'), std::string::npos) << c.why;
  }
}

// A colour code of the settings keeps its colour sequences alone: nothing
// else of it can reach a caller's terminal.
TEST(CleanText, ColourCodesKeepTheirColourSequencesAlone) {
  const std::string red = "\x1b[1;31m";
  const std::pair<std::string, std::string> cases[] = {
      {red, red},  // the colours menu's codes stay as they are
      {"", ""},
      {"\x1b[m\x1b[0;38;5;196m", "\x1b[m\x1b[0;38;5;196m"},
      {"\x1b[2J" + red, red},                               // clear screen
      {"\x1b]0;title\x07" + red, red},                      // window title
      {"\x1b[6n" + red + "\x1b[1;1H", red},                 // cursor report, position
      {"\x1bP$q\"p\x1b\\" + red, red},                      // a device control string
      {"\x07\x08\x0c" + red + "\x07", red},                 // BEL, BS, FF
      {"text " + red + " more", red},                       // printable bytes
      {"\x1b[?25l\x1b[1 m\x1b[0;68;\"x\";13p" + red, red},  // private, intermediate, quoted
      {"\x1b[1;3", ""},                                     // cut
      {"\x1b[1;\x1b[33m", "\x1b[33m"},
      {"\x1b\x1b[33m\x1b", "\x1b[33m"},
  };
  for (const auto& [code, kept] : cases) EXPECT_EQ(colorSequences(code), kept) << code.substr(1);
}

}  // namespace
}  // namespace vox
