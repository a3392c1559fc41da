#include "settings/setup_menu.h"

#include <gtest/gtest.h>

#include <string>

namespace vox {
namespace {

TEST(DirectoryEntry, TypedLineRules) {
  const struct {
    const char* before;
    const char* typed;
    const char* after;
  } cases[] = {
      {"C:\\WC\\", "", "C:\\WC\\"},      // an empty line keeps the directory
      {"C:\\WC\\", ".", ""},             // a leading "." makes it the current one
      {"C:\\WC\\", ".\\SUB", ""},        // whatever follows the "."
      {"", "C:\\BBS", "C:\\BBS\\"},      // a final "\" is added
      {"", "C:\\BBS\\", "C:\\BBS\\"},    // and not doubled
      {"C:\\WC\\", "\\", "\\"},          // the root alone
      {"", "SUB DIR", "SUB DIR\\"},      // the line as typed, spaces and all
      {"", "c:\\lower", "c:\\lower\\"},  // no case change here
  };
  for (const auto& c : cases) {
    std::string field = c.before;
    applyDirectoryEntry(field, c.typed);
    EXPECT_EQ(field, c.after) << '"' << c.typed << '"';
  }
}

}  // namespace
}  // namespace vox
