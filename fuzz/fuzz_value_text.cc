// Number texts: parseNumber on arbitrary bytes, and the print and picture
// forms of whatever it reads. A line before the first LF (when the input
// has one) is also tried as a picture.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/failure.h"
#include "base/value_text.h"
#include "fuzz_support.h"

using voxfuzz::check;
using voxfuzz::checkCode;

namespace {

/// The print form of a stored real must read back as a stored real.
void printFormReadsBack(float real) {
  std::string text = vox::numberText(real);
  check(text.size() >= 3 && (text[0] == ' ' || text[0] == '-') && text.back() == ' ',
        "numberText has its sign position and trailing space");
  double again = 0;
  check(!vox::scanNumber(text, &again), "numberText reads back with parseNumber");
  try {
    vox::storeReal(again);
  } catch (const vox::Failure&) {
    check(false, "numberText of a real stores back as a real");
  }
  check(std::signbit(again) == (text[0] == '-') || again == 0, "the sign survives");
}

/// The report's two pictures take any finite value.
void picturesTake(double value) {
  for (std::string_view picture : {"    ## ", "###.#% "}) {
    try {
      std::string out = vox::formatUsing(picture, value);
      check(out.size() >= picture.size(), "a filled picture is never shorter than the picture");
    } catch (const vox::Failure& f) {
      checkCode(f.code(), {}, "formatUsing with a report picture");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);

  double parsed = 0;
  int parseCode = 0;
  try {
    parsed = vox::parseNumber(text);
  } catch (const vox::Failure& f) {
    parseCode = f.code();
    checkCode(parseCode, {6, 13}, "parseNumber");
  }

  // The non-throwing form agrees with parseNumber.
  double scanned = -1;
  std::optional<vox::ErrorCode> scanError = vox::scanNumber(text, &scanned);
  check((scanError ? static_cast<int>(*scanError) : 0) == parseCode,
        "scanNumber fails exactly when parseNumber does");
  if (parseCode != 0) {
    check(scanned == -1, "a failed scan leaves the value alone");
  } else {
    check(std::isfinite(parsed), "parseNumber gives a finite value");
    check(scanned == parsed, "both readings give one value");
    picturesTake(parsed);
    try {
      vox::toWhole(parsed);
    } catch (const vox::Failure& f) {
      checkCode(f.code(), {6}, "toWhole");
    }
    try {
      printFormReadsBack(vox::storeReal(parsed));
    } catch (const vox::Failure& f) {
      checkCode(f.code(), {6}, "storeReal");
    }
    check(!vox::numberText(parsed).empty(), "numberText of a double");
  }

  // The first line as a picture, filled with the number the rest reads as.
  voxfuzz::Split split = voxfuzz::splitAt(text, '\n');
  if (split.found) {
    double value = 0;
    if (!vox::scanNumber(split.tail, &value)) {
      try {
        vox::formatUsing(split.head, value);
      } catch (const vox::Failure& f) {
        checkCode(f.code(), {5}, "formatUsing with a fuzzed picture");
      }
    }
  }
  return 0;
}
