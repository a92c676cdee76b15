#include <stdexcept>

#include "platform/console/backend.hpp"

namespace vorel::platform::console {

int MemoryBackend::readKey(int timeoutMs) {
  if (onWait && shown_ && timeoutMs != 0) onWait(*shown_);
  while (!keys.empty()) {
    int k = keys.front();
    keys.pop_front();
    if (k != kTimeOut) return k;
    if (timeoutMs > 0) {
      elapsedMs += timeoutMs;
      return 0;
    }
  }
  // A wait for ever with nothing scripted would hang the test: fail instead.
  if (timeoutMs < 0) throw std::logic_error("MemoryBackend: waiting for a key that no test scripted");
  elapsedMs += timeoutMs;
  return 0;
}

int MemoryBackend::pollKey() {
  if (keys.empty() || keys.front() == kTimeOut) return 0;
  int k = keys.front();
  keys.pop_front();
  return k;
}

}  // namespace vorel::platform::console
