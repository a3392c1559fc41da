#include "menus/setup_menu.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <initializer_list>
#include <string>
#include <utility>

namespace vox {
namespace {

/// Sets the drive variables for as long as it lives, every other drive unset.
class Drives {
 public:
  explicit Drives(std::initializer_list<std::pair<char, const char*>> drives) {
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
      for (std::string name : {std::string("VOXTALLY_DRIVE_") + letter,
                               std::string("VOXTALLY_DRIVE_") + char(letter - 'A' + 'a')})
        ::unsetenv(name.c_str());
    }
    for (auto [letter, dir] : drives)
      ::setenv((std::string("VOXTALLY_DRIVE_") + letter).c_str(), dir, 1);
  }
  ~Drives() {
    for (char letter = 'A'; letter <= 'Z'; ++letter)
      ::unsetenv((std::string("VOXTALLY_DRIVE_") + letter).c_str());
  }
};

// A directory typed as a host path: the DOS name the drives in force give
// it, or the drive to map.
TEST(DirectoryEntry, HostPathHint) {
  const struct {
    std::initializer_list<std::pair<char, const char*>> drives;
    const char* typed;
    const char* hint;
  } cases[] = {
      {{{'C', "/srv/bbs"}}, "/srv/bbs/OUT", "/srv/bbs/OUT is C:\\OUT\\ here: type C:\\OUT\\"},
      {{{'C', "/srv/bbs/"}}, "/srv/bbs/wc/", "/srv/bbs/wc is C:\\WC\\ here: type C:\\WC\\"},
      {{{'C', "/srv/bbs"}}, "/srv/bbs", "/srv/bbs is C:\\ here: type C:\\"},
      // The drive that maps most of the path.
      {{{'C', "/srv"}, {'D', "/srv/bbs"}},
       "/srv/bbs/OUT",
       "/srv/bbs/OUT is D:\\OUT\\ here: type D:\\OUT\\"},
      // No drive maps it: the first free one, for its parent.
      {{},
       "/srv/bbs/OUT",
       "/srv/bbs/OUT is on no drive: map one to its parent (VOXTALLY_DRIVE_C=/srv/bbs), then type "
       "C:\\OUT\\"},
      {{{'C', "/home"}},
       "/srv/bbs/OUT",
       "/srv/bbs/OUT is on no drive: map one to its parent (VOXTALLY_DRIVE_D=/srv/bbs), then type "
       "D:\\OUT\\"},
      // A part that no DOS name holds: a drive for the directory itself.
      {{{'C', "/srv"}},
       "/srv/outputs2024",
       "/srv/outputs2024 has no DOS name on drive C: map a drive to it "
       "(VOXTALLY_DRIVE_D=/srv/outputs2024), then type D:\\"},
      {{},
       "/srv/bbs/outputs2024",
       "/srv/bbs/outputs2024 is on no drive: map one to it "
       "(VOXTALLY_DRIVE_C=/srv/bbs/outputs2024), "
       "then type C:\\"},
      // A DOS path typed with "/".
      {{}, "C:/OUT", "DOS paths take \\ between directories: type C:\\OUT\\"},
  };
  for (const auto& c : cases) {
    Drives drives(c.drives);
    EXPECT_EQ(hostPathHint(c.typed), c.hint) << c.typed;
  }
}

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
