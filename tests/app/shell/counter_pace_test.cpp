/*
 * Plays lists of clock readings and counts through CounterPace and compares what its callback
 * drew, first during the count and then after finish(). The console back end's clock is set by
 * hand before each count, so the result does not depend on real time. The cases expect a drawing
 * once 100 ms have passed since the last one, and a last count not yet drawn to be left to
 * finish().
 */
#include "app/shell/counter_pace.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "platform/console/console.hpp"

namespace {

namespace con = vorel::platform::console;
using vorel::app::CounterPace;

struct Tick {
  long long atMs;  // the back end's clock when the count is heard
  long long count;
};

struct Case {
  const char* name;
  std::vector<Tick> ticks;
  std::vector<long long> drawn;          // what operator() drew
  std::vector<long long> drawnAtFinish;  // what finish() adds
};

TEST(CounterPace, DrawsTheFirstCountThenOncePerIntervalAndTheLastAtTheEnd) {
  // In the third case the drawing at 5 makes 60 too soon, 120 is 115 ms later and draws, 180 is 60
  // ms after that and waits, and 230 is 110 ms after it and draws.
  const std::vector<Case> cases = {
      {"frozen clock: the first count only", {{0, 1}, {0, 2}, {0, 3}}, {1}, {3}},
      {"just under the interval is too soon", {{0, 1}, {99, 2}, {100, 3}, {199, 4}, {200, 5}}, {1, 3, 5}, {}},
      {"the interval counts from the last drawing, not the first count",
       {{5, 1}, {60, 2}, {120, 3}, {180, 4}, {230, 5}},
       {1, 3, 5},
       {}},
      {"a long pause draws the next count at once", {{0, 1}, {10, 2}, {5000, 3}, {5001, 4}}, {1, 3}, {4}},
      {"a last count already shown is not drawn again", {{0, 1}, {150, 2}}, {1, 2}, {}},
      {"nothing counted, nothing drawn", {}, {}, {}},
  };
  for (const Case& c : cases) {
    con::ConsoleScope scope;
    std::vector<long long> drawn;
    CounterPace pace([&](long long n) { drawn.push_back(n); });
    for (const Tick& t : c.ticks) {
      scope.backend().elapsedMs = t.atMs;
      pace(t.count);
    }
    EXPECT_EQ(drawn, c.drawn) << c.name;
    std::vector<long long> all = c.drawn;
    all.insert(all.end(), c.drawnAtFinish.begin(), c.drawnAtFinish.end());
    pace.finish();
    // The second call must add nothing, as the last count has been drawn by then.
    pace.finish();
    EXPECT_EQ(drawn, all) << c.name;
  }
}

}  // namespace
