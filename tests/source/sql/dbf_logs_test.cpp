/*
 * Checks the tables on disk that the SQL layer writes: the statement log, the slow-statement log
 * and the file a query's rows are copied to. They are written through the work areas and the
 * DBFNTX driver, then read back by a Python script with dbfread, so a mistake shared by the
 * program's own writer and reader would still show. The last test leaves files aside and compares
 * the statements that set a column default.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdio>

#include "fake_driver.hpp"
#include "platform/dbf/dbfntx_driver.hpp"
#include "platform/table/db_functions.hpp"
#include "platform/table/work_areas.hpp"
#include "source/sql/literals.hpp"

namespace vorel::sql::test {
namespace {

class DbfLogsTest : public SqlTest {
 protected:
  void SetUp() override {
    SqlTest::SetUp();
    platform::registerDbfntxDriver();
  }
  void TearDown() override {
    // Open tables are closed while the base fixture is still in place, before its own teardown
    // runs.
    platform::dbCloseAll();
    SqlTest::TearDown();
  }
  // The independent reader's view of a table: one line per record.
  static std::string python(const std::string& script) {
    {
      // The file has to be closed before Python starts, or part of the script could still sit in
      // the buffer.
      std::FILE* f = std::fopen("check.py", "wb");
      std::fwrite(script.data(), 1, script.size(), f);
      std::fclose(f);
    }
    std::string out;
    // Error output is joined in, so that a traceback shows up in the failure message.
    std::FILE* p = ::popen("/usr/bin/python3 check.py 2>&1", "r");
    std::array<char, 4096> buf;
    while (std::size_t n = std::fread(buf.data(), 1, buf.size(), p)) out.append(buf.data(), n);
    EXPECT_EQ(::pclose(p), 0) << out;
    return out;
  }
};

TEST_F(DbfLogsTest, StatementAndSlowStatementTables) {
  // Logging works on tables of its own, so the caller's area, 3 here, must be current again
  // afterwards.
  platform::selectArea(3);
  const int area = platform::currentAreaNumber();
  SR_WRITEDBLOG("SELECT 'a'");
  SR_WRITEDBLOG("UPDATE t SET x = 1");
  SR_WRITETIMELOG("SELECT slow", 1001);
  EXPECT_EQ(platform::currentAreaNumber(), area);
  std::string out = python(R"(
import dbfread
for name in ("sqllog.dbf", "long_qry.dbf"):
    t = dbfread.DBF(name, char_decode_errors="replace")
    print(name, [(f.name, f.type, f.length) for f in t.fields])
    for r in t:
        print(r["COMANDO"], r["DATA"] is not None, len(r["HORA"]), r.get("CUSTO"), repr(r["USUARIO"]))
)");
  EXPECT_NE(out.find("sqllog.dbf [('USUARIO', 'C', 10), ('DATA', 'D', 8), ('HORA', 'C', 8), ('CONTADOR', 'C', 1), "
                     "('TRANSCOUNT', 'N', 10), ('COMANDO', 'M', 10)]"),
            std::string::npos)
      << out;
  // Date filled, time of 8 characters, no CUSTO column in this table, user name blank.
  EXPECT_NE(out.find("SELECT 'a' True 8 None ''"), std::string::npos) << out;
  EXPECT_NE(out.find("UPDATE t SET x = 1 True 8 None ''"), std::string::npos) << out;
  EXPECT_NE(out.find("('CUSTO', 'N', 12)"), std::string::npos) << out;
  EXPECT_NE(out.find("SELECT slow True 8 1001 ''"), std::string::npos) << out;
}

TEST_F(DbfLogsTest, ConnectionWritesThroughTheSwitches) {
  FakeConnection& c = connect();
  SR_STARTLOG();
  c.Exec("SELECT 1");
  c.Commit();
  SR_STOPLOG();
  // Falls after SR_STOPLOG and before the threshold changes, so it is in neither table.
  c.Exec("SELECT 2");
  c.nTimeTraceMin = -1;  // every statement counts as slow
  c.Execute("SELECT 3");
  std::string out = python(R"(
import dbfread
print([r["COMANDO"] for r in dbfread.DBF("sqllog.dbf")])
print([r["COMANDO"] for r in dbfread.DBF("long_qry.dbf")])
)");
  EXPECT_EQ(out, "['SELECT 1', 'COMMIT']\n['SELECT 3']\n");
}

TEST_F(DbfLogsTest, ExecFileModeCopiesTheRows) {
  FakeConnection& c = connect();
  journal().script = [](const std::string&) {
    Answer a;
    auto col = [](const char* n, const char* t, int l, int d) {
      ColumnDescription x;
      x.name = n;
      x.type = t;
      x.length = l;
      x.decimals = d;
      return x;
    };
    // SR_RECNO is left out because of lNoRecno, and the width of 25 for PRICE comes out as 19 in
    // the file.
    a.fields = {col("CODE", "C", 5, 0), col("SR_RECNO", "N", 15, 0), col("PRICE", "N", 25, 2)};
    a.rows = {
        {Value("A1"), Value(7), Value(1.5)}, {Value("B2"), Value(8), Value(2.25)}, {Value("C3"), Value(9), Value(3)}};
    return a;
  };
  SR_SETRDDTEMP("DBFNTX");
  ExecOptions o;
  o.lFetch = true;
  o.cFile = "result.dbf";
  o.lNoRecno = true;
  // Unlike array mode, which keeps the row past the limit, the file gets exactly 2 of the 3 rows.
  o.nMaxRecords = 2;
  c.Exec("SELECT code, sr_recno, price FROM t", o);
  EXPECT_EQ(platform::currentAreaNumber(), platform::Select("RESULT"));
  EXPECT_EQ(platform::RecNo(), 1);
  EXPECT_EQ(SR_GETRDDNAME(), "DBFNTX");
  platform::dbCloseArea();
  EXPECT_EQ(SR_GETRDDNAME(), "    ");
  std::string out = python(R"(
import dbfread
t = dbfread.DBF("result.dbf")
print([(f.name, f.type, f.length, f.decimal_count) for f in t.fields])
print([(r["CODE"], r["PRICE"]) for r in t])
)");
  EXPECT_EQ(out, "[('CODE', 'C', 5, 0), ('PRICE', 'N', 19, 2)]\n[('A1', 1.5), ('B2', 2.25)]\n");
}

TEST_F(DbfLogsTest, ExecFileModeWithoutTheDriverFails) {
  FakeConnection& c = connect();
  journal().script = [](const std::string&) { return Answer{0}; };
  ExecOptions o;
  o.lFetch = true;
  o.cFile = "x.dbf";  // the default driver of file mode is not in this build
  EXPECT_THROW(c.Exec("SELECT 1", o), platform::Error);
}

TEST_F(DbfLogsTest, FieldDefaultOnPostgresOnly) {
  FakeConnection& m = connect(sysid::MySql);
  SR_SETFIELDDEFAULT("t", "c", Value(1));
  EXPECT_TRUE(events().empty());
  SR_END();
  connect(sysid::PostgreSql);
  SR_SETFIELDDEFAULT("sales.T", "Col\"x", Value(" "));
  SR_SETFIELDDEFAULT("t", "n", Value(12.5));
  SR_SETFIELDDEFAULT("t", "s", Value("it's"));
  // Names are folded to lower case and quoted apart from their owner, with a quote inside doubled.
  // The blank text is cut to '', 12.5 is written with two decimals, and each change is committed
  // by itself.
  EXPECT_EQ(events(), (std::vector<std::string>{
                          "M: ALTER TABLE \"sales\".\"t\" ALTER COLUMN \"col\"\"x\" SET DEFAULT ''", "M: COMMIT",
                          "M: ALTER TABLE \"t\" ALTER COLUMN \"n\" SET DEFAULT 12.50", "M: COMMIT",
                          "M: ALTER TABLE \"t\" ALTER COLUMN \"s\" SET DEFAULT 'it''s'", "M: COMMIT"}));
  (void)m;
}

}  // namespace
}  // namespace vorel::sql::test
