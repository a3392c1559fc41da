// Whole runs of voxtally.exe on a Windows host, started as Task Scheduler
// and cmd start it: standard streams missing, NUL or a file, and names that
// Windows takes for its DOS devices.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/config_file.h"
#include "tests/support/examples.h"
#include "tests/support/lines.h"

namespace {

namespace fs = std::filesystem;

/// What standard input is for a run.
enum class Input {
  Missing,  ///< no handle at all (GetStdHandle gives NULL), as Task Scheduler starts a task
  Invalid,  ///< INVALID_HANDLE_VALUE
  Nul,      ///< the NUL device, as `<NUL`
  Empty,    ///< an empty file
};

/// What one run left behind.
struct RunResult {
  DWORD status = 0;
  std::string out, err;
};

/// Each test in a fresh directory holding the worked example's answer
/// file and question list and a VOXTALLY.CFG with no default directories.
class WindowsRun : public ::testing::Test {
 protected:
  void SetUp() override {
    wchar_t self[MAX_PATH];
    ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    program_ = fs::path(self).parent_path() / "voxtally.exe";
    dir_ = fs::temp_directory_path() / ("voxtally-run-" + std::to_string(::GetCurrentProcessId()) +
                                        "-" + std::to_string(::GetTickCount64()));
    fs::create_directories(dir_ / "board");
    write("SURVEY.ANS", voxtest::crlf(voxtest::kWorkedAnswers));
    write("SURVEY.LST", voxtest::crlf(voxtest::kWorkedList));
    write("VOXTALLY.CFG", voxtest::configFile(voxtest::configTexts("", "", "")));
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  void write(const std::string& name, const std::string& bytes) {
    std::ofstream(board() / name, std::ios::binary) << bytes;
  }
  static std::string contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  fs::path board() const { return dir_ / "board"; }
  /// Remove the directory `dir` ("\\?\..."), deeper than the C runtime reaches.
  static bool removeLong(const std::wstring& dir) {
    WIN32_FIND_DATAW found;
    HANDLE search = ::FindFirstFileW((dir + L"\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
      do {
        const std::wstring name = found.cFileName;
        if (name == L"." || name == L"..") continue;
        const std::wstring path = dir + L"\\" + name;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
          removeLong(path);
        else
          ::DeleteFileW(path.c_str());
      } while (::FindNextFileW(search, &found));
      ::FindClose(search);
    }
    return ::RemoveDirectoryW(dir.c_str()) != 0;
  }
  std::vector<std::string> names() const {
    std::vector<std::string> all;
    for (auto& entry : fs::directory_iterator(board()))
      all.push_back(entry.path().filename().string());
    std::sort(all.begin(), all.end());
    return all;
  }

  /// Run the program in the board's directory with the command tail
  /// `tail`; without `streams`, standard output and error are missing too.
  RunResult run(const std::wstring& tail, Input input, bool streams = true) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    auto create = [&](const fs::path& path, DWORD access, DWORD disposition) {
      return ::CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                           disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    };
    HANDLE in = nullptr;
    if (input == Input::Invalid) in = INVALID_HANDLE_VALUE;
    if (input == Input::Nul) in = create(L"NUL", GENERIC_READ, OPEN_EXISTING);
    if (input == Input::Empty) in = create(dir_ / "in", GENERIC_READ, CREATE_ALWAYS);
    HANDLE out = streams ? create(dir_ / "out", GENERIC_WRITE, CREATE_ALWAYS) : nullptr;
    HANDLE err = streams ? create(dir_ / "err", GENERIC_WRITE, CREATE_ALWAYS) : nullptr;
    STARTUPINFOW start{};
    start.cb = sizeof start;
    start.dwFlags = STARTF_USESTDHANDLES;
    start.hStdInput = in;
    start.hStdOutput = out;
    start.hStdError = err;
    std::wstring line = L"\"" + program_.wstring() + L"\" " + tail;
    PROCESS_INFORMATION process{};
    RunResult result;
    const BOOL started = ::CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                          board().c_str(), &start, &process);
    for (HANDLE h : {in, out, err})
      if (h != nullptr && h != INVALID_HANDLE_VALUE) ::CloseHandle(h);
    EXPECT_TRUE(started) << "CreateProcessW: " << ::GetLastError();
    if (!started) return result;
    // A run that waits for a console or a port never ends by itself.
    if (::WaitForSingleObject(process.hProcess, 60000) == WAIT_TIMEOUT) {
      ADD_FAILURE() << "the run did not end within a minute";
      ::TerminateProcess(process.hProcess, 99);
      ::WaitForSingleObject(process.hProcess, INFINITE);
    }
    ::GetExitCodeProcess(process.hProcess, &result.status);
    ::CloseHandle(process.hProcess);
    ::CloseHandle(process.hThread);
    if (streams) {
      result.out = contents(dir_ / "out");
      result.err = contents(dir_ / "err");
    }
    return result;
  }

