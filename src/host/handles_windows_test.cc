// What the Windows host makes of names: the identity of a DOS device and
// of a file that the host numbers not, and the form of a long path; and
// of its errors, the program's codes.
#include "host/handles_windows.h"

#include <gtest/gtest.h>

#include "host/errors.h"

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

TEST(WindowsNames, ALongPathIsGivenWholeInTheFormTakenAsItStands) {
  const std::wstring deep = L"\\board" + std::wstring(300, L'd');
  struct Case {
    std::wstring path, api;
  };
  const Case cases[] = {
      {L"C:\\WC\\SURVEY.ANS", L"C:\\WC\\SURVEY.ANS"},
      {L"C:" + deep + L"\\SURVEY.ANS", L"\\\\?\\C:" + deep + L"\\SURVEY.ANS"},
      // Made whole first: the host takes nothing away from the long form.
      {L"C:" + deep + L"\\WC\\..\\.\\x/SURVEY.ANS", L"\\\\?\\C:" + deep + L"\\x\\SURVEY.ANS"},
      {L"\\\\server\\share" + deep, L"\\\\?\\UNC\\server\\share" + deep},
      {L"\\\\?\\C:" + deep, L"\\\\?\\C:" + deep},
      {L"\\\\.\\NUL", L"\\\\.\\NUL"},
      {L"C:" + deep + L"\\nul.txt", L"C:" + deep + L"\\nul.txt"},
  };
  for (const Case& c : cases) EXPECT_EQ(apiPath(c.path), c.api) << utf8Of(c.path);
  // A relative path, by the current directory.
  const std::wstring relative = deep.substr(1) + L"\\SURVEY.ANS";
  EXPECT_EQ(apiPath(relative), L"\\\\?\\" + fullPathOf(relative));
}

TEST(WindowsErrors, TheCommonFailuresHaveTheCodesOfTheirLinuxCounterparts) {
  struct Case {
    DWORD error;
    FileStep step;
    ErrorCode code;
  };
  const Case cases[] = {
      {ERROR_FILE_NOT_FOUND, FileStep::OpenRead, ErrorCode::FileNotFound},
      {ERROR_PATH_NOT_FOUND, FileStep::OpenWrite, ErrorCode::PathNotFound},
      {ERROR_ACCESS_DENIED, FileStep::OpenWrite, ErrorCode::PathFileAccessError},
      // Another program holds the file against this use.
      {ERROR_SHARING_VIOLATION, FileStep::OpenRead, ErrorCode::PermissionDenied},
      {ERROR_LOCK_VIOLATION, FileStep::Read, ErrorCode::PermissionDenied},
      {ERROR_WRITE_PROTECT, FileStep::Write, ErrorCode::PermissionDenied},
      {ERROR_NOT_READY, FileStep::OpenRead, ErrorCode::DiskNotReady},
      {ERROR_DISK_FULL, FileStep::Write, ErrorCode::DiskFull},
      {ERROR_HANDLE_DISK_FULL, FileStep::Replace, ErrorCode::DiskFull},
      // A user's quota used up is a full disk, as EDQUOT on Linux.
      {1295, FileStep::Write, ErrorCode::DiskFull},
      {ERROR_CRC, FileStep::Read, ErrorCode::DeviceIoError},
  };
  for (const Case& c : cases) EXPECT_EQ(errorCodeFor(errnoOf(c.error), c.step), c.code) << c.error;
}

TEST(WindowsErrors, EveryErrorReadsInTheWordsOfTheOtherHosts) {
  // Whatever the C runtime calls them: a sharing violation reads as Linux's
  // EBUSY, and nothing the host can report reads "Unknown error".
  EXPECT_EQ(hostErrorText(errnoOf(ERROR_SHARING_VIOLATION)), "Device or resource busy");
  EXPECT_EQ(hostErrorText(errnoOf(ERROR_NOT_SUPPORTED)), "Operation not supported");
  EXPECT_EQ(hostErrorText(errnoOf(ERROR_CANT_RESOLVE_FILENAME)),
            "Too many levels of symbolic links");
  for (DWORD error = 1; error < 16000; ++error) {
    const std::string text = hostErrorText(errnoOf(error));
    EXPECT_EQ(text.find("nknown"), std::string::npos) << error << ": " << text;
  }
}

}  // namespace
}  // namespace vox
