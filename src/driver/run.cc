#include "driver/run.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/failure.h"
#include "base/location.h"
#include "base/palette.h"
#include "console/console.h"
#include "driver/diagnostics.h"
#include "driver/failure_handler.h"
#include "driver/file_entry.h"
#include "files/text_file.h"
#include "menus/setup_menu.h"
#include "report/chart.h"
#include "report/csv.h"
#include "report/html.h"
#include "report/report.h"

namespace vox {

void showBanner(Console& console) {
  console.clearScreen();
  console.setColor(LightCyan);
  console.writeLine(
      "\xC5\xC5\xC5\xC5\xC5\xC5\xC5\xC5\xC5\xC5\xC5\xC5\xC5\xC5\xC5\xC5\xC5\xC5"
      "\xC5\xC5\xC5\xC5\xC5\xC5\xC5\xC5\xC5\xC5\xC5\xC5\xC5\xC5\xC5\xC5\xC5\xC5");
  console.writeLine("\xC5         VOXTALLY v. 2.0          \xC5");
  console.writeLine("\xC5   Compiles statistics based on   \xC5");
  console.writeLine("\xC5 Wildcat v. 2 or 3 Questionnaires \xC5");
  console.writeLine(
      "\xC5\xC5\xC5\xC5\xC5\xC5\xC5\xC5\xC5\xC5\xC5\xC5\xC5\xC5\xC5\xC5\xC5\xC5"
      "\xC5\xC5\xC5\xC5\xC5\xC5\xC5\xC5\xC5\xC5\xC5\xC5\xC5\xC5\xC5\xC5\xC5\xC5");
}

void showUsage(Console& console) {
  console.writeLine("");
  for (std::string_view line : usageLines()) console.writeLine(line);
  console.writeLine("");
  console.setColor(Yellow);
}

namespace {

/// The warning for an input file of CR line ends that holds LF alone from
/// line `line` on (none when it is 0).
void warnLfAlone(std::string_view name, std::uint64_t line) {
  if (line == 0) return;
  diagnostics().warning(std::string(name) + " has LF alone from line " + std::to_string(line) +
                        " on, not read as line ends: its first line ends in CR"
                        " (unix2dos converts it)");
}

/// The warning for an input file whose end mark cut off text.
void warnEndMark(std::string_view name, const std::optional<EndMark>& mark) {
  if (!mark || !mark->text) return;
  diagnostics().warning(std::string(name) + " ends at a Ctrl-Z (end mark) at byte offset " +
                        std::to_string(mark->offset) + ": the " + std::to_string(mark->after) +
                        " bytes after it were not read (tr -d '\\032' removes end marks)");
}

/// One warning for each colour code of `colors` that holds more than
/// colour sequences, naming its line of VOXTALLY.CFG: a report, chart or
/// page takes only its colour sequences (lineCode).
void warnColorCodes(const ColorScheme& colors) {
  for (int e = 1; e <= static_cast<int>(colors.elements.size()); ++e) {
    const auto element = static_cast<ReportElement>(e);
    if (lineCode(colors, element) == colors[element].colorCode) continue;
    const int line = 6 + 2 * e;
    diagnostics().warning(std::string(kConfigName) + " line " + std::to_string(line) + ", " +
                          lineMeaning(line) +
                          ", holds more than colour sequences (ESC [ digits and ; then m):"
                          " only those are written");
  }
}

/// The warning for the answer file's lines that look like answers and were
/// not counted.
void warnUncounted(std::string_view name, const Uncounted& uncounted) {
  if (uncounted.lines == 0) return;
  const std::string first =
      "line " + std::to_string(uncounted.firstLine) + ", because " + uncounted.firstReason;
  diagnostics().warning(std::string(name) + ": " +
                        (uncounted.lines == 1
                             ? "1 line shaped like an answer was not counted: " + first
                             : std::to_string(uncounted.lines) +
                                   " lines shaped like answers were not counted; the first is " +
                                   first));
}

/// Why the run's file `name`, its `role`, is refused as an output: "SURVEY.ANS
/// is the run's answer file: an output never replaces an input".
std::string keptReason(std::string_view name, std::string_view role, bool input) {
  return std::string(name) + " is the run's " + std::string(role) +
         (input ? ": an output never replaces an input" : ": an output never replaces another");
}

/// The console line of an extra output: "Now outputting NAME... ".
void extraOutputLine(Console& console, std::string_view name) {
  console.setColor(White);
  console.write("Now outputting ");
  console.setColor(Yellow);
  console.write(name);
  console.write("... ");
}

/// Steps 4 to 17 of the run, from the settings to the closing routine.
[[noreturn]] void runSequence(Program& p) {
  Console& console = p.console;
  std::uint64_t settingsLfAlone = 0;
  std::vector<std::string> settingsWarnings;
  auto warnSettings = [&] {
    warnLfAlone(kConfigName, settingsLfAlone);  // it may tell why the file was refused
    for (const std::string& warning : settingsWarnings) diagnostics().warning(warning);
  };
  try {
    p.settingsFile = loadSettings(p.settings, &settingsLfAlone, &settingsWarnings);
  } catch (const Failure&) {
    warnSettings();
    throw;
  }
  warnSettings();
  console.setColor(White);
  StepScope step(Step::SetupTest);
  if (p.tail == "S") endAfterSetup(console, runSetup(console, p.settings, nullptr, warningNotes()));
  step.next(Step::Usage);
  showUsage(console);
  // What the sysop should know before typing a name.
  showWarnings(console);
  console.setColor(Yellow);
  step.next(Step::NameEntry);
  enterJobFiles(console, p.jobs, p.settings);

  step.next(Step::Working);
  console.setColor(LightRed);
  console.writeLine("");
  console.writeLine("Working...");
  console.setColor(White);
  console.write("Loading answer file ");
  console.setColor(Yellow);
  console.writeLine(p.jobs.answerFile);
  // The page says how many respondents answered each question.
  TextReader answers =
      readAnswerFile(p.jobs.answerFile, p.tally,
                     p.jobs.htmlFile ? RespondentCounts::PerQuestion : RespondentCounts::Total);
  warnLfAlone(p.jobs.answerFile, answers.lfAloneLine());
  warnEndMark(p.jobs.answerFile, answers.endMark());
  warnUncounted(p.jobs.answerFile, p.tally.uncounted);

  step.next(Step::ListMessage);
  console.setColor(White);
  console.write("Now loading question file ");
  console.setColor(Yellow);
  console.writeLine(p.jobs.listFile);
  TextReader questions = readQuestionList(p.jobs.listFile, p.list);
  warnLfAlone(p.jobs.listFile, questions.lfAloneLine());
  warnEndMark(p.jobs.listFile, questions.endMark());
  step.next(Step::AnswerClose);
  answers.close();
  // Nothing the run has read or written is written over by what follows,
  // under whatever name it is reached: neither input, the settings file,
  // nor an output made before. A refusal says which of them it is.
  std::vector<KeptFile> kept = {
      {answers.fileId(), keptReason(p.jobs.answerFile, "answer file", true)},
      {questions.fileId(), keptReason(p.jobs.listFile, "question list", true)},
      {p.settingsFile, keptReason("VOXTALLY.CFG", "settings file", true)},
  };

  step.next(Step::OutputLine);
  console.setColor(White);
  console.write("Done compiling results, now outputting ");
  console.setColor(Yellow);
  console.write(p.jobs.outputFile);
  console.write("... ");
  // The chart is in the scheme's colours also beside an ASCII report, whose
  // writing blanks them.
  const ColorScheme colors = p.settings.colors;
  if (p.jobs.outputKind == OutputKind::Ansi || p.jobs.chartFile || p.jobs.htmlFile)
    warnColorCodes(colors);
  const FileId report = writeReport(p.jobs.outputFile, p.jobs.outputKind, p.jobs.answerFile,
                                    p.tally, p.list, p.settings.colors, kept);
  kept.push_back({report, keptReason(p.jobs.outputFile, "report", false)});
  step.next(Step::Done);
  if (reportedQuestions(p.tally) == 0)
    diagnostics().warning(p.jobs.outputFile + " holds no question: no line of " +
                          p.jobs.answerFile + " fitted an answer form");
  console.writeLine("DONE.");
  if (p.jobs.chartFile) {
    step.next(Step::ChartLine);
    extraOutputLine(console, *p.jobs.chartFile);
    const FileId chart =
        writeChart(*p.jobs.chartFile, p.jobs.answerFile, p.tally, p.list, colors, kept);
    kept.push_back({chart, keptReason(*p.jobs.chartFile, "chart", false)});
    console.writeLine("DONE.");
  }
  if (p.jobs.csvFile) {
    step.next(Step::CsvLine);
    extraOutputLine(console, *p.jobs.csvFile);
    const FileId csv = writeCsv(*p.jobs.csvFile, p.tally, p.list, kept);
    kept.push_back({csv, keptReason(*p.jobs.csvFile, "CSV file", false)});
    console.writeLine("DONE.");
  }
  if (p.jobs.htmlFile) {
    step.next(Step::HtmlLine);
    extraOutputLine(console, *p.jobs.htmlFile);
    // The page's colours are the chart's: the scheme's, beside any report.
    writeHtml(*p.jobs.htmlFile, p.jobs.answerFile, p.tally, p.list, colors, kept);
    console.writeLine("DONE.");
  }
  runExit(console, kExitOk);
}

}  // namespace

int runProgram(Console& console, std::string_view rawTail, std::span<const OptionValue> options) {
  // The tally table is large; keep it off the stack.
  auto program = std::make_unique<Program>(console);
  try {
    StepScope step(Step::Banner);
    showBanner(console);
    // From here on every failure goes to the failure handler.
    try {
      step.next(Step::Tail);
      program->tail = normalizeTail(rawTail);
      program->jobs = parseCommandTail(program->tail);
      std::vector<std::string_view> alone;
      for (const LongOption& option : kLongOptions)
        if (option.use == OptionUse::Alone) alone.push_back(option.name);
      for (const std::string& warning : ignoredWords(rawTail, program->tail, program->jobs, alone))
        diagnostics().warning(warning);
      takeOutputOptions(options, program->jobs);
      runSequence(*program);
    } catch (const Failure& first) {
      int where = location();
      Failure failure = first;
      // The handler never returns: it ends in a ProgramStop. From the setup
      // menu it enters, a new failure (a failed save, say) can come; that one
      // goes to the handler in turn, with its own location.
      for (;;) {
        try {
          handleFailure(*program, where, failure);
        } catch (const Failure& again) {
          where = location();
          failure = again;
        }
      }
    }
  } catch (const ProgramStop& stop) {
    // A stop at a prompt: what the sysop has not yet been told.
    showWarnings(console);
    return stop.status;
  }
}

}  // namespace vox
