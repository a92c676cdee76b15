// Records written through the table engine on both servers: the INSERT of
// an appended record with its number read back, the UPDATE of the changed
// columns only, the refusals, and what a transaction keeps.

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <sstream>

#include "platform/error/error.hpp"
#include "platform/table/db_functions.hpp"
#include "platform/table/work_areas.hpp"
#include "platform/value/date.hpp"
#include "platform/value/text.hpp"
#include "source/sql/messages.hpp"
#include "source/sql/mgmt/session_env.hpp"
#include "source/sql/registry.hpp"
#include "source/sql/sql_settings.hpp"
#include "source/sql/transactions.hpp"
#include "source/sqlarea/driver/sqlarea_driver.hpp"
#include "source/sqlarea/write/xml_arrays.hpp"
#include "tests/source/sqlarea/area_db_fixture.hpp"
#include "tests/support/print_value.hpp"

namespace vorel::sqlarea {
namespace {

using platform::FieldGet;
using platform::FieldPut;

class RecordWritingDb : public dbtest::AreaDb {
 protected:
  void SetUp() override {
    AreaDb::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    conn_->opts.lComments = false;
  }
  void TearDown() override {
    platform::dbCloseAll();
    AreaDb::TearDown();
  }

  // The table as table creation lays it out: the database numbers the rows.
  void makeNumberedTable(const std::string& name, const std::string& extra = {}) {
    const std::string columns = "codigo CHAR(10) NULL, nome CHAR(30) NULL, valor NUMERIC(12,2) NULL" + extra +
                                ", sr_deleted CHAR(1) NOT NULL DEFAULT ' '";
    if (pg()) {
      exec("CREATE SEQUENCE " + name + "_SQ START 1");
      exec("CREATE TABLE " + name + " (" + columns + ", sr_recno NUMERIC(15,0) DEFAULT (nextval('" + name +
           "_SQ')) NOT NULL UNIQUE)");
    } else {
      exec("CREATE TABLE " + name + " (" + columns + ", sr_recno BIGINT NOT NULL UNIQUE AUTO_INCREMENT)");
    }
  }
  void use(const std::string& name, const std::string& alias = "", bool newArea = true) {
    ASSERT_TRUE(platform::dbUseArea(newArea, "SQLAREA", name, alias, true));
  }
  SR_WORKAREA& object() {
    auto* record = dynamic_cast<SqlWorkAreaRecord*>(platform::currentArea());
    if (!record || !record->object()) throw std::runtime_error("no SQL area");
    return *record->object();
  }
  // The statements traced since the last call.
  std::string sent() {
    const std::string all = trace();
    std::string out = all.substr(std::min(seen_, all.size()));
    seen_ = all.size();
    return out;
  }
  // Appends a record with that code: the area stands on the number the
  // table gave it.
  void appendAndCheckItsNumber(const std::string& code) {
    platform::dbAppend();
    FieldPut(1, Value(code));
    platform::dbCommit();
    const Value stored = rows("SELECT sr_recno FROM m001_dbf WHERE codigo = '" + code + "'");
    ASSERT_EQ(stored.len(), 1u);
    EXPECT_EQ(platform::RecNo(), static_cast<platform::RecordNo>(stored.at(1).at(1).asNumber()));
  }
  // What one dbCommit sends.
  std::string statementsOfCommit() {
    sent();
    platform::dbCommit();
    return sent();
  }
  Value rows(const std::string& sql) {
    Value out = Value::array();
    conn_->Exec(sql, true, true, &out);
    return out;
  }
  std::string q(const std::string& name) const { return pg() ? "\"" + name + "\"" : "`" + name + "`"; }
  // The new record's number comes with the INSERT itself: PostgreSQL's
  // RETURNING clause, MySQL's insert id (no text at all).
  std::string returning() const { return pg() ? " ) RETURNING " + q("sr_recno") : " )"; }

  // The statements of a stretch of the trace, one a line; PostgreSQL's
  // commit, traced as "COMMIT" and then sent as "COMMIT;BEGIN", counts once.
  static std::size_t statements(const std::string& traced) {
    std::size_t n = 0;
    std::istringstream in(traced);
    for (std::string line; std::getline(in, line);) {
      while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back()))) line.pop_back();
      n += !line.empty() && line != "COMMIT;BEGIN";
    }
    return n;
  }

  std::size_t seen_ = 0;
};

TEST_P(RecordWritingDb, AppendInsertsOnceAndLaterChangesUpdateOnlyWhatChanged) {
  makeNumberedTable("m001_dbf");
  use("m001_dbf");
  sent();
  platform::dbAppend();
  FieldPut(1, Value("A1"));
  FieldPut(3, Value(12.5));
  EXPECT_EQ(sent(), "") << "assignments stay in the row";
  platform::dbCommit();
  std::string t = sent();
  EXPECT_EQ(
      occurrences(t, "INSERT INTO " + q("m001_dbf") + " ( " + q("codigo") + ", " + q("nome") + ", " + q("valor") +
                         ", " + q("sr_deleted") + " ) VALUES ( " + (pg() ? "E'A1'" : "'A1'") + ", NULL, 12.50, ' ' )"),
      1u)
      << t;
  EXPECT_EQ(occurrences(t, "' '" + returning()), 1u) << t;
  EXPECT_EQ(occurrences(t, "currval"), 0u) << t;
  EXPECT_EQ(occurrences(t, "LAST_INSERT_ID"), 0u) << t;
  EXPECT_EQ(occurrences(t, "SELECT"), 0u) << "no read-back statement: " << t;
  EXPECT_EQ(platform::RecNo(), 1);
  EXPECT_FALSE(platform::Eof());

  FieldPut(2, Value("X"));
  platform::dbCommit();
  t = sent();
  EXPECT_EQ(occurrences(t, "UPDATE " + q("m001_dbf") + " SET " + q("nome") + " = " + (pg() ? "E'X'" : "'X'") +
                               "  WHERE " + q("sr_recno") + " = 1"),
            1u)
      << t;
  FieldPut(2, Value("X"));
  platform::dbCommit();
  EXPECT_EQ(occurrences(sent(), "UPDATE"), 0u) << "the same value again is no change";

  const Value stored = rows("SELECT codigo, nome, valor FROM m001_dbf WHERE sr_recno = 1");
  ASSERT_EQ(stored.len(), 1u);
  EXPECT_EQ(platform::alltrim(stored.at(1).at(1).asText()), "A1");
  EXPECT_EQ(platform::alltrim(stored.at(1).at(2).asText()), "X");
  EXPECT_DOUBLE_EQ(stored.at(1).at(3).asNumber(), 12.5);
}

