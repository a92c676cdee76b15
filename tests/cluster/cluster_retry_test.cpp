// What the cluster's own rules do to the runs: an exported record whose
// transaction loses the certification to another node's write of its key is
// written again, and a table whose record numbers step by the node count
// pages and goes to its records as any other.

#include <algorithm>
#include <future>

#include "platform/settings/settings.hpp"
#include "platform/table/db_functions.hpp"
#include "platform/value/text.hpp"
#include "source/sql/registry.hpp"
#include "source/sql/sql_settings.hpp"
#include "source/sqlarea/core/module_settings.hpp"
#include "tests/cluster/cluster_fixture.hpp"
#include "tests/support/table_drivers.hpp"

namespace vorel::clustertesting {
namespace {

using platform::Value;

const std::string kConflicts = std::string(VOREL_SOURCE_DIR) + "/tests/cluster/cluster_conflicts.py";

std::size_t occurrences(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// Node 2 writes and takes back the keys just ahead of the export on node 1:
// whichever transaction is certified second is refused with 1213. The
// export's refused records are written again and land; node 2's writes
// leave nothing, so every key is a row once, with the export's values.
TEST_F(OnCluster, AnExportedRecordThatLosesTheCertificationIsWrittenAgain) {
  constexpr int kRecords = 3000;
  const std::string db = freshDatabase();
  ASSERT_FALSE(db.empty());
  const ProgramRun run = prepare("export", 1, db, "EXP");
  ASSERT_EQ(test::output("/usr/bin/python3 " + kConflicts + " big " + quoted(run.dir.string()) + " " +
                         std::to_string(kRecords)),
            "");
  const DbServer other = node(2, db);
  std::future<std::string> hammer = std::async(std::launch::async, [&] {
    return test::output("/usr/bin/python3 " + kConflicts + " hammer " + other.host + " " + std::to_string(other.port) +
                        " " + quoted(other.user) + " " + quoted(other.password) + " " + quoted(db) + " m001_dbf " +
                        std::to_string(kRecords));
  });
  together({run});
  const std::string through = hammer.get();
  ASSERT_EQ(run.status(), 0) << run.screen();
  EXPECT_EQ(count(3, db, "m001_dbf"), static_cast<std::size_t>(kRecords));
  EXPECT_EQ(count(3, db, "m001_dbf WHERE c002 = 'outro no'"), 0u);
  const std::string log = run.errorLog();
  EXPECT_EQ(occurrences(log, "EXPORTAR: recusado"), 0u) << log;
  for (const auto& e : fs::directory_iterator(run.dir))
    EXPECT_FALSE(e.path().filename().string().rfind("vorel", 0) == 0 && e.path().extension() == ".log")
        << "a refusal log: " << readFile(e.path());
  // The conflict happened and was met by a second try.
  EXPECT_GE(occurrences(log, "EXPORTAR: conflito, tentativa 2, arquivo m001.dbf"), 1u)
      << "node 2's writes never met the export's (" << through << " went through)";
}

// Rows written through nodes 1 and 3 are numbered 1, 4, 7, ... and 3, 6,
// 9, ...; read through node 2 in pages of five, every move and go-to finds
// the numbers there are.
class NumbersOnCluster : public OnCluster {
 protected:
  void TearDown() override {
    platform::dbCloseAll();
    sql::resetRegistry();
    sql::resetSqlSettings();
    sqlarea::resetAreaSettings();
    platform::resetSettings();
    OnCluster::TearDown();
  }
  // The rows of a statement on node n, sent once the node has applied what
  // the cluster committed before it; logged in to the node's own database,
  // as the test's may not have reached the node yet.
  std::vector<std::string> onNode(int n, const std::string& sql) {
    std::vector<std::string> out;
    std::string why;
    EXPECT_TRUE(test::adminRows(DbKind::MariaDB, cluster_.nodes.at(static_cast<std::size_t>(n - 1)),
                                {"SET SESSION wsrep_sync_wait = 15", sql}, out, why))
        << why;
    return out;
  }
};

TEST_F(NumbersOnCluster, PagingAndGoToFollowNumbersThatStepByTheNodeCount) {
  const std::string db = freshDatabase();
  ASSERT_FALSE(db.empty());
  const std::string table = "`" + db + "`.m001_dbf";
  onNode(1, "CREATE TABLE " + table +
                " (codigo CHAR(10) NULL, sr_deleted CHAR(1) NOT NULL DEFAULT ' ',"
                " sr_recno BIGINT NOT NULL UNIQUE AUTO_INCREMENT)");
  for (int i = 0; i < 12; ++i)
    onNode(i % 2 ? 3 : 1, "INSERT INTO " + table + " (codigo) VALUES ('K" + std::to_string(i) + "')");
  const std::vector<std::string> numbers = onNode(2, "SELECT sr_recno FROM " + table + " ORDER BY sr_recno");
  ASSERT_EQ(numbers.size(), 12u);
  std::vector<long long> model;
  for (const std::string& n : numbers) model.push_back(std::stoll(n));
  ASSERT_GT(model.back(), 12) << "the nodes number with gaps";

  test::registerTableDrivers();
  const DbServer two = node(2, db);
  sql::AddConnectionArgs a;
  a.nType = 3;
  a.cConnect = "HST=" + two.host + ";PRT=" + std::to_string(two.port) + ";DTB=" + db + ";UID=" + two.user +
               ";PWD=" + two.password;
  const int connection = sql::SR_ADDCONNECTION(a);
  ASSERT_GT(connection, 0);
  sql::SR_FETCHSIZE(Value(5));
  ASSERT_TRUE(platform::dbUseArea(true, "SQLAREA", "m001_dbf", "", true));
  EXPECT_EQ(static_cast<long long>(platform::LastRec()), model.back());

  std::vector<long long> forward, backward;
  for (platform::dbGoTop(); !platform::Eof(); platform::dbSkip(1))
    forward.push_back(static_cast<long long>(platform::RecNo()));
  EXPECT_EQ(forward, model);
  for (platform::dbGoBottom(); !platform::Bof(); platform::dbSkip(-1))
    backward.insert(backward.begin(), static_cast<long long>(platform::RecNo()));
  EXPECT_EQ(backward, model);

  platform::dbGoTop();
  platform::dbSkip(7);
  EXPECT_EQ(static_cast<long long>(platform::RecNo()), model[7]);
  platform::dbSkip(-6);
  EXPECT_EQ(static_cast<long long>(platform::RecNo()), model[1]);
  platform::dbGoto(static_cast<platform::RecordNo>(model[9]));
  EXPECT_FALSE(platform::Eof());
  EXPECT_EQ(static_cast<long long>(platform::RecNo()), model[9]);
  // A number in a gap: the third node's, which wrote nothing.
  long long gap = 1;
  while (std::find(model.begin(), model.end(), gap) != model.end()) ++gap;
  platform::dbGoto(static_cast<platform::RecordNo>(gap));
  EXPECT_TRUE(platform::Eof()) << gap;
  EXPECT_EQ(static_cast<long long>(platform::RecNo()), model.back() + 1);
}

}  // namespace
}  // namespace vorel::clustertesting
