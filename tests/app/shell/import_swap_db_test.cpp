// The import run when the swap of a table's files fails or is killed at
// one of its steps, on both servers: a failed rename is that table's
// failure (exit 1, "Rename error") with its old DBF and DBT byte for byte;
// a run killed at any step leaves no DBF with another copy's memo, and the
// next run, also one that does not copy the table, finds the old pair byte
// for byte or the new one whole, as dbfread reads it.

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "tests/app/shell/import_db_fixture.hpp"

namespace {

using namespace vorel::app::dbtesting;
using vorel::test::readBytes;
namespace dbf = vorel::platform::dbf;

constexpr int kKilled = 77;  // the child's exit where a kill would have ended it

using Steps = std::vector<std::pair<std::string, std::string>>;

bool ofM206(const std::string& name) { return name.find("m206") != std::string::npos; }

class ImportSwap : public ImportWatchingTheScreen {
 protected:
  std::string oldDbf, oldDbt, newDbf, newDbt;

  void SetUp() override {
    ImportWatchingTheScreen::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_EQ(importOnce(), 0);
    oldDbf = readBytes("ecf/m206.dbf");
    oldDbt = readBytes("ecf/m206.dbt");
    // The next copy's memos lie elsewhere in its DBT: the old DBF's memo
    // pointers would read the wrong text from it.
    ASSERT_EQ(python("exec", shellQuoted("UPDATE m206_dbf SET obs = 'trocada' WHERE codigo = '7891000100103'") + " " +
                                 shellQuoted("UPDATE m206_dbf SET obs = REPEAT('nova ', 200) WHERE codigo = "
                                             "'7891000200200'")),
              "ok");
  }
  void TearDown() override {
    vorel::app::installImportRun();
    ImportWatchingTheScreen::TearDown();
  }

  // The next runs swap m206's files through step (the other tables' through
  // the file system's own).
  void swapThrough(const std::function<int(std::size_t n, const std::string&, const std::string&)>& step) {
    auto calls = std::make_shared<std::size_t>(0);
    vorel::app::shellServices().importRun = [step, calls](const Value& argument) {
      vorel::app::ImportSource source = vorel::app::sqlImportSource();
      source.nameStep = [step, calls](const std::string& from, const std::string& to) {
        if (!ofM206(from) && !ofM206(to)) return dbf::changeName(from, to);
        return step(++*calls, from, to);
      };
      vorel::app::IMPORTAR(argument, source);
    };
  }
  // The steps of m206's swap in a run that goes through, and the new pair.
  Steps stepsOfARun() {
    Steps steps;
    swapThrough([&](std::size_t, const std::string& from, const std::string& to) {
      steps.emplace_back(from, to);
      return dbf::changeName(from, to);
    });
    EXPECT_EQ(importOnce(), 0);
    newDbf = readBytes("ecf/m206.dbf");
    newDbt = readBytes("ecf/m206.dbt");
    EXPECT_NE(newDbt, oldDbt);
    return steps;
  }
  void putOldPairBack() {
    vorel::test::writeBytes("ecf/m206.dbf", oldDbf);
    vorel::test::writeBytes("ecf/m206.dbt", oldDbt);
    fs::remove("sqlerror.log");
  }
  std::string temporaries() const {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator("ecf"))
      if (e.path().filename().string()[0] == '~') names.insert(e.path().filename().string());
    std::string out;
    for (const std::string& n : names) out += (out.empty() ? "" : " ") + n;
    return out;
  }
  // What the table's names hold: "old", "new", "none" (no DBF), or
  // "mixed" for a DBF with another copy's memo.
  std::string pairStanding() const {
    if (!fs::exists("ecf/m206.dbf")) return "none";
    const std::string d = readBytes("ecf/m206.dbf");
    const std::string generation = d == oldDbf ? "old" : d == newDbf ? "new" : "other";
    if (!fs::exists("ecf/m206.dbt")) return generation + " without its memo";
    const std::string t = readBytes("ecf/m206.dbt");
    return generation == (t == oldDbt ? "old" : t == newDbt ? "new" : "other") ? generation : "mixed";
  }
  std::string records() { return run("/usr/bin/python3 " + kScript + " records ecf/m206.dbf"); }
};

