#pragma once
// The pace of a run's progress lines, set by the test instead of the clock:
// each time a row of the screen shows a new count, half the progress
// interval passes on the in-memory back end's clock. Every second count
// then gets its line.

#include <functional>
#include <string>

#include "app/shell/progress_lines.hpp"
#include "platform/console/console.hpp"

namespace vorel::test {

// For MemoryBackend::onPresent: `row` counts when it holds `marker` and its
// text has changed since it was last seen.
inline std::function<void(const platform::console::Screen&)> halfIntervalPerCount(
    platform::console::MemoryBackend& backend, int row, std::string marker) {
  return [&backend, row, marker = std::move(marker), seen = std::string()](const platform::console::Screen& s) mutable {
    const std::string text = s.rowText(row);
    if (text.find(marker) == std::string::npos || text == seen) return;
    seen = text;
    backend.elapsedMs += app::ProgressLines::kIntervalMs / 2;
  };
}

}  // namespace vorel::test
