// Writing one output file (report, chart, CSV, web page) as it is
// formatted, and collecting an output's lines for a test or a caller that
// wants the text whole.
//
// Every output replaces its file whole or not at all (FileReplacement):
// its formatter writes to the replacing file's writer, which takes blocks
// of kOutputBlock bytes and hands each to the file as it fills, so that a
// large output takes few system calls and no more memory than one block
// besides the table's texts. The run's step is the output's own creating, writing
// and closing step while each goes on, for the failure handler; the last
// block, short of a whole one, goes out as the file is closed.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "base/location.h"
#include "files/file_name.h"
#include "files/replace_file.h"

namespace vox {

/// The size of the blocks an output hands its file.
constexpr std::size_t kOutputBlock = 64 * 1024;

/// The steps of one output file.
struct OutputSteps {
  Step open;   ///< creating it
  Step write;  ///< writing it
  Step close;  ///< closing it (the replacement's commit)
};

/// Replace the file of DOS name `dosName` with what `format` writes to the
/// writer it is given, never over a file of `kept`; the new file.
template <class Format>
FileId writeOutputFile(std::string_view dosName, KeptFiles kept, OutputSteps steps,
                       Format&& format) {
  StepScope step(steps.open);
  FileReplacement file(hostPath(dosName), {.kept = kept});
  step.next(steps.write);
  TextWriter& writer = file.writer();
  writer.setBufferSize(kOutputBlock);
  format(writer);
  step.next(steps.close);
  return file.commit();
}

/// The lines that `format` hands to the sink it is given, each ended by
/// CR LF, as one text.
template <class Format>
std::string joinedLines(Format&& format) {
  std::string text;
  format([&](std::string_view line) {
    text += line;
    text += "\r\n";
  });
  return text;
}

}  // namespace vox
