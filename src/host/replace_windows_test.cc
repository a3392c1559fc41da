// Replacing files on a Windows host: the hidden file beside the old one,
// put in its place whole or not at all, the old file's attributes kept,
// and file identity through every name of a file.
#include <gtest/gtest.h>
#include <windows.h>

// After <windows.h>, which they need.
#include <aclapi.h>
#include <sddl.h>
#include <winioctl.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/failure.h"
#include "files/replace_file.h"
#include "host/faults.h"
#include "host/file_system.h"
#include "tests/support/failure_code.h"

namespace vox {
namespace {

namespace fs = std::filesystem;

/// Each test in a fresh directory of its own, the current one.
class WindowsReplacing : public ::testing::Test {
 protected:
  void SetUp() override {
    before_ = fs::current_path();
    dir_ = fs::temp_directory_path() / ("voxtally-test-" + std::to_string(::GetCurrentProcessId()) +
                                        "-" + std::to_string(::GetTickCount64()));
    fs::create_directories(dir_);
    fs::current_path(dir_);
  }
  void TearDown() override {
    clearFaults();
    fs::current_path(before_);
    std::error_code ignored;
    for (auto& entry : fs::directory_iterator(dir_, ignored))
      ::SetFileAttributesW(entry.path().c_str(), FILE_ATTRIBUTE_NORMAL);
    fs::remove_all(dir_, ignored);
  }
  static void writeFile(const std::string& name, const std::string& bytes) {
    std::ofstream(name, std::ios::binary) << bytes;
  }
  static std::string contents(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static std::vector<std::string> names() {
    std::vector<std::string> all;
    for (auto& entry : fs::directory_iterator(".")) all.push_back(entry.path().filename().string());
    std::sort(all.begin(), all.end());
    return all;
  }
  /// The 8.3 name of `name`; `name` itself where the volume makes none.
  static std::string shortNameOf(const std::string& name) {
    wchar_t shortName[MAX_PATH];
    std::wstring wide = fs::path(name).wstring();
    DWORD size = ::GetShortPathNameW(wide.c_str(), shortName, MAX_PATH);
    if (size == 0 || size >= MAX_PATH) return name;
    return fs::path(shortName).string();
  }
  /// Make the directory `link` a junction (a mount point) to the directory `target`.
  static bool makeJunction(const wchar_t* link, const std::wstring& target) {
    if (!::CreateDirectoryW(link, nullptr)) return false;
    HANDLE dir = ::CreateFileW(link, GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                               FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (dir == INVALID_HANDLE_VALUE) return false;
    // The mount point's reparse data: its tag and size, then the target's
    // NT name and its printed name, each ended by a NUL.
    const std::wstring nt = L"\\??\\" + target;
    std::vector<WORD> data(8 + nt.size() + 1 + target.size() + 1);
    const auto bytes = [](std::size_t chars) { return static_cast<WORD>(chars * sizeof(wchar_t)); };
    data[0] = static_cast<WORD>(IO_REPARSE_TAG_MOUNT_POINT & 0xFFFF);
    data[1] = static_cast<WORD>(IO_REPARSE_TAG_MOUNT_POINT >> 16);
    data[2] = static_cast<WORD>(data.size() * 2 - 8);
    data[4] = 0;
    data[5] = bytes(nt.size());
    data[6] = bytes(nt.size() + 1);
    data[7] = bytes(target.size());
    std::copy(nt.begin(), nt.end(), data.begin() + 8);
    std::copy(target.begin(), target.end(), data.begin() + 8 + nt.size() + 1);
    DWORD returned = 0;
    const BOOL made =
        ::DeviceIoControl(dir, FSCTL_SET_REPARSE_POINT, data.data(),
                          static_cast<DWORD>(data.size() * 2), nullptr, 0, &returned, nullptr);
    ::CloseHandle(dir);
    return made != 0;
  }
  /// The DACL of `name` in SDDL.
  static std::wstring daclOf(const std::string& name) {
    PSECURITY_DESCRIPTOR security = nullptr;
    std::wstring path = fs::absolute(name).wstring();
    if (::GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                                nullptr, nullptr, nullptr, &security) != ERROR_SUCCESS)
      return L"?";
    LPWSTR text = nullptr;
    std::wstring sddl = L"?";
    if (::ConvertSecurityDescriptorToStringSecurityDescriptorW(
            security, SDDL_REVISION_1, DACL_SECURITY_INFORMATION, &text, nullptr)) {
      sddl = text;
      ::LocalFree(text);
    }
    ::LocalFree(security);
    return sddl;
  }
  static FileId idOf(const std::string& path) {
    FileInfo info;
    EXPECT_EQ(describePath(path, &info), 0) << path;
    return info.id;
  }

 private:
  fs::path before_, dir_;
};

TEST_F(WindowsReplacing, ANewFileAndAReplacedOneAreWholeWithNothingBeside) {
  replaceFile("NEW.TXT", "one\r\n");
  EXPECT_EQ(contents("NEW.TXT"), "one\r\n");
  // The old file's attributes stay with the name; the hidden file's do not.
  writeFile("OLD.TXT", "old\r\n\x1a");
  // (Those the file system keeps: wine keeps fewer than NTFS.)
  ASSERT_TRUE(::SetFileAttributesW(L"OLD.TXT", FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                                                   FILE_ATTRIBUTE_NOT_CONTENT_INDEXED));
  const DWORD old = ::GetFileAttributesW(L"OLD.TXT");
  const FileId before = idOf("OLD.TXT");
  replaceFile("OLD.TXT", std::string(70000, 'n') + "\r\n\x1a\r\n");
  // A new file has taken the name (not the old one written over in place).
  EXPECT_NE(idOf("OLD.TXT"), before);
  EXPECT_EQ(contents("OLD.TXT"), std::string(70000, 'n') + "\r\n\x1a\r\n");
  EXPECT_EQ(::GetFileAttributesW(L"OLD.TXT"), old);
  EXPECT_EQ(names(), (std::vector<std::string>{"NEW.TXT", "OLD.TXT"}));
}

TEST_F(WindowsReplacing, AFailedStepLeavesTheOldFileAndNothingElse) {
  struct Case {
    const char* what;
    HostFault fault;
    int code;
  };
  const Case cases[] = {
      {"a full disk at the first write", {HostCall::Write, 1, ENOSPC}, 61},
      {"an I/O error while syncing", {HostCall::Sync, 1, EIO}, 57},
      {"an I/O error at the close", {HostCall::Close, 1, EIO}, 57},
      {"the rename failed", {HostCall::Rename, 1, EIO}, 57},
  };
  for (const Case& c : cases) {
    writeFile("OUT.TXT", "old\r\n");
    planFault(c.fault);
    EXPECT_EQ(voxtest::failureCode([] { replaceFile("OUT.TXT", std::string(3000, 'n')); }), c.code)
        << c.what;
    clearFaults();
    EXPECT_EQ(contents("OUT.TXT"), "old\r\n") << c.what;
    EXPECT_EQ(names(), std::vector<std::string>{"OUT.TXT"}) << c.what;
  }
}

TEST_F(WindowsReplacing, ARefusedRenameRewritesTheOldFileInPlace) {
  // The new bytes are read back by the hidden file's name, its own handle
  // closed before the rename, and written over the old file.
  writeFile("OUT.TXT", "old\r\n");
  const FileId before = idOf("OUT.TXT");
  planFault({HostCall::Rename, 1, EACCES});
  replaceFile("OUT.TXT", std::string(70000, 'n'));
  EXPECT_EQ(contents("OUT.TXT"), std::string(70000, 'n'));
  EXPECT_EQ(idOf("OUT.TXT"), before);
  EXPECT_EQ(names(), std::vector<std::string>{"OUT.TXT"});
}

TEST_F(WindowsReplacing, AFileHeldByAnotherProgramIsReplacedAsItsSharingLets) {
  // A board that shows the report to a caller holds it open meanwhile.
  struct Case {
    const char* what;
    DWORD share;
    int code;     // 0: replaced
    bool sameId;  // written over in place
  };
  const Case cases[] = {
      {"shared for reading only", FILE_SHARE_READ, 70, true},
      {"shared for writing too, not for renaming", FILE_SHARE_READ | FILE_SHARE_WRITE, 0, true},
      {"shared for everything", FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, 0, false},
  };
  for (const Case& c : cases) {
    writeFile("OUT.TXT", "old\r\n");
    const FileId before = idOf("OUT.TXT");
    HANDLE held = ::CreateFileW(L"OUT.TXT", GENERIC_READ, c.share, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE) << c.what;
    EXPECT_EQ(voxtest::failureCode([] { replaceFile("OUT.TXT", "new\r\n"); }), c.code) << c.what;
    ::CloseHandle(held);
    EXPECT_EQ(contents("OUT.TXT"), c.code ? "old\r\n" : "new\r\n") << c.what;
    EXPECT_EQ(idOf("OUT.TXT") == before, c.sameId) << c.what;
    EXPECT_EQ(names(), std::vector<std::string>{"OUT.TXT"}) << c.what;
  }
}

TEST_F(WindowsReplacing, AFileIsKnownByEveryNameItHas) {
  writeFile("SURVEY.ANS", "answers");
  fs::create_directory("WC");
  const FileId id = idOf("SURVEY.ANS");
  EXPECT_NE(id, FileId{});
  for (const std::string& name :
       std::vector<std::string>{"survey.ans", ".\\SURVEY.ANS", "WC\\..\\Survey.Ans",
                                fs::absolute("SURVEY.ANS").string()})
    EXPECT_EQ(idOf(name), id) << name;
  if (::CreateHardLinkW(L"HARD.TXT", L"SURVEY.ANS", nullptr)) {
    EXPECT_EQ(idOf("HARD.TXT"), id);
  }
  EXPECT_NE(idOf("WC"), id);
  // The 8.3 name of a long-named file is that file, where the volume makes them.
  writeFile("Survey Answers.Board", "long");
  const std::string shortName = shortNameOf("Survey Answers.Board");
  EXPECT_EQ(idOf(shortName), idOf("Survey Answers.Board")) << shortName;
  // An output by any of those names is refused, and the file stays.
  const KeptFile kept[] = {{id, "SURVEY.ANS is the run's answer file"},
                           {idOf("Survey Answers.Board"), "the long-named file"}};
  for (const std::string& name :
       std::vector<std::string>{"survey.ans", ".\\SURVEY.ANS", "WC\\..\\SURVEY.ANS", shortName}) {
    EXPECT_EQ(voxtest::failureCode([&] { replaceFile(name, "report", {kept}); }), 55) << name;
    EXPECT_EQ(contents("SURVEY.ANS"), "answers") << name;
  }
  EXPECT_EQ(contents("Survey Answers.Board"), "long");
}

TEST_F(WindowsReplacing, WithoutFileNumbersAFileIsKnownByItsWholePath) {
  // As a share that reports a file index and serial of 0 has it.
  writeFile("SURVEY.ANS", "answers");
  writeFile("SURVEY.LST", "list");
  fs::create_directory("WC");
  planUnnumberedFiles();
  const FileId answers = idOf("SURVEY.ANS");
  EXPECT_NE(idOf("SURVEY.LST"), answers);
  for (const char* name : {"survey.ans", ".\\SURVEY.ANS", "WC\\..\\Survey.Ans"})
    EXPECT_EQ(idOf(name), answers) << name;
  const KeptFile input{answers, "SURVEY.ANS is the run's answer file"};
  EXPECT_EQ(voxtest::failureCode([&] { replaceFile("Survey.ans", "report", {{&input, 1}}); }), 55);
  EXPECT_EQ(contents("SURVEY.ANS"), "answers");
  // An output made is known by its own name, not the hidden one it was
  // written under, new or replaced: a second output of that name is refused.
  for (const char* made : {"NEW.TXT", "NEW.TXT"}) {
    const KeptFile output{replaceFile(made, "report", {{&input, 1}}), "the report"};
    EXPECT_EQ(output.id, idOf("new.txt"));
    EXPECT_EQ(voxtest::failureCode([&] {
                replaceFile(".\\new.txt", "chart", {{&output, 1}});
              }),
              55);
    EXPECT_EQ(contents("NEW.TXT"), "report");
  }
}

TEST_F(WindowsReplacing, AFileIsKnownThroughSymbolicLinksAndJunctions) {
  writeFile("SURVEY.ANS", "answers");
  fs::create_directory("WC");
  writeFile("WC\\SURVEY.LST", "list");
  const KeptFile kept[] = {{idOf("SURVEY.ANS"), "the answer file"},
                           {idOf("WC\\SURVEY.LST"), "the question list"}};
  struct Case {
    const char* what;
    bool made;
    const char* name;  // the kept file by the link
  };
  const Case cases[] = {
      {"a symbolic link to a file",
       ::CreateSymbolicLinkW(L"LINK.ANS", L"SURVEY.ANS",
                             SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE) != 0,
       "LINK.ANS"},
      {"a symbolic link to a directory",
       ::CreateSymbolicLinkW(
           L"DLINK", L"WC",
           SYMBOLIC_LINK_FLAG_DIRECTORY | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE) != 0,
       "DLINK\\SURVEY.LST"},
      {"a junction", makeJunction(L"JUNC", fs::absolute("WC").wstring()), "JUNC\\SURVEY.LST"},
  };
  std::string unmade;
  for (const Case& c : cases) {
    // Made, and a link indeed (wine 8 reports symbolic links made that
    // are not there, and makes no junctions).
    std::wstring link = fs::path(c.name).begin()->wstring();
    DWORD attributes = ::GetFileAttributesW(link.c_str());
    if (!c.made || attributes == INVALID_FILE_ATTRIBUTES ||
        !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
      unmade += std::string(unmade.empty() ? "" : ", ") + c.what;
      continue;
    }
    EXPECT_EQ(voxtest::failureCode([&] { replaceFile(c.name, "report", {kept}); }), 55) << c.what;
  }
  EXPECT_EQ(contents("SURVEY.ANS"), "answers");
  EXPECT_EQ(contents("WC\\SURVEY.LST"), "list");
  if (!unmade.empty()) GTEST_SKIP() << "this host did not make " << unmade;
}

TEST_F(WindowsReplacing, TheOldFilesOwnDaclGoesToTheNewOne) {
  writeFile("OUT.TXT", "old\r\n");
  // Everyone may read it, its owner's group may change it; nothing inherited.
  const wchar_t* own = L"D:P(A;;FA;;;SY)(A;;FA;;;BA)(A;;FR;;;WD)";
  PSECURITY_DESCRIPTOR wanted = nullptr;
  ASSERT_TRUE(::ConvertStringSecurityDescriptorToSecurityDescriptorW(own, SDDL_REVISION_1, &wanted,
                                                                     nullptr));
  BOOL present = FALSE, defaulted = FALSE;
  PACL dacl = nullptr;
  ASSERT_TRUE(::GetSecurityDescriptorDacl(wanted, &present, &dacl, &defaulted));
  std::wstring path = fs::absolute("OUT.TXT").wstring();
  ASSERT_EQ(::SetNamedSecurityInfoW(path.data(), SE_FILE_OBJECT,
                                    DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                                    nullptr, nullptr, dacl, nullptr),
            static_cast<DWORD>(ERROR_SUCCESS));
  ::LocalFree(wanted);
  const std::wstring before = daclOf("OUT.TXT");
  if (before.rfind(L"D:P", 0) != 0)
    GTEST_SKIP() << "this host keeps no DACL of a file's own (wine: the file's mode only)";
  replaceFile("OUT.TXT", "new\r\n");
  EXPECT_EQ(contents("OUT.TXT"), "new\r\n");
  EXPECT_EQ(daclOf("OUT.TXT"), before);
}

TEST_F(WindowsReplacing, DosDeviceNamesAreDevicesWhetherOrNotTheyAnswer) {
  // Devices as the host resolves names, none of them opened: wine has no
  // console to give and no LPT9, and opening COM1 is the port's own business.
  for (const char* name :
       {"CON", "con.txt", "NUL", "Aux.ANS", "COM1", "LPT9", "prn", "WC\\NUL.X"}) {
    FileInfo info;
    EXPECT_EQ(describePath(name, &info), 0) << name;
    EXPECT_EQ(info.kind, FileKind::Device) << name;
  }
  // Names that only look like them are names of files.
  for (const char* name : {"NULL", "COM10", "CONX.ANS", "LPT"}) {
    FileInfo info;
    EXPECT_EQ(describePath(name, &info), ENOENT) << name;
  }
}

TEST_F(WindowsReplacing, BytesGoAsTheyAreWithoutTheRuntimesTextMode) {
  // CR LF stays CR LF, a LF alone stays alone, a Ctrl-Z ends nothing.
  const std::string bytes =
      "a\r\nb\nc\x1a"
      "d\r\n";
  replaceFile("BYTES.TXT", bytes);
  EXPECT_EQ(contents("BYTES.TXT"), bytes);
  Descriptor file;
  ASSERT_EQ(openForReading("BYTES.TXT", &file), 0);
  char read[32];
  std::size_t got = 0;
  ASSERT_EQ(readSome(file.get(), read, sizeof read, &got), 0);
  EXPECT_EQ(std::string(read, got), bytes);
}

TEST_F(WindowsReplacing, NamesInUtf8ReachTheWideNames) {
  replaceFile("B\xc3\x84R.TXT", "x");  // BÄR.TXT
  EXPECT_TRUE(fs::exists(fs::path(L"B\u00c4R.TXT")));
  FileInfo info;
  EXPECT_EQ(describePath("B\xc3\x84R.TXT", &info), 0);
  EXPECT_TRUE(info.isRegular());
}

}  // namespace
}  // namespace vox
