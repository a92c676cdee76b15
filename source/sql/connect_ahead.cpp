#include "source/sql/connect_ahead.hpp"

#include <poll.h>

#include <algorithm>
#include <cerrno>

namespace vorel::sql {

void finishConnects(const std::vector<ConnectInProgress*>& handshakes, std::chrono::milliseconds limit) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + limit;
  ConnectInProgress* const leader = handshakes.empty() ? nullptr : handshakes.front();
  std::vector<pollfd> fds;
  std::vector<ConnectInProgress*> waiting;
  for (;;) {
    // A leader that could not even start ends the others as a refused one.
    const bool leaderDone = !leader || leader->waiting() == ConnectInProgress::Wait::Done;
    const bool loginAccepted = leader && leader->accepted();
    fds.clear();
    waiting.clear();
    bool stepped = false;
    for (ConnectInProgress* h : handshakes) {
      if (!h || h->waiting() == ConnectInProgress::Wait::Done) continue;
      if (h != leader && !loginAccepted) {
        // The leader's login was refused: this one never sends its own.
        if (leaderDone) {
          h->giveUp(false);
          continue;
        }
        if (h->atPassword()) continue;
      }
      // A handshake without a socket fails at its next step.
      if (h->socket() < 0) {
        h->step();
        stepped = true;
        continue;
      }
      const ConnectInProgress::Wait w = h->waiting();
      fds.push_back({h->socket(), static_cast<short>(w == ConnectInProgress::Wait::Read ? POLLIN : POLLOUT), 0});
      waiting.push_back(h);
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) {
      for (ConnectInProgress* h : handshakes)
        if (h && h->waiting() != ConnectInProgress::Wait::Done) h->giveUp(true);
      return;
    }
    if (stepped) continue;
    // A leader under way is always waited on, and a follower is held only
    // behind one: nothing waited on means every handshake has ended.
    if (waiting.empty()) return;
    const int ready = ::poll(fds.data(), fds.size(), static_cast<int>(std::min<long long>(left, 1 << 30)));
    if (ready < 0 && errno == EINTR) continue;
    for (std::size_t i = 0; i < waiting.size(); ++i)
      // A failed wait lets the step find the failure and end the handshake.
      if (ready < 0 || fds[i].revents != 0) waiting[i]->step();
  }
}

}  // namespace vorel::sql