TEST_P(ImportSwap, ARenameFailingAtAnyStepOfTheSwapKeepsTheOldPairAndEndsTheRunWithOne) {
  const Steps steps = stepsOfARun();
  ASSERT_EQ(steps.size(), 6u);  // old DBF and DBT aside, new DBF and DBT in, the old pair removed
  for (std::size_t n = 1; n <= steps.size(); ++n) {
    const bool rename = !steps[n - 1].second.empty();
    SCOPED_TRACE("step " + std::to_string(n) + ": " + steps[n - 1].first + " -> " + steps[n - 1].second);
    putOldPairBack();
    swapThrough([n](std::size_t call, const std::string& from, const std::string& to) {
      return call == n ? EIO : dbf::changeName(from, to);
    });
    const int level = importOnce();
    // The tables after it are copied either way.
    EXPECT_EQ(python("compare", "ecf m223_dbf m216_dbf"), "ok");
    if (rename) {
      EXPECT_EQ(level, 1);
      EXPECT_EQ(pairStanding(), "old");
      EXPECT_EQ(readBytes("ecf/m206.dbt"), oldDbt);
      EXPECT_EQ(temporaries(), "");
      EXPECT_TRUE(shown(11, "Nao importada: m206_DBF -> ecf\\m206.dbf"));
      EXPECT_TRUE(shown(13, "Rename error: Input/output error"));
      EXPECT_NE(readBytes("sqlerror.log").find("IMPORTAR: table m206_DBF not imported into ecf\\m206.dbf"),
                std::string::npos);
    } else {
      // The new pair is whole; the old file that could not be removed goes
      // with the next run.
      EXPECT_EQ(level, 0);
      EXPECT_EQ(compare("ecf"), "ok");
      EXPECT_NE(temporaries(), "");
      vorel::app::installImportRun();
      EXPECT_EQ(importOnce(), 0);
      EXPECT_EQ(temporaries(), "");
    }
  }
}

TEST_P(ImportSwap, AKillAtAnyStepOfTheSwapIsFinishedByTheNextRunIntoOneWholePair) {
  const Steps steps = stepsOfARun();
  ASSERT_EQ(steps.size(), 6u);
  const std::size_t commit = 3;  // the new DBF under the table's name
  ASSERT_EQ(steps[commit - 1].second, "ecf/m206.dbf");
  const bool pg = GetParam() == DbKind::PostgreSQL;
  for (std::size_t n = 1; n <= steps.size(); ++n) {
    SCOPED_TRACE("killed before step " + std::to_string(n) + ": " + steps[n - 1].first + " -> " + steps[n - 1].second);
    putOldPairBack();
    const pid_t child = ::fork();
    if (child == 0) {
      swapThrough([n](std::size_t call, const std::string& from, const std::string& to) {
        if (call == n) ::_exit(kKilled);
        return dbf::changeName(from, to);
      });
      importOnce();
      ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == kKilled) << status;
    const std::string left = pairStanding();
    EXPECT_TRUE(left == "old" || left == "new" || left == "none" || left == "new without its memo") << left;

    // The next run finds the table gone from the database: it does not copy
    // it, and puts its files right all the same.
    vorel::app::installImportRun();
    ASSERT_EQ(python("exec", shellQuoted(pg ? "ALTER TABLE m206_dbf RENAME TO m206_away"
                                            : "RENAME TABLE m206_dbf TO m206_away")),
              "ok");
    importOnce();
    ASSERT_EQ(python("exec", shellQuoted(pg ? "ALTER TABLE m206_away RENAME TO m206_dbf"
                                            : "RENAME TABLE m206_away TO m206_dbf")),
              "ok");
    EXPECT_TRUE(shown(16, "Nao Achou o arquivo no banco de dados m206_DBF"));
    // Killed before its first step the swap left what a kill during the
    // copy leaves: the copy, which the next run that copies the table
    // removes. Once the old pair was aside, nothing is left.
    EXPECT_EQ(temporaries(), n == 1 ? "~m206.dbf ~m206.dbt" : "");
    EXPECT_EQ(pairStanding(), n > commit ? "new" : "old");
    if (n > commit) {
      EXPECT_EQ(compare("ecf"), "ok");
    } else {
      EXPECT_EQ(readBytes("ecf/m206.dbt"), oldDbt);
      EXPECT_EQ(records(), "3");
    }
  }
}

INSTANTIATE_TEST_SUITE_P(BothServers, ImportSwap, ::testing::Values(DbKind::PostgreSQL, DbKind::MariaDB),
                         [](const auto& info) { return info.param == DbKind::PostgreSQL ? "PostgreSQL" : "MariaDB"; });

}  // namespace
