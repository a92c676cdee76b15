#pragma once
// An interrupt, a termination or a hang-up while a run writes record after
// record: the run must not stop inside a record, nor without saying where it
// stopped. While a StopSignals lives, the first of these signals is only
// noted; the run finishes or rolls back the record in flight, writes its
// logs and then ends the program by that signal (endBySignal). A second
// signal within two seconds of the first is the same stop (a time limit or a
// service manager sends its termination twice at once); a later one acts as
// it would have without the run, so a run that hangs can still be ended,
// and leaves the run's duration file first. A signal the program was told
// to ignore stays ignored.

#include <signal.h>

#include <string>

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

  // What the duration file says when a later signal ends the program at
  // once: the run's start ("HH:MM:SS"), the file it is in, the record it
  // stands on. finished(): the run's own duration file is written.
  static void startedAt(const std::string& startTime);
  static void standIn(const std::string& file);
  static void standAt(long long record);
  static void finished();

  // "SIGTERM", "SIGINT", "SIGHUP"; "?" otherwise.
  static const char* name(int signal);
};

}  // namespace vorel::app
