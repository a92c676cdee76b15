// What a refused statement says of itself on the real servers: the refusal of
// the values sent (a repeated key, a value the column cannot take, a rule of
// the table) apart from a missing table and from everything else, as the
// export run and the import's existence probe rely on it; and an idle
// session that the server ended, seen without a statement.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "platform/error/error.hpp"
#include "source/sql/mysql/sr_mysql.hpp"
#include "source/sql/pgsql/sr_pgs.hpp"
#include "source/sql/transactions.hpp"
#include "tests/support/temp_database.hpp"
#include "tests/support/temp_folder.hpp"

namespace vorel::sql {
namespace {

struct Server {
  const char* name;
  test::DbKind kind;
  std::function<std::shared_ptr<SR_CONNECTION>()> make;
};

const Server kServers[] = {
    {"MariaDB", test::DbKind::MariaDB, [] { return std::make_shared<SR_MYSQL>(); }},
    {"PostgreSQL", test::DbKind::PostgreSQL, [] { return std::make_shared<SR_PGS>(); }},
};

class FailureKinds : public ::testing::TestWithParam<Server> {
 protected:
  void SetUp() override {
    VOREL_REQUIRE_OWN_DB(db_, GetParam().kind);
    const test::DbServer& s = db_.server();
    c_ = GetParam().make();
    ConnectArgs a;
    a.cConnect = "HST=" + s.host + ";PRT=" + std::to_string(s.port) + ";DTB=" + s.database + ";UID=" + s.user +
                 ";PWD=" + s.password;
    a.nTimeout = 5;
    c_->Connect(a);
    ASSERT_NE(c_->nSystemID, 0);
  }
  void TearDown() override {
    if (c_) c_->End();
  }

  test::TempCwd cwd_;
  test::TempDatabase db_;
  std::shared_ptr<SR_CONNECTION> c_;
};

TEST_P(FailureKinds, EachRefusalIsTakenForWhatTheServerSaysItIs) {
  // A bare session keeps the servers' strict defaults: MariaDB refuses a
  // value it would otherwise cut.
  for (const char* sql :
       {"CREATE TABLE keys_t (id INT PRIMARY KEY, code VARCHAR(4), n NUMERIC(3,0) NOT NULL)",
        "INSERT INTO keys_t VALUES (1, 'a', 1)", "CREATE TABLE rule_t (n INT, CONSTRAINT positive CHECK (n > 0))"})
    ASSERT_EQ(c_->Exec(sql, false), rc::Ok) << sql << ": " << c_->cSQLError;
  c_->Commit();
  const struct {
    const char* sql;
    FailureKind kind;
  } cases[] = {
      {"INSERT INTO keys_t VALUES (1, 'b', 2)", FailureKind::DuplicateKey},
      {"INSERT INTO keys_t VALUES (2, 'abcdef', 2)", FailureKind::InvalidValue},
      {"INSERT INTO keys_t VALUES (3, 'c', 12345)", FailureKind::InvalidValue},
      {"INSERT INTO keys_t VALUES (4, 'd', NULL)", FailureKind::RuleBroken},
      {"INSERT INTO rule_t VALUES (-1)", FailureKind::RuleBroken},
      {"SELECT * FROM no_such_t WHERE 0 = 2", FailureKind::MissingRelation},
      {"SELECT * FROM no_such_schema.keys_t WHERE 0 = 2", FailureKind::MissingRelation},
      {"SELEKT 1", FailureKind::Other},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sql);
    c_->forgetFailure();
    EXPECT_NE(c_->Exec(c.sql, false), rc::Ok);
    EXPECT_EQ(c_->lastFailure(), c.kind) << c_->cSQLError;
    // What went well after it does not wash it out; a new transaction level
    // starts without it.
    c_->RollBack();
    EXPECT_EQ(c_->lastFailure(), c.kind);
    SR_BEGINTRANSACTION(*c_);
    EXPECT_EQ(c_->lastFailure(), FailureKind::None);
    SR_ROLLBACKTRANSACTION(*c_);
  }
  // The raised form says the same.
  EXPECT_THROW(c_->Exec("INSERT INTO keys_t VALUES (1, 'e', 5)"), platform::Error);
  EXPECT_EQ(c_->lastFailure(), FailureKind::DuplicateKey);
}

TEST_P(FailureKinds, AnIdleSessionTheServerEndedIsSeenWithoutAStatement) {
  ASSERT_EQ(c_->Exec("SELECT 1", false), rc::Ok);
  const std::uint64_t sent = c_->statementSerial();
  EXPECT_FALSE(c_->lostWhileIdle());
  EXPECT_EQ(c_->statementSerial(), sent) << "nothing sent to ask";
  std::string why;
  const std::string kill = GetParam().kind == test::DbKind::PostgreSQL
                               ? "SELECT pg_terminate_backend(" + std::to_string(c_->uSid) + ")"
                               : "KILL " + std::to_string(c_->uSid);
  ASSERT_TRUE(test::adminStatement(GetParam().kind, db_.server(), kill, why)) << why;
  bool lost = false;
  // The server's end reaches the socket a moment after the kill returns.
  for (int i = 0; i < 100 && !lost; ++i) {
    lost = c_->lostWhileIdle();
    if (!lost) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_TRUE(lost);
}

INSTANTIATE_TEST_SUITE_P(Servers, FailureKinds, ::testing::ValuesIn(kServers),
                         [](const ::testing::TestParamInfo<Server>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vorel::sql
