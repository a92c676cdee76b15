/*
 * Turns a byte stream into key codes: read waits with poll, takes one byte and passes it to
 * translate, looping until a key, the timeout or the input's end decides the answer.
 */
#include "platform/console/stdin_keys.hpp"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "platform/console/keys.hpp"

namespace vorel::platform::console {

int StdinKeys::translate(unsigned char c) {
  bool wasCr = afterCr_;
  // Kept between calls, so a CR LF pair split over two reads still gives one Enter.
  afterCr_ = c == '\r';
  if (c == '\n') return wasCr ? -1 : key::Enter;
  if (c == '\r') return key::Enter;
  return c;
}

int StdinKeys::read(int timeoutMs) {
  auto start = std::chrono::steady_clock::now();
  for (;;) {
    if (eof_) {
      // A timed wait too: an unattended run would otherwise sit out each of
      // them in full.
      return timeoutMs == 0 ? 0 : key::Esc;
    }
    int left = timeoutMs;
    if (timeoutMs > 0) {
      auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
      left = timeoutMs - static_cast<int>(spent.count());
      // A negative timeout would make poll wait for ever.
      if (left < 0) left = 0;
    }
    pollfd p{STDIN_FILENO, POLLIN, 0};
    int ready = poll(&p, 1, left);
    if (ready == 0) return 0;
    if (ready < 0) {
      if (errno == EINTR) continue;
      eof_ = true;
      continue;
    }
    unsigned char c = 0;
    ssize_t n = ::read(STDIN_FILENO, &c, 1);
    if (n <= 0) {
      if (n < 0 && errno == EINTR) continue;
      eof_ = true;
      // With no time left, the check above then answers 0 instead of Escape.
      timeoutMs = left;
      continue;
    }
    int k = translate(c);
    if (k >= 0) return k;
    if (timeoutMs == 0) return 0;
  }
}

}  // namespace vorel::platform::console
