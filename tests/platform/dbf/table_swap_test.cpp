// A table's DBF and memo replaced as one pair, whatever step of the swap
// fails or is the last before a kill: the table's names never hold the DBF
// of one copy with the memo of another, and once the next replacement has
// looked at them they hold the old pair byte for byte or the new one whole,
// as dbfread reads them too. While a swap runs, no second replacement and
// no station gets at the table.

#include "platform/dbf/table_swap.hpp"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <utility>
#include <vector>

#include "platform/dbf/table_replacement.hpp"
#include "replacement_fixture.hpp"

using namespace dbftest;
using vorel::platform::dbf::changeName;
using vorel::platform::dbf::NameStep;
using vorel::platform::dbf::TableReplacement;

namespace {

constexpr int kKilled = 77;  // a child's exit where a kill would have ended it
constexpr int kFailed = 78;  // a child that failed otherwise

// What stands under the table's names: its DBF and the memo the engine
// opens with it (its own letter case first, then any other).
struct Pair {
  std::optional<std::string> dbf, memo;
  bool operator==(const Pair&) const = default;
};

// The two tables a swap goes between.
struct Generations {
  const char* name;
  bool oldTable, oldMemo, newMemo;
  const char* oldMemoName;
};
const Generations kGenerations[] = {
    {"memo to memo", true, true, true, "m206.dbt"},
    {"memo to none", true, true, false, "m206.dbt"},
    {"none to memo", true, false, true, ""},
    {"no old table", false, false, true, ""},
    {"memo of another letter case", true, true, true, "M206.DBT"},
};

using Steps = std::vector<std::pair<std::string, std::string>>;  // (from, to), file names only

std::string fileName(const std::string& p) { return p.empty() ? p : fs::path(p).filename().string(); }

struct Swap : Replacement {
  vorel::test::TempFolder expected{"vorel_swap_new"};  // the new copy's bytes, as the child wrote them
  Pair oldPair, newPair;
  std::set<std::string> oldFiles;

  Pair standing() {
    Pair p;
    if (fs::exists(fs::symlink_status(path("m206.dbf")))) p.dbf = readFile(path("m206.dbf"));
    const std::string memo = vorel::platform::dbf::findFileIgnoringCase(path("m206.dbt"));
    if (fs::exists(fs::symlink_status(memo))) p.memo = readFile(memo);
    return p;
  }
  void makeOld(const Generations& g) {
    for (const auto& e : fs::directory_iterator(dir)) fs::remove(e.path());
    if (g.oldTable) {
      g.oldMemo ? makeTable(path("m206.dbf"), 3, "old") : makePlainTable(path("m206.dbf"), 3, "old");
      if (g.oldMemo && std::string(g.oldMemoName) != "m206.dbt") fs::rename(path("m206.dbt"), path(g.oldMemoName));
    }
    oldPair = standing();
    oldFiles = files();
  }
  // The new copy, under the replacement's temporary name; its bytes are put
  // aside as what the new pair must hold.
  void makeNew(const Generations& g, TableReplacement& r) {
    g.newMemo ? makeTable(r.temporary(), 5, "new") : makePlainTable(r.temporary(), 5, "new");
    writeFile(expected.file("new.dbf"), readFile(r.temporary()));
    fs::remove(expected.file("new.dbt"));
    if (g.newMemo) writeFile(expected.file("new.dbt"), readFile(vorel::platform::dbf::memoPathFor(r.temporary())));
  }
  void readNewPair() {
    newPair = {readFile(expected.file("new.dbf")), std::nullopt};
    if (fs::exists(expected.file("new.dbt"))) newPair.memo = readFile(expected.file("new.dbt"));
  }
  std::set<std::string> newFiles(const Generations& g) const {
    return g.newMemo ? std::set<std::string>{"m206.dbf", "m206.dbt"} : std::set<std::string>{"m206.dbf"};
  }

  // The steps of one swap that goes through, in order.
  Steps stepsOf(const Generations& g) {
    makeOld(g);
    Steps steps;
    {
      TableReplacement r(path("m206.dbf"), [&](const std::string& from, const std::string& to) {
        steps.emplace_back(fileName(from), fileName(to));
        return changeName(from, to);
      });
      makeNew(g, r);
      r.commit();
    }
    readNewPair();
    return steps;
  }

