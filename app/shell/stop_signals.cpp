#include "app/shell/stop_signals.hpp"

#include <atomic>

namespace vorel::app {

namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

volatile sig_atomic_t gCaught = 0;
struct sigaction gPrevious[3];
std::atomic<bool> gInstalled{false};

void restorePrevious() {
  for (int i = 0; i < 3; ++i) ::sigaction(kSignals[i], &gPrevious[i], nullptr);
}

// Async-signal-safe: a flag and sigaction only.
void note(int signal) {
  if (gCaught == 0) gCaught = signal;
  restorePrevious();
}

}  // namespace

StopSignals::StopSignals() {
  gCaught = 0;
  if (gInstalled.exchange(true)) return;
  for (int i = 0; i < 3; ++i) {
    ::sigaction(kSignals[i], nullptr, &gPrevious[i]);
    if (gPrevious[i].sa_handler == SIG_IGN) continue;
    struct sigaction sa {};
    sa.sa_handler = note;
    sigemptyset(&sa.sa_mask);
    for (int other : kSignals) sigaddset(&sa.sa_mask, other);
    // A statement waiting for the server goes on waiting: the record ends
    // as it would have.
    sa.sa_flags = SA_RESTART;
    ::sigaction(kSignals[i], &sa, nullptr);
  }
}

StopSignals::~StopSignals() {
  if (!gInstalled.exchange(false)) return;
  restorePrevious();
}

int StopSignals::caught() const { return gCaught; }

void StopSignals::endBySignal() {
  const int signal = gCaught;
  if (gInstalled.exchange(false)) restorePrevious();
  if (signal != 0) ::raise(signal);
}

const char* StopSignals::name(int signal) {
  switch (signal) {
    case SIGINT:
      return "SIGINT";
    case SIGTERM:
      return "SIGTERM";
    case SIGHUP:
      return "SIGHUP";
    default:
      return "?";
  }
}

}  // namespace vorel::app
