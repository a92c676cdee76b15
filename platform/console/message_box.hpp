#pragma once
// A modal message box with option buttons, centred on the screen: message
// lines in a single frame, the options on a row below them. Enter, Space or
// the delay running out choose the highlighted option; Left/Right and
// Shift-Tab/Tab move it (and stop the delay); an option's first letter
// chooses it; Escape gives 0. The screen under the box, the cursor and any
// held output are given back as they were.

#include <string>
#include <string_view>
#include <vector>

#include "platform/console/colour.hpp"

namespace vorel::platform::console {

// A message cut into box lines: at every ";", and each line longer than
// `width` after its last blank or tab at or before `width` (at `width` when it
// has none), the first part right-trimmed.
std::vector<std::string> messageLines(std::string_view text, std::size_t width = 58);

// Lines are shown as given (callers wrap them); an empty option list shows
// "Ok". `delaySeconds` 0 waits for ever. Returns the 1-based option, 0 on Escape.
int messageBox(const std::vector<std::string>& lines, const std::vector<std::string>& options, const Colour& normal,
               const Colour& highlight, double delaySeconds = 0);

}  // namespace vorel::platform::console
