#include "source/sql/connect_ahead.hpp"

#include <poll.h>

#include <cerrno>

namespace vorel::sql {

void finishConnects(const std::vector<ConnectInProgress*>& handshakes) {
  std::vector<pollfd> fds;
  std::vector<ConnectInProgress*> waiting;
  for (;;) {
    fds.clear();
    waiting.clear();
    for (ConnectInProgress* h : handshakes) {
      if (!h) continue;
      const ConnectInProgress::Wait w = h->waiting();
      if (w == ConnectInProgress::Wait::Done) continue;
      // A handshake without a socket fails at its next step.
      if (h->socket() < 0) {
        h->step();
        continue;
      }
      fds.push_back({h->socket(), static_cast<short>(w == ConnectInProgress::Wait::Read ? POLLIN : POLLOUT), 0});
      waiting.push_back(h);
    }
    if (waiting.empty()) return;
    // No time limit of its own, as a blocking handshake has none: the
    // connect timeout of the client library, where set, ends the step.
    const int ready = ::poll(fds.data(), fds.size(), -1);
    if (ready < 0 && errno == EINTR) continue;
    for (std::size_t i = 0; i < waiting.size(); ++i)
      // A failed wait lets the step find the failure and end the handshake.
      if (ready < 0 || fds[i].revents != 0) waiting[i]->step();
  }
}

}  // namespace vorel::sql
