#include "host/console_records.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/keys.h"

namespace vox {
namespace {

ConsoleKeyRecord down(unsigned virtualKey, char16_t character, std::uint32_t controls = 0,
                      unsigned repeat = 1) {
  return ConsoleKeyRecord{true, repeat, virtualKey, character, controls};
}

std::string bytesOf(bool vtInput, const std::vector<ConsoleKeyRecord>& records) {
  ConsoleKeyTranslator translator(vtInput);
  std::string bytes;
  for (const ConsoleKeyRecord& record : records) translator.translate(record, bytes);
  return bytes;
}

Key key(KeyCode code, unsigned char ch = 0) { return Key{code, ch}; }

// A console without the virtual-terminal input mode: keys by their codes,
// as the line editor then takes them.
TEST(ConsoleKeyRecords, KeysWithoutCharactersBecomeTheTerminalsSequences) {
  struct Case {
    const char* what;
    ConsoleKeyRecord record;
    std::string bytes;
    Key key;
  } cases[] = {
      {"Left", down(0x25, 0), "\x1b[D", key(KeyCode::Left)},
      {"Ctrl-Left", down(0x25, 0, kLeftCtrlPressed), "\x1b[1;5D", key(KeyCode::CtrlLeft)},
      {"Ctrl-Right, right Ctrl", down(0x27, 0, kRightCtrlPressed), "\x1b[1;5C",
       key(KeyCode::CtrlRight)},
      {"Up", down(0x26, 0), "\x1b[A", key(KeyCode::Up)},
      {"Down with Shift", down(0x28, 0, kShiftPressed), "\x1b[1;2B", key(KeyCode::Down)},
      {"Home", down(0x24, 0), "\x1b[H", key(KeyCode::Home)},
      {"End", down(0x23, 0), "\x1b[F", key(KeyCode::End)},
      {"Ctrl-End", down(0x23, 0, kLeftCtrlPressed), "\x1b[1;5F", key(KeyCode::CtrlEnd)},
      {"Ins", down(0x2D, 0), "\x1b[2~", key(KeyCode::Ins)},
      {"Del", down(0x2E, 0), "\x1b[3~", key(KeyCode::Del)},
      {"Ctrl-Break", down(0x03, 0, kLeftCtrlPressed), "\x03", key(KeyCode::Break)},
      {"Ctrl-C", down('C', 0x03, kLeftCtrlPressed), "\x03", key(KeyCode::Break)},
      {"Enter", down(0x0D, '\r'), "\r", key(KeyCode::Enter)},
      {"Backspace", down(0x08, 0x08), "\x08", key(KeyCode::Backspace)},
      {"Tab", down(0x09, '\t'), "\t", key(KeyCode::Tab)},
      {"Ctrl-K", down('K', 0x0B, kLeftCtrlPressed), "\x0b", key(KeyCode::Home)},
      {"a letter", down('A', 'a'), "a", key(KeyCode::Char, 'a')},
      {"an accented letter", down(0xDE, u'\u00e4'), "\xc3\xa4", key(KeyCode::Char, 0x84)},
      {"a letter the code page lacks", down(0, u'\u20ac'), "\xe2\x82\xac",
       key(KeyCode::Unmappable)},
      {"Alt-b", down('B', 'b', kLeftAltPressed),
       "\x1b"
       "b",
       key(KeyCode::AltKey)},
      {"AltGr-q, Ctrl and Alt at once", down('Q', '@', kLeftCtrlPressed | kRightAltPressed), "@",
       key(KeyCode::Char, '@')},
  };
  for (const Case& c : cases) {
    std::string bytes = bytesOf(false, {c.record});
    EXPECT_EQ(bytes, c.bytes) << c.what;
    std::vector<Key> keys = decodeKeys(bytes);
    ASSERT_EQ(keys.size(), 1u) << c.what;
    EXPECT_EQ(keys[0], c.key) << c.what;
  }
}

TEST(ConsoleKeyRecords, KeysThatSendNothing) {
  // Shift and Ctrl alone, a function key, a key let go.
  ConsoleKeyRecord letGo = down('A', 'a');
  letGo.keyDown = false;
  EXPECT_EQ(bytesOf(false, {down(0x10, 0, kShiftPressed), down(0x11, 0, kLeftCtrlPressed),
                            down(0x70, 0), letGo}),
            "");
}

// In the virtual-terminal input mode the console sends a key's sequence as
// characters: passed on as they are.
TEST(ConsoleKeyRecords, VirtualTerminalInputPassesTheConsolesCharactersOn) {
  std::vector<ConsoleKeyRecord> ctrlLeft = {down(0, 0x1b), down(0, '['), down(0, '1'),
                                            down(0, ';'),  down(0, '5'), down(0, 'D')};
  EXPECT_EQ(bytesOf(true, ctrlLeft), "\x1b[1;5D");
  EXPECT_EQ(decodeKeys(bytesOf(true, ctrlLeft)), std::vector<Key>{key(KeyCode::CtrlLeft)});
  // A console that takes the mode but sends a key by its code alone (wine).
  EXPECT_EQ(bytesOf(true, {down(0x25, 0, kLeftCtrlPressed)}), "\x1b[1;5D");
  // Alt is the console's ESC already.
  EXPECT_EQ(bytesOf(true, {down(0x12, 0x1b, kLeftAltPressed), down('B', 'b', kLeftAltPressed)}),
            "\x1b"
            "b");
  // A lone ESC waits for the decoder's timeout, as at a terminal.
  KeyDecoder decoder;
  std::vector<Key> keys;
  for (char c : bytesOf(true, {down(0x1b, 0x1b)}))
    decoder.feed(static_cast<unsigned char>(c), keys);
  EXPECT_TRUE(keys.empty());
  decoder.timeout(keys);
  EXPECT_EQ(keys, std::vector<Key>{key(KeyCode::Esc)});
}

TEST(ConsoleKeyRecords, RepeatsSurrogatesAndTheNumberPad) {
  for (bool vt : {false, true}) {
    // A key held down: its bytes once per repeat.
    EXPECT_EQ(bytesOf(vt, {down('X', 'x', 0, 3)}), "xxx");
    EXPECT_EQ(bytesOf(vt, {down('X', 'x', 0, 0)}), "x");
    // A character in two records: its four bytes with the second.
    ConsoleKeyTranslator translator(vt);
    std::string bytes;
    translator.translate(down(0, 0xD83D), bytes);
    EXPECT_EQ(bytes, "");
    translator.translate(down(0, 0xDE00), bytes);
    EXPECT_EQ(bytes, "\xf0\x9f\x98\x80");
    // A second half with no first, and a first half that another
    // character follows, send nothing of the halves.
    EXPECT_EQ(bytesOf(vt, {down(0, 0xDE00)}), "");
    EXPECT_EQ(bytesOf(vt, {down(0, 0xD83D), down('A', 'a')}), "a");
    // Alt-0228 on the number pad: the character as Alt is let go, no ESC.
    ConsoleKeyRecord altUp{false, 1, 0x12, u'\u00e4', 0};
    EXPECT_EQ(bytesOf(vt, {down(0x12, 0, kLeftAltPressed), down(0x62, 0, kLeftAltPressed), altUp}),
              "\xc3\xa4");
  }
}

TEST(ConsoleWindowSize, TheWindowsCornersGiveItsSize) {
  // An 80 x 25 window scrolled down a buffer of 9001 rows.
  EXPECT_EQ(windowSizeOf({0, 8976, 79, 9000}).columns, 80);
  EXPECT_EQ(windowSizeOf({0, 8976, 79, 9000}).rows, 25);
  WindowSize small = windowSizeOf({0, 0, 39, 9});
  EXPECT_EQ(small.columns, 40);
  EXPECT_EQ(small.rows, 10);
  // No window: 0 x 0, which the console takes as "cannot tell".
  WindowSize none = windowSizeOf({});
  EXPECT_EQ(none.columns, 0);
  EXPECT_EQ(none.rows, 0);
  EXPECT_EQ(windowSizeOf({5, 5, 4, 9}).columns, 0);
}

}  // namespace
}  // namespace vox
