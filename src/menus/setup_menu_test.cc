#include "menus/setup_menu.h"

#include <gtest/gtest.h>

#include <string>

namespace vox {
namespace {

TEST(DirectoryEntry, TypedLineRules) {
  const struct {
    const char* before;
    const char* typed;
    const char* after;
    bool taken;
  } cases[] = {
      {"C:\\WC\\", "", "C:\\WC\\", true},      // an empty line keeps the directory
      {"C:\\WC\\", ".", "", true},             // a leading "." makes it the current one
      {"C:\\WC\\", ".\\SUB", "", true},        // whatever follows the "."
      {"C:\\WC\\", "./srv", "", true},         // a "/" after it too
      {"", "C:\\BBS", "C:\\BBS\\", true},      // a final "\" is added
      {"", "C:\\BBS\\", "C:\\BBS\\", true},    // and not doubled
      {"C:\\WC\\", "\\", "\\", true},          // the root alone
      {"", "SUB DIR", "SUB DIR\\", true},      // the line as typed, spaces and all
      {"", "c:\\lower", "c:\\lower\\", true},  // no case change here
      // A host path: refused, the field kept.
      {"C:\\WC\\", "/srv/bbs/", "C:\\WC\\", false},
      {"", "C:\\A/B", "", false},
  };
  for (const auto& c : cases) {
    std::string field = c.before;
    EXPECT_EQ(applyDirectoryEntry(field, c.typed), c.taken) << '"' << c.typed << '"';
    EXPECT_EQ(field, c.after) << '"' << c.typed << '"';
  }
}

}  // namespace
}  // namespace vox
