// What both drivers promise the layers, on the real servers: the session and
// its system, a refused login logged without the password, rows through the
// connection's entry points, table descriptions, and a session killed from
// another one. Each case runs in a database of its own.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "platform/error/error.hpp"
#include "source/sql/mysql/sr_mysql.hpp"
#include "source/sql/pgsql/sr_pgs.hpp"
#include "source/sql/transactions.hpp"
#include "tests/support/print_value.hpp"
#include "tests/support/server_login.hpp"
#include "tests/support/temp_database.hpp"
#include "tests/support/temp_folder.hpp"

namespace vorel::sql {
namespace {

using platform::Value;

// What the record transaction's retry loop asks after a rolled-back try: a
// refusal for a conflict, and tries left.
bool retryAfterConflict(SR_CONNECTION& c, int tries) {
  return c.refusedForConflict() && anotherTryAfterConflict(tries);
}

struct Driver {
  const char* name;
  test::DbKind kind;
  int systemId;
  const char* className;
  const char* systemName;
  const char* targetDb;
  const char* sessionIdQuery;
  std::vector<const char*> refusedLogTexts;  // what "sqlerror.log" says of a refused login
  const char* fetchWho;                      // the driver's name in "Invalid cursor state"
  std::function<std::shared_ptr<SR_CONNECTION>()> make;
  std::function<bool(SR_CONNECTION&)> connected;
  // Ends the session `victim` from the session `killer`.
  std::function<void(SR_CONNECTION& killer, long long victim)> kill;
  // What else the driver says after its session was killed.
  std::function<void(SR_CONNECTION&, const platform::Error&)> afterKill;
  // Counts 1 while the session %lld waits for a row lock.
  const char* lockWaitQuery;
  // The peer's first statements: the server must pick the layer's session
  // as the deadlock's victim (InnoDB gives up the lighter transaction;
  // PostgreSQL the session that has waited longest, the layer's).
  std::vector<const char*> peerSetUp;
  // What makes a bare session of the layer keep its work until the commit
  // (the session set-up of a registered connection does it).
  std::vector<const char*> sessionSetUp;
};

const Driver kDrivers[] = {
    {"MariaDB",
     test::DbKind::MariaDB,
     sysid::MySql,
     "SR_MYSQL",
     "MySql Native",
     "MYSQL NATIVE",
     "SELECT CONNECTION_ID()",
     {"Connection Error\t1045\tAccess denied"},
     "MySQLFetch",
     [] { return std::make_shared<SR_MYSQL>(); },
     [](SR_CONNECTION& c) { return static_cast<SR_MYSQL&>(c).connected(); },
     [](SR_CONNECTION& killer, long long victim) { ASSERT_EQ(killer.KillConnectionID(victim), 0); },
     [](SR_CONNECTION& c, const platform::Error& e) {
       EXPECT_NE(e.description.find("(-1) "), std::string::npos) << e.description;
       EXPECT_EQ(c.Commit(), -1);
     },
     "SELECT COUNT(*) FROM information_schema.innodb_trx WHERE trx_state = 'LOCK WAIT' AND trx_mysql_thread_id = %lld",
     {"BEGIN", "UPDATE ballast_t SET v = v + 1"},
     {"SET autocommit = 0"}},
    {"PostgreSQL",
     test::DbKind::PostgreSQL,
     sysid::PostgreSql,
     "SR_PGS",
     "PostgreSQL Native",
     "POSTGRESQL NATIVE",
     "select pg_backend_pid()",
     {"Connection Error: 1 (see pgs)\t", "password authentication failed"},
     "PGSFetch",
     [] { return std::make_shared<SR_PGS>(); },
     [](SR_CONNECTION& c) { return static_cast<SR_PGS&>(c).connected(); },
     [](SR_CONNECTION& killer, long long victim) {
       Value out = Value::array();
       ASSERT_EQ(killer.Exec("select pg_terminate_backend(" + std::to_string(victim) + ")", true, true, &out), 0);
       EXPECT_EQ(out.at(1).at(1), Value(true));
     },
     [](SR_CONNECTION& c, const platform::Error&) {
       EXPECT_EQ(c.RollBack(), -1) << "a rollback that could not run is not a success";
     },
     "SELECT COUNT(*) FROM pg_stat_activity WHERE pid = %lld AND wait_event_type = 'Lock'",
     {"BEGIN"},
     {}},
};

class DriverContract : public ::testing::TestWithParam<Driver> {
 protected:
  void SetUp() override {
    VOREL_REQUIRE_OWN_DB(db_, GetParam().kind);
    c_ = open(db_.server().password);
    ASSERT_EQ(c_->nSystemID, GetParam().systemId);
  }
  void TearDown() override {
    if (c_ && GetParam().connected(*c_)) c_->End();
  }

