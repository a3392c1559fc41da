// Replacing files on a Windows host: the hidden file beside the old one,
// put in its place whole or not at all, the old file's attributes kept,
// and file identity through every name of a file.
#include <gtest/gtest.h>
#include <windows.h>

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
  // An output by any of those names is refused, and the file stays.
  const KeptFile kept[] = {{id, "SURVEY.ANS is the run's answer file"}};
  for (const char* name : {"survey.ans", ".\\SURVEY.ANS", "WC\\..\\SURVEY.ANS"}) {
    EXPECT_EQ(voxtest::failureCode([&] { replaceFile(name, "report", {kept}); }), 55) << name;
    EXPECT_EQ(contents("SURVEY.ANS"), "answers") << name;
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
