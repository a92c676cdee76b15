#pragma once
// Sessions whose handshakes run at once: a run opens its main session and
// the transaction session beside it, and each handshake is several round
// trips (the TCP connect, the TLS question, the password exchange, the
// server's start of the session) in which the client mostly waits. Started
// together and driven by one wait on both sockets, the two take about as
// long as one.
//
// Two rules keep that from costing what a lone handshake would not:
// - the first handshake leads: the others go as far as the server's
//   question for the password and wait there until the server has accepted
//   the first one's login, so that a wrong password is sent once, not once
//   per session (a server that counts failed logins, or locks an account
//   after a few, counts one). Refused, the first takes the others with it
//   before they have sent anything;
// - all of them share one time limit: a server that accepts the connection
//   and never answers is given up when it has passed.

#include <chrono>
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
  // The next step would answer the server's question for the password.
  virtual bool atPassword() const = 0;
  // The server has accepted the login (the session may still be starting).
  virtual bool accepted() const = 0;
  // Ends the handshake unfinished: the time limit passed (`unanswered`), or
  // the leading handshake's login was refused.
  virtual void giveUp(bool unanswered) = 0;
};

// Drives every handshake until each has ended, well or not, the first
// leading the others as above, none past `limit`.
void finishConnects(const std::vector<ConnectInProgress*>& handshakes, std::chrono::milliseconds limit);

}  // namespace vorel::sql