  // Whether the DBF and the memo under the table's names are of two copies.
  bool mixed() {
    const Pair p = standing();
    if (!p.dbf || !p.memo) return false;  // a DBF without its memo fails loudly: no reader takes it for whole
    const auto generation = [](const std::string& bytes, const std::optional<std::string>& o,
                               const std::optional<std::string>& n) {
      return o && bytes == *o ? "old" : n && bytes == *n ? "new" : "other";
    };
    const std::string dbf = generation(*p.dbf, oldPair.dbf, newPair.dbf);
    return dbf == "other" || dbf != generation(*p.memo, oldPair.memo, newPair.memo);
  }
  // Once the next replacement looked at the names: "old" (no table at all
  // where none stood before), "new", or what else stands.
  std::string whole(const Generations& g) {
    const Pair p = standing();
    std::set<std::string> names = files();
    if (!oldPair.dbf && !p.dbf) {
      names.erase("m206.dbt");  // a memo alone, with no DBF, pairs with nothing
      if (names.empty()) return "old";
    }
    if (p == oldPair && names == oldFiles) return rowsRead(g.oldMemo, "old", 3);
    if (p == newPair && names == newFiles(g)) return rowsRead(g.newMemo, "new", 5);
    std::string out = "mixed or left:";
    for (const auto& n : names) out += " " + n;
    return out;
  }
  // dbfread reads each record with the memo its record wrote.
  std::string rowsRead(bool memo, const std::string& tag, int rows) {
    std::string lines;
    for (int i = 1; i <= rows; ++i)
      lines += tag + std::to_string(i) + "=" + (memo ? tag + " memo " + std::to_string(i) : "-") + "\n";
    const std::string read = readBack("m206.dbf");
    return read == lines ? tag : "read back as:\n" + read;
  }

  // The swap in a child process that ends, as a kill would end it, just
  // before its step n (after its last one when there is no step n).
  void killSwapBefore(const Generations& g, std::size_t n) {
    const pid_t child = ::fork();
    if (child == 0) {
      try {
        std::size_t calls = 0;
        TableReplacement r(path("m206.dbf"), [&](const std::string& from, const std::string& to) {
          if (++calls == n) ::_exit(kKilled);
          return changeName(from, to);
        });
        makeNew(g, r);
        r.commit();
        ::_exit(kKilled);
      } catch (...) {
        ::_exit(kFailed);
      }
    }
    expectKilled(child);
    readNewPair();
  }
  // The next replacement's recovery in a child killed before its step j;
  // false when it went through before that step.
  bool killRecoveryBefore(std::size_t j) {
    const pid_t child = ::fork();
    if (child == 0) {
      try {
        std::size_t calls = 0;
        TableReplacement::recover(path("m206.dbf"), [&](const std::string& from, const std::string& to) {
          if (++calls == j) ::_exit(kKilled);
          return changeName(from, to);
        });
        ::_exit(0);
      } catch (...) {
        ::_exit(kFailed);
      }
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && (WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == kKilled)) << status;
    return WIFEXITED(status) && WEXITSTATUS(status) == kKilled;
  }
  static void expectKilled(pid_t child) {
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == kKilled) << status;
  }
};

TEST_F(Swap, TheOldPairGoesAsideBeforeTheNewOneComesInAndGoesOnceItIsWhole) {
  EXPECT_EQ(stepsOf(kGenerations[0]), (Steps{{"m206.dbf", "~m206.dbf.old"},
                                             {"m206.dbt", "~m206.dbt.old"},
                                             {"~m206.dbf", "m206.dbf"},
                                             {"~m206.dbt", "m206.dbt"},
                                             {"~m206.dbt.old", ""},
                                             {"~m206.dbf.old", ""}}));
  // Where no table stood, the memo comes first: alone, it pairs with nothing.
  EXPECT_EQ(stepsOf(kGenerations[3]), (Steps{{"~m206.dbt", "m206.dbt"}, {"~m206.dbf", "m206.dbf"}}));
}

