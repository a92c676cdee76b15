#pragma once
// A second station for lock tests: a forked process that opens tables on its
// own (so its locks are really another station's), driven by one-byte
// messages over two pipes. The parent sends and receives; the body, run in
// the child, tells and awaits. The child ends with 0 when the body returns,
// 3 when it raises.

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>

#include "platform/error/error.hpp"

namespace vorel::test {

class Station {
 public:
  explicit Station(std::function<void(Station&)> body) {
    if (::pipe(toChild_) != 0 || ::pipe(toParent_) != 0) std::abort();
    pid_ = ::fork();
    if (pid_ == 0) {
      // Only the parent may write to the child, so that the parent's end of
      // the pipe closing ends the child's awaits.
      ::close(toChild_[1]);
      ::close(toParent_[0]);
      int code = 0;
      try {
        body(*this);
      } catch (const vorel::platform::Error& e) {
        std::fprintf(stderr, "station: %s (%s)\n", e.description.c_str(), e.fileName.c_str());
        code = 3;
      } catch (...) {
        code = 3;
      }
      ::_exit(code);
    }
    ::close(toChild_[0]);
    ::close(toParent_[1]);
  }
  ~Station() {
    wait();
    ::close(toParent_[0]);
  }
  Station(const Station&) = delete;
  Station& operator=(const Station&) = delete;

  // Parent side.
  void send(char c) { (void)!::write(toChild_[1], &c, 1); }
  char receive() {
    char c = 0;
    return ::read(toParent_[0], &c, 1) == 1 ? c : '?';
  }
  // Waits for the child's end. Its awaits answer '?' from here on, so a test
  // that fails half-way through its messages still ends.
  int wait() {
    if (pid_ <= 0) return status_;
    ::close(toChild_[1]);
    int st = 0;
    ::waitpid(pid_, &st, 0);
    pid_ = 0;
    status_ = WIFEXITED(st) ? WEXITSTATUS(st) : 99;
    return status_;
  }
  // Child side.
  void tell(char c) { (void)!::write(toParent_[1], &c, 1); }
  char await() {
    char c = 0;
    return ::read(toChild_[0], &c, 1) == 1 ? c : '?';
  }

 private:
  int toChild_[2]{};
  int toParent_[2]{};
  pid_t pid_ = 0;
  int status_ = 0;
};

}  // namespace vorel::test
