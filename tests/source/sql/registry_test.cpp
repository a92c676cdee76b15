/*
 * Exercises the list of SQL connections, the work areas registered on them, a size-limited hash
 * and nested transactions, with a fake driver in place of a server. Connections are addressed by a
 * number from 1, and calls without a number go to the active one. The fake writes what each
 * session is sent to a shared journal, where "M:" marks the main session and "T:" the separate
 * transaction session. Tests clear that journal just before the call they measure and then compare
 * whole event lists, so the order of events is checked too.
 */
#include "source/sql/registry.hpp"

#include <gtest/gtest.h>

#include "fake_driver.hpp"
#include "source/sql/transactions.hpp"

namespace vorel::sql::test {
namespace {

class RegistryTest : public SqlTest {};

// A work area as the registry sees it; counts its refreshes in the journal.
class FakeArea : public ConnectionWorkArea {
 public:
  FakeArea(std::string file, int area, SR_CONNECTION* c) : file_(std::move(file)), area_(area), c_(c) {}
  const std::string& cFileName() const override { return file_; }
  int nThisArea() const override { return area_; }
  SR_CONNECTION* oSql() const override { return c_; }
  void Refresh(bool write) override {
    // The write flag goes into the text, so comparing events also shows which kind of refresh was
    // asked for: "refresh 1" against "refresh 1 write".
    journal().events.push_back("refresh " + std::to_string(area_) + (write ? " write" : ""));
  }

