#pragma once
// An interrupt, a termination or a hang-up while a run writes record after
// record: the run must not stop inside a record, nor without saying where it
// stopped. While a StopSignals lives, the first of these signals is only
// noted; the run finishes or rolls back the record in flight, writes its
// logs and then ends the program by that signal (endBySignal). A second
// signal acts as it would have without the run, so a run that hangs can
// still be ended. A signal the program was told to ignore stays ignored.

#include <signal.h>

namespace vorel::app {

class StopSignals {
 public:
  StopSignals();
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  // The signal noted; 0 while none came.
  int caught() const;
  // Puts the program's own handlers back and delivers the noted signal to
  // the program again; returns only when it did not end the program (an
  // ignored or handled signal).
  void endBySignal();

  // "SIGTERM", "SIGINT", "SIGHUP"; the number otherwise.
  static const char* name(int signal);
};

}  // namespace vorel::app
