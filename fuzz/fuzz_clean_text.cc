// Report texts: arbitrary bytes cleaned for an ASCII and an ANSI report,
// and made page text for the web page. What stays must be harmless on a
// terminal, taken from the text in its order, and stay the same when
// cleaned again; page text holds no markup and no control character.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "report/clean_text.h"
#include "report/html.h"

using voxfuzz::check;

namespace {

/// The bytes that act on a terminal instead of showing a glyph.
constexpr std::string_view kActing("\x05\x07\x08\x0a\x0b\x0c\x0d\x0e\x0f\x11\x13\x18\x1a\x7f", 14);

/// True when `part` is `whole` with some bytes left out.
bool isSubsequence(std::string_view part, std::string_view whole) {
  std::size_t i = 0;
  for (char c : whole)
    if (i < part.size() && part[i] == c) ++i;
  return i == part.size();
}

/// True when every ESC in `text` begins ESC [ digits and ";" then "m".
bool onlyColorSequences(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\x1b') continue;
    if (i + 1 >= text.size() || text[i + 1] != '[') return false;
    std::size_t j = i + 2;
    while (j < text.size() && ((text[j] >= '0' && text[j] <= '9') || text[j] == ';')) ++j;
    if (j >= text.size() || text[j] != 'm') return false;
    i = j;
  }
  return true;
}

/// True when every "&" in `text` begins one of the page's five references.
bool onlyReferences(std::string_view text) {
  for (std::size_t i = text.find('&'); i != std::string_view::npos; i = text.find('&', i + 1)) {
    const std::string_view rest = text.substr(i);
    if (!rest.starts_with("&lt;") && !rest.starts_with("&gt;") && !rest.starts_with("&amp;") &&
        !rest.starts_with("&quot;") && !rest.starts_with("&#39;"))
      return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::string ascii = vox::cleanText(text, vox::EscapeRule::None);
  const std::string ansi = vox::cleanText(text, vox::EscapeRule::Colors);
  check(ascii.find('\x1b') == std::string::npos, "an ASCII text holds no ESC");
  check(ascii.find_first_of(kActing) == std::string::npos &&
            ansi.find_first_of(kActing) == std::string::npos,
        "no byte that acts on a terminal stays");
  check(onlyColorSequences(ansi), "an ANSI text keeps colour sequences only");
  // An ANSI text may end with a reset of its own kept colours.
  constexpr std::string_view kReset = "\x1b[0m";
  std::string_view fromText = ansi;
  if (!isSubsequence(fromText, text) && fromText.ends_with(kReset))
    fromText.remove_suffix(kReset.size());
  check(isSubsequence(ascii, text) && isSubsequence(fromText, text), "what stays is from the text");
  const std::size_t last = ansi.rfind('\x1b');
  check(last == std::string::npos || ansi.compare(last, kReset.size(), kReset) == 0 ||
            ansi.compare(last, 3, "\x1b[m") == 0,
        "an ANSI text's last colour sequence is a reset");
  check(vox::cleanText(ascii, vox::EscapeRule::None) == ascii &&
            vox::cleanText(ansi, vox::EscapeRule::Colors) == ansi,
        "a cleaned text stays as it is");
  const std::string page = vox::pageText(text);
  check(page.find_first_of("<>\"'") == std::string::npos && onlyReferences(page),
        "page text holds no markup character, only references");
  bool control = false;
  for (unsigned char c : page) control = control || c < 0x20 || c == 0x7f;
  check(!control, "page text holds no control character");
  if (text.find_first_of(kActing) == std::string_view::npos &&
      text.find('\x1b') == std::string_view::npos)
    check(ascii == text && ansi == text, "a harmless text is unchanged");
  return 0;
}