TEST_P(RecordWritingDb, AWrongKindOrATooWideNumberChangesNothingAndSendsNothing) {
  makeNumberedTable("m001_dbf");
  use("m001_dbf");
  platform::dbAppend();
  FieldPut(1, Value("A1"));
  sent();
  struct Case {
    std::size_t field;
    Value value;
    int genCode;
    int subCode;
    std::string text;
  } cases[] = {
      {1, Value(5), 33, 1020, "data type origin: 2 - data type target 3"},
      {3, Value("12"), 33, 1020, "data type origin: 3 - data type target 2"},
      {3, Value(1e12), 34, 1021, ""},
  };
  for (const Case& c : cases) {
    try {
      FieldPut(c.field, c.value);
      ADD_FAILURE() << "accepted " << c.text;
    } catch (const platform::Error& e) {
      EXPECT_EQ(e.genCode, c.genCode);
      EXPECT_EQ(e.subCode, c.subCode);
      EXPECT_EQ(e.subSystem, "SQLAREA");
      if (!c.text.empty()) {
        EXPECT_NE((e.fileName + e.description).find(c.text), std::string::npos) << e.fileName;
      }
    }
  }
  EXPECT_EQ(platform::alltrim(FieldGet(1).asText()), "A1");
  EXPECT_EQ(FieldGet(3).asNumber(), 0);
  EXPECT_EQ(sent(), "");
}

TEST_P(RecordWritingDb, AMemoTakesAnyValueInItsSerialForm) {
  makeNumberedTable("notes", pg() ? ", texto TEXT NULL" : ", texto LONGTEXT NULL");
  use("notes");
  platform::dbAppend();
  FieldPut(4, Value::array({Value(1), Value("two")}));
  sent();
  platform::dbCommit();
  EXPECT_EQ(occurrences(sent(), "'!#SERIAL#!        26"), 1u);
  // Read back, the serial form is the array again.
  const Value stored = rows("SELECT texto FROM notes");
  ASSERT_EQ(stored.len(), 1u);
  ASSERT_TRUE(stored.at(1).at(1).isArray());
  EXPECT_EQ(stored.at(1).at(1).at(2).asText(), "two");
}

TEST_P(RecordWritingDb, TheFirstNewRecordIsWrittenWhenTheSecondAppendStarts) {
  makeNumberedTable("m001_dbf");
  use("m001_dbf");
  platform::dbAppend();
  FieldPut(1, Value("A1"));
  sent();
  platform::dbAppend();
  EXPECT_EQ(occurrences(sent(), "INSERT INTO"), 1u);
  FieldPut(1, Value("A2"));
  platform::dbCommit();
  EXPECT_EQ(platform::RecNo(), 2);
  const Value stored = rows("SELECT sr_recno, codigo FROM m001_dbf ORDER BY sr_recno");
  ASSERT_EQ(stored.len(), 2u);
  EXPECT_EQ(platform::alltrim(stored.at(2).at(2).asText()), "A2");
}

// Each insert of a shared area counts as its lock, up to a hundred; while it
// holds them the area does not commit on its own.
TEST_P(RecordWritingDb, InsertsCountAsLocksUpToAHundred) {
  makeNumberedTable("m001_dbf");
  use("m001_dbf");
  SR_WORKAREA& a = object();
  for (int i = 1; i <= 101; ++i) {
    platform::dbAppend(false);
    FieldPut(1, Value("K" + std::to_string(i)));
    platform::dbCommit();
  }
  EXPECT_EQ(a.aLocked.size(), 100u);
  EXPECT_EQ(a.aLocked.front(), 1);
  EXPECT_EQ(a.aLocked.back(), 100);
  EXPECT_FALSE(a.lCanICommitNow());
  EXPECT_EQ(a.aInfo.INFO_LAST_RECNO, 101);
}

TEST_P(RecordWritingDb, AWriteToAnEmptyTableWithoutAppendIsRefused) {
  makeNumberedTable("m001_dbf");
  use("m001_dbf");
  platform::dbGoTop();
  SR_WORKAREA& a = object();
  a.aInfo.INFO_HOT = true;
  try {
    a.WriteBuffer(false, a.aLocalBuffer);
    ADD_FAILURE() << "written";
  } catch (const platform::Error& e) {
    EXPECT_EQ(e.subCode, 1);
    EXPECT_EQ(e.operation, "1");
  }
  a.aInfo.INFO_HOT = false;
  EXPECT_EQ(rows("SELECT * FROM m001_dbf").len(), 0u);
}