TEST_F(Swap, ARenameFailingAtAnyStepPutsTheOldPairBackOrLeavesTheNewOneWhole) {
  for (const Generations& g : kGenerations) {
    const Steps steps = stepsOf(g);
    for (std::size_t n = 1; n <= steps.size(); ++n)
      // onward: every step from n on fails too, as on a disk that refuses
      // every change, the putting back included.
      for (const bool onward : {false, true}) {
        SCOPED_TRACE(std::string(g.name) + ": step " + std::to_string(n) + " " + steps[n - 1].first + " -> " +
                     steps[n - 1].second + (onward ? " and every step after it" : "") + " fails");
        makeOld(g);
        std::size_t calls = 0;
        const NameStep failing = [&](const std::string& from, const std::string& to) {
          ++calls;
          return calls == n || (onward && calls > n) ? EIO : changeName(from, to);
        };
        std::string error;
        {
          TableReplacement r(path("m206.dbf"), failing);
          makeNew(g, r);
          try {
            r.commit();
          } catch (const vorel::platform::Error& e) {
            error = e.description;
          }
        }
        // A failed rename is the table's failure; a removal that failed
        // leaves an old file for the next replacement to remove.
        const bool renameFailed = !steps[n - 1].second.empty();
        EXPECT_EQ(error, renameFailed ? "Rename error: Input/output error" : "");
        EXPECT_FALSE(mixed());
        if (!onward && renameFailed) {
          EXPECT_EQ(files(), oldFiles);
        }
        { TableReplacement next(path("m206.dbf")); }
        const std::string found = whole(g);
        if (onward)
          EXPECT_TRUE(found == "old" || found == "new") << found;
        else
          EXPECT_EQ(found, renameFailed ? "old" : "new");
      }
  }
}

TEST_F(Swap, AKillAtAnyStepIsFinishedByTheNextReplacementEvenWhenThatIsKilledToo) {
  for (const Generations& g : kGenerations) {
    const Steps steps = stepsOf(g);
    // The new copy counts once its DBF is under the table's name.
    std::size_t commit = 0;
    while (commit < steps.size() && steps[commit].first != "~m206.dbf") ++commit;
    ASSERT_LT(commit, steps.size());
    for (std::size_t n = 1; n <= steps.size() + 1; ++n) {
      const std::string trace = std::string(g.name) + ": killed before step " + std::to_string(n);
      // j: the next replacement killed before its own step j as well, until
      // one gets through.
      for (std::size_t j = 1; j < 10; ++j) {
        SCOPED_TRACE(trace + ", its recovery before its step " + std::to_string(j));
        makeOld(g);
        killSwapBefore(g, n);
        EXPECT_FALSE(mixed());
        const bool killedAgain = killRecoveryBefore(j);
        EXPECT_FALSE(mixed());
        { TableReplacement next(path("m206.dbf")); }
        EXPECT_EQ(whole(g), n - 1 > commit ? "new" : "old");
        if (!killedAgain) break;
      }
    }
  }
}

TEST_F(Swap, WhileTheSwapRunsNoSecondReplacementNorStationGetsAtTheTable) {
  for (const Generations& g : kGenerations) {
    SCOPED_TRACE(g.name);
    makeOld(g);
    std::vector<std::string> faults;
    std::size_t calls = 0;
    TableReplacement r(path("m206.dbf"), [&](const std::string& from, const std::string& to) {
      ++calls;
      const std::string at = "before step " + std::to_string(calls) + ": ";
      try {
        TableReplacement second(path("m206.dbf"));
        faults.push_back(at + "a second replacement went through");
      } catch (const vorel::platform::Error& e) {
        if (e.genCode != vorel::platform::gen::Lock) faults.push_back(at + e.summary());
      }
      // A station opening the table is refused, or finds no table to open.
      try {
        if (dbUseArea(true, "DBFNTX", path("m206.dbf"), "STATION", true)) {
          faults.push_back(at + "a station opened the table");
          dbCloseArea();
        }
      } catch (const vorel::platform::Error&) {
      }
      return changeName(from, to);
    });
    makeNew(g, r);
    r.commit();
    EXPECT_GT(calls, 1u);
    EXPECT_EQ(faults, std::vector<std::string>{});
  }
}

}  // namespace
