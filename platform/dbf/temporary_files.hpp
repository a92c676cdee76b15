#pragma once
// Files that exist only while a table is being written and must not outlive
// the program: an interrupt, a termination or a hang-up removes every one
// still listed before the signal ends the program as it would have.
//
// The list has a fixed number of slots of fixed size, so that the signal
// handler only reads memory that is already there and calls unlink.

#include <signal.h>

#include <string>

namespace vorel::platform::dbf {

// Lists path; false when every slot is taken or the path is too long (the
// caller then cannot promise the file's removal and should not make it).
bool listTemporary(const std::string& path);
// Takes path off the list (it was renamed into place or removed).
void unlistTemporary(const std::string& path);

// Holds SIGINT, SIGTERM and SIGHUP back for the life of the object, so that
// steps which belong together (the renames of a table's files) are not
// parted by one; a signal that came meanwhile is delivered afterwards.
class SignalHold {
 public:
  SignalHold();
  ~SignalHold();
  SignalHold(const SignalHold&) = delete;
  SignalHold& operator=(const SignalHold&) = delete;

 private:
  sigset_t previous_;
};

}  // namespace vorel::platform::dbf