TEST_P(RecordWritingDb, AnotherAreaOnTheRowSeesTheWrite) {
  makeNumberedTable("m001_dbf");
  exec("INSERT INTO m001_dbf (codigo, nome, valor, sr_deleted) VALUES ('A1', 'first', 1, ' ')");
  use("m001_dbf", "W");
  use("m001_dbf", "R");
  const int reader = platform::currentAreaNumber();
  platform::dbGoTop();
  EXPECT_EQ(platform::alltrim(FieldGet(2).asText()), "first");
  platform::selectAlias("W");
  platform::dbGoTop();
  FieldPut(2, Value("second"));
  platform::dbCommit();
  platform::selectArea(reader);
  EXPECT_EQ(platform::alltrim(FieldGet(2).asText()), "second");
}

// An area whose ring holds the written row, standing on another one, takes
// the row as written at its next skip or go-to onto it.
TEST_P(RecordWritingDb, AnotherAreaHoldingTheRowSeesTheWriteWhenItMovesOntoIt) {
  makeNumberedTable("m001_dbf");
  exec(
      "INSERT INTO m001_dbf (codigo, nome, valor, sr_deleted) VALUES ('A1', 'first', 1, ' '), ('B2', 'second', 2, "
      "' '), ('C3', 'third', 3, ' ')");
  use("m001_dbf", "W");
  use("m001_dbf", "R");
  for (const bool bySkip : {true, false}) {
    SCOPED_TRACE(bySkip ? "skip" : "go-to");
    platform::dbGoTop();
    ASSERT_EQ(platform::RecNo(), 1);
    platform::selectAlias("W");
    platform::dbGoto(2);
    const std::string name = bySkip ? "changed" : "again";
    FieldPut(2, Value(name));
    platform::dbCommit();
    platform::selectAlias("R");
    if (bySkip)
      platform::dbSkip(1);
    else
      platform::dbGoto(2);
    EXPECT_EQ(platform::RecNo(), 2);
    EXPECT_EQ(platform::alltrim(FieldGet(2).asText()), name);
  }
}

// A row the area holds (the current record, or one in its ring) is changed
// with its UPDATE and commit alone; a row it does not hold is read first.
TEST_P(RecordWritingDb, AnUpdateOfAHeldRowSendsNoSelect) {
  makeNumberedTable("m001_dbf");
  std::string values;
  for (int i = 1; i <= 40; ++i)
    values += std::string(i > 1 ? ", " : "") + "('C" + std::to_string(i) + "', 'n" + std::to_string(i) + "', " +
              std::to_string(i) + ", ' ')";
  exec("INSERT INTO m001_dbf (codigo, nome, valor, sr_deleted) VALUES " + values);
  use("m001_dbf");
  platform::dbGoTop();  // the first page holds records 1 to 11
  platform::dbSkip(2);
  const struct {
    const char* what;
    platform::RecordNo to;  // 0: stay on the current record
    platform::RecordNo at;
    std::size_t selects;
  } cases[] = {
      {"the current record", 0, 3, 0},
      {"a row of the ring behind", 1, 1, 0},
      {"a row of the ring ahead", 9, 9, 0},
      {"a row the ring does not hold", 30, 30, 1},
      {"a row the ring held before that read", 3, 3, 1},
  };
  int round = 0;
  for (const auto& c : cases) {
    sent();
    if (c.to != 0) platform::dbGoto(c.to);
    const std::string name = "w" + std::to_string(++round);
    FieldPut(2, Value(name));
    platform::dbCommit();
    const std::string t = sent();
    EXPECT_EQ(occurrences(t, "SELECT"), c.selects) << c.what << ": " << t;
    EXPECT_EQ(occurrences(t, "UPDATE " + q("m001_dbf") + " SET " + q("nome")), 1u) << c.what << ": " << t;
    EXPECT_EQ(statements(t), c.selects + 2) << c.what << ": the row read, the UPDATE and the COMMIT only: " << t;
    EXPECT_EQ(platform::RecNo(), c.at) << c.what;
    EXPECT_EQ(platform::alltrim(FieldGet(1).asText()), "C" + std::to_string(c.at)) << c.what;
    EXPECT_EQ(rows("SELECT sr_recno FROM m001_dbf WHERE nome = '" + name + "'").len(), 1u) << c.what;
    EXPECT_DOUBLE_EQ(rows("SELECT valor FROM m001_dbf WHERE nome = '" + name + "'").at(1).at(1).asNumber(),
                     static_cast<double>(c.at))
        << c.what << ": the UPDATE reached the row the area stands on";
  }

  // A row taken from the ring is the row as the area last wrote it, or as a
  // record lock last read it.
  platform::dbGoTop();
  FieldPut(2, Value("again"));
  platform::dbCommit();
  platform::dbGoto(5);
  exec("UPDATE m001_dbf SET nome = 'outside' WHERE sr_recno = 5");
  platform::dbGoto(1);
  sent();
  EXPECT_EQ(platform::alltrim(FieldGet(2).asText()), "again");
  platform::dbGoto(5);
  ASSERT_TRUE(platform::dbRLock());
  EXPECT_EQ(platform::alltrim(FieldGet(2).asText()), "outside");
  platform::dbGoto(7);
  platform::dbGoto(5);
  EXPECT_EQ(platform::alltrim(FieldGet(2).asText()), "outside");
  EXPECT_EQ(occurrences(sent(), "SELECT"), 1u) << "the lock's read only";
  platform::dbUnlock();
}

