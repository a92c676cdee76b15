#pragma once
// Sessions whose handshakes run at once: a run opens its main session and
// the transaction session beside it, and each handshake is several round
// trips (the TCP connect, the TLS question, the password exchange, the
// server's start of the session) in which the client mostly waits. Started
// together and driven by one wait on both sockets, the two take about as
// long as one.

#include <memory>
#include <vector>

namespace vorel::sql {

// A handshake under way (made by SR_CONNECTION::StartConnect).
class ConnectInProgress {
 public:
  enum class Wait { Read, Write, Done };
  virtual ~ConnectInProgress() = default;
  // What the handshake waits for next, on which socket.
  virtual Wait waiting() const = 0;
  virtual int socket() const = 0;
  // Goes on once the socket is ready (or the wait failed); may end it.
  virtual void step() = 0;
};

// Drives every handshake until each has ended, well or not.
void finishConnects(const std::vector<ConnectInProgress*>& handshakes);

}  // namespace vorel::sql
