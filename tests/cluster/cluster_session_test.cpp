// The layer's sessions on cluster nodes: each reads what the other nodes
// committed before the read, and the set-up of a node whose catalogue is
// complete leaves it alone.

#include <gtest/gtest.h>

#include "platform/value/text.hpp"
#include "source/sql/registry.hpp"
#include "source/sql/sql_settings.hpp"
#include "tests/support/cluster_settings.hpp"
#include "tests/support/temp_database.hpp"
#include "tests/support/temp_folder.hpp"

namespace vorel::sql::testing {
namespace {

using platform::Value;

class SessionsOnCluster : public ::testing::Test {
 protected:
  void SetUp() override {
    VOREL_REQUIRE_CLUSTER(found);
    cluster_ = found;
    resetRegistry();
    resetSqlSettings();
    std::string why;
    ASSERT_TRUE(db_.create(test::DbKind::MariaDB, cluster_.nodes[0], why)) << why;
    ASSERT_TRUE(test::databaseOnEveryNode(cluster_, db_.name(), why)) << why;
  }
  void TearDown() override {
    resetRegistry();
    resetSqlSettings();
  }

  // A connection of the layer to node n, set up as the program sets it up.
  SR_CONNECTION& connect(int n) {
    const test::DbServer& node = cluster_.nodes.at(static_cast<std::size_t>(n - 1));
    AddConnectionArgs a;
    a.nType = 3;
    a.cConnect = "HST=" + node.host + ";PRT=" + std::to_string(node.port) + ";DTB=" + db_.name() + ";UID=" + node.user +
                 ";PWD=" + node.password;
    const int number = SR_ADDCONNECTION(a);
    if (number <= 0) throw std::runtime_error("no connection to node " + std::to_string(n));
    return *SR_GETCONNECTION(Value(number));
  }

  static std::string first(SR_CONNECTION& c, const std::string& sql) {
    Value rows = Value::array();
    c.Exec(sql, true, true, &rows);
    c.Commit();
    return rows.len() ? platform::alltrim(rows.at(1).at(1).textOr(std::to_string(rows.at(1).at(1).asInt()))) : "";
  }

  test::ClusterSettings cluster_;
  test::TempCwd cwd_{"vorel_cluster_sessions"};
  test::TempDatabase db_;
};

TEST_F(SessionsOnCluster, BothSessionsOfAConnectionWaitForTheClusterBeforeReading) {
  SR_CONNECTION& c = connect(2);
  EXPECT_EQ(first(c, "SELECT @@SESSION.wsrep_sync_wait"), "1");
  ASSERT_TRUE(c.oSqlTransact);
  EXPECT_EQ(first(*c.oSqlTransact, "SELECT @@SESSION.wsrep_sync_wait"), "1");
  EXPECT_EQ(platform::alltrim(c.cMgmntVers), "MGMNT 1.72");
}

// Without the wait a read on one node right after a commit on another
// misses the row now and then; with it, never.
TEST_F(SessionsOnCluster, AReadOnOneNodeSeesWhatAnotherNodeCommittedJustBefore) {
  SR_CONNECTION& writer = connect(1);
  SR_CONNECTION& reader = connect(3);
  writer.Exec("CREATE TABLE seen (n INT PRIMARY KEY)", true);
  writer.Commit();
  constexpr int kRows = 200;
  int missed = 0;
  for (int n = 1; n <= kRows; ++n) {
    writer.Exec("INSERT INTO seen (n) VALUES (" + std::to_string(n) + ")", true);
    writer.Commit();
    if (first(reader, "SELECT COUNT(*) FROM seen WHERE n = " + std::to_string(n)) != "1") ++missed;
  }
  EXPECT_EQ(missed, 0) << "of " << kRows;
  EXPECT_EQ(cwd_.read("sqlerror.log"), "");
}

}  // namespace
}  // namespace vorel::sql::testing