 private:
  std::string file_;
  int area_;
  // Held as a bare pointer and not owned, so the connection must outlive the area.
  SR_CONNECTION* c_;
};

TEST_F(RegistryTest, NumbersFromOneAndKeepsTheFirstActive) {
  EXPECT_EQ(SR_GETACTIVECONNECTION(), 0);
  EXPECT_THROW(SR_GETCONNECTION(), platform::Error);
  EXPECT_EQ(SR_ADDCONNECTION(3, "HST=a;UID=u"), 1);
  EXPECT_EQ(SR_GETACTIVECONNECTION(), 1);
  journal().systemId = sysid::PostgreSql;
  EXPECT_EQ(SR_ADDCONNECTION(4, "HST=b;UID=u"), 2);
  EXPECT_EQ(SR_GETACTIVECONNECTION(), 1);
  EXPECT_EQ(SR_GETCONNECTION(2)->nID, 2);
  EXPECT_EQ(SR_GETCONNECTION(2)->nConnectionType, 4);
  // The transaction session takes the type of its main session, here 4.
  EXPECT_EQ(SR_GETCONNECTION(2)->oSqlTransact->nConnectionType, 4);
  EXPECT_TRUE(SR_GETCONNECTION(2)->oSqlTransact->opts.lCounter);
  EXPECT_EQ(SR_GETCONNECTION()->cHost, "a");

  // The three refused numbers leave connection 1 active. The accepted call shows it by returning
  // 1, the number that was active before.
  EXPECT_EQ(SR_SETACTIVECONNECTION(0), -1);
  EXPECT_EQ(SR_SETACTIVECONNECTION(-1), -1);
  EXPECT_EQ(SR_SETACTIVECONNECTION(3), -1);
  EXPECT_EQ(SR_SETACTIVECONNECTION(2), 1);
  EXPECT_EQ(SR_GETCONNECTIONINFO(1, 18), Value("fake 1.0"));
  // An empty Value stands for the active connection, which is 2 by now.
  EXPECT_EQ(SR_GETCONNECTIONINFO(Value(), 17), Value("FAKE"));
  EXPECT_EQ(SR_GETCONNECTIONINFO(1, 3), Value(""));
  EXPECT_TRUE(SR_CHECKCNN(2));
  EXPECT_FALSE(SR_CHECKCNN(3));
  // Gives null for an unknown number, where SR_GETCONNECTION raises an error.
  EXPECT_EQ(SR_GETCNN(9), nullptr);
}

TEST_F(RegistryTest, InvalidTypesAreRefusedAndLogged) {
  for (int type : {2, 102, 1, 5, 6, 7, 8, 51, 105, 0, 200}) {
    EXPECT_EQ(SR_ADDCONNECTION(type, "HST=h"), -1) << type;
    EXPECT_NE(readFile("sqlerror.log").find("Invalid connection type in SR_AddConnection() :" + std::to_string(type)),
              std::string::npos)
        << type;
  }
  EXPECT_EQ(connectionCount(), 0u);
}

TEST_F(RegistryTest, TypesChooseTransactionConnectionAndQueryOnly) {
  // Types 3 and 4 get a second session for transactions. Types 53 and 103 both go without it, and
  // of these two only 103 is marked query-only.
  int n53 = SR_ADDCONNECTION(53, "HST=h");
  EXPECT_FALSE(SR_GETCONNECTION(n53)->oSqlTransact);
  EXPECT_FALSE(SR_GETCONNECTION(n53)->opts.lQueryOnly);
  int n103 = SR_ADDCONNECTION(103, "HST=h");
  EXPECT_FALSE(SR_GETCONNECTION(n103)->oSqlTransact);
  EXPECT_TRUE(SR_GETCONNECTION(n103)->opts.lQueryOnly);
}

TEST_F(RegistryTest, RefusedConnectionRegistersNothing) {
  journal().refuseMain = true;
  EXPECT_EQ(SR_ADDCONNECTION(3, "HST=h;UID=u;PWD=secret"), -1);
  EXPECT_EQ(SR_GETACTIVECONNECTION(), 0);
  EXPECT_THROW(SR_GETCONNECTION(), platform::Error);
  // The connection text holds the password, and a failed connection is logged, so the log must be
  // written without it.
  EXPECT_EQ(readFile("sqlerror.log").find("secret"), std::string::npos);
}

TEST_F(RegistryTest, FailedTransactionConnectionEndsBothSessions) {
  journal().refuseTransact = true;
  EXPECT_EQ(SR_ADDCONNECTION(3, "HST=h;UID=u;PWD=secret"), -1);
  EXPECT_EQ(connectionCount(), 0u);
  EXPECT_EQ(SR_GETACTIVECONNECTION(), 0);
  // The main session was already open when the second one failed, so both need an END; otherwise
  // the main one would stay open with no number to reach it by.
  EXPECT_NE(std::find(events().begin(), events().end(), "T: END"), events().end());
  EXPECT_NE(std::find(events().begin(), events().end(), "M: END"), events().end());
  std::string log = readFile("sqlerror.log");
  EXPECT_NE(log.find("transaction connection"), std::string::npos);
  EXPECT_EQ(log.find("secret"), std::string::npos);
}

TEST_F(RegistryTest, NotConnectedError) {
  try {
    SR_GETCONNECTION(4);
    FAIL();
  } catch (const platform::Error& e) {
    EXPECT_EQ(e.genCode, 99);
    EXPECT_EQ(e.subSystem, "SQLAREA");
    EXPECT_EQ(e.operation, "SR_CheckConnection()");
    EXPECT_EQ(e.description, "Not connected to the SQL dabase server - RollBack executed.");
  }
  // On an empty registry these raise as well, instead of returning a code such as -1.
  EXPECT_THROW(SR_SETNEXTQUERY("SELECT 1"), platform::Error);
  EXPECT_THROW(SR_ENDCONNECTION(1), platform::Error);
  EXPECT_THROW(SR_CLEANTABINFOCACHE(), platform::Error);
}

TEST_F(RegistryTest, EndingConnections) {
  SR_ADDCONNECTION(3, "HST=a");
  SR_ADDCONNECTION(3, "HST=b");
  events().clear();
  SR_ENDCONNECTION(1);
  // Open work is rolled back on the transaction session before that session ends, and the main
  // session goes last.
  EXPECT_EQ(events(), (std::vector<std::string>{"T: ROLLBACK", "T: END", "M: END"}));
  EXPECT_EQ(SR_GETACTIVECONNECTION(), 2);
  // Ending 1 does not renumber 2. The emptied slot answers null, while a number never given out
  // raises.
  EXPECT_EQ(SR_GETCONNECTION(1), nullptr);  // an empty slot, no error
  EXPECT_EQ(SR_TRANSACTIONCOUNT(1), 0);
  SR_BEGINTRANSACTION(1);  // does nothing on the empty slot
  events().clear();
  SR_END();
  // Only connection 2 is left to end; the empty slot adds no events.
  EXPECT_EQ(events(), (std::vector<std::string>{"T: ROLLBACK", "T: END", "M: END"}));
  EXPECT_EQ(connectionCount(), 0u);
  EXPECT_EQ(SR_GETACTIVECONNECTION(), 0);
}

TEST_F(RegistryTest, NextQueryAndTableInfoCache) {
  SR_CONNECTION& c = connect();
  // The return value is not the query just stored; that one waits in cNextQuery of the active
  // connection.
  EXPECT_EQ(SR_SETNEXTQUERY("SELECT * FROM x"), Value(""));
  EXPECT_EQ(c.cNextQuery, "SELECT * FROM x");
  (*c.aTableInfo)[Value("M001.DBF")] = Value(1);
  SR_CLEANTABINFOCACHE();
  EXPECT_EQ(c.aTableInfo->size(), 0u);
}

TEST_F(RegistryTest, OpenWorkAreasByFileName) {
  SR_CONNECTION& c = connect();
  FakeArea a1("M001", 1, &c), a2("M001", 2, &c), b("M002", 3, &c);
  _SR_REGISTER(a1);
  _SR_REGISTER(a2);
  _SR_REGISTER(b);
  std::vector<int> seen;
  _SR_SCANEXEC(
      a1, [&](ConnectionWorkArea& w, std::size_t pos) { seen.push_back(w.nThisArea() * 10 + static_cast<int>(pos)); });
  // Each entry is area * 10 + position: 11 is area 1 in place 1, 22 is area 2 in place 2. Area 3
  // has another file name and is not visited.
  EXPECT_EQ(seen, (std::vector<int>{11, 22}));
  _SR_UNREGISTER(a1);
  seen.clear();
  _SR_SCANEXECALL([&](const std::string&, WorkAreaList& list, std::size_t pos) {
    for (auto* w : list) seen.push_back(w->nThisArea() * 10 + static_cast<int>(pos));
  });
  // The position now counts file names, not areas: area 2 is left under the first name (21) and
  // area 3 stands under the second (32).
  EXPECT_EQ(seen, (std::vector<int>{21, 32}));
}

TEST_F(RegistryTest, FastHash) {
  SqlFastHash<> h;
  // Keys k0 to k1000 make 1001 entries, which still fit. The next insert empties the table first,
  // so only "next" remains.
  for (int i = 0; i <= 1000; ++i) h.Insert("k" + std::to_string(i), Value(i));
  EXPECT_EQ(h.size(), 1001u);
  h.Insert("next", Value(1));
  EXPECT_EQ(h.size(), 1u);
  EXPECT_FALSE(h.Update("missing", Value(2)));
  EXPECT_EQ(h.Find("missing"), nullptr);
  EXPECT_FALSE(h.Delete("missing"));
  EXPECT_TRUE(h.Update("next", Value(2)));
  EXPECT_EQ(*h.Find("next"), Value(2));
  h.Insert("b", Value(3));
  // Positions count from 1, so 2 is "b". The result is false although the value is changed, so it
  // does not tell whether the entry was found.
  EXPECT_FALSE(h.UpdateIndex(2, Value(4)));
  EXPECT_EQ(*h.Find("b"), Value(4));
  EXPECT_TRUE(h.Delete("next"));
  std::vector<std::string> keys;
  h.Haeval([&](const std::string& k, Value&, std::size_t pos) { keys.push_back(k + std::to_string(pos)); });
  // With "next" deleted, "b" moves up from position 2 to 1.
  EXPECT_EQ(keys, std::vector<std::string>{"b1"});
}

class TransactionsTest : public SqlTest {};

TEST_F(TransactionsTest, NestedLevelsCommitOnceAtEachEnd) {
  SR_CONNECTION& c = connect();
  SR_BEGINTRANSACTION();
  SR_BEGINTRANSACTION();
  // Two begins send a single COMMIT between them; the nesting is kept in the count alone.
  EXPECT_EQ(events(), std::vector<std::string>{"M: COMMIT"});
  EXPECT_EQ(SR_TRANSACTIONCOUNT(), 2);
  SR_COMMITTRANSACTION();
  // Going from level 2 to 1 sends nothing. The commit that brings the count to 0 reaches the
  // server.
  EXPECT_EQ(events().size(), 1u);
  SR_COMMITTRANSACTION();
  EXPECT_EQ(events().size(), 2u);
  EXPECT_EQ(c.nTransacCount, 0);
  // At level 0 a commit, a rollback and an end all send nothing, and the count does not fall below
  // zero.
  SR_COMMITTRANSACTION();
  SR_ROLLBACKTRANSACTION();
  SR_ENDTRANSACTION();
  EXPECT_EQ(events().size(), 2u);
  EXPECT_EQ(c.nTransacCount, 0);
}

TEST_F(TransactionsTest, RollbackFirstThenRefreshTheOpenAreas) {
  SR_CONNECTION& c = connect();
  FakeArea a("M001", 1, &c), b("M002", 2, &c);
  _SR_REGISTER(a);
  _SR_REGISTER(b);
  SR_BEGINTRANSACTION(c);
  SR_BEGINTRANSACTION(c);
  events().clear();
  SR_ROLLBACKTRANSACTION(c);
  // The rollback has to come first, or the areas would read again the work about to be undone. One
  // call drops both levels, unlike a commit, which takes one off.
  EXPECT_EQ(events(), (std::vector<std::string>{"M: ROLLBACK", "refresh 1", "refresh 2"}));
  EXPECT_EQ(c.nTransacCount, 0);
}

TEST_F(TransactionsTest, EndCommitsEveryLevel) {
  SR_CONNECTION& c = connect();
  SR_BEGINTRANSACTION();
  SR_BEGINTRANSACTION();
  SR_BEGINTRANSACTION();
  events().clear();
  SR_ENDTRANSACTION();
  // Three open levels end with one COMMIT, not three.
  EXPECT_EQ(events(), std::vector<std::string>{"M: COMMIT"});
  EXPECT_EQ(c.nTransacCount, 0);
}

}  // namespace
}  // namespace vorel::sql::test
