#include "platform/dbf/temporary_files.hpp"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

#include "platform/os/signal_line.hpp"

namespace vorel::platform::dbf {

namespace {

constexpr int kSlots = 8;
constexpr std::size_t kPathMax = 4096;
constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

// The handler's view: a slot's path is complete before its flag is set, and
// its flag cleared before the path is touched again.
struct Slot {
  volatile sig_atomic_t used = 0;
  char path[kPathMax] = {};
};
Slot gSlots[kSlots];
std::atomic<bool> gInstalled{false};

void removeListed(int signal) {
  // Plain output's reader learns how far the copy came, as at its end.
  writeSignalLine();
  for (Slot& s : gSlots)
    if (s.used) ::unlink(s.path);
  // The signal then does what it would have done without this handler.
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  ::sigaction(signal, &dfl, nullptr);
  ::raise(signal);
}

void installOnce() {
  if (gInstalled.exchange(true)) return;
  for (int sig : kSignals) {
    struct sigaction old {};
    ::sigaction(sig, nullptr, &old);
    // A signal the program was told to ignore (a hang-up under nohup) stays
    // ignored.
    if (old.sa_handler == SIG_IGN) continue;
    struct sigaction sa {};
    sa.sa_handler = removeListed;
    sigemptyset(&sa.sa_mask);
    for (int other : kSignals) sigaddset(&sa.sa_mask, other);
    ::sigaction(sig, &sa, nullptr);
  }
}

}  // namespace

bool listTemporary(const std::string& path) {
  if (path.empty() || path.size() >= kPathMax) return false;
  installOnce();
  for (Slot& s : gSlots) {
    if (s.used) continue;
    std::memcpy(s.path, path.c_str(), path.size() + 1);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    s.used = 1;
    return true;
  }
  return false;
}

void unlistTemporary(const std::string& path) {
  for (Slot& s : gSlots)
    if (s.used && path == s.path) {
      s.used = 0;
      std::atomic_signal_fence(std::memory_order_seq_cst);
    }
}

SignalHold::SignalHold() {
  sigset_t block;
  sigemptyset(&block);
  for (int sig : kSignals) sigaddset(&block, sig);
  ::sigprocmask(SIG_BLOCK, &block, &previous_);
}

SignalHold::~SignalHold() { ::sigprocmask(SIG_SETMASK, &previous_, nullptr); }

}  // namespace vorel::platform::dbf
