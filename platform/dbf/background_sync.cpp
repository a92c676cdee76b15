#include "platform/dbf/background_sync.hpp"

#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <system_error>

namespace vorel::platform::dbf {

BackgroundSync::~BackgroundSync() { finish(); }

void BackgroundSync::request(const std::vector<int>& descriptors) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (stopping_) return;
    descriptors_ = descriptors;
    requested_ = true;
  }
  if (thread_.joinable()) {
    wake_.notify_one();
    return;
  }
  // The thread is made with every signal blocked, and keeps them so.
  sigset_t all, previous;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &previous);
  try {
    thread_ = std::thread([this] { run(); });
  } catch (const std::system_error&) {
    // No thread: the owner's final sync does all of it, as without one.
    std::lock_guard<std::mutex> lock(mutex_);
    requested_ = false;
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

void BackgroundSync::run() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return requested_ || stopping_; });
    if (!requested_) return;  // stopping, with every sync asked for done
    requested_ = false;
    const std::vector<int> descriptors = descriptors_;
    lock.unlock();
    Outcome met;
    for (int fd : descriptors)
      if (::fdatasync(fd) != 0 && met.error == 0) met = {errno, fd};
    lock.lock();
    if (outcome_.error == 0) outcome_ = met;
  }
}

BackgroundSync::Outcome BackgroundSync::finish() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  if (thread_.joinable()) thread_.join();
  std::lock_guard<std::mutex> lock(mutex_);
  return outcome_;
}

}  // namespace vorel::platform::dbf