TEST_P(RecordWritingDb, SyntheticIndexColumnsGetTheirKeyAndForValues) {
  makeNumberedTable("m001_dbf", ", data DATE NULL, indkey_001 CHAR(30) NULL, indfor_001 CHAR(1) NULL");
  use("m001_dbf");
  SR_WORKAREA& a = object();
  IndexRegistryRow r;
  r.column = "001";
  r.forText = "#001";
  r.keyBlock = Value::block([](std::span<const Value>) -> Value {
    return Value(platform::FieldGet(1).asText() + platform::dtos(platform::FieldGet(4).asDate()));
  });
  r.forBlock =
      Value::block([](std::span<const Value>) -> Value { return Value(platform::FieldGet(3).asNumber() > 10); });
  a.aIndexMgmnt = {r};
  platform::dbAppend();
  FieldPut(1, Value("A1"));
  FieldPut(3, Value(12.5));
  FieldPut(4, Value(platform::makeDate(2024, 3, 1)));
  sent();
  platform::dbCommit();
  EXPECT_EQ(occurrences(sent(), q("indkey_001") + ", " + q("indfor_001") + " ) VALUES"), 1u);
  Value stored = rows("SELECT indkey_001, indfor_001 FROM m001_dbf");
  ASSERT_EQ(stored.len(), 1u);
  EXPECT_EQ(platform::alltrim(stored.at(1).at(1).asText()), "A1        20240301");
  EXPECT_EQ(stored.at(1).at(2).asText(), "T");

  FieldPut(3, Value(2.0));
  platform::dbCommit();
  const std::string t = sent();
  EXPECT_EQ(occurrences(t, ", " + q("indfor_001") + " = " + (pg() ? "E'F' " : "'F' ")), 1u) << t;
  stored = rows("SELECT indfor_001 FROM m001_dbf");
  EXPECT_EQ(stored.at(1).at(1).asText(), "F");
}

// The row keeps the key it wrote as the server stores it: a key with a
// quote or a backslash is not left in the row in its escaped form, which a
// seek on the order would compare with.
TEST_P(RecordWritingDb, TheRowKeepsTheSyntheticKeyAsStoredNotEscaped) {
  makeNumberedTable("m001_dbf", ", indkey_001 CHAR(30) NULL");
  use("m001_dbf");
  SR_WORKAREA& a = object();
  IndexRegistryRow r;
  r.column = "001";
  r.keyBlock = Value::block([](std::span<const Value>) -> Value { return Value(platform::FieldGet(1).asText()); });
  r.keyColumnPosition = namePosition(a, "INDKEY_001");
  ASSERT_GT(r.keyColumnPosition, 0);
  a.aIndexMgmnt = {r};
  const auto inRow = [&] {
    return std::string(platform::rtrimView(a.aLocalBuffer[static_cast<std::size_t>(r.keyColumnPosition - 1)].asText()));
  };
  const auto stored = [&] {
    const Value rowsNow = rows("SELECT indkey_001 FROM m001_dbf");
    return rowsNow.len() == 1 ? std::string(platform::rtrimView(rowsNow.at(1).at(1).asText())) : "(no row)";
  };
  platform::dbAppend();
  for (const char* key : {"O'B", "a\\b", "plain"}) {
    SCOPED_TRACE(key);
    FieldPut(1, Value(key));
    platform::dbCommit();
    EXPECT_EQ(stored(), key);
    EXPECT_EQ(inRow(), key);
  }
}

// A text the FOR expression returns is stored as it is: escaped in the
// statement where a quote or a backslash would end or change the literal,
// and written as it always was where nothing in it would.
TEST_P(RecordWritingDb, AForTextWithAQuoteOrABackslashIsStoredAsGiven) {
  makeNumberedTable("m001_dbf", ", indkey_001 CHAR(30) NULL, indfor_001 CHAR(1) NULL");
  use("m001_dbf");
  SR_WORKAREA& a = object();
  std::string flag;
  IndexRegistryRow r;
  r.column = "001";
  r.forText = "#001";
  r.keyBlock = Value::block([](std::span<const Value>) -> Value { return Value(platform::FieldGet(1).asText()); });
  r.forBlock = Value::block([&flag](std::span<const Value>) -> Value { return Value(flag); });
  a.aIndexMgmnt = {r};
  // The first is the INSERT's value (the last of its list), the others
  // the UPDATEs' assignments.
  const struct {
    const char* flag;
    std::string literal;
  } cases[] = {
      {"Y", pg() ? "E'Y'" : "'Y'"},
      {"'", pg() ? "E''''" : "'\\''"},
      {"\\", pg() ? "E'\\\\'" : "'\\\\'"},
      {"Z", pg() ? "E'Z'" : "'Z'"},
  };
  platform::dbAppend();
  FieldPut(1, Value("A1"));
  bool insert = true;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.flag);
    flag = c.flag;
    FieldPut(2, Value(std::string("name ") + c.flag));
    sent();
    platform::dbCommit();
    const std::string t = sent();
    if (insert)
      EXPECT_EQ(occurrences(t, ", " + c.literal + " )"), 1u) << t;
    else
      EXPECT_EQ(occurrences(t, ", " + q("indfor_001") + " = " + c.literal + " "), 1u) << t;
    insert = false;
    const Value stored = rows("SELECT indfor_001 FROM m001_dbf");
    ASSERT_EQ(stored.len(), 1u);
    EXPECT_EQ(stored.at(1).at(1).asText(), c.flag);
  }
}

// --- transactions ------------------------------------------------------------

