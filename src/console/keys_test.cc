#include "console/keys.h"

#include <gtest/gtest.h>

namespace vox {
namespace {

Key k(KeyCode code) { return Key{code, 0}; }
Key ch(unsigned char c) { return Key{KeyCode::Char, c}; }

TEST(KeyDecoder, EachSequenceIsOneKey) {
  struct Case {
    const char* bytes;
    Key key;
  };
  // clang-format off
  const Case cases[] = {
      {"\x1b[A", k(KeyCode::Up)},          {"\x1b[B", k(KeyCode::Down)},
      {"\x1b[C", k(KeyCode::Right)},       {"\x1b[D", k(KeyCode::Left)},
      {"\x1bOC", k(KeyCode::Right)},       {"\x1bOD", k(KeyCode::Left)},
      {"\x1b[H", k(KeyCode::Home)},        {"\x1b[F", k(KeyCode::End)},
      {"\x1bOH", k(KeyCode::Home)},        {"\x1bOF", k(KeyCode::End)},
      {"\x1b[1~", k(KeyCode::Home)},       {"\x1b[4~", k(KeyCode::End)},
      {"\x1b[7~", k(KeyCode::Home)},       {"\x1b[8~", k(KeyCode::End)},
      {"\x1b[2~", k(KeyCode::Ins)},        {"\x1b[3~", k(KeyCode::Del)},
      {"\x1b[1;5D", k(KeyCode::CtrlLeft)}, {"\x1b[1;5C", k(KeyCode::CtrlRight)},
      {"\x1bOd", k(KeyCode::CtrlLeft)},    {"\x1bOc", k(KeyCode::CtrlRight)},
      {"\x1bO5D", k(KeyCode::CtrlLeft)},   {"\x1b[1;2D", k(KeyCode::Left)},
      {"\x1b[1;5F", k(KeyCode::CtrlEnd)},  {"\x1b[4;5~", k(KeyCode::CtrlEnd)},
      // Shift-Alt moves by a character, Ctrl-Alt-Shift by a word.
      {"\x1b[1;4D", k(KeyCode::Left)},    {"\x1b[1;4C", k(KeyCode::Right)},
      {"\x1b[1;8D", k(KeyCode::CtrlLeft)}, {"\x1b[1;8C", k(KeyCode::CtrlRight)},
      {"\x1b[8^", k(KeyCode::CtrlEnd)},    {"\x1b[4^", k(KeyCode::CtrlEnd)},
      {"\x1b[8$", k(KeyCode::End)},        {"\x1b[3;5~", k(KeyCode::Del)},
      {"\x1bOM", k(KeyCode::Enter)},
      {"\x1bOA", k(KeyCode::Up)},          {"\x1bOB", k(KeyCode::Down)},
      // rxvt: Shift-arrows as ESC [ a, Ctrl-arrows as ESC O a, and the
      // editing keys' "$" (Shift), "^" (Ctrl) and "@" (Ctrl-Shift) forms.
      {"\x1b[a", k(KeyCode::Up)},          {"\x1b[b", k(KeyCode::Down)},
      {"\x1b[c", k(KeyCode::Right)},       {"\x1b[d", k(KeyCode::Left)},
      {"\x1bOa", k(KeyCode::Up)},          {"\x1bOb", k(KeyCode::Down)},
      {"\x1b[7$", k(KeyCode::Home)},       {"\x1b[7^", k(KeyCode::Home)},
      {"\x1b[7@", k(KeyCode::Home)},       {"\x1b[8@", k(KeyCode::CtrlEnd)},
      {"\x1b[2$", k(KeyCode::Ins)},        {"\x1b[2^", k(KeyCode::Ins)},
      {"\x1b[2@", k(KeyCode::Ins)},        {"\x1b[3$", k(KeyCode::Del)},
      {"\x1b[3^", k(KeyCode::Del)},        {"\x1b[3@", k(KeyCode::Del)},
      // Sequences the editor has no use for are swallowed whole.
      {"\x1b[5~", k(KeyCode::Ignored)},    {"\x1b[15;2~", k(KeyCode::Ignored)},
      {"\x1bOP", k(KeyCode::Ignored)},     {"\x1b[[A", k(KeyCode::Ignored)},
      {"\x1b[<0;12;5M", k(KeyCode::Ignored)}, {"\x1b[Z", k(KeyCode::Ignored)},
      {"\x1b[@", k(KeyCode::Ignored)},     {"\x1b[I", k(KeyCode::Ignored)},
      // However long its parameters, a sequence is one key.
      {"\x1b[<0;1234;5678;1234;5678;1234;5678;1234;5678M", k(KeyCode::Ignored)},
      {"\x1b[1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16;17;18;5D", k(KeyCode::Left)},
      // So are private forms, whatever their final, and the terminal's
      // reports with "$" inside.
      {"\x1b[?64;1;2c", k(KeyCode::Ignored)}, {"\x1b[?1;5D", k(KeyCode::Ignored)},
      {"\x1b[?2004;1$y", k(KeyCode::Ignored)}, {"\x1b[4;2$y", k(KeyCode::Ignored)},
      // The control bytes of the key table.
      {"\r", k(KeyCode::Enter)},           {"\n", k(KeyCode::Enter)},
      {"\t", k(KeyCode::Tab)},             {"\x7f", k(KeyCode::Backspace)},
      {"\x08", k(KeyCode::Backspace)},     {"\x03", k(KeyCode::Break)},
      {"\x1d", k(KeyCode::Left)},          {"\x1c", k(KeyCode::Right)},
      {"\x0b", k(KeyCode::Home)},          {"\x0e", k(KeyCode::End)},
      {"\x02", k(KeyCode::CtrlLeft)},      {"\x06", k(KeyCode::CtrlRight)},
      {"\x05", k(KeyCode::CtrlEnd)},       {"\x15", k(KeyCode::Esc)},
      {"\x12", k(KeyCode::Ins)},           {"\x01", k(KeyCode::Ignored)},
      {"\x1b", k(KeyCode::Esc)},
      // Characters, by way of code page 437.
      {"a", ch('a')},                      {"~", ch('~')},
      {"\xc3\xa9", ch(0x82)},              {"\xe2\x94\xbc", ch(0xC5)},
      {"\xe2\x98\xba", ch(0x01)},          {"\xe2\x82\xac", k(KeyCode::Unmappable)},
      {"\xf0\x9f\x98\x80", k(KeyCode::Unmappable)}, {"\xff", k(KeyCode::Unmappable)},
      {"\xdf\xbf", k(KeyCode::Unmappable)},         {"\xef\xbf\xbd", k(KeyCode::Unmappable)},
  };
  // clang-format on
  for (const Case& c : cases) {
    std::vector<Key> keys = decodeKeys(c.bytes);
    ASSERT_EQ(keys.size(), 1u) << testing::PrintToString(std::string(c.bytes));
    EXPECT_EQ(keys[0], c.key) << testing::PrintToString(std::string(c.bytes));
  }
}

TEST(KeyDecoder, StreamsOfKeys) {
  struct Case {
    const char* bytes;
    std::vector<Key> keys;
  };
  const Case cases[] = {
      {"a\x1b[Db", {ch('a'), k(KeyCode::Left), ch('b')}},
      // ESC and a key at once: the key with Alt, whatever it is.
      {"\x1bx", {k(KeyCode::AltKey)}},
      {"\x1b"
       "bZ",
       {k(KeyCode::AltKey), ch('Z')}},
      {"\x1b\x7f", {k(KeyCode::AltKey)}},  // Alt-Backspace
      {"\x1b\r", {k(KeyCode::AltKey)}},
      {"\x1b\xc3\xa9"
       "a",
       {k(KeyCode::AltKey), ch('a')}},  // Alt-é: one key
      {"\x1b\xe2\x82\xac", {k(KeyCode::Unmappable)}},
      {"\x1b\x03", {k(KeyCode::Break)}},  // Ctrl-C still breaks
      // Two ESCs: Alt and a sequence, else the Esc key and what follows.
      {"\x1b\x1b[A", {k(KeyCode::Up)}},
      {"\x1b\x1bOD", {k(KeyCode::Left)}},
      {"\x1b\x1b", {k(KeyCode::Esc)}},
      {"\x1b\x1b"
       "b",
       {k(KeyCode::Esc), k(KeyCode::AltKey)}},
      {"\x1b\x1b\x1b", {k(KeyCode::Esc), k(KeyCode::Esc)}},
      {"\x1b[1;5", {k(KeyCode::Ignored)}},  // cut off by the timeout
      {"\x1b[1\x1b[C", {k(KeyCode::Ignored), k(KeyCode::Right)}},
      {"\x1b[?64;1;2c\x1b[Dx", {k(KeyCode::Ignored), k(KeyCode::Left), ch('x')}},
      {"\xc3"
       "a",
       {k(KeyCode::Unmappable), ch('a')}},
      {"\xe2\x94", {k(KeyCode::Unmappable)}},
      {"\xc0\x80", {k(KeyCode::Unmappable), k(KeyCode::Unmappable)}},  // overlong
  };
  for (const Case& c : cases)
    EXPECT_EQ(decodeKeys(c.bytes), c.keys) << testing::PrintToString(std::string(c.bytes));
}

TEST(KeyDecoder, KeysComeWithTheirLastByte) {
  // Nothing waits for the timeout or the next key but a lone ESC and
  // unfinished bytes: a character of four bytes, which code page 437 never
  // has, rings the bell with its fourth.
  struct Case {
    const char* bytes;
    Key key;
  };
  const Case cases[] = {
      {"\xf0\x9f\x98\x80", k(KeyCode::Unmappable)},
      {"\xf4\x8f\xbf\xbf", k(KeyCode::Unmappable)},
      {"\xf5", k(KeyCode::Unmappable)},
      {"\xe2\x94\xbc", ch(0xC5)},
      {"\xc3\xa9", ch(0x82)},
      {"\x1b[8^", k(KeyCode::CtrlEnd)},
      {"\x1b[7$", k(KeyCode::Home)},
      {"\x1bOd", k(KeyCode::CtrlLeft)},
      {"\x1b[?2004;1$y", k(KeyCode::Ignored)},
  };
  for (const Case& c : cases) {
    KeyDecoder d;
    std::vector<Key> keys;
    for (const char* b = c.bytes; *b != '\0'; ++b) d.feed(static_cast<unsigned char>(*b), keys);
    EXPECT_EQ(keys, std::vector<Key>{c.key}) << testing::PrintToString(std::string(c.bytes));
    EXPECT_FALSE(d.pending()) << testing::PrintToString(std::string(c.bytes));
  }
}

TEST(KeyDecoder, LoneEscWaitsForTheTimeout) {
  KeyDecoder d;
  std::vector<Key> keys;
  d.feed(0x1b, keys);
  EXPECT_TRUE(keys.empty());
  EXPECT_TRUE(d.pending());
  d.feed('[', keys);
  EXPECT_TRUE(d.pending());
  d.feed('3', keys);
  d.feed('~', keys);
  EXPECT_EQ(keys, std::vector<Key>{k(KeyCode::Del)});
  EXPECT_FALSE(d.pending());
  d.feed(0x1b, keys);
  d.timeout(keys);
  EXPECT_EQ(keys.back(), k(KeyCode::Esc));
}

}  // namespace
}  // namespace vox
