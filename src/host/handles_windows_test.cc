// What the Windows host makes of names: the identity of a DOS device.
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

}  // namespace
}  // namespace vox
