// What the Windows host makes of names: the identity of a DOS device and
// of a file that the host numbers not.
#include "host/handles_windows.h"

#include <gtest/gtest.h>

namespace vox {
namespace {

TEST(WindowsNames, ADeviceIsKnownByTheDeviceItsNameStandsFor) {
  const FileId nul = deviceIdentity(fullPathOf(L"NUL"));
  EXPECT_FALSE(nul.name.empty());
  EXPECT_EQ(nul.volume, 0u);
  EXPECT_EQ(nul.index, 0u);
  // Every name Windows takes for the one device, in any case and folder.
  EXPECT_EQ(deviceIdentity(fullPathOf(L"nul.txt")), nul);
  EXPECT_EQ(deviceIdentity(fullPathOf(L"C:\\BOARD\\Nul")), nul);
  // Other devices are others, known or not to this host.
  for (const wchar_t* other : {L"CON", L"COM1", L"LPT1", L"PRN", L"COM9"})
    EXPECT_NE(deviceIdentity(fullPathOf(other)), nul) << other;
  EXPECT_NE(deviceIdentity(fullPathOf(L"COM1")), deviceIdentity(fullPathOf(L"COM2")));
  // AUX is a link to COM1 where the host defines it so.
  wchar_t target[256];
  if (::QueryDosDeviceW(L"AUX", target, 256) != 0 &&
      std::wstring_view(target).ends_with(L"\\COM1")) {
    EXPECT_EQ(deviceIdentity(fullPathOf(L"aux")), deviceIdentity(fullPathOf(L"COM1")));
  }
}

TEST(WindowsNames, AFileIsNumberedOnlyByASerialAndAnIndexBothGiven) {
  struct Case {
    std::uint32_t serial;
    std::uint64_t index;
    bool numbered;
  };
  for (const Case& c : {Case{0x5A000000, 0x2DD, true}, Case{1, 1ull << 40, true},
                        Case{0, 0x2DD, false}, Case{0x5A000000, 0, false}, Case{0, 0, false}})
    EXPECT_EQ(isNumbered(c.serial, c.index), c.numbered) << c.serial << " " << c.index;
  // Else by its path, in the one case Windows compares names in.
  EXPECT_EQ(identityByPath(L"C:\\Board\\Survey.ans"), identityByPath(L"c:\\BOARD\\SURVEY.ANS"));
  EXPECT_EQ(identityByPath(L"\\\\server\\wc\\\u00e9t\u00e9.ans"),
            identityByPath(L"\\\\SERVER\\WC\\\u00c9T\u00c9.ANS"));
  EXPECT_NE(identityByPath(L"C:\\BOARD\\SURVEY.ANS"), identityByPath(L"D:\\BOARD\\SURVEY.ANS"));
}

}  // namespace
}  // namespace vox