  ConnectArgs args(const std::string& password) const {
    const test::DbServer& s = db_.server();
    ConnectArgs a;
    a.cConnect = "HST=" + s.host + ";PRT=" + std::to_string(s.port) + ";DTB=" + s.database + ";UID=" + s.user +
                 ";PWD=" + password;
    a.nTimeout = 5;
    return a;
  }
  std::shared_ptr<SR_CONNECTION> open(const std::string& password) const {
    auto c = GetParam().make();
    c->Connect(args(password));
    return c;
  }
  // Two connections whose handshakes ran at once, as a registered
  // connection opens its main and transaction sessions.
  std::pair<std::shared_ptr<SR_CONNECTION>, std::shared_ptr<SR_CONNECTION>> openTwoAtOnce(
      const std::string& password) const {
    auto a = GetParam().make();
    auto b = GetParam().make();
    const ConnectArgs both = args(password);
    {
      const std::unique_ptr<ConnectInProgress> aheadA = a->ConnectAhead(both);
      const std::unique_ptr<ConnectInProgress> aheadB = b->ConnectAhead(both);
      finishConnects({aheadA.get(), aheadB.get()}, std::chrono::seconds(5));
    }
    a->Connect(both);
    b->Connect(both);
    return {a, b};
  }
  // A connection refused for `password`, the refusal logged without it.
  void expectRefused(SR_CONNECTION& c, const std::string& password) const {
    EXPECT_EQ(c.nSystemID, 0);
    EXPECT_EQ(c.nRetCode, -1);
    EXPECT_FALSE(GetParam().connected(c));
    const std::string log = cwd_.read("sqlerror.log");
    for (const char* text : GetParam().refusedLogTexts) EXPECT_NE(log.find(text), std::string::npos) << log;
    EXPECT_EQ(log.find(password), std::string::npos);
  }
  static Value first(SR_CONNECTION& c, const std::string& sql) {
    Value out = Value::array();
    EXPECT_EQ(c.Exec(sql, true, true, &out), 0) << sql;
    return out.len() > 0 ? out.at(1).at(1) : Value();
  }

