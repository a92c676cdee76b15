/*
 * Decides whether a refused try gets another, blocking the calling thread for the pause.
 */
#include "source/sql/conflict_retry.hpp"

#include <chrono>
#include <thread>

namespace vorel::sql {

bool anotherTryAfterConflict(int tries, const ConflictTries& limits) {
  if (tries >= limits.tries) return false;
  // By default tries 1 to 4 pause 20, 40, 80 and 160 ms; tries below 1 would make the shift
  // negative.
  std::this_thread::sleep_for(std::chrono::milliseconds(limits.firstPauseMs << (tries - 1)));
  return true;
}

}  // namespace vorel::sql