TEST_P(RecordWritingDb, ARolledBackAppendLeavesNoRowAndTheNextEditUpdates) {
  makeNumberedTable("m001_dbf");
  exec("INSERT INTO m001_dbf (codigo, nome, valor, sr_deleted) VALUES ('A1', 'first', 1, ' ')");
  use("m001_dbf");
  SR_WORKAREA& a = object();
  sql::SR_BEGINTRANSACTION();
  platform::dbAppend();
  FieldPut(1, Value("NEW"));
  platform::dbCommitAll();
  sql::SR_ROLLBACKTRANSACTION();
  EXPECT_EQ(rows("SELECT * FROM m001_dbf WHERE codigo = 'NEW'").len(), 0u);
  EXPECT_FALSE(a.aInfo.INFO_APPENDING);

  platform::dbGoto(1);
  FieldPut(2, Value("edited"));
  const std::string t = statementsOfCommit();
  EXPECT_EQ(occurrences(t, "INSERT"), 0u) << t;
  EXPECT_EQ(occurrences(t, "UPDATE"), 1u) << t;
  EXPECT_EQ(rows("SELECT * FROM m001_dbf").len(), 1u);
}

// A refused INSERT leaves the area as it was: the next record is inserted
// anew, and the refused one is neither in the cache nor among the locks.
TEST_P(RecordWritingDb, ARefusedInsertRaisesAndTheNextRecordIsInserted) {
  makeNumberedTable("m001_dbf");
  exec("CREATE UNIQUE INDEX m001_code ON m001_dbf (codigo)");
  exec("INSERT INTO m001_dbf (codigo, nome, valor, sr_deleted) VALUES ('A1', 'first', 1, ' ')");
  use("m001_dbf");
  SR_WORKAREA& a = object();
  const RecNo last = a.aInfo.INFO_LAST_RECNO;
  platform::dbAppend();
  FieldPut(1, Value("A1"));
  EXPECT_THROW(platform::dbCommit(), platform::Error);
  EXPECT_TRUE(a.aLocked.empty());
  EXPECT_EQ(a.aInfo.INFO_LAST_RECNO, last);
  EXPECT_EQ(a.nLastRecordAded, -1);

  appendAndCheckItsNumber("B2");
}

TEST_P(RecordWritingDb, InsertWithoutTheRightIsLoggedAndRaised) {
  makeNumberedTable("m001_dbf");
  use("m001_dbf");
  object().lCanIns = false;
  platform::dbAppend();
  FieldPut(1, Value("A1"));
  try {
    platform::dbCommit();
    ADD_FAILURE() << "inserted";
  } catch (const platform::Error& e) {
    EXPECT_EQ(e.operation, "3");
  }
  EXPECT_NE(vorel::test::readBytes("sqlerror.log").find("Insert not allowed in table : "), std::string::npos);
  EXPECT_EQ(rows("SELECT * FROM m001_dbf").len(), 0u);
}

// A change of a historic row that is not of the active date is a new
// version row of that date; the old version stays as it was.
TEST_P(RecordWritingDb, AChangedHistoricRowBecomesANewVersionRow) {
  makeNumberedTable("hist", ", dt__hist DATE NULL");
  exec("INSERT INTO hist (codigo, nome, valor, dt__hist, sr_deleted) VALUES ('A1', 'old', 1, '2024-01-01', ' ')");
  sql::SR_SETACTIVEDT(Value(platform::makeDate(2024, 6, 1)));
  use("hist");
  SR_WORKAREA& a = object();
  ASSERT_TRUE(a.lHistoric);
  EXPECT_EQ(a.SetColPK("codigo"), "CODIGO");
  platform::dbGoto(1);
  FieldPut(2, Value("new"));
  const std::string t = statementsOfCommit();
  EXPECT_EQ(occurrences(t, "INSERT INTO"), 1u) << t;
  EXPECT_EQ(occurrences(t, "UPDATE"), 0u) << t;
  const Value stored = rows("SELECT nome, dt__hist, sr_recno FROM hist ORDER BY sr_recno");
  ASSERT_EQ(stored.len(), 2u);
  EXPECT_EQ(platform::alltrim(stored.at(1).at(1).asText()), "old");
  EXPECT_EQ(platform::alltrim(stored.at(2).at(1).asText()), "new");
  EXPECT_EQ(stored.at(2).at(2).asDate(), platform::makeDate(2024, 6, 1));
  EXPECT_EQ(platform::RecNo(), static_cast<platform::RecordNo>(stored.at(2).at(3).asNumber()));

  // The version of the active date exists now: a further change updates it.
  FieldPut(2, Value("newer"));
  platform::dbCommit();
  EXPECT_EQ(occurrences(sent(), "UPDATE"), 1u);
  EXPECT_EQ(rows("SELECT * FROM hist").len(), 2u);
}

// The row went away under the area: its UPDATE names no row, which both
// servers answer as a success, so it is no "Update Failure".
TEST_P(RecordWritingDb, AnUpdateOfARowThatWentAwayIsNoFailure) {
  makeNumberedTable("m001_dbf");
  exec("INSERT INTO m001_dbf (codigo, nome, valor, sr_deleted) VALUES ('A1', 'first', 1, ' ')");
  use("m001_dbf");
  platform::dbGoto(1);
  exec("DELETE FROM m001_dbf");
  FieldPut(2, Value("X"));
  const std::string t = statementsOfCommit();
  EXPECT_EQ(occurrences(t, "UPDATE " + q("m001_dbf")), 1u) << t;
  EXPECT_EQ(vorel::test::readBytes("sqlerror.log"), "");
  EXPECT_EQ(platform::RecNo(), 1);
  EXPECT_EQ(rows("SELECT * FROM m001_dbf").len(), 0u);
}

