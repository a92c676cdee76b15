// Programs started together on different nodes of the cluster, each setting
// the catalogue up on a new database: all of them must succeed, and the
// catalogue must come out made once and the same on every node, with no
// statement that any node had to refuse.

#include <algorithm>

#include "tests/cluster/cluster_fixture.hpp"

namespace vorel::clustertesting {
namespace {

constexpr int kRounds = 20;

TEST_F(OnCluster, TwoProgramsOnTwoNodesSetANewCatalogueUpOnce) {
  for (int round = 1; round <= kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const std::string db = freshDatabase();
    ASSERT_FALSE(db.empty());
    // An export of a folder without tables: the program connects, sets the
    // catalogue up and ends.
    const std::vector<ProgramRun> runs = {prepare("r" + std::to_string(round) + "n1", 1, db, "EXP"),
                                          prepare("r" + std::to_string(round) + "n2", 2, db, "EXP")};
    together(runs);
    for (const ProgramRun& run : runs) {
      EXPECT_EQ(run.status(), 0) << run.screen();
      EXPECT_EQ(run.errorLog(), "") << run.dir;
      EXPECT_EQ(run.screen().find("Erro de Conexao"), std::string::npos) << run.dir;
    }
    const auto version = rows(3, db, "SELECT VERSION_ FROM SR_MGMNTVERSION");
    EXPECT_EQ(version, std::vector<std::string>{"MGMNT 1.72"});
    EXPECT_EQ(count(3, db, "SR_MGMNTTABLES WHERE TABLE_ = 'SR_MGMNTLOGCHG'"), 1u);
    const auto first = checksums(1, db);
    EXPECT_EQ(first.size(), 9u) << "the nine catalogue tables";
    for (int n = 2; n <= 3; ++n) EXPECT_EQ(checksums(n, db), first) << "node " << n;
    const auto errors = nodeErrors(db);
    EXPECT_TRUE(errors.empty()) << errors.front();
    if (HasFailure()) break;
  }
}

// An older layout reached by two programs at once on two nodes: one of them
// upgrades it, the other waits for the tables.
TEST_F(OnCluster, TwoProgramsOnTwoNodesUpgradeAnOlderCatalogueOnce) {
  const std::string db = freshDatabase();
  ASSERT_FALSE(db.empty());
  const ProgramRun made = prepare("made", 1, db, "EXP");
  together({made});
  ASSERT_EQ(made.status(), 0) << made.screen();
  std::vector<std::string> ignored;
  std::string why;
  ASSERT_TRUE(test::adminRows(DbKind::MariaDB, node(1, db),
                              {"UPDATE SR_MGMNTVERSION SET VERSION_ = 'MGMNT 1.60'", "DROP TABLE sr_mgmntlogchg",
                               "DELETE FROM SR_MGMNTTABLES", "SELECT 1"},
                              ignored, why))
      << why;

  const std::vector<ProgramRun> runs = {prepare("n1", 1, db, "EXP"), prepare("n2", 2, db, "EXP")};
  together(runs);
  for (const ProgramRun& run : runs) {
    EXPECT_EQ(run.status(), 0) << run.screen();
    EXPECT_EQ(run.errorLog(), "") << run.dir;
  }
  EXPECT_EQ(rows(3, db, "SELECT VERSION_ FROM SR_MGMNTVERSION"), std::vector<std::string>{"MGMNT 1.72"});
  EXPECT_EQ(count(3, db, "SR_MGMNTTABLES WHERE TABLE_ = 'SR_MGMNTLOGCHG'"), 1u);
  const auto first = checksums(1, db);
  EXPECT_EQ(first.size(), 9u);
  for (int n = 2; n <= 3; ++n) EXPECT_EQ(checksums(n, db), first) << "node " << n;
  const auto errors = nodeErrors(db);
  EXPECT_TRUE(errors.empty()) << errors.front();
}

}  // namespace
}  // namespace vorel::clustertesting
