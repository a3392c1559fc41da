// Settings and the configuration file VOXTALLY.CFG.
//
// The file is 21 text lines: the three default directories, the four
// default extensions, then for each report element its colour code line and
// its colour number line. Saving replaces the file whole or not at all
// (files/replace_file.h); a file that could not be loaded is first kept as
// VOXTALLY.BAK. Nothing here asks or shows anything: the setup menu
// (menus/setup_menu.h) asks whether to save, and says what was done.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "files/text_file.h"
#include "settings/color_scheme.h"

namespace vox {

class TextReader;

/// What the user sets up once and every run uses. A new record is empty;
/// it is filled by loadSettings or, with the defaults, by resetSettings.
struct Settings {
  std::string answerDir;  ///< default directory of answer files; empty: current
  std::string listDir;    ///< default directory of question lists
  std::string outputDir;  ///< default directory of reports
  std::string answerExt;  ///< default extension of answer files
  std::string listExt;    ///< default extension of question lists
  std::string ansiExt;    ///< default extension of ANSI reports
  std::string asciiExt;   ///< default extension of ASCII reports
  ColorScheme colors;     ///< colours of ANSI reports
};

/// The configuration file's name, in the current directory.
constexpr const char* kConfigName = "VOXTALLY.CFG";

/// Where a save keeps a VOXTALLY.CFG that could not be loaded, beside it.
constexpr const char* kBackupName = "VOXTALLY.BAK";

/// The line, for the screen and standard error, that says a VOXTALLY.CFG
/// that could not be loaded has been kept.
inline constexpr std::string_view kBackupMessage =
    "The VOXTALLY.CFG that could not be loaded is kept as VOXTALLY.BAK.";

/// A save after VOXTALLY.CFG could not be loaded: the file there, if any,
/// is kept as VOXTALLY.BAK before it is replaced.
struct DamagedConfig {
  /// Told the line that names VOXTALLY.BAK once the old bytes are there
  /// (for standard error; the screen gets it after "done!").
  std::function<void(std::string_view)> tell;
};

/// What line `line` (1 to 21) of VOXTALLY.CFG holds, for messages: "the
/// colour number of the question".
std::string lineMeaning(int line);

/// The default settings, with the default colours.
Settings defaultSettings();

/// Replace every field of `settings` with its default.
void resetSettings(Settings& settings);

/// Read the 21 values from an open reader, at the steps ConfigLines and
/// ConfigColors; fails (InputPastEnd, Overflow) when the file ends early or
/// a number is too large, with a reason that names the line and what it
/// holds. A colour number that is no colour 0 to 31 is damage that the
/// colours menu mends: the element takes its default colour number (its
/// code stays as read), and `warnings`, when given, gets a line that says
/// which line held what.
void readSettings(TextReader& reader, Settings& settings,
                  std::vector<std::string>* warnings = nullptr);

/// Load VOXTALLY.CFG from the current directory into `settings`: open at
/// the step ConfigOpen, read and close at the ConfigRead steps. After a failure the file is
/// already closed (the reader closes as the failure leaves it). Returns the
/// identity of the file read, which a run's outputs may not write over.
/// With `lfAloneLine`, tells where a file of CR line ends holds its first LF
/// alone among the lines read (TextReader::lfAloneLine), after a failure too.
/// A failure of the file's content carries its host path in its reason;
/// `warnings`: as for readSettings.
FileId loadSettings(Settings& settings, std::uint64_t* lfAloneLine = nullptr,
                    std::vector<std::string>* warnings = nullptr);

/// A text as the file can hold it, so that it reads back the same: without
/// NUL and 1A bytes, without a CR that would end the line (one right after a
/// LF stays), and without LF bytes at its end, which would keep the line end
/// from ending the line. The file's first line (`firstLine`) holds no LF at
/// all, and so no CR either: a LF there would make the file one of LF line
/// ends. Texts read from a file or typed at a prompt hold such bytes only in
/// odd cases (a line cut at its limit, NUL bytes before its CR, control
/// bytes piped in).
std::string savedText(std::string_view text, bool firstLine = false);

/// The 21 lines of the file for `settings`, without line ends.
std::vector<std::string> settingsLines(const Settings& settings);

/// Write VOXTALLY.CFG (the steps SaveOpen to SaveClose) without losing the
/// old file when anything fails. With `damaged`, a file that is there is
/// first kept as VOXTALLY.BAK (SaveBackup): true when it was.
bool writeSettingsFile(const Settings& settings, const DamagedConfig* damaged = nullptr);

}  // namespace vox
