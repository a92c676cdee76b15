/*
 * Registers a function with the SQL layer that lists the platform's active call levels anew at
 * each call, as "routine (file)" with a line.
 */
#include "app/shell/call_stack_source.hpp"

#include "platform/error/call_levels.hpp"
#include "source/sql/utilities.hpp"

namespace vorel::app {

void installCallStackSource() {
  sql::setCallStackProvider([] {
    std::vector<sql::CallLevel> levels;
    for (const platform::CallLevelInfo& level : platform::activeCallLevels())
      levels.push_back({level.routine + " (" + level.file + ")", static_cast<int>(level.line)});
    return levels;
  });
}

}  // namespace vorel::app
