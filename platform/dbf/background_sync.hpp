#pragma once
// Puts files on the disk from a thread of its own while their writer goes
// on writing them.
//
// A copy of a large table that syncs its files once, at the end, waits for
// the disk to take every byte of it there. Synced over and over while the
// copy runs, each sync has only what came since the last one, and the final
// sync has next to nothing left: the copy's time then hides the disk's.
//
// Each sync's error is kept, never dropped: the system reports a failed
// write to one sync of the file alone, so the owner's own final sync may no
// longer see what a sync of this thread saw. The thread takes no signal;
// they stay the main thread's.

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace vorel::platform::dbf {

class BackgroundSync {
 public:
  BackgroundSync() = default;
  // Waits for the syncs asked for, as finish does.
  ~BackgroundSync();
  BackgroundSync(const BackgroundSync&) = delete;
  BackgroundSync& operator=(const BackgroundSync&) = delete;

  // Asks for one more sync of every descriptor given (open ones the owner
  // keeps open until finish or the destructor); a sync under way is not
  // waited for, and requests that come meanwhile make one sync, of the
  // last request's descriptors. The first request starts the thread.
  void request(const std::vector<int>& descriptors);
  // The first error a sync met (an errno value) and the descriptor it was
  // met on; error 0 when every sync went through.
  struct Outcome {
    int error = 0;
    int descriptor = -1;
  };
  // Ends the thread once the syncs asked for are done and answers what they
  // met.
  Outcome finish();

 private:
  void run();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::vector<int> descriptors_;
  bool requested_ = false;
  bool stopping_ = false;
  Outcome outcome_;
  std::thread thread_;
};

}  // namespace vorel::platform::dbf
