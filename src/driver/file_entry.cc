/*
 * Settles the names of a run's input and output files before any of them is used. Names already in
 * JobFiles from the command line are completed and echoed; missing or refused ones are asked for
 * until one passes. completeName does the checking without touching the console, completeFileName
 * adds the screen message, and the settling functions loop around it. An empty line at a name
 * prompt, or the end of standard input, leaves through ProgramStop, so callers get control back
 * only with the names settled.
 */
#include "driver/file_entry.h"

#include "base/failure.h"
#include "base/palette.h"
#include "console/console.h"
#include "driver/diagnostics.h"
#include "report/chart.h"
#include "report/csv.h"
#include "report/html.h"
#include "settings/settings.h"

namespace vox {

CompletedName completeName(std::string_view candidate, std::string_view defaultExt,
                           std::string_view defaultDir) {
  int dots = 0;
  int separators = 0;
  int run = 0;
  std::size_t runStart = 0;  // where the run being counted begins
  for (std::size_t i = 0; i < candidate.size(); ++i) {
    const char c = candidate[i];
    if (c == '.') {
      ++dots;
      // The increment at the end of the loop brings -1 to 0, so the separator itself is not
      // counted.
      run = -1;
    }
    if (c == '\\' || c == ':') {
      ++separators;
      run = -1;
    }
    if (run == -1) runStart = i + 1;
    // Stopping at the ninth character keeps the overrun: in QUESTIONS.LST the dot would otherwise
    // restart the count and hide it.
    if (++run > 8) break;
  }
  CompletedName result{std::string(candidate), false, {}};
  // A name with an overlong part is left as given. One with too many dots still gets the default
  // directory, and the error message shows it that way.
  if (run <= 8) {
    if (dots == 0) result.name += defaultExt;
    if (separators == 0) result.name.insert(0, defaultDir);
  }
  result.rejected = dots > 1 || run > 8;
  if (run > 8) {
    std::string_view part = candidate.substr(runStart);
    // Takes the whole overlong part, beyond the ninth character where the loop stopped, up to the
    // next separator or the end.
    part = part.substr(0, part.find_first_of(".\\:"));
    result.rule =
        std::string(part) + " is over 8 characters: a DOS name has at most 8 between \\, : and .";
  } else if (dots > 1) {
    // The dot count is complete here, because the loop breaks early only for an overlong part.
    result.rule =
        "A DOS name holds one dot, before its extension; this one holds " + std::to_string(dots);
  }
  return result;
}

CompletedName completeFileName(Console& console, std::string_view candidate,
                               std::string_view defaultExt, std::string_view defaultDir) {
  // Pressing Enter at a name prompt ends the run with a success status. The callers here ask when
  // the command line gave an empty name, so this can only be a typed line.
  if (candidate.empty()) throw ProgramStop{kExitOk, StopReason::EmptyName};
  CompletedName result = completeName(candidate, defaultExt, defaultDir);
  if (result.rejected) {
    console.setColor(LightMagenta);
    console.write("Error in Filename ");
    console.write(result.name);
    console.writeLine("!");
    console.writeLine(result.rule);
  }
  return result;
}

namespace {

/// The line typed at the prompt `prompt`. When standard input ends there,
/// standard error says at which prompt, and after which refused name
/// (`refused`, when not empty), since a script that gave every name sees
/// nothing else of why the run stopped.
std::string readAnswer(Console& console, std::string_view prompt, const CompletedName& refused) {
  try {
    return console.readLine("");
  } catch (const ProgramStop& stop) {
    // Other reasons for stopping pass through without a line on standard error.
    if (stop.reason == StopReason::InputEnded) {
      std::string line = "standard input ended at the prompt \"" + std::string(prompt) + "\"";
      if (refused.rejected)
        line += " after \"Error in Filename " + refused.name + "!\" (" + refused.rule + ")";
      diagnostics().failure(line);
    }
    // Rethrows the same ProgramStop, so its status and reason reach the caller unchanged.
    throw;
  }
}

/// The prompt lines above a typed name, then the typed line; `refused` is
/// the name refused just before, if any.
std::string askName(Console& console, std::string_view heading, std::string_view ext,
                    std::string_view dir, const CompletedName& refused) {
  console.setColor(LightGreen);
  console.writeLine(heading);
  console.write("Default extension: ");
  console.write(ext);
  console.write("  Default path: ");
  console.writeLine(dir);
  console.setColor(Yellow);
  return readAnswer(console, heading, refused);
}

/// The echo of a name that came from the command line.
void echoName(Console& console, std::string_view label, std::string_view name) {
  console.setColor(LightGreen);
  console.write(label);
  console.setColor(Yellow);
  console.writeLine(name);
}

/// Settle the answer file or the question list.
void settleName(Console& console, std::string& stored, std::string_view heading,
                std::string_view ext, std::string_view dir, std::string_view echoLabel) {
  // Lives outside the loop so the next prompt can name the refusal if input ends there.
  CompletedName refused;
  for (;;) {
    // Worked out anew on each pass: once a refused name is cleared, the next one is typed and is
    // not echoed.
    bool fromTail = !stored.empty();
    std::string candidate = fromTail ? stored : askName(console, heading, ext, dir, refused);
    CompletedName done = completeFileName(console, candidate, ext, dir);
    if (done.rejected) {
      refused = done;
      stored.clear();
      continue;
    }
    stored = done.name;
    if (fromTail) echoName(console, echoLabel, stored);
    return;
  }
}

/// Settle the name of an extra output that was asked for on the command
/// line: as the report's, it is asked for when empty or rejected, and
/// echoed when it came from the command line.
void settleExtraName(Console& console, std::optional<std::string>& stored, std::string_view heading,
                     std::string_view ext, std::string_view dir, std::string_view echoLabel) {
  // No value means the output was not asked for; an empty string means it was, but without a name.
  if (!stored) return;
  const bool fromTail = !stored->empty();
  std::string candidate = *stored;
  bool ask = !fromTail;
  CompletedName refused;
  for (;;) {
    if (ask) candidate = askName(console, heading, ext, dir, refused);
    CompletedName done = completeFileName(console, candidate, ext, dir);
    if (!done.rejected) {
      *stored = done.name;
      break;
    }
    refused = done;
    ask = true;
  }
  // Unlike settleName, this still echoes when a refused command-line name was replaced by a typed
  // one, since fromTail is fixed at the start.
  if (fromTail) echoName(console, echoLabel, *stored);
}

}  // namespace

void enterJobFiles(Console& console, JobFiles& jobs, const Settings& settings) {
  settleName(console, jobs.answerFile, "Answer Filename:", settings.answerExt, settings.answerDir,
             "Answer Filename: ");
  settleName(console, jobs.listFile, "Question Filename:", settings.listExt, settings.listDir,
             "Question Filename: ");

  // Both parts are needed. After a bare "-=" the kind is known but the name is empty, so the kind
  // is asked for again as well.
  const bool fromTail = !jobs.outputFile.empty() && jobs.outputKind != OutputKind::None;
  bool askKind = !fromTail;
  while (askKind) {
    console.setColor(LightGreen);
    console.write("Output to:  (A)NSI file or AS(C)II file? ");
    console.setColor(Yellow);
    std::string answer = readAnswer(console, "Output to:  (A)NSI file or AS(C)II file?", {});
    // Cleared on every try, so an answer that begins with neither letter, or an empty one, repeats
    // the question.
    jobs.outputKind = OutputKind::None;
    char first = answer.empty() ? '\0' : answer[0];
    if (first == 'A' || first == 'a') jobs.outputKind = OutputKind::Ansi;
    if (first == 'C' || first == 'c') jobs.outputKind = OutputKind::Ascii;
    askKind = jobs.outputKind == OutputKind::None;
  }
  // Chosen only now, because the default extension depends on the kind settled above.
  const std::string& ext =
      jobs.outputKind == OutputKind::Ascii ? settings.asciiExt : settings.ansiExt;
  std::string candidate = jobs.outputFile;
  bool ask = !fromTail;
  CompletedName refused;
  for (;;) {
    if (ask) candidate = askName(console, "Output Filename:", ext, settings.outputDir, refused);
    CompletedName done = completeFileName(console, candidate, ext, settings.outputDir);
    if (!done.rejected) {
      jobs.outputFile = done.name;
      break;
    }
    refused = done;
    jobs.outputFile.clear();
    ask = true;
  }
  if (fromTail) echoName(console, "Output Filename: ", jobs.outputFile);
  // The extra outputs share the report's default directory and differ only in extension.
  settleExtraName(console, jobs.chartFile, "Chart Filename:", kChartExtension, settings.outputDir,
                  "Chart Filename: ");
  settleExtraName(console, jobs.csvFile, "CSV Filename:", kCsvExtension, settings.outputDir,
                  "CSV Filename: ");
  settleExtraName(console, jobs.htmlFile, "HTML Filename:", kHtmlExtension, settings.outputDir,
                  "HTML Filename: ");
}

}  // namespace vox