// A quick-append area predicts last + 1; after a refused INSERT used a
// sequence value up it reads the number of its next insert back.
TEST_P(RecordWritingDb, AQuickAppendAreaReadsItsNumberBackAfterARefusedInsert) {
  makeNumberedTable("m001_dbf");
  exec("CREATE UNIQUE INDEX m001_code ON m001_dbf (codigo)");
  use("m001_dbf");
  SR_WORKAREA& a = object();
  a.SetQuickAppend(true);
  platform::dbAppend();
  FieldPut(1, Value("A1"));
  sent();
  platform::dbCommit();
  EXPECT_EQ(occurrences(sent(), "RETURNING"), 0u) << "predicted, not read";
  EXPECT_EQ(platform::RecNo(), 1);
  platform::dbAppend();
  FieldPut(1, Value("A1"));
  EXPECT_THROW(platform::dbCommit(), platform::Error);
  appendAndCheckItsNumber("B2");
  // Then an UPDATE of it reaches the row it names.
  FieldPut(2, Value("changed"));
  platform::dbCommit();
  EXPECT_EQ(rows("SELECT * FROM m001_dbf WHERE nome = 'changed' AND codigo = 'B2'").len(), 1u);
}

// A query area re-reads its SELECT and keeps its position.
TEST_P(RecordWritingDb, ARefreshedQueryAreaSeesNewRows) {
  makeNumberedTable("m001_dbf");
  exec("INSERT INTO m001_dbf (codigo, nome, valor, sr_deleted) VALUES ('A1', 'a', 1, ' '), ('B2', 'b', 2, ' ')");
  ASSERT_TRUE(platform::dbUseArea(true, "SQLAREA", "SELECT codigo, sr_recno FROM m001_dbf ORDER BY sr_recno", "Q"));
  SR_WORKAREA& a = object();
  platform::dbGoto(2);
  exec("INSERT INTO m001_dbf (codigo, nome, valor, sr_deleted) VALUES ('C3', 'c', 3, ' ')");
  a.Refresh(true);
  EXPECT_EQ(a.aInfo.INFO_LAST_RECNO, 3);
  EXPECT_EQ(platform::alltrim(FieldGet(1).asText()), "B2");
  platform::dbGoBottom();
  EXPECT_EQ(platform::alltrim(FieldGet(1).asText()), "C3");
}

// --- the change log ---------------------------------------------------------

class RecordWritingLogDb : public RecordWritingDb {
 protected:
  bool withCatalogue() const override { return true; }
};

// Each INSERT and UPDATE leaves one change-log row, the number read-back
// none; the rows are written by the transaction connection, so a rollback
// of the main connection keeps them.
TEST_P(RecordWritingLogDb, EveryWriteLeavesOneChangeLogRowThatARollbackKeeps) {
  makeNumberedTable("m001_dbf");
  use("m001_dbf");
  SR_WORKAREA& a = object();
  a.nLogMode = 10;
  const std::string logTable = sql::SR_DBQUALIFY("SR_MGMNTLOGCHG", conn_->nSystemID);
  const auto logged = [&] { return rows("SELECT * FROM " + logTable).len(); };
  const std::size_t before = logged();
  sql::SR_BEGINTRANSACTION();
  platform::dbAppend();
  FieldPut(1, Value("A1"));
  platform::dbCommit();
  FieldPut(2, Value("X"));
  platform::dbCommit();
  sql::SR_ROLLBACKTRANSACTION();
  EXPECT_EQ(rows("SELECT * FROM m001_dbf").len(), 0u);
  EXPECT_EQ(logged() - before, 2u);
}

// With the change log written through the area's own connection, the log's
// INSERT comes right after the record's, before the record's number is
// read: the record still gets the number its table gave it, neither the log
// row's (the log table numbers its rows too) nor none.
TEST_P(RecordWritingLogDb, AChangeLogRowOnTheAreasConnectionLeavesTheNewRecordItsNumber) {
  makeNumberedTable("m001_dbf");
  exec(pg() ? "SELECT setval('m001_dbf_SQ', 100)" : "ALTER TABLE m001_dbf AUTO_INCREMENT = 101");
  use("m001_dbf");
  object().nLogMode = 110;  // after each statement, through the area's own connection
  const std::string logTable = sql::SR_DBQUALIFY("SR_MGMNTLOGCHG", conn_->nSystemID);
  const std::size_t before = rows("SELECT * FROM " + logTable).len();
  appendAndCheckItsNumber("A1");
  EXPECT_EQ(platform::RecNo(), 101);
  appendAndCheckItsNumber("B2");
  EXPECT_EQ(platform::RecNo(), 102);
  EXPECT_EQ(rows("SELECT * FROM " + logTable).len() - before, 2u);
}

// --- column kinds with a text of their own ---------------------------------

class RecordValuesDb : public RecordWritingDb {
 protected:
  bool withCatalogue() const override { return true; }
  void TearDown() override {
    sql::SR_SETMULTILANG(Value(false));
    RecordWritingDb::TearDown();
  }
  std::string num() const { return pg() ? "NUMERIC" : "DECIMAL"; }
};

