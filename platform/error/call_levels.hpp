#pragma once
// The active call levels of the system's own routines: what the error log
// and the change log show as the call stack. A routine that is a level of
// its own (a run, a tool, a work-area method that talks to the server) holds
// a CallLevel for as long as it runs; the innermost level comes first.

#include <cstddef>
#include <string>
#include <vector>

#include "platform/error/error.hpp"

namespace vorel::platform {

struct CallLevelInfo {
  std::string routine;  // as the system names it: "EXPORTAR", "SR_WORKAREA:WRITEBUFFER"
  std::string file;     // the source file's name, without its folders
  unsigned line = 0;    // where the level began
};

class CallLevel {
 public:
  // `routine` must outlive the level: a text literal.
  explicit CallLevel(const char* routine, SourcePlace where = SourcePlace::current()) noexcept;
  ~CallLevel();
  CallLevel(const CallLevel&) = delete;
  CallLevel& operator=(const CallLevel&) = delete;

 private:
  bool kept_;
};

// The levels now active, the innermost first.
std::vector<CallLevelInfo> activeCallLevels();

}  // namespace vorel::platform
