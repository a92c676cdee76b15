#pragma once
// A running counter drawn at a pace the eye can follow instead of at every
// count. On a terminal each drawing is written out at once, and a copy of
// short rows would spend most of its time on the counter; with plain output
// it is only a change to the screen model, cheap but no more useful.

#include <functional>
#include <utility>

#include "platform/console/console.hpp"

namespace vorel::app {

class CounterPace {
 public:
  // Times come from the console's back end, whose clock a test can move.
  explicit CounterPace(std::function<void(long long)> draw, long long intervalMs = 100)
      : draw_(std::move(draw)), intervalMs_(intervalMs) {}

  // The count has reached n: drawn when it is the first count, or when
  // intervalMs have passed since the last drawing.
  void operator()(long long n) {
    last_ = n;
    const long long now = platform::console::console().backend().clockMs();
    if (drawn_ && now - drawnAt_ < intervalMs_) return;
    show(n, now);
  }

  // The count has ended: its last value stays on the screen.
  void finish() {
    if (last_ != shown_) show(last_, platform::console::console().backend().clockMs());
  }

 private:
  void show(long long n, long long now) {
    draw_(n);
    drawn_ = true;
    drawnAt_ = now;
    shown_ = n;
  }

  std::function<void(long long)> draw_;
  long long intervalMs_;
  bool drawn_ = false;
  long long drawnAt_ = 0;
  long long last_ = 0;   // the last count heard
  long long shown_ = 0;  // the count on the screen
};

}  // namespace vorel::app