// In the compatibility layout a number kept in a text column is sent as the
// number at the column's width, a date kept in one as 'YYYYMMDD', in both
// the INSERT and the UPDATE; read back they are the number and the date.
TEST_P(RecordValuesDb, NumbersAndDatesKeptInTextColumnsAreWrittenInTheirTextForm) {
  exec("CREATE TABLE TOP_FIELD (FIELD_TABLE CHAR(30), FIELD_NAME CHAR(30), FIELD_TYPE CHAR(1), FIELD_PREC " + num() +
       "(4,0), FIELD_DEC " + num() + "(4,0))");
  exec("INSERT INTO TOP_FIELD VALUES ('SA1010', 'A1_VALOR', 'P', 12, 2), ('SA1010', 'A1_NASC', 'D', 8, 0)");
  exec("CREATE TABLE sa1010 (A1_NOME CHAR(10), A1_VALOR CHAR(14), A1_NASC CHAR(8), D_E_L_E_T_ CHAR(1), R_E_C_N_O_ " +
       num() + "(15,0) NOT NULL, R_E_C_D_E_L_ " + num() + "(15,0))");
  exec("INSERT INTO sa1010 VALUES ('ANA', '      123.45', '20200131', ' ', 5, 0)");
  sql::mgmt::SR_RELOADFIELDMODIFIERS(*conn_);
  use("sa1010");
  sent();

  platform::dbAppend();
  FieldPut(2, Value(7.5));
  FieldPut(3, Value(platform::makeDate(2024, 3, 1)));
  platform::dbCommit();
  std::string t = sent();
  EXPECT_EQ(occurrences(t, "VALUES ( "), 1u) << t;
  EXPECT_EQ(occurrences(t, ",         7.50 , '20240301' , "), 1u) << t;
  EXPECT_EQ(platform::RecNo(), 6);

  platform::dbGoto(5);
  FieldPut(2, Value(99.25));
  FieldPut(3, Value(platform::makeDate(2024, 4, 15)));
  platform::dbCommit();
  t = sent();
  EXPECT_EQ(occurrences(t, "UPDATE " + q("sa1010") + " SET " + q("a1_valor") + " =        99.25  , " + q("a1_nasc") +
                               " = '20240415'   WHERE " + q("r_e_c_n_o_") + " = 5"),
            1u)
      << t;

  const Value stored = rows("SELECT a1_valor, a1_nasc FROM sa1010 ORDER BY r_e_c_n_o_");
  ASSERT_EQ(stored.len(), 2u);
  EXPECT_EQ(platform::alltrim(stored.at(1).at(1).asText()), "99.25");
  EXPECT_EQ(stored.at(1).at(2).asText(), "20240415");
  EXPECT_EQ(platform::alltrim(stored.at(2).at(1).asText()), "7.50");
  EXPECT_EQ(stored.at(2).at(2).asText(), "20240301");
}

// A text that is no date, held where a date's text column is written, is
// stored as it stands: escaped where a quote or a backslash (on MySQL also
// a double quote or a line end) would end or change the literal, sent as it
// always was where nothing in it would.
TEST_P(RecordValuesDb, ATextThatIsNoDateIsStoredInTheDateTextColumnAsGiven) {
  exec("CREATE TABLE TOP_FIELD (FIELD_TABLE CHAR(30), FIELD_NAME CHAR(30), FIELD_TYPE CHAR(1), FIELD_PREC " + num() +
       "(4,0), FIELD_DEC " + num() + "(4,0))");
  exec("INSERT INTO TOP_FIELD VALUES ('SA1010', 'A1_NASC', 'D', 8, 0)");
  exec("CREATE TABLE sa1010 (A1_NOME CHAR(10), A1_VALOR " + num() +
       "(12,2), A1_NASC CHAR(8), D_E_L_E_T_ CHAR(1), R_E_C_N_O_ " + num() + "(15,0) NOT NULL, R_E_C_D_E_L_ " + num() +
       "(15,0))");
  exec("INSERT INTO sa1010 VALUES ('ANA', 1, '20200131', ' ', 5, 0)");
  sql::mgmt::SR_RELOADFIELDMODIFIERS(*conn_);
  use("sa1010");
  SR_WORKAREA& a = object();
  ASSERT_EQ(a.shape.aFields()[2].sqlType, sql::sqltype::DateText);
  const struct {
    std::string text;
    std::string literal;  // the value's text in the statement
  } cases[] = {
      {"ab-cd", "'ab-cd' "},
      {"O'B\\x", pg() ? "E'O''B\\\\x' " : "'O\\'B\\\\x' "},
      {"a\nb", pg() ? "'a\nb' " : "'a\\nb' "},
      {"a\"b", pg() ? "'a\"b' " : "'a\\\"b' "},
  };
  const auto storedAt = [&](platform::RecordNo recno) {
    const Value stored = rows("SELECT a1_nasc FROM sa1010 WHERE r_e_c_n_o_ = " + std::to_string(recno));
    return stored.len() == 1 ? std::string(platform::rtrimView(stored.at(1).at(1).asText())) : "(no row)";
  };
  double amount = 1;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    platform::dbAppend();
    FieldPut(1, Value("NEW"));
    a.aLocalBuffer[2] = Value(c.text);
    sent();
    platform::dbCommit();
    std::string t = sent();
    EXPECT_EQ(occurrences(t, ", " + c.literal + ", "), 1u) << t;
    EXPECT_EQ(storedAt(platform::RecNo()), c.text);

    platform::dbGoto(5);
    FieldPut(2, Value(++amount));
    a.aLocalBuffer[2] = Value(c.text);
    platform::dbCommit();
    t = sent();
    EXPECT_EQ(occurrences(t, q("a1_nasc") + " = " + c.literal + "  WHERE " + q("r_e_c_n_o_") + " = 5"), 1u) << t;
    EXPECT_EQ(storedAt(5), c.text);
  }
}

