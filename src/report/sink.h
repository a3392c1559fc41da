// Where a writer's output goes as it is formatted: into the file being
// written, or collected for a test. Nothing is gathered whole on the way,
// so that writing an output holds little more than the table's texts.
#pragma once

#include <functional>
#include <string_view>

namespace vox {

/// Takes an output's text in order, a piece at a time. Each formatter says
/// what its pieces are: the report's, the chart's and the CSV file's are
/// lines without their line ends, the page's are bytes, line ends and all.
using OutputSink = std::function<void(std::string_view)>;

}  // namespace vox
