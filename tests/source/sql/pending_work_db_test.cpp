// A commit goes out only when the session sent something since its last
// commit or rollback; what a read leaves (a lock on its table, a snapshot) is
// ended by the commit after it. Both servers, each session set up as the
// program sets it up (minimal environment), the commits seen in the trace.
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>

#include "tests/support/mgmt_db_fixture.hpp"

namespace vorel::sql::testing {
namespace {

class PendingWorkDb : public MgmtDb {
 protected:
  void SetUp() override {
    MgmtDb::SetUp();
    if (HasFatalFailure() || IsSkipped()) return;
    c_ = &connectBare();
    c_->Exec("CREATE TABLE pw_t (n INT NOT NULL)");
    c_->Commit();
    trace_ = cwd_.file("pw.trace");
    c_->cLowLevLogFile = trace_;
    c_->opts.lLogDateTime = false;
    c_->opts.lComments = false;
    c_->opts.lLowLevSqlDbg = true;
  }

  // The commits traced since the last call (each is traced once as "COMMIT").
  int commitsSent() {
    std::ifstream in(trace_);
    int n = 0;
    for (std::string line; std::getline(in, line);) {
      while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back()))) line.pop_back();
      if (line == "COMMIT") ++n;
    }
    in.close();
    std::ofstream(trace_, std::ios::trunc);
    return n;
  }

  // The rows the session sees now; unlike rows(), no commit follows.
  long long seen(SR_CONNECTION& c) {
    Value out = Value::array();
    c.Exec("SELECT COUNT(*) FROM pw_t", true, true, &out);
    return out.at(1).at(1).asInt();
  }

  SR_CONNECTION* c_ = nullptr;
  std::string trace_;
};

TEST_P(PendingWorkDb, ACommitGoesOutOnlyWhenSomethingWasSentSinceTheLastOne) {
  struct Case {
    const char* sent;  // before the commit; empty: nothing
    int commits;
  };
  const Case cases[] = {
      {"", 0},
      {"INSERT INTO pw_t VALUES (1)", 1},
      {"", 0},
      {"SELECT COUNT(*) FROM pw_t", 1},  // its share lock on the table lasts until the commit
      {"SELECT n FROM pw_t WHERE n = 1 FOR UPDATE", 1},
      {"UPDATE pw_t SET n = n WHERE n = -1", 1},  // no row changed
      {"SELECT * FROM no_such_table_pw", 1},      // PostgreSQL's transaction is aborted now
      {"", 0},
  };
  c_->Commit();
  commitsSent();
  for (const Case& k : cases) {
    if (*k.sent) c_->Exec(k.sent, false);
    EXPECT_EQ(c_->Commit(), rc::Ok) << k.sent;
    EXPECT_EQ(commitsSent(), k.commits) << k.sent;
  }
  EXPECT_EQ(c_->Exec("SELECT 1", false), rc::Ok) << "the aborted transaction was ended";
  c_->RollBack();
  commitsSent();
  c_->Commit();
  EXPECT_EQ(commitsSent(), 0) << "a rollback ends the transaction as a commit does";
  SR_CONNECTION& other = connectBare();
  EXPECT_EQ(seen(other), 1) << "the committed INSERT is there";
}

// What a read leaves is ended by the commit after it: another session's DROP
// does not wait for the read's lock on the table, and a session that keeps
// its snapshot for the transaction sees another session's write afterwards.
TEST_P(PendingWorkDb, TheCommitAfterAReadReleasesItsLockAndItsSnapshot) {
  Value level = Value::array();
  c_->Exec(pg() ? "SELECT current_setting('transaction_isolation')" : "SELECT @@tx_isolation", true, true, &level);
  EXPECT_EQ(level.at(1).at(1).asText(), pg() ? "read committed" : "READ-UNCOMMITTED") << "as the set-up leaves it";
  c_->Exec(pg() ? "SET SESSION CHARACTERISTICS AS TRANSACTION ISOLATION LEVEL REPEATABLE READ"
                : "SET SESSION TRANSACTION ISOLATION LEVEL REPEATABLE READ");
  c_->Commit();
  SR_CONNECTION& other = connectBare();
  other.Exec(pg() ? "SET lock_timeout = '3s'" : "SET SESSION lock_wait_timeout = 3");
  other.Exec("CREATE TABLE pw_u (n INT)");
  other.Commit();

  EXPECT_EQ(seen(*c_), 0);
  other.Exec("INSERT INTO pw_t VALUES (1)");
  other.Commit();
  EXPECT_EQ(seen(*c_), 0) << "the snapshot holds until the commit";
  Value none = Value::array();
  c_->Exec("SELECT * FROM pw_u", true, true, &none);
  commitsSent();
  c_->Commit();
  EXPECT_EQ(commitsSent(), 1);
  EXPECT_EQ(other.Exec("DROP TABLE pw_u", false), rc::Ok) << other.cSQLError;
  other.Commit();
  EXPECT_EQ(seen(*c_), 1);
}

INSTANTIATE_TEST_SUITE_P(Servers, PendingWorkDb, ::testing::Values(test::DbKind::PostgreSQL, test::DbKind::MariaDB),
                         paramName);

}  // namespace
}  // namespace vorel::sql::testing