// An XML column takes the XML text of its array, on insert and on update.
TEST_P(RecordValuesDb, AnXmlColumnIsWrittenAsTheXmlTextOfItsArray) {
  if (!pg()) GTEST_SKIP() << "XML columns are PostgreSQL's";
  makeNumberedTable("docs", ", doc XML NULL");
  use("docs");
  sent();
  const Value first = Value::array({Value(1), Value("two")});
  platform::dbAppend();
  FieldPut(4, first);
  platform::dbCommit();
  std::string t = sent();
  const std::string firstXml = SR_ARRAYTOXML(first).write();
  EXPECT_EQ(occurrences(t, "E'" + firstXml + "'"), 1u) << t;

  const Value second = Value::array({Value("three")});
  FieldPut(4, second);
  platform::dbCommit();
  t = sent();
  EXPECT_EQ(occurrences(t, "UPDATE " + q("docs") + " SET " + q("doc") + " = E'" + SR_ARRAYTOXML(second).write() +
                               "'  WHERE " + q("sr_recno") + " = 1"),
            1u)
      << t;
  const Value stored = rows("SELECT doc::text FROM docs");
  ASSERT_EQ(stored.len(), 1u);
  EXPECT_NE(stored.at(1).at(1).textOr("").find("three"), std::string::npos);
}

// A multi-language column is written as the hash of its texts: the text
// assigned lands under the base language, every UPDATE writes the column,
// and another area reads the base-language text back.
TEST_P(RecordValuesDb, AMultiLanguageColumnIsWrittenAsItsHash) {
  makeNumberedTable("notes", pg() ? ", descr TEXT NULL" : ", descr LONGTEXT NULL");
  exec("INSERT INTO notes (codigo, descr, sr_deleted) VALUES ('A1', 'plain', ' ')");
  exec("INSERT INTO SR_MGMNTLANG (TABLE_, COLUMN_, TYPE_, LEN_, DEC_) VALUES ('NOTES', 'DESCR', 'C', '20', '0')");
  sql::SR_RELOADMLHASH(*conn_);
  sql::SR_SETMULTILANG(Value(true));
  use("notes", "W");
  platform::dbGoTop();
  ASSERT_EQ(platform::alltrim(FieldGet(4).asText()), "plain");
  sent();

  Value hash = Value::hash();
  (*hash.asHash())[Value(sql::SR_GETBASELANG())] = Value("again" + std::string(15, ' '));  // at the field width
  const std::string serial = "'" + SR_SERIALIZE1(hash) + "'";
  FieldPut(4, Value("again"));
  platform::dbCommit();
  const std::string t = sent();
  EXPECT_EQ(occurrences(t, "UPDATE " + q("notes") + " SET " + q("descr") + " = " + (pg() ? "E" : "") + serial +
                               "  WHERE " + q("sr_recno") + " = 1"),
            1u)
      << t;

  FieldPut(2, Value("other"));
  platform::dbCommit();
  EXPECT_EQ(occurrences(sent(), ", " + q("descr") + " = "), 1u) << "written with every change";

  use("notes", "R");
  platform::dbGoTop();
  ASSERT_FALSE(platform::Eof());
  EXPECT_EQ(platform::alltrim(FieldGet(4).asText()), "again");
  sql::SR_SETMULTILANG(Value(false));
  const Value stored = rows("SELECT descr FROM notes");
  ASSERT_EQ(stored.len(), 1u);
  ASSERT_TRUE(stored.at(1).at(1).isHash()) << ::testing::PrintToString(stored);

  // A new record's column holds no texts yet: the first one begins its hash.
  sql::SR_SETMULTILANG(Value(true));
  use("notes", "N");
  platform::dbAppend();
  FieldPut(1, Value("B2"));
  FieldPut(4, Value("novo"));
  platform::dbCommit();
  sql::SR_SETMULTILANG(Value(false));
  const Value both = rows("SELECT descr FROM notes ORDER BY codigo");
  ASSERT_EQ(both.len(), 2u);
  ASSERT_TRUE(both.at(2).at(1).isHash()) << ::testing::PrintToString(both);
  EXPECT_EQ(platform::alltrim(both.at(2).at(1).asHash()->find(Value(sql::SR_GETBASELANG()))->textOr("")), "novo");
}

INSTANTIATE_TEST_SUITE_P(Servers, RecordValuesDb, ::testing::Values(test::DbKind::PostgreSQL, test::DbKind::MariaDB),
                         sql::testing::paramName);

// --- the program end ----------------------------------------------------------

// A child program appends in a shared area, never unlocks and ends: the
// area closes with its row written, and the connection's end commits it.
TEST_P(RecordWritingDb, ARowAppendedAndNeverUnlockedIsThereWhenTheProgramEnds) {
  makeNumberedTable("m001_dbf");
  platform::dbCloseAll();
  sql::SR_END();
  const auto child = [this] {
    traceStatements(connectBare());
    use("m001_dbf");
    platform::dbAppend();
    FieldPut(1, Value("CHILD"));
    platform::dbCommit();
    const bool heldBack = !object().lCanICommitNow();
    platform::endTables();
    std::_Exit(heldBack ? 0 : 3);
  };
  EXPECT_EXIT(child(), ::testing::ExitedWithCode(0), "");
  conn_ = &connectBare();
  EXPECT_EQ(rows("SELECT * FROM m001_dbf WHERE codigo = 'CHILD'").len(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Servers, RecordWritingLogDb,
                         ::testing::Values(test::DbKind::PostgreSQL, test::DbKind::MariaDB), sql::testing::paramName);

INSTANTIATE_TEST_SUITE_P(Servers, RecordWritingDb, ::testing::Values(test::DbKind::PostgreSQL, test::DbKind::MariaDB),
                         sql::testing::paramName);

}  // namespace
}  // namespace vorel::sqlarea
