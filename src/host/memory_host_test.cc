// The file system in memory takes the host's own paths: on POSIX "/" and
// its names; on Windows drives, "\" or "/" between names.
#include "host/memory_host.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "host/current_directory.h"
#include "host/file_system.h"

namespace vox {
namespace {

/// A tree holding /board/A.ANS, with /board the current directory.
FileId setUpBoard() {
  memory_host::reset();
  memory_host::makeDirectories("/board");
  memory_host::putFile("/board/A.ANS", "answers");
  memory_host::setCurrent("/board");
  FileInfo info;
  EXPECT_EQ(describePath("/board/A.ANS", &info), 0);
  return info.id;
}

TEST(MemoryHost, PathsInTheHostsFormReachTheirFile) {
  struct Case {
    const char* path;
    int error;  ///< 0 when it names /board/A.ANS
  };
#ifdef _WIN32
  const Case cases[] = {
      {"C:\\board\\A.ANS", 0},      {"C:/board/A.ANS", 0},       {"c:\\board/A.ANS", 0},
      {"\\board\\A.ANS", 0},        {"/board/A.ANS", 0},         {"A.ANS", 0},
      {"..\\board\\A.ANS", 0},      {"C:\\..\\board\\A.ANS", 0}, {"C:board\\A.ANS", 0},
      {"D:\\board\\A.ANS", ENOENT},
  };
#else
  const Case cases[] = {
      {"/board/A.ANS", 0},        {"/board//./A.ANS", 0}, {"A.ANS", 0},
      {"/../board/A.ANS", 0},     {"../board/A.ANS", 0},  {"/board\\A.ANS", ENOENT},
      {"C:/board/A.ANS", ENOENT},
  };
#endif
  const FileId id = setUpBoard();
  for (const Case& c : cases) {
    FileInfo info;
    EXPECT_EQ(describePath(c.path, &info), c.error) << c.path;
    if (c.error == 0) {
      EXPECT_EQ(info.id, id) << c.path;
    }
  }
}

TEST(MemoryHost, MessagesNameTheTreesCurrentDirectory) {
  setUpBoard();
#ifdef _WIN32
  EXPECT_EQ(currentDirectory(), "C:\\board");
  EXPECT_EQ(absolutePath("A.ANS"), "C:\\board\\A.ANS");
  EXPECT_EQ(absolutePath("\\A.ANS"), "C:\\A.ANS");
  EXPECT_EQ(absolutePath("D:\\A.ANS"), "D:\\A.ANS");
  // A drive is there once a test makes it; ".." at its root stays there.
  memory_host::makeDirectories("D:\\data");
  memory_host::setCurrent("D:\\data\\..\\..");
  EXPECT_EQ(currentDirectory(), "D:\\");
#else
  EXPECT_EQ(currentDirectory(), "/board");
  EXPECT_EQ(absolutePath("A.ANS"), "/board/A.ANS");
  EXPECT_EQ(absolutePath("/A.ANS"), "/A.ANS");
  memory_host::setCurrent("/board/../..");
  EXPECT_EQ(currentDirectory(), "/");
#endif
  EXPECT_EQ(absolutePath(""), "");
}

}  // namespace
}  // namespace vox