  test::TempCwd cwd_;
  test::TempDatabase db_;
  std::shared_ptr<SR_CONNECTION> c_;
};

TEST_P(DriverContract, ConnectSetsTheSystemAndTheSession) {
  EXPECT_EQ(c_->className(), GetParam().className);
  EXPECT_EQ(c_->cSystemName, GetParam().systemName);
  EXPECT_EQ(c_->cTargetDB, GetParam().targetDb);
  EXPECT_GT(c_->uSid, 0);
  EXPECT_EQ(first(*c_, GetParam().sessionIdQuery).asInt(), c_->uSid);
}

TEST_P(DriverContract, RefusedLoginIsLoggedWithoutThePassword) {
  const std::string wrong = db_.server().password + "Zq9";
  auto bad = open(wrong);
  expectRefused(*bad, wrong);
}

// Handshakes run at once end as each would alone: two sessions of their
// own, or two refusals logged without the password, and no session left
// behind on the server.
TEST_P(DriverContract, HandshakesRunAtOnceEndAsEachWouldAlone) {
  const std::string countSessions = GetParam().kind == test::DbKind::PostgreSQL
                                        ? "SELECT COUNT(*) FROM pg_stat_activity WHERE datname = current_database()"
                                        : "SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE DB = DATABASE()";
  const long long before = first(*c_, countSessions).asInt();
  {
    auto [a, b] = openTwoAtOnce(db_.server().password);
    ASSERT_EQ(a->nSystemID, GetParam().systemId);
    ASSERT_EQ(b->nSystemID, GetParam().systemId);
    EXPECT_NE(a->uSid, b->uSid);
    EXPECT_EQ(first(*a, GetParam().sessionIdQuery).asInt(), a->uSid);
    EXPECT_EQ(first(*b, GetParam().sessionIdQuery).asInt(), b->uSid);
    EXPECT_EQ(first(*c_, countSessions).asInt(), before + 2);
    a->End();
    b->End();
  }
  const std::string wrong = db_.server().password + "Zq9";
  {
    auto [a, b] = openTwoAtOnce(wrong);
    expectRefused(*a, wrong);
    expectRefused(*b, wrong);
  }
  // The server ends an ended session a moment after the client has gone.
  long long left = 0;
  for (int i = 0; i < 50 && (left = first(*c_, countSessions).asInt()) != before; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(left, before);
}

TEST_P(DriverContract, RowsComeThroughTheStatementOneFetchAtATime) {
  c_->Exec("CREATE TABLE rows_t (id INT NOT NULL, name VARCHAR(10))");
  c_->Exec("INSERT INTO rows_t VALUES (1, 'um'), (2, NULL)");
  EXPECT_EQ(c_->GetAffectedRows(), 2) << "the rows the INSERT added";
  {
    Statement st = c_->ExecuteStatement("SELECT id, name FROM rows_t ORDER BY id");
    ASSERT_EQ(st.resultCode(), rc::Ok);
    EXPECT_TRUE(c_->lResultSet);
    IniFieldsArgs describe;
    describe.reselect = false;
    ASSERT_TRUE(c_->IniFields(describe));
    EXPECT_EQ(c_->nFields, 2);
    ASSERT_EQ(st.fetch(), rc::Ok);
    EXPECT_EQ(st.fieldGet(1, c_->aFields).asNumber(), 1);
    const std::string name = st.fieldGet(2, c_->aFields).asText();
    EXPECT_EQ(name.substr(0, name.find_last_not_of(' ') + 1), "um");
    auto line = st.getline(c_->aFields);
    ASSERT_EQ(line->size(), 2u);
    EXPECT_EQ((*line)[0].asNumber(), 1);
    ASSERT_EQ(st.fetch(), rc::Ok);
    EXPECT_EQ(st.fieldGet(1, c_->aFields).asNumber(), 2);
    EXPECT_EQ(st.fieldGet(9, c_->aFields), Value());
    EXPECT_EQ(st.fetch(), rc::NoMoreRows);
  }
  // Without a session the fetch is the driver's error.
  auto ended = open(db_.server().password);
  ended->End();
  try {
    ended->FetchRaw(true, ended->aFields);
    FAIL() << "no error";
  } catch (const platform::Error& e) {
    EXPECT_EQ(e.subSystem, GetParam().className);
    EXPECT_EQ(e.genCode, 99);
    EXPECT_NE(e.description.find(std::string(GetParam().fetchWho) + " - Invalid cursor state"), std::string::npos)
        << e.description;
  }
}

TEST_P(DriverContract, DescribesATableAndACommand) {
  c_->Exec("CREATE TABLE descr_t (sr_recno DECIMAL(15,0), c CHAR(3), v VARCHAR(30) NOT NULL)");
  c_->Commit();
  const auto fields = c_->GetStruct("descr_t");
  ASSERT_TRUE(fields);
  ASSERT_EQ(fields->size(), 3u);
  EXPECT_EQ((*fields)[1].name, "C");
  EXPECT_EQ((*fields)[1].type, "C");
  EXPECT_EQ((*fields)[1].length, 3);
  EXPECT_EQ((*fields)[2].length, 30);
  EXPECT_EQ(c_->cLastComm, "SELECT A.* FROM descr_t A  WHERE 1 = 0 /* Open Workarea */");

  IniFieldsArgs query;
  query.command = "SELECT 1 AS one, c FROM descr_t";
  const auto fromQuery = c_->IniFields(query);
  ASSERT_TRUE(fromQuery);
  EXPECT_EQ((*fromQuery)[1].length, 3);
  EXPECT_EQ(c_->cLastComm, query.command + " /* Open Workarea with custom SQL command */");

  IniFieldsArgs missing;
  missing.table = "no_such_table_vorel";
  EXPECT_FALSE(c_->IniFields(missing));
}

// A statement sent without raising may fail and the session's open work
// still reaches the next commit (PostgreSQL would otherwise roll it all
// back); its error text is the statement's, and a guarded query still
// brings its rows.
TEST_P(DriverContract, AnUnraisedStatementUnderASavepointKeepsThePendingWork) {
  c_->Exec("CREATE TABLE guard_t (id INT NOT NULL)");
  c_->Commit();
  c_->Exec("INSERT INTO guard_t VALUES (1)");

  ExecOptions query;
  query.lMsg = false;
  query.underSavepoint = true;
  EXPECT_NE(c_->Exec("SELECT * FROM no_such_table_vorel", query), rc::Ok);
  EXPECT_NE(c_->cSQLError.find("no_such_table_vorel"), std::string::npos) << c_->cSQLError;
  ExecuteOptions change;
  change.lErrMsg = false;
  change.underSavepoint = true;
  EXPECT_NE(c_->ExecuteStatement("DELETE FROM no_such_table_vorel", change).resultCode(), rc::Ok);

  Value rows = Value::array();
  query.lFetch = true;
  query.aArray = &rows;
  EXPECT_EQ(c_->Exec("SELECT id FROM guard_t", query), rc::Ok);
  EXPECT_EQ(rows.len(), 1u);
  c_->Exec("INSERT INTO guard_t VALUES (2)");
  c_->Commit();

  auto other = open(db_.server().password);
  EXPECT_EQ(first(*other, "SELECT COUNT(*) FROM guard_t").asInt(), 2);
  other->End();
}

TEST_P(DriverContract, AKilledSessionGivesTheLayersErrorNotACrash) {
  auto killer = open(db_.server().password);
  GetParam().kill(*killer, c_->uSid);
  killer->End();
  try {
    c_->Exec("SELECT 1");
    FAIL() << "no error";
  } catch (const platform::Error& e) {
    EXPECT_EQ(e.subSystem, GetParam().className);
    EXPECT_NE(cwd_.read("sqlerror.log").find("SQLExecDirect Error"), std::string::npos) << "the failure is reported";
    GetParam().afterKill(*c_, e);
  }
  EXPECT_EQ(c_->Exec("SELECT 1", false), -1);
  c_->End();
  EXPECT_FALSE(GetParam().connected(*c_));
}

// Another program's session on the test's database, through the client
// library itself; a statement may wait for the layer's session.
class Peer {
 public:
  Peer(test::DbKind kind, const test::DbServer& s) {
    std::string why;
    if (kind == test::DbKind::MariaDB)
      my_ = test::myConnect(s, why);
    else
      pg_ = test::pgConnect(s);
  }
  bool run(const std::string& sql) {
    if (my_) return mysql_query(my_.get(), sql.c_str()) == 0;
    PGresult* r = PQexec(pg_.get(), sql.c_str());
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
    PQclear(r);
    return ok;
  }

 private:
  test::MyConn my_;
  test::PgConn pg_;
};

// Two sessions locking two rows in opposite order: the server refuses the
// layer's transaction and rolls it back, and the connection tells that
// refusal from any other, so that a caller may run the transaction again.
TEST_P(DriverContract, ARefusalForADeadlockIsToldFromOtherRefusals) {
  for (const char* sql : GetParam().sessionSetUp) c_->Exec(sql);
  c_->Exec("CREATE TABLE pair_t (id INT NOT NULL PRIMARY KEY, v INT)");
  c_->Exec("INSERT INTO pair_t VALUES (1, 0), (2, 0)");
  c_->Exec("CREATE TABLE ballast_t (id INT NOT NULL PRIMARY KEY, v INT)");
  std::string values;
  for (int i = 1; i <= 300; ++i) values += (i > 1 ? "," : "") + std::string("(") + std::to_string(i) + ",0)";
  c_->Exec("INSERT INTO ballast_t VALUES " + values);
  c_->Commit();

  Peer peer(GetParam().kind, db_.server());
  for (const char* sql : GetParam().peerSetUp) ASSERT_TRUE(peer.run(sql)) << sql;
  ASSERT_TRUE(peer.run("UPDATE pair_t SET v = 2 WHERE id = 2"));
  SR_BEGINTRANSACTION(*c_);
  c_->Exec("UPDATE pair_t SET v = 1 WHERE id = 1");
  char waiting[200];
  std::snprintf(waiting, sizeof waiting, GetParam().lockWaitQuery, c_->uSid);
  bool peerWent = false;
  std::thread closer([&] {
    for (int i = 0; i < 300; ++i) {
      std::vector<std::string> n;
      std::string why;
      if (test::adminQuery(GetParam().kind, db_.server(), waiting, n, why) && n.size() == 1 && n[0] == "1") {
        // Waits for the layer's row 1 until the server gives the layer up.
        peerWent = peer.run("UPDATE pair_t SET v = 2 WHERE id = 1") && peer.run("COMMIT");
        return;
      }
      // MariaDB refreshes its list of transactions only after 0.1 s without
      // a read of it.
      std::this_thread::sleep_for(std::chrono::milliseconds(150));
    }
  });
  std::string refusal;
  try {
    c_->Exec("UPDATE pair_t SET v = 1 WHERE id = 2");
  } catch (const platform::Error& e) {
    refusal = e.description;
  }
  closer.join();
  ASSERT_TRUE(peerWent);
  EXPECT_NE(refusal.find("eadlock"), std::string::npos) << refusal;
  EXPECT_TRUE(c_->refusedForConflict());
  SR_ROLLBACKTRANSACTION(*c_);
  EXPECT_TRUE(retryAfterConflict(*c_, 1));
  EXPECT_FALSE(retryAfterConflict(*c_, kConflictTries)) << "the tries are bounded";
  EXPECT_EQ(first(*c_, "SELECT v FROM pair_t WHERE id = 1").asInt(), 2) << "the peer's change stands";

  // A new transaction level starts without the old conflict; a refusal of
  // the statement itself is no conflict.
  SR_BEGINTRANSACTION(*c_);
  EXPECT_FALSE(c_->refusedForConflict());
  EXPECT_THROW(c_->Exec("INSERT INTO pair_t VALUES (1, 9)"), platform::Error);
  EXPECT_FALSE(c_->refusedForConflict());
  SR_ROLLBACKTRANSACTION(*c_);
  EXPECT_FALSE(retryAfterConflict(*c_, 1));
}

INSTANTIATE_TEST_SUITE_P(Servers, DriverContract, ::testing::ValuesIn(kDrivers),
                         [](const ::testing::TestParamInfo<Driver>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vorel::sql