 private:
  fs::path program_, dir_;
};

TEST_F(WindowsRun, StandardInputMissingNulOrAFileEndsPromptsAsOnLinux) {
  const Input inputs[] = {Input::Missing, Input::Invalid, Input::Nul, Input::Empty};
  for (Input input : inputs) {
    const std::string what = "input " + std::to_string(static_cast<int>(input));
    // Every name given: the report, status 0, with or without the other streams.
    for (bool streams : {true, false}) {
      fs::remove(board() / "SURVEY.TXT");
      RunResult r = run(L"A=SURVEY Q=SURVEY -=SURVEY", input, streams);
      EXPECT_EQ(r.status, 0u) << what << (streams ? "" : ", no output streams") << "\n" << r.err;
      EXPECT_TRUE(contents(board() / "SURVEY.TXT").starts_with("File: SURVEY.ANS")) << what;
    }
    // A name missing: its prompt ends the run, status 1, nothing written.
    fs::remove(board() / "SURVEY.TXT");
    const std::vector<std::string> before = names();
    RunResult r = run(L"A=SURVEY Q=SURVEY", input);
    EXPECT_EQ(r.status, 1u) << what;
    EXPECT_NE(r.err.find("standard input ended at the prompt"), std::string::npos) << what << r.err;
    EXPECT_EQ(names(), before) << what;
  }
}

TEST_F(WindowsRun, DosDeviceNamesAreDevicesNeverReadNorReplaced) {
  // An input that names a device is refused before it is opened: no run
  // waits for the console or a port.
  struct Refused {
    const wchar_t* tail;
    const char* device;
  };
  const Refused refused[] = {
      {L"A=CON Q=SURVEY -=R", "\\\\.\\CON"},     {L"A=con.ans Q=SURVEY -=R", "\\\\.\\CON"},
      {L"A=Aux Q=SURVEY -=R", "\\\\.\\AUX"},     {L"A=COM1 Q=SURVEY -=R", "\\\\.\\COM1"},
      {L"A=lpt9.x Q=SURVEY -=R", "\\\\.\\LPT9"}, {L"A=SURVEY Q=NUL -=R", "\\\\.\\NUL"},
      {L"A=SURVEY Q=prn -=R", "\\\\.\\PRN"},
  };
  const std::vector<std::string> before = names();
  for (const Refused& c : refused) {
    RunResult r = run(c.tail, Input::Empty);
    EXPECT_EQ(r.status, 1u) << c.device;
    EXPECT_NE(r.err.find(std::string("(") + c.device +
                         " is a device, not a file: an input is read from a file or a pipe)"),
              std::string::npos)
        << c.device << "\n"
        << r.err;
    EXPECT_EQ(names(), before) << c.device;
  }
  // An output to NUL is written to it, as one to /dev/null on Linux: no
  // file of that name, and no hidden file left beside it.
  for (const wchar_t* tail : {L"-=NUL", L"+=nul.scr", L"-=R --csv=Nul", L"-=R --html=NUL.HTM"}) {
    RunResult r = run(std::wstring(L"A=SURVEY Q=SURVEY ") + tail, Input::Empty);
    EXPECT_EQ(r.status, 0u) << r.err;
    EXPECT_EQ(r.err, "");
    std::vector<std::string> now = names();
    now.erase(std::remove(now.begin(), now.end(), "R.TXT"), now.end());
    EXPECT_EQ(now, before);
  }
}

TEST_F(WindowsRun, TwoOutputsToOneDeviceAreRefusedAsOneFileToTwoDevicesNot) {
  // As on Linux, where /dev/null twice is refused and /dev/null and
  // /dev/zero are taken.
  RunResult r = run(L"A=SURVEY Q=SURVEY -=NUL --csv=nul.x", Input::Empty);
  EXPECT_EQ(r.status, 1u);
  EXPECT_NE(r.err.find("(NUL.TXT is the run's report: an output never replaces another)"),
            std::string::npos)
      << r.err;
  // A second device is tried, whatever it answers (under wine, CON with
  // no console: a bad handle): never refused as the report.
  r = run(L"A=SURVEY Q=SURVEY -=NUL --csv=CON", Input::Empty);
  EXPECT_EQ(r.err.find("is the run's report"), std::string::npos) << r.err;
}

TEST_F(WindowsRun, AFolderDeeperThanMaxPathIsReadAndWrittenAndNamedInMessagesAsItIs) {
  fs::path deep = board();
  while (deep.wstring().size() <= MAX_PATH + 20) deep /= L"Board Answer Files Of The Night";
  fs::create_directories(deep);
  std::ofstream(deep / "SURVEY.ANS", std::ios::binary) << voxtest::crlf(voxtest::kWorkedAnswers);
  std::ofstream(deep / "SURVEY.LST", std::ios::binary) << voxtest::crlf(voxtest::kWorkedList);
  ::SetEnvironmentVariableW(L"VOXTALLY_DRIVE_D", deep.c_str());
  const std::wstring outputs = L"+=D:\\OUT --chart=D:\\OUT --csv=D:\\OUT --html=D:\\OUT";
  // Made, then replaced.
  for (int run = 0; run < 2; ++run) {
    RunResult r = this->run(L"A=D:\\SURVEY Q=D:\\SURVEY " + outputs, Input::Empty);
    EXPECT_EQ(r.status, 0u) << r.err;
    for (const char* name : {"OUT.SCR", "OUT.BUL", "OUT.CSV", "OUT.HTM"})
      EXPECT_FALSE(contents(deep / name).empty()) << name;
  }
  // Nothing else beside them (listed by the long form: the C runtime's
  // own listing stops at MAX_PATH).
  std::vector<std::wstring> listed;
  WIN32_FIND_DATAW found;
  HANDLE search = ::FindFirstFileW((L"\\\\?\\" + deep.wstring() + L"\\*").c_str(), &found);
  ASSERT_NE(search, INVALID_HANDLE_VALUE);
  do {
    const std::wstring_view name = found.cFileName;
    if (name != L"." && name != L"..") listed.push_back(std::wstring(name));
  } while (::FindNextFileW(search, &found));
  ::FindClose(search);
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(listed, (std::vector<std::wstring>{L"OUT.BUL", L"OUT.CSV", L"OUT.HTM", L"OUT.SCR",
                                               L"SURVEY.ANS", L"SURVEY.LST"}));
  // The input kept by its long name; a missing one named in the ordinary form.
  RunResult r = run(L"A=D:\\SURVEY Q=D:\\SURVEY -=D:\\survey.ans", Input::Empty);
  EXPECT_NE(r.err.find("is the run's answer file: an output never replaces an input"),
            std::string::npos)
      << r.err;
  r = run(L"A=D:\\NONE Q=D:\\SURVEY -=D:\\OUT", Input::Empty);
  ::SetEnvironmentVariableW(L"VOXTALLY_DRIVE_D", nullptr);
  EXPECT_EQ(r.status, 1u);
  const std::string shown = (deep / "NONE.ANS").string();
  EXPECT_NE(r.err.find("(" + shown + ": No such file or directory)"), std::string::npos)
      << shown << "\n"
      << r.err;
  EXPECT_EQ(contents(deep / "SURVEY.ANS"), voxtest::crlf(voxtest::kWorkedAnswers));
  EXPECT_TRUE(removeLong(L"\\\\?\\" + (board() / "Board Answer Files Of The Night").wstring()));
}

TEST_F(WindowsRun, AShortNameIsTheFileItStandsFor) {
  // The answer file in a folder with a long name, reached through it, and
  // an output named by the folder's 8.3 name: the same file, refused.
  const fs::path folder = board() / "Board Answer Files";
  fs::create_directory(folder);
  std::ofstream(folder / "SURVEY.ANS", std::ios::binary) << voxtest::crlf(voxtest::kWorkedAnswers);
  wchar_t shortPath[MAX_PATH];
  DWORD size = ::GetShortPathNameW(folder.c_str(), shortPath, MAX_PATH);
  if (size == 0 || size >= MAX_PATH || fs::path(shortPath).filename() == folder.filename())
    GTEST_SKIP() << "the volume makes no 8.3 names";
  ::SetEnvironmentVariableW(L"VOXTALLY_DRIVE_D", folder.c_str());
  ::SetEnvironmentVariableW(L"VOXTALLY_DRIVE_E", shortPath);
  RunResult r = run(L"A=D:\\SURVEY Q=SURVEY -=E:\\SURVEY.ANS", Input::Empty);
  ::SetEnvironmentVariableW(L"VOXTALLY_DRIVE_D", nullptr);
  ::SetEnvironmentVariableW(L"VOXTALLY_DRIVE_E", nullptr);
  EXPECT_EQ(r.status, 1u);
  EXPECT_NE(r.err.find("is the run's answer file: an output never replaces an input"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(contents(folder / "SURVEY.ANS"), voxtest::crlf(voxtest::kWorkedAnswers));
}

}  // namespace
