#include "settings/settings.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <vector>

#include "base/failure.h"
#include "files/text_file.h"
#include "tests/support/attributes.h"
#include "tests/support/failure_code.h"
#include "tests/support/scratch_dir.h"

namespace vox {
namespace {

/// The 21 lines of the default file, each ended by CR LF.
std::string defaultFile() {
  std::string s;
  for (const std::string& line : settingsLines(defaultSettings())) s += line + "\r\n";
  return s;
}

/// Read `bytes` as a configuration file; the failure code, or 0.
int readBytes(const std::string& bytes, Settings& settings) {
  voxtest::TempDir dir;
  const std::string name = dir.put("VOXTALLY.CFG", bytes);
  return voxtest::failureCode([&] {
    TextReader reader = TextReader::openHost(name);
    readSettings(reader, settings);
  });
}

TEST(Settings, DefaultFileBytes) {
  std::string expected = "\r\n\r\n\r\n.ANS\r\n.LST\r\n.SCR\r\n.TXT\r\n";
  for (const char* c : {"1;33m\r\n 14 ", "1;37m\r\n 15 ", "1;32m\r\n 10 ", "1;37m\r\n 15 ",
                        "1;35m\r\n 13 ", "1;31m\r\n 12 ", "1;36m\r\n 11 "}) {
    expected += "\x1b[";
    expected += c;
    expected += "\r\n";
  }
  EXPECT_EQ(defaultFile(), expected);
}

TEST(Settings, ElementFourWithColourEight) {
  Settings settings = defaultSettings();
  assignColor(settings.colors, 4, 8);
  std::vector<std::string> lines = settingsLines(settings);
  EXPECT_EQ(lines[13], "\x1b[0;30m");
  EXPECT_EQ(lines[14], " 8 ");
}

TEST(Settings, ReadBackWhatWasWritten) {
  Settings written = defaultSettings();
  written.answerDir = "C:\\BBS\\ANS\\";
  written.outputDir = "D:\\OUT";
  assignColor(written.colors, 6, 1);
  std::string bytes;
  for (const std::string& line : settingsLines(written)) bytes += line + "\r\n";
  Settings read;
  ASSERT_EQ(readBytes(bytes, read), 0);
  EXPECT_EQ(settingsLines(read), settingsLines(written));
}

TEST(Settings, LoadEdgeCases) {
  std::string file = defaultFile();
  Settings s;
  // 25 lines: the first 21 are used.
  EXPECT_EQ(readBytes(file + "extra\r\nlines\r\n\r\nhere\r\n", s), 0);
  EXPECT_EQ(s.asciiExt, ".TXT");
  // Ctrl-Z ends the file: nothing after it is read.
  EXPECT_EQ(readBytes(file + "\x1a"
                             "more",
                      s),
            0);
  EXPECT_EQ(readBytes(file.substr(0, 20) + "\x1a" + file.substr(20), s), 62);
  // 20 lines: the last number is missing.
  EXPECT_EQ(readBytes(file.substr(0, file.size() - 6), s), 62);
  // LF line ends read as meant; after a first line ended by CR, LF alone
  // does not end a line: one long line, then the end of the file.
  std::string lf = file;
  for (std::size_t at; (at = lf.find("\r\n")) != std::string::npos;) lf.erase(at, 1);
  Settings fromLf;
  EXPECT_EQ(readBytes(lf, fromLf), 0);
  EXPECT_EQ(settingsLines(fromLf), settingsLines(defaultSettings()));
  EXPECT_EQ(readBytes("\r\n" + lf.substr(1), s), 62);
}

TEST(Settings, NumberLines) {
  std::string head = "C:\\BBS\\ANS\\\r\n\r\n\r\n.ANS\r\n.LST\r\n.SCR\r\n.TXT\r\n";
  Settings s;
  // An empty number line and a line of letters give 0; " 14 x" gives 14 and
  // the x is the next element's code line.
  std::string body =
      "\x1b[1;33m\r\n\r\n"
      "code2\r\nabc\r\n"
      "code3\r\n 14 x\r\n"
      " 9 \r\n"
      "code5\r\n 1 \r\n"
      "code6\r\n 2 \r\n"
      "code7\r\n 3 \r\n";
  ASSERT_EQ(readBytes(head + body, s), 0);
  EXPECT_EQ(s.answerDir, "C:\\BBS\\ANS\\");
  EXPECT_EQ(s.colors.elements[0].colorNumber, 0);
  EXPECT_EQ(s.colors.elements[1].colorNumber, 0);
  EXPECT_EQ(s.colors.elements[2].colorNumber, 14);
  EXPECT_EQ(s.colors.elements[3].colorCode, "x");
  EXPECT_EQ(s.colors.elements[3].colorNumber, 9);
  EXPECT_EQ(s.colors.elements[6].colorCode, "code7");
  // A number too large for a real fails.
  EXPECT_EQ(readBytes(head + "c\r\n 1E39 \r\n" + body, s), 6);
}

TEST(Settings, TextsEndingInLineFeedReadBack) {
  // "LF NUL CR" reads as a text ending in LF; saved as it is, its CR LF
  // would not end the line and the file would not load again.
  std::string file = defaultFile();
  Settings s;
  ASSERT_EQ(readBytes("\r\nC:\\BBS\n" + std::string(1, '\0') + file.substr(2), s), 0);
  EXPECT_EQ(s.listDir, "C:\\BBS\n");
  std::string saved;
  for (const std::string& line : settingsLines(s)) saved += line + "\r\n";
  Settings again;
  ASSERT_EQ(readBytes(saved, again), 0);
  EXPECT_EQ(again.listDir, "C:\\BBS");
  EXPECT_EQ(settingsLines(again), settingsLines(s));
  // A LF in the first line would make the file one of LF line ends: it is
  // left out there, and the CRs with it.
  Settings typed = defaultSettings();
  typed.answerDir = "C:\\B\nB\n\r\\";
  saved.clear();
  for (const std::string& line : settingsLines(typed)) saved += line + "\r\n";
  ASSERT_EQ(readBytes(saved, again), 0);
  EXPECT_EQ(again.answerDir, "C:\\BB\\");
  EXPECT_EQ(settingsLines(again), settingsLines(typed));
  // Bytes that would end the line or the file are left out; a CR right
  // after a LF reads back and stays, but not in the first line.
  const std::string odd(
      "A\rB\x1a"
      "C\0D\n\rE\n\n",
      12);
  EXPECT_EQ(savedText(odd), "ABCD\n\rE");
  EXPECT_EQ(savedText(odd, true), "ABCDE");
}

TEST(Settings, ResetReplacesEveryField) {
  Settings s;
  s.answerDir.push_back('X');
  s.asciiExt.clear();
  s.colors.elements[2].colorCode.append(4, 'j');
  resetSettings(s);
  EXPECT_EQ(settingsLines(s), settingsLines(defaultSettings()));
}

using InTempDir = voxtest::InScratchDir;

TEST_F(InTempDir, SaveReplacesTheFileWholeAndKeepsItsMode) {
  std::ofstream("VOXTALLY.CFG") << "old";
  std::filesystem::permissions("VOXTALLY.CFG", std::filesystem::perms(0640));
  writeSettingsFile(defaultSettings());
  std::ifstream in("VOXTALLY.CFG", std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(bytes, defaultFile());
  EXPECT_EQ(std::filesystem::status("VOXTALLY.CFG").permissions(), std::filesystem::perms(0640));
  // Nothing is left beside it.
  int entries = 0;
  for (auto& e : std::filesystem::directory_iterator(".")) entries += e.exists();
  EXPECT_EQ(entries, 1);
}

TEST_F(InTempDir, SaveFindsAFileOfAnotherCase) {
  std::ofstream("voxtally.cfg") << "old";
  writeSettingsFile(defaultSettings());
  EXPECT_TRUE(std::filesystem::exists("voxtally.cfg"));
  EXPECT_FALSE(std::filesystem::exists("VOXTALLY.CFG"));
}

/// The bytes of the file `name`.
std::string bytesOf(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

/// The names in the directory `dir`, sorted.
std::vector<std::string> namesIn(const std::string& dir) {
  std::vector<std::string> names;
  for (auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

TEST_F(InTempDir, SaveGoesThroughLinksToTheFileTheyName) {
  // VOXTALLY.CFG -> LINK.CFG -> shared/BOARD.CFG, relative links each.
  std::filesystem::create_directory("shared");
  std::ofstream("shared/BOARD.CFG") << "old";
  std::filesystem::permissions("shared/BOARD.CFG", std::filesystem::perms(0604));
  ASSERT_EQ(::symlink("shared/BOARD.CFG", "LINK.CFG"), 0);
  ASSERT_EQ(::symlink("LINK.CFG", "VOXTALLY.CFG"), 0);
  ASSERT_EQ(::link("shared/BOARD.CFG", "OLD.CFG"), 0);  // the old file, kept whole
  writeSettingsFile(defaultSettings());
  EXPECT_TRUE(std::filesystem::is_symlink("VOXTALLY.CFG"));
  EXPECT_TRUE(std::filesystem::is_symlink("LINK.CFG"));
  EXPECT_EQ(bytesOf("shared/BOARD.CFG"), defaultFile());
  EXPECT_EQ(std::filesystem::status("shared/BOARD.CFG").permissions(),
            std::filesystem::perms(0604));
  EXPECT_EQ(bytesOf("OLD.CFG"), "old");  // replaced, not rewritten
  EXPECT_EQ(namesIn("shared"), std::vector<std::string>{"BOARD.CFG"});
}

TEST_F(InTempDir, SaveThroughADanglingLinkMakesItsTarget) {
  ASSERT_EQ(::symlink("NEW.CFG", "VOXTALLY.CFG"), 0);
  writeSettingsFile(defaultSettings());
  EXPECT_TRUE(std::filesystem::is_symlink("VOXTALLY.CFG"));
  EXPECT_EQ(bytesOf("NEW.CFG"), defaultFile());
}

TEST_F(InTempDir, SaveLeavesWhatIsNoRegularFileAlone) {
  ASSERT_EQ(::mkfifo("PIPE", 0644), 0);
  ASSERT_EQ(::symlink("PIPE", "VOXTALLY.CFG"), 0);
  try {
    writeSettingsFile(defaultSettings());
    FAIL() << "saved over a pipe";
  } catch (const Failure& f) {
    EXPECT_EQ(f.code(), 75);
  }
  EXPECT_EQ(std::filesystem::status("PIPE").type(), std::filesystem::file_type::fifo);
  EXPECT_EQ(namesIn("."), (std::vector<std::string>{"PIPE", "VOXTALLY.CFG"}));
}

TEST_F(InTempDir, SaveKeepsTheOwnerAndGroup) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can give a file to another user";
  std::ofstream("VOXTALLY.CFG") << "old";
  ASSERT_EQ(::chown("VOXTALLY.CFG", 65534, 65534), 0);
  writeSettingsFile(defaultSettings());
  struct stat st;
  ASSERT_EQ(::stat("VOXTALLY.CFG", &st), 0);
  EXPECT_EQ(st.st_uid, 65534u);
  EXPECT_EQ(st.st_gid, 65534u);
  EXPECT_EQ(bytesOf("VOXTALLY.CFG"), defaultFile());
}

TEST_F(InTempDir, SaveKeepsTheAttributesAndTheACL) {
  // A second user's ACL entry, and the mask that keeps the group to reading.
  std::ofstream("VOXTALLY.CFG") << "old";
  if (!voxtest::giveAttributes("VOXTALLY.CFG", 65534))
    GTEST_SKIP() << "this file system keeps no user attributes or ACLs: " << std::strerror(errno);
  const std::string acl = voxtest::attribute("VOXTALLY.CFG", "system.posix_acl_access");
  struct stat before;
  ASSERT_EQ(::stat("VOXTALLY.CFG", &before), 0);
  writeSettingsFile(defaultSettings());
  EXPECT_EQ(bytesOf("VOXTALLY.CFG"), defaultFile());
  EXPECT_EQ(voxtest::attribute("VOXTALLY.CFG", "system.posix_acl_access"), acl);
  EXPECT_EQ(voxtest::attribute("VOXTALLY.CFG", "user.board"), "main");
  struct stat after;
  ASSERT_EQ(::stat("VOXTALLY.CFG", &after), 0);
  EXPECT_EQ(after.st_mode, before.st_mode);
  EXPECT_EQ(namesIn("."), std::vector<std::string>{"VOXTALLY.CFG"});
}

TEST_F(InTempDir, SaveLeavesHiddenLookingFilesAlone) {
  // Files named as a save's hidden file would be, however old, are a
  // user's (a backup among them): the save touches none of them.
  const char* names[] = {".VOXTALLY.CFG.aB3xZ9", ".VOXTALLY.CFG.backup", ".VOXTALLY.CFG.old"};
  for (const char* name : names) std::ofstream(name) << "x";
  const timespec anHourAgo[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
  for (const char* name : names) ASSERT_EQ(::utimensat(AT_FDCWD, name, anHourAgo, 0), 0);
  writeSettingsFile(defaultSettings());
  EXPECT_EQ(namesIn("."), (std::vector<std::string>{".VOXTALLY.CFG.aB3xZ9", ".VOXTALLY.CFG.backup",
                                                    ".VOXTALLY.CFG.old", "VOXTALLY.CFG"}));
}

}  // namespace
}  // namespace vox
