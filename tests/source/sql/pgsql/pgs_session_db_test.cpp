// The libpq wrapper layer against the real PostgreSQL test server.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "source/sql/pgsql/pgs_session.hpp"
#include "source/sql/system_ids.hpp"
#include "tests/support/db_settings.hpp"
#include "tests/support/print_value.hpp"
#include "tests/support/temp_database.hpp"
#include "tests/support/temp_folder.hpp"
#include "tests/support/wrapper_statements.hpp"

namespace vorel::sql {
namespace {

using platform::Value;

// Each setting goes in as its own keyword and value, so spaces, quotes or an equals sign in a
// password stay part of that value. The five-second limit keeps an unreachable server from
// stalling the tests.
PgsConnectParams params(const test::DbServer& s, const std::string& password, const std::string& db, int port) {
  return {
      {"host", s.host},        {"user", s.user}, {"password", password}, {"dbname", db}, {"port", std::to_string(port)},
      {"connect_timeout", "5"}};
}

// Does not check the login. A refused one also yields a non-null session, so callers look at
// PGSSTATUS before they rely on it.
PgsSessionPtr connect(const test::DbServer& s) { return PGSCONNECT(params(s, s.password, s.database, s.port)); }

// The cursor alone decides the status; the unused session parameter gives the function the shape
// in which it is handed to the shared statement templates.
int status(PgsSession&, const PgsCursor& r) { return PGSRESULTSTATUS(r); }

PgsCursor exec(PgsSession& s, std::string_view sql) { return PGSEXEC(s, sql); }

// For statements that are expected to work. Tests that expect a refusal call PGSEXEC directly and
// look at the result status themselves.
void run(PgsSession& s, const std::string& sql) { test::runStatement<exec, status, PGSERRMSG, PGSCLEAR>(s, sql); }

// Gives one value as the server's text, so a count comes back as "0" and a true boolean as "t".
std::string scalar(PgsSession& s, const std::string& sql) {
  return test::scalarText<exec, status, PGSERRMSG, PGSFETCH, PGSQUERYATTR, PGSLINEPROCESSED, PGSCLEAR,
                          sysid::PostgreSql>(s, sql);
}

TEST(PgsSession, RefusedConnectionsAndValuesThatCannotChangeTheConnection) {
  VOREL_REQUIRE_PG(pg);
  // Each case spoils one setting and keeps the others valid. Read as connection text, "x
  // sslmode=disable password=" plus the real password would log in, because the later password
  // wins, and so would the database name followed by the right user. A refusal therefore shows
  // that the value stayed whole.
  struct Case {
    const char* what;
    std::string password, database;
    int port;
  } cases[] = {
      {"wrong password", pg.password + "x", pg.database, pg.port},
      {"unknown database", pg.password, "no_such_db_vorel", pg.port},
      {"closed port", pg.password, pg.database, 1},
      // Pasted into one connection text these would add or change keywords.
      {"password with a keyword", "x sslmode=disable password=" + pg.password, pg.database, pg.port},
      {"password with quotes", "' " + pg.password + " '", pg.database, pg.port},
      {"database with a keyword", pg.password, pg.database + " user=" + pg.user, pg.port},
  };
  for (const auto& c : cases) {
    auto s = PGSCONNECT(params(pg, c.password, c.database, c.port));
    // Even a refused login must give a session object, because the error text is read from it.
    ASSERT_TRUE(s) << c.what;
    EXPECT_EQ(PGSSTATUS(s.get()), -1) << c.what;
    // PGSSTATUS gives the wrapper's own code, 0 or -1, while PGSSTATUS2 passes on libpq's
    // connection status.
    EXPECT_EQ(PGSSTATUS2(s.get()), CONNECTION_BAD) << c.what;
    EXPECT_FALSE(PGSERRMSG(*s).empty()) << c.what;
    // The wrong password sent by the first case must not be echoed in the error text.
    EXPECT_EQ(PGSERRMSG(*s).find(pg.password + "x"), std::string::npos) << c.what;
    // Closing takes the pointer by reference and empties it, which the next check confirms.
    PGSFINISH(s);
    EXPECT_FALSE(s);
  }
  // Both calls accept a missing session: it counts as not connected, with no rows affected.
  EXPECT_EQ(PGSSTATUS(nullptr), -1);
  EXPECT_EQ(PGSAFFECTEDROWS(nullptr), 0);
}

TEST(PgsSession, ConnectsReadsTheVersionAndDiscardsNotices) {
  VOREL_REQUIRE_PG(pg);
  auto s = connect(pg);
  ASSERT_EQ(PGSSTATUS(s.get()), 0) << PGSERRMSG(*s);
  const std::string version = scalar(*s, "select version()");
  EXPECT_EQ(version.rfind("PostgreSQL ", 0), 0u) << version;
  // PQserverVersion packs the version into one number, 160001 for 16.1. Dividing by 10000 and
  // multiplying again drops the minor part and leaves 160000, which is major 16 times 10000.
  EXPECT_EQ(parsePgServerVersion(version).major * 10000, PQserverVersion(s->connection.get()) / 10000 * 10000);
  EXPECT_TRUE(parsePgServerVersion(version).supported());
  // libpq prints notices and warnings to stderr by default, so an empty capture shows that the
  // session replaced that handler.
  testing::internal::CaptureStderr();
  run(*s, "DO $$ BEGIN RAISE NOTICE 'a notice nobody wants'; RAISE WARNING 'nor this'; END $$");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// Gives each test an open session and names of its own for a table and a schema. The tests create
// these themselves; TearDown removes whichever exist.
class PgsTable : public ::testing::Test {
 protected:
  void SetUp() override {
    VOREL_REQUIRE_DB(settings_, test::DbKind::PostgreSQL);
    s_ = connect(settings_);
    ASSERT_EQ(PGSSTATUS(s_.get()), 0) << PGSERRMSG(*s_);
    table_ = test::uniqueDbName("drv_t");
    schema_ = table_ + "_s";
    run(*s_, "DROP TABLE IF EXISTS " + table_);
  }
  void TearDown() override {
    // TearDown also runs when SetUp stopped early, so there may be no session, or one that never
    // connected.
    if (s_ && PGSSTATUS(s_.get()) == 0) {
      // Must come before the drops: a test that failed inside a transaction block leaves it
      // aborted, and the server would refuse them. Outside a block it only draws a warning.
      r_ = PGSEXEC(*s_, "ROLLBACK");
      r_ = PGSEXEC(*s_, "DROP TABLE IF EXISTS " + table_ + "; DROP SCHEMA IF EXISTS " + schema_ + " CASCADE");
      PGSCLEAR(r_);
    }
  }
  test::DbServer settings_;
  PgsSessionPtr s_;
  PgsCursor r_;  // the last statement's result
  std::string table_, schema_;
};

struct Expect {
  const char* name;
  const char* type;
  int length, decimals, code;
};

// Listed in the column order of the table below, since the index is also used to check the
// position. The time and uuid columns follow these fifteen and are checked apart. An unbounded
// numeric becomes 18,6, while numeric(12,2) keeps its own size.
const Expect kMapped[] = {
    {"C_BOOL", "L", 1, 0, sqltype::Bit},      {"C_VC", "C", 30, 0, sqltype::Char},
    {"C_CH", "C", 4, 0, sqltype::Char},       {"C_I8", "N", 20, 0, sqltype::Numeric},
    {"C_I2", "N", 6, 0, sqltype::Numeric},    {"C_I4", "N", 11, 0, sqltype::Numeric},
    {"C_F4", "N", 18, 2, sqltype::Numeric},   {"C_F8", "N", 18, 6, sqltype::Numeric},
    {"C_NUM", "N", 12, 2, sqltype::Numeric},  {"C_NUMX", "N", 18, 6, sqltype::Numeric},
    {"C_TEXT", "M", 10, 0, sqltype::Memo},    {"C_XML", "M", 10, 0, sqltype::Xml},
    {"C_DATE", "D", 8, 0, sqltype::Date},     {"C_TS", "T", 8, 0, sqltype::Timestamp},
    {"C_TSZ", "T", 8, 0, sqltype::Timestamp},
};

TEST_F(PgsTable, EveryMappedTypeIsDescribedByResultAndCatalogueAndRead) {
  run(*s_, "SET CLIENT_ENCODING to 'LATIN1'");
  // The server sends a timestamptz in the session's time zone; without this the expected 23:59:59
  // would depend on the server's settings.
  run(*s_, "SET TIME ZONE 'UTC'");
  run(*s_, "CREATE TABLE " + table_ +
               " (c_bool boolean, c_vc varchar(30) NOT NULL, c_ch char(4), c_i8 bigint, c_i2 smallint, c_i4 integer,"
               " c_f4 real, c_f8 double precision, c_num numeric(12,2), c_numx numeric, c_text text, c_xml xml,"
               " c_date date, c_ts timestamp, c_tsz timestamptz, c_time time, c_uuid uuid)");
  run(*s_, "INSERT INTO " + table_ +
               " VALUES (true, 'varchar', 'ab', 9007199254740992, -300, 123456, 1.5, 2.25, -1234.56, 1.125,"
               " 'memo text', '<a>x</a>', '2024-02-29', '2000-01-01 13:14:15.25', '1999-12-31 23:59:59+00',"
               " '08:30:05', '00000000-0000-0000-0000-000000000001')");
  // Leaves every column but c_vc null, to show what each type makes of a null. c_vc is NOT NULL
  // and gets an empty text.
  run(*s_, "INSERT INTO " + table_ + " (c_vc) VALUES ('')");

  // Must stand before the first description, because unknown types are noted in pgs.log in the
  // current folder.
  test::TempCwd cwd;
  const Fields catalogue = PGSTABLEATTR(*s_, table_, "public");
  ASSERT_EQ(catalogue.size(), 17u);
  // Descending order puts 'varchar' before the empty text, so the filled row is fetched first and
  // the row of nulls second.
  ASSERT_TRUE(r_ = PGSEXEC(*s_, "SELECT * FROM " + table_ + " ORDER BY c_vc DESC"));
  ASSERT_EQ(PGSRESULTSTATUS(r_), 0);
  EXPECT_EQ(PGSCOLS(r_), 17);
  const Fields result = PGSQUERYATTR(r_);
  ASSERT_EQ(result.size(), 17u);
  for (std::size_t i = 0; i < std::size(kMapped); ++i) {
    const Expect& e = kMapped[i];
    for (const Fields* d : {&catalogue, &result}) {
      const ColumnDescription& c = (*d)[i];
      SCOPED_TRACE(std::string(e.name) + (d == &catalogue ? " catalogue" : " result"));
      EXPECT_EQ(c.name, e.name);
      EXPECT_EQ(c.type, e.type);
      EXPECT_EQ(c.length, e.length);
      EXPECT_EQ(c.decimals, e.decimals);
      EXPECT_EQ(c.sqlType, e.code);
      EXPECT_EQ(c.position, static_cast<int>(i) + 1);
      EXPECT_FALSE(d == &result && c.nullable) << "a result column is never described nullable";
    }
  }
  EXPECT_FALSE(catalogue[1].nullable);  // NOT NULL
  EXPECT_TRUE(catalogue[0].nullable);
  // time: the catalogue knows it, a result does not; uuid is known to neither.
  EXPECT_EQ(catalogue[15].sqlType, sqltype::Time);
  EXPECT_FALSE(result[15].known());
  EXPECT_FALSE(catalogue[16].known());
  EXPECT_EQ(catalogue[16].name, "C_UUID");
  // The order follows the calls: the catalogue was described first and stumbles on uuid only, then
  // the result on time and uuid.
  EXPECT_EQ(cwd.read("pgs.log"),
            "Strange data type returned: 2950\nStrange data type returned in query: 1083\n"
            "Strange data type returned in query: 2950\n");
  // With the last argument true, c_bool is no longer reported as nullable, although the table
  // allows nulls in it.
  EXPECT_FALSE(PGSTABLEATTR(*s_, table_, "public", true)[0].nullable);

  platform::ArrayData line;
  ASSERT_EQ(PGSFETCH(r_), 0);
  // Reads the row PGSFETCH has just moved to. The catalogue's description is passed, not the
  // result's, because only it knows the time column.
  PGSLINEPROCESSED(r_, 4096, catalogue, false, 13, true, line);
  EXPECT_EQ(line[0], Value(true));
  // Text is padded to the column's length: 7 letters and 23 spaces make 30.
  EXPECT_EQ(line[1], Value("varchar" + std::string(23, ' ')));
  EXPECT_EQ(line[2], Value("ab  "));
  // This is 2 to the power 53, up to which a double holds every whole number exactly.
  EXPECT_EQ(line[3].asNumber(), 9007199254740992.0);
  EXPECT_EQ(line[4].asNumber(), -300);
  EXPECT_EQ(line[5].asNumber(), 123456);
  EXPECT_DOUBLE_EQ(line[6].asNumber(), 1.5);
  EXPECT_DOUBLE_EQ(line[7].asNumber(), 2.25);
  EXPECT_DOUBLE_EQ(line[8].asNumber(), -1234.56);
  EXPECT_EQ(line[8].asNumberFull().decimals, 2);
  EXPECT_DOUBLE_EQ(line[9].asNumber(), 1.125);
  EXPECT_EQ(line[10], Value("memo text"));
  EXPECT_EQ(line[11], Value("<a>x</a>"));
  EXPECT_EQ(line[12].asDate(), dateFromIsoText("2024-02-29"));
  EXPECT_EQ(line[13].asTimestamp(), timestampFromText("2000-01-01 13:14:15.25"));
  EXPECT_EQ(line[14].asTimestamp(), timestampFromText("1999-12-31 23:59:59"));
  // A time has no date, so the day is 0 and the rest is milliseconds: 08:30:05 is 30605 seconds,
  // or 30605000.
  EXPECT_EQ(line[15].asTimestamp(), (platform::Timestamp{0, (8 * 3600 + 30 * 60 + 5) * 1000}));
  EXPECT_TRUE(line[16].isNil());
  EXPECT_EQ(PGSAFFECTEDROWS(s_.get()), 1) << "after a fetch: the row count less one";

  ASSERT_EQ(PGSFETCH(r_), 0);
  PGSLINEPROCESSED(r_, 4096, catalogue, false, 13, true, line);
  // Nulls become the empty value of their type: false, 0, blank text or an empty date. Only the
  // XML column stays nil.
  EXPECT_EQ(line[0], Value(false));
  EXPECT_EQ(line[1], Value(std::string(30, ' ')));
  EXPECT_EQ(line[3].asNumber(), 0);
  EXPECT_EQ(line[8].asNumberFull().decimals, 2);
  EXPECT_EQ(line[10], Value(""));
  EXPECT_TRUE(line[11].isNil()) << "an empty XML column has no value";
  EXPECT_TRUE(line[12].asDate().empty());
  EXPECT_TRUE(line[14].asTimestamp().empty());
  // 100 means that the rows are used up; -2, after the clear, that there is no result to read.
  EXPECT_EQ(PGSFETCH(r_), 100);
  PGSCLEAR(r_);
  EXPECT_EQ(PGSFETCH(r_), -2);
}

TEST_F(PgsTable, CatalogueDescriptionFindsSchemasAndOddNames) {
  run(*s_, "CREATE SCHEMA " + schema_);
  // The capitals need the quotes, and the apostrophe would end a text literal early if the
  // catalogue query did not escape it.
  run(*s_, "CREATE TABLE " + schema_ + ".\"Mixed'Name\" (a varchar(3), b numeric)");
  const auto cols = PGSTABLEATTR(*s_, "Mixed'Name", schema_);
  ASSERT_EQ(cols.size(), 2u);
  EXPECT_EQ(cols[0].name, "A");
  EXPECT_EQ(cols[1].length, 18);
  EXPECT_TRUE(PGSTABLEATTR(*s_, "Mixed'Name", "public").empty());
  // Far beyond the 63 bytes PostgreSQL normally keeps of a name; the answer is an empty
  // description.
  EXPECT_TRUE(PGSTABLEATTR(*s_, std::string(300, 'x'), schema_).empty());
}

TEST_F(PgsTable, Latin1TextRoundTripsThroughAUtf8Database) {
  run(*s_, "SET CLIENT_ENCODING to 'LATIN1'");
  run(*s_, "CREATE TABLE " + table_ + " (a char(12), m text)");
  // Nine characters, one byte each in LATIN1; six of them take two bytes in UTF-8.
  const std::string accents = "a\xe7\xe3o \xe9\xfc\xd1\xba";
  run(*s_, "INSERT INTO " + table_ + " VALUES ('" + accents + "', '" + accents + "')");
  r_ = PGSEXEC(*s_, "SELECT a, m, octet_length(m), char_length(m) FROM " + table_);
  const auto cols = PGSQUERYATTR(r_);
  EXPECT_EQ(cols[0].length, 12);
  ASSERT_EQ(PGSFETCH(r_), 0);
  platform::ArrayData line;
  PGSLINEPROCESSED(r_, 4096, cols, false, 13, true, line);
  // Padding counts characters, not UTF-8 bytes: 9 and 3 spaces fill char(12).
  EXPECT_EQ(line[0], Value(accents + "   "));
  EXPECT_EQ(line[1], Value(accents));
  EXPECT_EQ(line[3].asNumber(), 9);
  PGSCLEAR(r_);
}

// Column names that the export made from a DBF's field names come back as
// the same bytes, read from the catalogue (a table's open) and from a
// result (a query), on a database of each encoding the tool takes: every
// byte from 0x80 to 0x9F, which a UTF8 session sends as the code point of its
// number, names that are UTF-8 to the letter (on a WIN1252 or LATIN1
// database they are two bytes of the code page each), and the bytes of
// another code page (Cyrillic in cp1251).
TEST(PgsSession, ColumnNamesComeBackAsTheirBytesOnUtf8Win1252AndLatin1Databases) {
  VOREL_REQUIRE_PG(pg);
  std::vector<std::string> names;
  for (int b = 0x80; b <= 0x9F; ++b) names.push_back(std::string("f") + static_cast<char>(b) + "z");
  for (const char* n : {"\xc3\xa7\xc3\xa3o", "\xd0\x96x", "\xe2\x82\xac", "\xc8\xcc\xdf", "\xf6\xe5\xed\xe0",
                        "\xa8\xb8", "\xc7\xc3o_\xff"})
    names.push_back(n);
  for (const char* encoding : {"UTF8", "WIN1252", "LATIN1"}) {
    SCOPED_TRACE(encoding);
    test::TempDatabase db;
    std::string why;
    // PostgreSQL accepts an encoding other than the template's only from template0, and the C
    // locale goes with any encoding.
    ASSERT_TRUE(db.create(test::DbKind::PostgreSQL, pg, why,
                          std::string(" TEMPLATE template0 ENCODING '") + encoding + "' LC_COLLATE 'C' LC_CTYPE 'C'"))
        << why;
    PgsSessionPtr s = connect(db.server());
    ASSERT_EQ(PGSSTATUS(s.get()), 0) << PGSERRMSG(*s);
    // The client encoding the session set-up takes on each.
    run(*s, std::string("SET CLIENT_ENCODING to '") + encoding + "'");
    std::string columns, select;
    for (const std::string& n : names) {
      // Quoted, so that the server does not fold the letters' case or reject the unusual bytes as
      // syntax.
      columns += (columns.empty() ? "\"" : ", \"") + n + "\" integer";
      select += (select.empty() ? "\"" : ", \"") + n + "\"";
    }
    run(*s, "CREATE TABLE t (" + columns + ")");
    const Fields fromCatalogue = PGSTABLEATTR(*s, "t", "public");
    PgsCursor r = PGSEXEC(*s, "SELECT " + select + " FROM t");
    const Fields fromResult = PGSQUERYATTR(r);
    ASSERT_EQ(fromCatalogue.size(), names.size());
    ASSERT_EQ(fromResult.size(), names.size());
    // Each name has a byte beyond ASCII: its ASCII letters keep their case.
    for (std::size_t i = 0; i < names.size(); ++i) {
      EXPECT_EQ(fromCatalogue[i].name, names[i]) << "catalogue, column " << i + 1;
      EXPECT_EQ(fromResult[i].name, names[i]) << "result, column " << i + 1;
    }
    PGSCLEAR(r);
    // Closed before db goes out of scope, as PostgreSQL by default refuses to drop a database that
    // still has a session.
    PGSFINISH(s);
  }
}

TEST_F(PgsTable, AffectedRowsCommitRollbackAndMultiStatement) {
  run(*s_, "CREATE TABLE " + table_ + " (n integer)");
  run(*s_, "BEGIN");
  EXPECT_TRUE(r_ = PGSEXEC(*s_, "INSERT INTO " + table_ + " VALUES (1), (2), (3)"));
  // The count is asked of the session, not of the cursor, and belongs to its latest statement.
  EXPECT_EQ(PGSAFFECTEDROWS(s_.get()), 3);
  EXPECT_EQ(PGSROLLBACK(*s_), 0);
  EXPECT_EQ(scalar(*s_, "SELECT count(*) FROM " + table_), "0");
  run(*s_, "BEGIN");
  run(*s_, "INSERT INTO " + table_ + " VALUES (7)");
  EXPECT_EQ(PGSCOMMIT(*s_), 0);
  // A second session sees only committed rows, so the count of 1 proves the commit reached the
  // server.
  auto other = connect(settings_);
  EXPECT_EQ(scalar(*other, "SELECT count(*) FROM " + table_), "1");

  // One text, several statements: the last result is the one kept.
  r_ = PGSEXEC(*s_, "UPDATE " + table_ + " SET n = 8; SELECT n FROM " + table_);
  EXPECT_EQ(PGSRESULTSTATUS(r_), 0);
  // One column shows that the SELECT's result was kept, since an UPDATE without RETURNING has
  // none.
  EXPECT_EQ(PGSCOLS(r_), 1);
  r_ = PGSEXEC(*s_, "");
  EXPECT_EQ(PGSRESULTSTATUS(r_), -1) << "an empty query is an error";
  r_ = PGSEXEC(*s_, "SELEC nonsense");
  EXPECT_EQ(PGSRESULTSTATUS(r_), -1);
  EXPECT_EQ(PGSRESSTATUS(r_), "PGRES_FATAL_ERROR");
  EXPECT_NE(PGSERRMSG(*s_).find("syntax error"), std::string::npos);
  // A failed statement leaves nothing to read, which is -2 and not the 100 of an exhausted result.
  EXPECT_EQ(PGSFETCH(r_), -2);
  // A statement that failed inside a transaction block leaves it aborted
  // until the rollback, which then succeeds.
  run(*s_, "BEGIN");
  r_ = PGSEXEC(*s_, "SELEC nonsense");
  r_ = PGSEXEC(*s_, "SELECT 1");
  EXPECT_EQ(PGSRESULTSTATUS(r_), -1) << "the block is aborted";
  EXPECT_EQ(PGSROLLBACK(*s_), 0);
  EXPECT_EQ(scalar(*s_, "SELECT 1"), "1");
}

TEST(PgsSession, TerminatedBackendReportsAnErrorNotACrash) {
  VOREL_REQUIRE_PG(pg);
  auto victim = connect(pg);
  auto killer = connect(pg);
  ASSERT_EQ(PGSSTATUS(victim.get()), 0);
  // The process number has to be read while the victim's session still works.
  const std::string pid = scalar(*victim, "select pg_backend_pid()");
  EXPECT_EQ(scalar(*killer, "select pg_terminate_backend(" + pid + ")"), "t");
  // The victim notices the loss only when it next uses the connection; PGSSTATUS turns to -1 after
  // that.
  PgsCursor r = PGSEXEC(*victim, "SELECT 1");
  EXPECT_EQ(PGSRESULTSTATUS(r), -1);
  EXPECT_EQ(PGSFETCH(r), -2);
  EXPECT_EQ(PGSSTATUS(victim.get()), -1);
  EXPECT_EQ(PGSROLLBACK(*victim), -1);
  EXPECT_FALSE(PGSERRMSG(*victim).empty());
  platform::ArrayData line;
  // Nothing is checked afterwards: the call only has to return when given a failed result and no
  // columns.
  PGSLINEPROCESSED(r, 4096, {}, false, 13, true, line);
  PGSFINISH(victim);
  EXPECT_EQ(scalar(*killer, "select 1"), "1");
}

}  // namespace
}  // namespace vorel::sql
