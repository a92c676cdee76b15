/*
 * Checks the text of a progress line and the moments at which one is written. Counts go in through
 * reached(), which writes when the interval has passed since the file's first count or its last
 * line; a pending last count is written by the next file, by finish() or by the object's end. Most
 * tests replace the clock and the output with lambdas, so no real time passes, and the last one
 * uses the console back end's own.
 */
#include "app/shell/progress_lines.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/console/console.hpp"

namespace {

namespace con = vorel::platform::console;
using vorel::app::ProgressLines;

std::string line(const std::string& file, long long done, long long total) {
  return ProgressLines::line("Exportando", file, done, total);
}

TEST(ProgressLines, LineSaysTheFileTheRecordsAndThePercentAsTheGaugeRoundsIt) {
  // 1500 of 4000 is 37.5 %, and the half goes up to 38.
  EXPECT_EQ(line("m001.dbf", 1500, 4000), "Exportando m001.dbf: 1500 de 4000 registros (38 %)");
  EXPECT_EQ(line("m001.dbf", 1, 3), "Exportando m001.dbf: 1 de 3 registros (33 %)");
  EXPECT_EQ(line("m001.dbf", 2, 3), "Exportando m001.dbf: 2 de 3 registros (67 %)");
  // In floating point 0.29 * 100 comes out just below 29, so cutting off the decimals instead of
  // rounding would show 28.
  EXPECT_EQ(line("m001.dbf", 29, 100), "Exportando m001.dbf: 29 de 100 registros (29 %)");
  EXPECT_EQ(line("m001.dbf", 3, 3), "Exportando m001.dbf: 3 de 3 registros (100 %)");
  // A total of zero, as for an empty table, gives 0 % rather than a division by zero.
  EXPECT_EQ(line("m001.dbf", 0, 0), "Exportando m001.dbf: 0 de 0 registros (0 %)");
  // A file with records beyond what its header counts: the screen's count
  // goes past the total, and so does the line.
  EXPECT_EQ(line("m001.dbf", 1010, 1000), "Exportando m001.dbf: 1010 de 1000 registros (101 %)");
  EXPECT_EQ(ProgressLines::line("Importando", "ecf\\m206.dbf", 7, 8),
            "Importando ecf\\m206.dbf: 7 de 8 registros (88 %)");
}

struct Count {
  long long atMs;  // the clock when the count is heard
  const char* file;
  long long done;
  long long total;
};

// The lines are kept in two lists because they are compared at two moments: before finish() and
// after it.
struct Case {
  const char* name;
  std::vector<Count> counts;
  std::vector<std::string> lines;          // written by the counts
  std::vector<std::string> linesAtFinish;  // what finish() adds
};

TEST(ProgressLines, WritesAtMostOneLinePerIntervalAndALastOnePerFile) {
  // The times fit an interval of 5000 ms. In the third case the clock starts at 3000, so 7999 is
  // still too early and 8000 writes; 8001 then waits for finish().
  const std::vector<Case> cases = {
      {"a frozen clock: only the last line", {{0, "a", 1, 3}, {0, "a", 2, 3}, {0, "a", 3, 3}}, {}, {line("a", 3, 3)}},
      {"a short file: its last line alone", {{0, "a", 1, 2}, {40, "a", 2, 2}}, {}, {line("a", 2, 2)}},
      {"the clock starts at the file's first count, not at zero",
       {{3000, "a", 1, 9}, {7999, "a", 2, 9}, {8000, "a", 3, 9}, {8001, "a", 4, 9}},
       {line("a", 3, 9)},
       {line("a", 4, 9)}},
      {"the interval counts from the last line",
       {{0, "a", 1, 9}, {5000, "a", 2, 9}, {9999, "a", 3, 9}, {10000, "a", 4, 9}, {16000, "a", 5, 9}},
       {line("a", 2, 9), line("a", 4, 9), line("a", 5, 9)},
       {}},
      {"a last count already written is not written again", {{0, "a", 1, 2}, {6000, "a", 2, 2}}, {line("a", 2, 2)}, {}},
      {"the next file ends the one under way, and its own clock starts",
       {{0, "a", 1, 2}, {1000, "a", 2, 2}, {4000, "b", 1, 5}, {6000, "b", 2, 5}, {9000, "b", 3, 5}},
       {line("a", 2, 2), line("b", 3, 5)},
       {}},
      {"nothing counted, nothing written", {}, {}, {}},
  };
  for (const Case& c : cases) {
    // The clock and the list are declared before `progress` because its lambdas refer to them and
    // it may still write while it is being destroyed.
    long long clock = 0;
    std::vector<std::string> written;
    ProgressLines progress(
        "Exportando", ProgressLines::kIntervalMs, [&] { return clock; },
        [&](const std::string& text) { written.push_back(text); });
    for (const Count& n : c.counts) {
      // The clock is set first, since reached() reads it to decide whether a line is due.
      clock = n.atMs;
      progress.reached(n.file, n.done, n.total);
    }
    EXPECT_EQ(written, c.lines) << c.name;
    std::vector<std::string> all = c.lines;
    all.insert(all.end(), c.linesAtFinish.begin(), c.linesAtFinish.end());
    progress.finish();
    // A second finish() must add nothing, so the comparison below fails if the last line is
    // repeated.
    progress.finish();
    EXPECT_EQ(written, all) << c.name;
  }
}

TEST(ProgressLines, AFileStillUnderWayGetsItsLastLineWhenTheProgressEnds) {
  std::vector<std::string> written;
  {
    std::optional<ProgressLines> progress;
    // This clock stands still, so no interval ever passes and the one line expected can only come
    // from the object's end.
    progress.emplace(
        "Importando", ProgressLines::kIntervalMs, [] { return 0LL; },
        [&](const std::string& text) { written.push_back(text); });
    progress->reached("m206.dbf", 4, 10);
    // A copy that failed half-way unwinds past its finish().
    progress.reset();
  }
  EXPECT_EQ(written, std::vector<std::string>{"Importando m206.dbf: 4 de 10 registros (40 %)"});
}

TEST(ProgressLines, ByDefaultTheConsoleBackEndGivesTheTimeAndTakesTheLines) {
  con::ConsoleScope scope;
  {
    ProgressLines progress("Exportando");
    progress.reached("m001.dbf", 1, 4);
    // The first count only starts the clock. One interval later the second count is written, while
    // the third, at the same instant, stays pending until the closing brace destroys `progress`.
    scope.backend().elapsedMs += ProgressLines::kIntervalMs;
    progress.reached("m001.dbf", 2, 4);
    progress.reached("m001.dbf", 3, 4);
  }
  EXPECT_EQ(scope.backend().textLines, (std::vector<std::string>{line("m001.dbf", 2, 4), line("m001.dbf", 3, 4)}));
}

}  // namespace
