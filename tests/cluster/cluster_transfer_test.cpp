// Both transfer runs across the nodes of the cluster: what the export wrote
// through one node comes back through another with every value equal, and
// two exports at once through two nodes each fill their own tables.

#include <regex>

#include "tests/cluster/cluster_fixture.hpp"

namespace vorel::clustertesting {
namespace {

std::size_t liveRecords(const fs::path& file) {
  return std::stoul(test::output("/usr/bin/python3 " + kFiles + " records " + quoted(file.string())));
}

// The records of `file` the export refused, as its error log reports them.
std::size_t refused(const ProgramRun& run, const std::string& file) {
  const std::string log = run.errorLog();
  const std::regex line("EXPORTAR: recusado, arquivo " + file + ", registro \\d+");
  return static_cast<std::size_t>(std::distance(std::sregex_iterator(log.begin(), log.end(), line), {}));
}

std::string lowerCase(std::string text) {
  for (char& ch : text) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return text;
}

class TransferOnCluster : public OnCluster {
 protected:
  // Every record of each exported file either is a row of its table (read
  // on node `n`) or was refused, each refusal logged.
  void expectCountsAddUp(const ProgramRun& run, int n, const std::string& db, const std::vector<std::string>& files) {
    for (const std::string& file : files) {
      const std::string table = lowerCase(file.substr(0, file.find('.'))) + "_dbf";
      EXPECT_EQ(liveRecords(run.dir / file), count(n, db, table) + refused(run, lowerCase(file))) << file;
    }
  }
};

TEST_F(TransferOnCluster, ExportThroughNodeOneImportsThroughNodeThree) {
  const std::string db = freshDatabase();
  ASSERT_FALSE(db.empty());
  const ProgramRun exported = prepare("export", 1, db, "EXP");
  makeFiles(exported, "import");
  makeFiles(exported, "users");
  makeFiles(exported, "keys");
  together({exported});
  ASSERT_EQ(exported.status(), 0) << exported.screen();
  expectCountsAddUp(exported, 3, db, {"M223.DBF", "M246.DBF", "M001.DBF", "M216.DBF", "M378.DBF"});
  EXPECT_EQ(refused(exported, "m216.dbf") + refused(exported, "m378.dbf"), 0u) << exported.errorLog();
  EXPECT_EQ(readFile(exported.dir / "changestruct.log").find("Warning: DROP"), std::string::npos)
      << "no drop of a column or index the table does not have";
  // The synthetic key columns are there on another node, filled by each write.
  for (const char* table : {"m216_dbf", "m378_dbf"})
    EXPECT_EQ(count(2, db, std::string(table) + " WHERE indkey_001 IS NULL OR indkey_001 = ''"), 0u) << table;
  EXPECT_EQ(refused(exported, "m001.dbf"), 1u) << "the repeated key";

  const ProgramRun imported = prepare("import", 3, db, "");
  together({imported});
  ASSERT_EQ(imported.status(), 0) << imported.screen();
  for (const std::string name : {"M223", "M246"}) {
    EXPECT_EQ(test::output("/usr/bin/python3 " + kFiles + " same " + quoted((exported.dir / (name + ".DBF")).string()) +
                           " " + quoted((imported.dir / "ecf" / (lowerCase(name) + ".dbf")).string())),
              "ok")
        << name;
  }
  // Neither run sent a statement for a node to refuse.
  const auto errors = nodeErrors(db);
  EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(TransferOnCluster, TwoExportsAtOnceThroughTwoNodesFillTheirOwnTables) {
  const std::string db = freshDatabase();
  ASSERT_FALSE(db.empty());
  const ProgramRun first = prepare("first", 1, db, "EXP");
  const ProgramRun second = prepare("second", 2, db, "EXP");
  makeFiles(first, "import");
  makeFiles(second, "users");
  makeFiles(second, "keys");
  together({first, second});
  ASSERT_EQ(first.status(), 0) << first.screen();
  ASSERT_EQ(second.status(), 0) << second.screen();
  expectCountsAddUp(first, 3, db, {"M223.DBF", "M246.DBF"});
  expectCountsAddUp(second, 3, db, {"M001.DBF", "M216.DBF", "M378.DBF"});
  EXPECT_EQ(refused(first, "m223.dbf") + refused(first, "m246.dbf"), 0u) << first.errorLog();
  // Each table is registered once, by the run that made it.
  for (const char* table : {"M223_DBF", "M246_DBF", "M001_DBF"})
    EXPECT_EQ(count(3, db, std::string("SR_MGMNTTABLES WHERE TABLE_ = '") + table + "'"), 1u) << table;
  const auto errors = nodeErrors(db);
  EXPECT_TRUE(errors.empty()) << errors.front();
}

}  // namespace
}  // namespace vorel::clustertesting
