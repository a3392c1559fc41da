// Where a writer's output goes as it is formatted: into the file being
// written, or collected for a test. Nothing is gathered whole on the way,
// so that writing an output holds little more than the table's texts.
#pragma once

#include <functional>
#include <string_view>

namespace vox {

/// Takes the lines of an output in order, each without its line end.
using LineSink = std::function<void(std::string_view)>;

/// Takes the bytes of an output in order, piece by piece, line ends and all.
using TextSink = std::function<void(std::string_view)>;

}  // namespace vox
