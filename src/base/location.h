// Location numbers: every step of the program carries one, held while the
// step runs and handed to the failure handler with the error code.
//
// A step is held by a StepScope, made where the step begins; a function
// moves on through its own steps with next(). The steps are part of the
// call: when the function returns, its caller's step is in force again, so
// a helper's steps never outlast it, and code after a call fails under the
// caller's own step. A failure that leaves a scope leaves the number as it
// is, so that the failure handler gets the step where the failure happened.
//
// kSteps is the one table of steps: each with its number, how many numbers
// it takes (a step per file line takes one for each line) and the failure
// stage it belongs to. A stage spans from the first number of its steps to
// the last; classifyLocation reads the spans from the table, so moving a
// step moves its stage's span with it. Numbers of no step classify by the
// spans as well: a number between two reading steps is still reading.
#pragma once

#include <cstddef>

namespace vox {

/// Every step of the program, by its location number.
enum class Step : int {
  Banner = 1,           ///< the banner
  Tail = 3,             ///< taking the command tail
  SetupTest = 6,        ///< the setup request
  Usage = 7,            ///< the usage text
  NameEntry = 8,        ///< the three file names
  Working = 9,          ///< the "Working..." lines
  ListMessage = 11,     ///< the question list message
  AnswerClose = 13,     ///< closing the answer file
  OutputLine = 14,      ///< the "Done compiling" line
  Done = 16,            ///< "DONE."
  Exit = 17,            ///< the closing routine
  ChartLine = 18,       ///< the chart's "Now outputting" line and its "DONE."
  CsvLine = 19,         ///< the CSV file's "Now outputting" line and its "DONE."
  HtmlLine = 20,        ///< the web page's "Now outputting" line and its "DONE."
  ConfigOpen = 25,      ///< opening VOXTALLY.CFG
  ConfigLines = 26,     ///< its seven text lines, at 26 to 32
  ConfigColors = 35,    ///< its colour lines
  ConfigClose = 36,     ///< closing it
  AnswerOpen = 90,      ///< opening the answer file
  AnswerRead = 100,     ///< reading a line of it
  ListOpen = 172,       ///< opening the question list
  ListRead = 180,       ///< reading a line of it
  ListClose = 182,      ///< closing it
  ReportOpen = 190,     ///< creating the report file
  ReportWrite = 200,    ///< writing a line of it
  ReportClose = 250,    ///< closing it
  ChartOpen = 260,      ///< creating the bar-chart file
  ChartWrite = 261,     ///< writing it
  ChartClose = 262,     ///< closing it
  CsvOpen = 270,        ///< creating the CSV file
  CsvWrite = 271,       ///< writing it
  CsvClose = 272,       ///< closing it
  HtmlOpen = 280,       ///< creating the web page
  HtmlWrite = 281,      ///< writing it
  HtmlClose = 282,      ///< closing it
  SetupDraw = 300,      ///< drawing the setup menu
  SetupChoice = 301,    ///< its choice prompt
  SetupItem = 302,      ///< an item's dialogue
  SaveOpen = 421,       ///< creating the new VOXTALLY.CFG
  SaveLines = 422,      ///< its seven text lines, at 422 to 428
  SaveBackup = 429,     ///< keeping a VOXTALLY.CFG that could not be loaded as VOXTALLY.BAK
  SaveColors = 431,     ///< its colour lines
  SaveClose = 432,      ///< closing it and putting it in place
  ColorsPreview = 500,  ///< drawing the colours menu's preview
  ColorsChoice = 501,   ///< its element prompt
  ColorsSelect = 502,   ///< the colour selection
};

/// Where a failure happened, decided by its location number alone.
enum class FailureStage {
  ConfigOpen,   ///< opening VOXTALLY.CFG
  ConfigRead,   ///< reading or closing it
  AnswerOpen,   ///< opening the answer file
  ListOpen,     ///< opening the question list
  ReportWrite,  ///< creating, writing or closing the report
  ChartWrite,   ///< creating, writing or closing the bar chart
  CsvWrite,     ///< creating, writing or closing the CSV file
  HtmlWrite,    ///< creating, writing or closing the web page
  ConfigWrite,  ///< saving VOXTALLY.CFG
  Other,        ///< any other step
};

/// The stages that classifyLocation tells apart; every other number is Other.
inline constexpr FailureStage kClassifiedStages[] = {
    FailureStage::ConfigOpen, FailureStage::ConfigRead,  FailureStage::AnswerOpen,
    FailureStage::ListOpen,   FailureStage::ReportWrite, FailureStage::ChartWrite,
    FailureStage::CsvWrite,   FailureStage::HtmlWrite,   FailureStage::ConfigWrite,
};

/// One row of the table of steps.
struct StepRow {
  Step step;           ///< the step and its first number
  int count;           ///< how many numbers it takes, from the first on
  FailureStage stage;  ///< the stage its failures belong to
};

/// Every step with the stage of its failures, in order of number.
inline constexpr StepRow kSteps[] = {
    {Step::Banner, 1, FailureStage::Other},
    {Step::Tail, 1, FailureStage::Other},
    {Step::SetupTest, 1, FailureStage::Other},
    {Step::Usage, 1, FailureStage::Other},
    {Step::NameEntry, 1, FailureStage::Other},
    {Step::Working, 1, FailureStage::Other},
    {Step::ListMessage, 1, FailureStage::Other},
    {Step::AnswerClose, 1, FailureStage::Other},
    {Step::OutputLine, 1, FailureStage::Other},
    {Step::Done, 1, FailureStage::Other},
    {Step::Exit, 1, FailureStage::Other},
    {Step::ChartLine, 1, FailureStage::Other},
    {Step::CsvLine, 1, FailureStage::Other},
    {Step::HtmlLine, 1, FailureStage::Other},
    {Step::ConfigOpen, 1, FailureStage::ConfigOpen},
    {Step::ConfigLines, 7, FailureStage::ConfigRead},
    {Step::ConfigColors, 1, FailureStage::ConfigRead},
    {Step::ConfigClose, 1, FailureStage::ConfigRead},
    {Step::AnswerOpen, 1, FailureStage::AnswerOpen},
    {Step::AnswerRead, 1, FailureStage::Other},
    {Step::ListOpen, 1, FailureStage::ListOpen},
    {Step::ListRead, 1, FailureStage::Other},
    {Step::ListClose, 1, FailureStage::Other},
    {Step::ReportOpen, 1, FailureStage::ReportWrite},
    {Step::ReportWrite, 1, FailureStage::ReportWrite},
    {Step::ReportClose, 1, FailureStage::ReportWrite},
    {Step::ChartOpen, 1, FailureStage::ChartWrite},
    {Step::ChartWrite, 1, FailureStage::ChartWrite},
    {Step::ChartClose, 1, FailureStage::ChartWrite},
    {Step::CsvOpen, 1, FailureStage::CsvWrite},
    {Step::CsvWrite, 1, FailureStage::CsvWrite},
    {Step::CsvClose, 1, FailureStage::CsvWrite},
    {Step::HtmlOpen, 1, FailureStage::HtmlWrite},
    {Step::HtmlWrite, 1, FailureStage::HtmlWrite},
    {Step::HtmlClose, 1, FailureStage::HtmlWrite},
    {Step::SetupDraw, 1, FailureStage::Other},
    {Step::SetupChoice, 1, FailureStage::Other},
    {Step::SetupItem, 1, FailureStage::Other},
    {Step::SaveOpen, 1, FailureStage::ConfigWrite},
    {Step::SaveLines, 7, FailureStage::ConfigWrite},
    {Step::SaveBackup, 1, FailureStage::ConfigWrite},
    {Step::SaveColors, 1, FailureStage::ConfigWrite},
    {Step::SaveClose, 1, FailureStage::ConfigWrite},
    {Step::ColorsPreview, 1, FailureStage::Other},
    {Step::ColorsChoice, 1, FailureStage::Other},
    {Step::ColorsSelect, 1, FailureStage::Other},
};

/// The location number of `step`.
constexpr int locationOf(Step step) { return static_cast<int>(step); }

/// The numbers a stage spans: from the first of its steps to the last.
struct StageSpan {
  int first;  ///< lowest number; above `last` when the stage has no step
  int last;   ///< highest number
};

/// The span of `stage` in kSteps.
constexpr StageSpan stageSpan(FailureStage stage) {
  StageSpan span{1 << 30, -(1 << 30)};
  for (const StepRow& row : kSteps) {
    if (row.stage != stage) continue;
    int first = locationOf(row.step);
    int last = first + row.count - 1;
    if (first < span.first) span.first = first;
    if (last > span.last) span.last = last;
  }
  return span;
}

/// The stage of a location number: the stage whose span holds it, or Other.
FailureStage classifyLocation(int location);

/// The current location number: the step being carried out, read by the
/// failure handler; after a failure, the step that failed. One value for
/// the whole program.
int location();

/// The step being carried out, for as long as the scope lives (see above).
class StepScope {
 public:
  /// Begin `step`; `line` counts from 0 through the numbers of a step that
  /// takes one per line.
  explicit StepScope(Step step, int line = 0);
  StepScope(const StepScope&) = delete;
  StepScope& operator=(const StepScope&) = delete;
  /// The caller's step again, unless a failure (any exception) is leaving.
  ~StepScope();
  /// Move on to the function's next step, `step` (with `line` as above).
  void next(Step step, int line = 0);

 private:
  int outer_;       ///< the location number before the scope
  int exceptions_;  ///< exceptions in flight when it began
};

namespace location_checks {

/// True when the rows are in order of number and no two overlap.
constexpr bool rowsInOrder() {
  int next = 0;
  for (const StepRow& row : kSteps) {
    if (locationOf(row.step) < next || row.count < 1) return false;
    next = locationOf(row.step) + row.count;
  }
  return true;
}

/// True when every step lies in its own stage's span, or in none for Other,
/// so that the spans do not overlap either.
constexpr bool stepsInTheirSpans() {
  for (const StepRow& row : kSteps) {
    for (FailureStage stage : kClassifiedStages) {
      StageSpan span = stageSpan(stage);
      int first = locationOf(row.step);
      int last = first + row.count - 1;
      bool inside = first <= span.last && last >= span.first;
      if (inside != (row.stage == stage)) return false;
    }
  }
  return true;
}

static_assert(rowsInOrder(), "kSteps: rows out of order or overlapping");
static_assert(stepsInTheirSpans(), "kSteps: a step lies in another stage's span");

}  // namespace location_checks

}  // namespace vox
