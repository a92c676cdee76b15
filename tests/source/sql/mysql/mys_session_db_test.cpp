// The MySQL wrapper layer against the real MariaDB test server.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/error/error.hpp"
#include "source/sql/connection.hpp"
#include "source/sql/latin1_text.hpp"
#include "source/sql/mysql/mys_session.hpp"
#include "source/sql/system_ids.hpp"
#include "tests/support/db_settings.hpp"
#include "tests/support/print_value.hpp"
#include "tests/support/temp_folder.hpp"
#include "tests/support/wrapper_statements.hpp"

namespace vorel::sql {
namespace {

using platform::Value;

// Opens a session with a short timeout, so that a refused or unreachable server does not hold up
// the run.
MysSessionPtr connect(const test::DbServer& s, std::string_view password, std::string_view db, int port,
                      int timeout = 5) {
  return MYSCONNECT(s.host, s.user, password, db, Value(port), Value(), Value(timeout), Value());
}

MysSessionPtr connect(const test::DbServer& s) { return connect(s, s.password, s.database, s.port); }

// MYSEXEC with a stored result, as the helpers call it.
MysCursor exec(MysSession& s, std::string_view sql) { return MYSEXEC(s, sql); }
// The status belongs to the session, not to the cursor. The unused parameter gives this function
// the shape the shared statement helpers expect.
int status(MysSession& s, const MysCursor&) { return MYSRESULTSTATUS(s); }

void run(MysSession& s, std::string_view sql) { test::runStatement<exec, status, MYSERRMSG, MYSCLEAR>(s, sql); }

// Goes through the same wrapper calls as the tests, so the text returned has passed the wrapper's
// own conversion.
std::string scalar(MysSession& s, std::string_view sql) {
  return test::scalarText<exec, status, MYSERRMSG, MYSFETCH, MYSQUERYATTR, MYSLINEPROCESSED, MYSCLEAR, sysid::MySql>(
      s, sql);
}

// Reads the row the last MYSFETCH stands on and does not move on, so it may be called again for
// the same row. Call MYSFETCH first.
std::vector<Value> fetchRow(MysCursor& r, const Fields& cols) {
  platform::ArrayData line;
  EXPECT_EQ(MYSLINEPROCESSED(r, 4096, cols, false, 12, true, line), 0);
  return line;
}

// A refused connection still gives a record, not null, because the caller needs it to read the
// error number and text. It must be closed with MYSFINISH like any other, which also sets the
// caller's pointer to null.
TEST(MysSession, RefusedConnectionsLeaveAFailedRecord) {
  VOREL_REQUIRE_MY(my);
  struct Case {
    const char* what;
    std::string password, database;
    int port;
    unsigned error;
  } cases[] = {
      {"wrong password", my.password + "x", my.database, my.port, 1045},
      {"unknown database", my.password, "no_such_db_vorel", my.port, 1049},
      {"closed port", my.password, my.database, 1, 2002},
  };
  for (const auto& c : cases) {
    auto s = connect(my, c.password, c.database, c.port);
    ASSERT_TRUE(s) << c.what;
    EXPECT_EQ(MYSSTATUS(s.get()), -1) << c.what;
    // A closed port on a host name gives 2002 or 2003 depending on the route.
    if (c.error == 2002)
      EXPECT_TRUE(s->lastErrorNumber == 2002 || s->lastErrorNumber == 2003) << s->lastErrorNumber;
    else if (c.error == 1049)  // 1044 when the user may not see databases it has no grant on
      EXPECT_TRUE(s->lastErrorNumber == 1049 || s->lastErrorNumber == 1044) << s->lastErrorNumber;
    else
      EXPECT_EQ(s->lastErrorNumber, c.error) << c.what;
    EXPECT_EQ(MYSERRMSG(*s).find(c.password), std::string::npos) << "the error text must not show the password";
    MYSFINISH(s);
    EXPECT_FALSE(s);
  }
  // Both calls accept a null session: the status reads as failed and the row count as zero.
  EXPECT_EQ(MYSSTATUS(nullptr), -1);
  EXPECT_EQ(MYSAFFECTEDROWS(nullptr), 0u);
}

TEST(MysSession, SessionIsLatin1WithBackslashEscapesAndCountsLibraryUse) {
  VOREL_REQUIRE_MY(my);
  // The count covers the whole process, so the test compares with its value on entry instead of
  // assuming zero.
  const int before = MysqlLibraryUse::openSessions();
  auto a = connect(my);
  auto b = connect(my);
  ASSERT_EQ(MYSSTATUS(a.get()), 0) << MYSERRMSG(*a);
  EXPECT_EQ(MysqlLibraryUse::openSessions(), before + 2);
  EXPECT_GE(MYSVERS(*a), 40105u);
  EXPECT_GT(MYSGETCONNID(*a), 0u);
  EXPECT_NE(MYSGETCONNID(*a), MYSGETCONNID(*b));
  EXPECT_EQ(scalar(*a, "SELECT @@character_set_client"), "latin1");
  EXPECT_EQ(scalar(*a, "SELECT @@character_set_results"), "latin1");
  // With NO_BACKSLASH_ESCAPES on, the server would take a backslash as a plain character, and text
  // escaped with backslashes would end at the wrong quote.
  EXPECT_EQ(scalar(*a, "SELECT @@SESSION.sql_mode").find("NO_BACKSLASH_ESCAPES"), std::string::npos);
  // The server receives 'a\'b', with one backslash, and reads it as a'b.
  EXPECT_EQ(scalar(*a, "SELECT 'a\\'b'"), "a'b");
  MYSFINISH(a);
  MYSFINISH(b);
  EXPECT_EQ(MysqlLibraryUse::openSessions(), before);
}

class MysTable : public ::testing::Test {
 protected:
  void SetUp() override {
    // Without a configured server the test stops here and s_ stays null, which is why TearDown
    // tests s_ before using it.
    VOREL_REQUIRE_DB(settings_, test::DbKind::MariaDB);
    s_ = connect(settings_);
    ASSERT_EQ(MYSSTATUS(s_.get()), 0) << MYSERRMSG(*s_);
    // A name of its own keeps runs that share the database from dropping each other's table.
    table_ = test::uniqueDbName("drv_t");
    run(*s_, "DROP TABLE IF EXISTS " + table_);
  }
  void TearDown() override {
    if (s_ && MYSSTATUS(s_.get()) == 0) {
      // Assigning to r_ also releases a result that a failed test left open, before the table is
      // dropped.
      r_ = MYSEXEC(*s_, "DROP TABLE IF EXISTS " + table_);
      MYSCLEAR(r_);
    }
  }
  test::DbServer settings_;
  // Members are destroyed in reverse order, so r_ has to stay declared after s_ for its result to
  // go first.
  MysSessionPtr s_;
  MysCursor r_;  // the last statement's result: freed before the session closes
  std::string table_;
};

TEST_F(MysTable, EveryMappedTypeIsDescribedAndRead) {
  // Seventeen columns, one for each type under test. INT(20) is there to show that the display
  // width is ignored: the column is described with length 11.
  run(*s_, "CREATE TABLE " + table_ +
               " (c_dec DECIMAL(10,2) NOT NULL, c_flt FLOAT, c_dbl DOUBLE, c_tiny TINYINT, c_short SMALLINT,"
               " c_long INT(20), c_big BIGINT, c_med MEDIUMINT, c_date DATE, c_time TIME, c_ts TIMESTAMP NULL,"
               " c_dt DATETIME, c_text TEXT, c_blob LONGBLOB, c_vc VARCHAR(30) NOT NULL, c_ch CHAR(4),"
               " c_year YEAR) CHARACTER SET latin1");
  // 9007199254740992 is 2 to the power 53, the end of the range in which a double holds each whole
  // number exactly.
  run(*s_, "INSERT INTO " + table_ +
               " VALUES (-1234.56, 1.5, 2.25, 1, -300, 123456, 9007199254740992, 70000, '2024-02-29',"
               " '08:30:05', '2000-01-01 13:14:15', '1999-12-31 23:59:59', 'memo text', 'bin', 'varchar',"
               " 'ab', 2024)");
  // Only the two NOT NULL columns get values; the other fifteen stay NULL.
  run(*s_, "INSERT INTO " + table_ + " (c_dec, c_vc) VALUES (0, '')");

  // The note about the unmapped type goes to mysql.log in the current folder, so the test works in
  // a temporary one and reads the log there.
  test::TempCwd cwd;
  ASSERT_TRUE(r_ = MYSEXEC(*s_, "SELECT * FROM " + table_ + " ORDER BY c_dec DESC"));
  ASSERT_EQ(MYSRESULTSTATUS(*s_), 0);
  EXPECT_EQ(MYSCOLS(r_), 17);
  EXPECT_EQ(MYSAFFECTEDROWS(s_.get()), 2u);  // a SELECT reports the rows stored
  const Fields cols = MYSQUERYATTR(r_);
  ASSERT_EQ(cols.size(), 17u);
  // What each column must be described as. The length of C_DEC is 12 for DECIMAL(10,2) because the
  // server counts the sign and the decimal point with the ten digits.
  struct Expect {
    const char* name;
    const char* type;
    int length, decimals, code;
    bool nullable;
  } expected[] = {
      {"C_DEC", "N", 12, 2, sqltype::Numeric, false}, {"C_FLT", "N", 18, 2, sqltype::Numeric, true},
      {"C_DBL", "N", 18, 6, sqltype::Numeric, true},  {"C_TINY", "L", 1, 0, sqltype::Bit, true},
      {"C_SHORT", "N", 6, 0, sqltype::Numeric, true}, {"C_LONG", "N", 11, 0, sqltype::Numeric, true},
      {"C_BIG", "N", 20, 0, sqltype::Numeric, true},  {"C_MED", "N", 8, 0, sqltype::Numeric, true},
      {"C_DATE", "D", 8, 0, sqltype::Date, true},     {"C_TIME", "T", 4, 0, sqltype::Time, true},
      {"C_TS", "T", 8, 0, sqltype::Timestamp, true},  {"C_DT", "T", 8, 0, sqltype::Timestamp, true},
      {"C_TEXT", "M", 10, 0, sqltype::Memo, true},    {"C_BLOB", "M", 10, 0, sqltype::Memo, true},
      {"C_VC", "C", 30, 0, sqltype::Char, false},     {"C_CH", "C", 4, 0, sqltype::Char, true},
  };
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    const auto& e = expected[i];
    SCOPED_TRACE(e.name);
    EXPECT_EQ(cols[i].name, e.name);
    EXPECT_EQ(cols[i].type, e.type);
    EXPECT_EQ(cols[i].length, e.length);
    if (cols[i].type == "N" && i > 2) {
      EXPECT_EQ(cols[i].decimals, e.decimals);
    }
    EXPECT_EQ(cols[i].sqlType, e.code);
    EXPECT_EQ(cols[i].nullable, e.nullable);
    // Positions count from 1, while the index of cols counts from 0.
    EXPECT_EQ(cols[i].position, static_cast<int>(i) + 1);
  }
  // YEAR has no mapping: name, nullable flag and position only, and a note.
  EXPECT_EQ(cols[16].name, "C_YEAR");
  EXPECT_FALSE(cols[16].known());
  EXPECT_EQ(cols[16].position, 17);
  // 13 is the client library's type code for YEAR.
  EXPECT_NE(cwd.read("mysql.log").find("Invalid data type in query : 13\n"), std::string::npos);

  // The row of NULLs first (ORDER BY c_dec DESC puts 0 first): blank values.
  ASSERT_EQ(MYSFETCH(r_), 0);
  auto nulls = fetchRow(r_, cols);
  // This zero was stored, as c_dec cannot be NULL. The zero in the next column stands for a NULL.
  EXPECT_EQ(nulls[0].asNumber(), 0);
  EXPECT_TRUE(nulls[1].isNumber() && nulls[1].asNumber() == 0);
  EXPECT_EQ(nulls[3], Value(false));
  EXPECT_TRUE(nulls[8].asDate().empty());
  EXPECT_TRUE(nulls[10].asTimestamp().empty());
  EXPECT_EQ(nulls[12], Value(""));
  // An empty VARCHAR is padded to its full width just as a NULL CHAR is below, so the two cannot
  // be told apart by value.
  EXPECT_EQ(nulls[14], Value(std::string(30, ' ')));
  EXPECT_EQ(nulls[15], Value("    "));
  // A column without a mapping gives nil, but it still takes its place in the row.
  EXPECT_TRUE(nulls[16].isNil());

  ASSERT_EQ(MYSFETCH(r_), 0);
  auto row = fetchRow(r_, cols);
  EXPECT_DOUBLE_EQ(row[0].asNumber(), -1234.56);
  EXPECT_DOUBLE_EQ(row[1].asNumber(), 1.5);
  EXPECT_DOUBLE_EQ(row[2].asNumber(), 2.25);
  EXPECT_EQ(row[3], Value(true));
  EXPECT_EQ(row[4].asNumber(), -300);
  EXPECT_EQ(row[5].asNumber(), 123456);
  EXPECT_EQ(row[6].asNumber(), 9007199254740992.0);
  EXPECT_EQ(row[7].asNumber(), 70000);
  EXPECT_EQ(row[8].asDate(), dateFromIsoText("2024-02-29"));
  // A time without a date has day 0 and counts milliseconds: 8:30:05 is 30605 seconds, so
  // 30605000.
  EXPECT_EQ(row[9].asTimestamp(), (platform::Timestamp{0, (8 * 3600 + 30 * 60 + 5) * 1000}));
  EXPECT_EQ(row[10].asTimestamp(), timestampFromText("2000-01-01 13:14:15"));
  EXPECT_EQ(row[11].asTimestamp(), timestampFromText("1999-12-31 23:59:59"));
  EXPECT_EQ(row[12], Value("memo text"));
  EXPECT_EQ(row[13], Value("bin"));
  // Seven letters and 23 blanks fill the thirty characters of the column.
  EXPECT_EQ(row[14], Value("varchar" + std::string(23, ' ')));
  EXPECT_EQ(row[15], Value("ab  "));
  // 100 means no more rows; -2, below, means there is no result to fetch from.
  EXPECT_EQ(MYSFETCH(r_), 100);
  MYSCLEAR(r_);
  EXPECT_EQ(r_.rowPosition, -2);
  EXPECT_EQ(MYSFETCH(r_), -2);
}

// Rows are read by position: in order, after skipped rows and again after a
// row was read, each read gives the row the fetches stand on.
TEST_F(MysTable, RowsReadOutOfOrderAreTheRowsFetched) {
  run(*s_, "CREATE TABLE " + table_ + " (n INT)");
  run(*s_, "INSERT INTO " + table_ + " VALUES (10), (11), (12), (13), (14), (15)");
  r_ = MYSEXEC(*s_, "SELECT n FROM " + table_ + " ORDER BY n");
  const Fields cols = MYSQUERYATTR(r_);
  // {2, 1, 13} fetches past 12 without reading it, and {0, 2, 13} reads 13 twice more without a
  // fetch. The fetches add up to six, the number of rows, so the fetch after the loop must report
  // the end.
  struct Step {
    int fetches;  // fetches before the read
    int reads;    // reads of the row then
    double want;
  } steps[] = {{1, 1, 10}, {1, 1, 11}, {2, 1, 13}, {0, 2, 13}, {1, 3, 14}, {1, 1, 15}};
  for (const Step& st : steps) {
    for (int f = 0; f < st.fetches; ++f) ASSERT_EQ(MYSFETCH(r_), 0);
    for (int r = 0; r < st.reads; ++r) {
      auto row = fetchRow(r_, cols);
      ASSERT_EQ(row.size(), 1u);
      EXPECT_EQ(row[0].asNumber(), st.want) << "read " << r + 1 << " of the row holding " << st.want;
    }
  }
  EXPECT_EQ(MYSFETCH(r_), 100);
  // A new result reads from its own first row.
  r_ = MYSEXEC(*s_, "SELECT n FROM " + table_ + " ORDER BY n DESC");
  ASSERT_EQ(MYSFETCH(r_), 0);
  // The column descriptions of the first result serve again, since both statements select the same
  // single column.
  EXPECT_EQ(fetchRow(r_, cols)[0].asNumber(), 15);
  MYSCLEAR(r_);
}

TEST_F(MysTable, Latin1TextRoundTripsIntoLatin1AndUnicodeColumns) {
  run(*s_, "CREATE TABLE " + table_ +
               " (a CHAR(12) CHARACTER SET latin1, u VARCHAR(12) CHARACTER SET utf8mb4, m TEXT CHARACTER SET utf8mb4)");
  const std::string accents = "a\xe7\xe3o \xe9\xfc\xd1\xba";  // "ação éüÑº" in Latin-1
  run(*s_, "INSERT INTO " + table_ + " VALUES ('" + accents + "', '" + accents + "', '" + accents + "')");
  r_ = MYSEXEC(*s_, "SELECT a, u, m, LENGTH(u), CHAR_LENGTH(u) FROM " + table_);
  Fields cols = MYSQUERYATTR(r_);
  EXPECT_EQ(cols[0].length, 12);
  EXPECT_EQ(cols[1].length, 12) << "a character column is described in one-byte characters";
  ASSERT_EQ(MYSFETCH(r_), 0);
  auto row = fetchRow(r_, cols);
  // Nine characters and three blanks fill CHAR(12). The memo column below gets no padding.
  EXPECT_EQ(row[0], Value(accents + "   "));
  EXPECT_EQ(row[1], Value(accents + "   "));
  EXPECT_EQ(row[2], Value(accents));
  // Six of the nine characters take two bytes each in UTF-8 and three take one: 12 + 3 = 15.
  EXPECT_EQ(row[3].asNumber(), 15) << "stored as UTF-8 on the server";
  EXPECT_EQ(row[4].asNumber(), 9);
  MYSCLEAR(r_);
}

// A session that reads its results as utf8mb4, as every connection's does:
// what a latin1 session read comes back as the same bytes, and what the code
// page lacks is refused instead of arriving as "?".
class MysUnicodeResults : public MysTable {
 protected:
  void SetUp() override {
    MysTable::SetUp();
    // A skip or fatal failure in the base SetUp only returns from that function. Without this test
    // the statements below would run on a session that may be null.
    if (IsSkipped() || HasFatalFailure()) return;
    for (const std::string& st : mySqlEscapingStatements()) run(*s_, st);
    // Only the results change to utf8mb4; statements still go out as latin1, so the two directions
    // use different character sets.
    run(*s_, mySqlResultsStatement());
  }
  // The refusal MYSLINEPROCESSED raises for the current row, or "".
  std::string refusal(const Fields& cols) {
    // Leaves the fetch position alone, so the same row can be read again after a refusal.
    platform::ArrayData line;
    try {
      MYSLINEPROCESSED(r_, 4096, cols, false, 12, true, line);
    } catch (const platform::Error& e) {
      return e.description;
    }
    return "";
  }
};

TEST_F(MysUnicodeResults, EveryByteComesBackAsItWasStoredInTextAndBinaryColumns) {
  EXPECT_EQ(scalar(*s_, "SELECT @@character_set_client"), "latin1");
  EXPECT_EQ(scalar(*s_, "SELECT @@character_set_results"), "utf8mb4");
  run(*s_, "CREATE TABLE " + table_ +
               " (n INT, a CHAR(12) CHARACTER SET latin1, u VARCHAR(12) CHARACTER SET utf8mb4, b VARBINARY(12),"
               " m TEXT CHARACTER SET utf8mb4, bl BLOB)");
  std::string rows;
  // Starts at 1, so the zero byte is not covered.
  for (int byte = 1; byte < 256; ++byte) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "%02X", byte);
    // Hex digits keep the statement plain ASCII, so quotes, backslashes and control bytes need no
    // escaping.
    const std::string latin = "CONVERT(UNHEX('" + std::string(hex) + "') USING latin1)";
    rows += std::string(rows.empty() ? "" : ", ") + "(" + std::to_string(byte) + ", " + latin + ", " + latin +
            ", UNHEX('" + hex + "'), " + latin + ", UNHEX('" + hex + "'))";
  }
  run(*s_, "INSERT INTO " + table_ + " VALUES " + rows);
  ASSERT_TRUE(r_ = MYSEXEC(*s_, "SELECT a, u, b, m, bl FROM " + table_ + " ORDER BY n"));
  const Fields cols = MYSQUERYATTR(r_);
  ASSERT_EQ(cols.size(), 5u);
  // In utf8mb4 results the server allows up to four bytes a character, 48 for twelve. The
  // description must still give the width in characters.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(cols[static_cast<std::size_t>(i)].length, 12) << cols[i].name;
  for (int byte = 1; byte < 256; ++byte) {
    ASSERT_EQ(MYSFETCH(r_), 0);
    const std::string b(1, static_cast<char>(byte));
    const auto row = fetchRow(r_, cols);
    // CHAR drops trailing blanks on the server; the column pads them back.
    EXPECT_EQ(row[0], Value(b + std::string(11, ' '))) << byte;
    EXPECT_EQ(row[1], Value(b + std::string(11, ' '))) << byte;
    // VARBINARY is padded with blanks to its width too, although it holds bytes. The memo and BLOB
    // values below are not padded.
    EXPECT_EQ(row[2], Value(b + std::string(11, ' '))) << byte;
    EXPECT_EQ(row[3], Value(b)) << byte;
    EXPECT_EQ(row[4], Value(b)) << byte;
  }
  MYSCLEAR(r_);
}

TEST_F(MysUnicodeResults, WhatTheCodePageLacksIsRefusedWithItsColumnAndBinaryBytesStayRaw) {
  run(*s_, "CREATE TABLE " + table_ +
               " (n INT, u VARCHAR(12) CHARACTER SET utf8mb4, m TEXT CHARACTER SET utf8mb4, bl BLOB)");
  // The server's latin1 is really cp1252, so the euro sign has the byte 80 although ISO 8859-1
  // lacks it. In the emoji case a plain "a" (61) stands before U+1F600, so the refusal must name
  // the character at fault and not the first one.
  const struct {
    const char* name;
    const char* utf8Hex;  // the text, as UTF-8
    const char* refused;  // the start of the refusal, or "" when it reads
    const char* latin1;   // what it reads as
  } cases[] = {
      {"euro sign", "E282AC", "", "\x80"},
      {"cp1252 letters", "C593C5A0", "", "\x9c\x8a"},
      {"accents", "C3A7C3A3", "", "\xe7\xe3"},
      {"emoji", "61F09F9880", "Column U holds U+1F600, a character", ""},
      {"latin extended", "C481", "Column U holds U+0101, a character", ""},
  };
  for (const auto& c : cases) {
    run(*s_, "DELETE FROM " + table_);
    const std::string text = "CONVERT(UNHEX('" + std::string(c.utf8Hex) + "') USING utf8mb4)";
    run(*s_, "INSERT INTO " + table_ + " VALUES (1, " + text + ", " + text + ", UNHEX('" + c.utf8Hex + "'))");
    ASSERT_TRUE(r_ = MYSEXEC(*s_, "SELECT u, bl FROM " + table_));
    Fields cols = MYSQUERYATTR(r_);
    ASSERT_EQ(MYSFETCH(r_), 0);
    const std::string why = refusal(cols);
    // Searching backwards from position 0 tests for a prefix. An empty prefix matches any text, so
    // for the readable cases the value check below decides.
    EXPECT_EQ(why.rfind(c.refused, 0), 0u) << c.name << ": " << why;
    if (!*c.refused) {
      // Compares only the leading bytes, because the column is padded to twelve.
      EXPECT_EQ(fetchRow(r_, cols)[0].asText().substr(0, std::string(c.latin1).size()), c.latin1) << c.name;
    }
    MYSCLEAR(r_);
    // A memo refuses alike; a BLOB holds bytes and gives them as they are.
    ASSERT_TRUE(r_ = MYSEXEC(*s_, "SELECT m, bl FROM " + table_));
    cols = MYSQUERYATTR(r_);
    ASSERT_EQ(MYSFETCH(r_), 0);
    EXPECT_EQ(refusal(cols).empty(), !*c.refused) << c.name;
    // With the memo's description gone, the BLOB is read alone from the row that may just have
    // been refused. The description left over still points at the second column through its own
    // position.
    cols.erase(cols.begin());
    const auto row = fetchRow(r_, cols);
    // Two hex digits make one byte: the emoji case has ten digits and must give five raw bytes.
    EXPECT_EQ(row[0].asText().size() * 2, std::string(c.utf8Hex).size()) << c.name;
    MYSCLEAR(r_);
  }
}

TEST_F(MysUnicodeResults, TheServersOwnLatin1AgreesWithTheConverterOnEveryCodePoint) {
  // The server turns each code point below U+3000 into latin1 ("?" where it
  // has no byte); the converter must give the same bytes.
  constexpr char32_t kFirst = 0x80, kEnd = 0x3000;
  // The code points go out in a single statement, eight hex digits each, as UTF-32 takes four
  // bytes a character.
  std::string utf32;
  for (char32_t cp = kFirst; cp < kEnd; ++cp) {
    char hex[12];
    std::snprintf(hex, sizeof hex, "%08X", static_cast<unsigned>(cp));
    utf32 += hex;
  }
  const std::string server =
      scalar(*s_, "SELECT HEX(CONVERT(CONVERT(UNHEX('" + utf32 + "') USING utf32) USING latin1))");
  // One byte, so two hex digits, comes back for each code point: 12160 of them give 24320 digits.
  // A shorter answer would shift the offsets used below.
  ASSERT_EQ(server.size(), 2 * static_cast<std::size_t>(kEnd - kFirst));
  int differ = 0;
  for (char32_t cp = kFirst; cp < kEnd; ++cp) {
    // A negative value means the code page has no byte for the character; it is compared as "?",
    // which is what the server puts there.
    const int ours = latin1ByteOf(cp);
    const int theirs = std::stoi(server.substr(2 * (cp - kFirst), 2), nullptr, 16);
    // The count goes up only on a difference, and just the first nine are printed, so a wrong
    // table does not flood the output.
    if ((ours < 0 ? '?' : ours) != theirs && ++differ < 10)
      ADD_FAILURE() << codePointName(cp) << ": server " << theirs << ", converter " << ours;
  }
  EXPECT_EQ(differ, 0);
}

TEST_F(MysUnicodeResults, ErrorTextsAndColumnNamesAreLatin1) {
  const std::string name = "tabela\xe7\xe3o";  // Latin-1, as the statement sends it
  r_ = MYSEXEC(*s_, "SELECT * FROM `" + name + "`");
  // The message arrives in the results' character set, utf8mb4. Finding the Latin-1 name in it
  // shows that the text was converted back.
  EXPECT_NE(MYSERRMSG(*s_).find(name), std::string::npos) << MYSERRMSG(*s_);
  MYSCLEAR(r_);
  ASSERT_TRUE(r_ = MYSEXEC(*s_, "SELECT 1 AS `pre\xe7o`"));
  // A name beyond ASCII keeps the case of its letters too.
  EXPECT_EQ(MYSQUERYATTR(r_).at(0).name, "pre\xe7o");
  MYSCLEAR(r_);
}

TEST_F(MysTable, MultiStatementTextLeavesTheSessionUsable) {
  run(*s_, "CREATE TABLE " + table_ + " (n INT)");
  // Several statements, two of them with result sets: all results are drained.
  ASSERT_TRUE(r_ = MYSEXEC(*s_, "SELECT 1; INSERT INTO " + table_ + " VALUES (1), (2); SELECT n FROM " + table_ +
                                    "; UPDATE " + table_ + " SET n = n + 10"));
  EXPECT_EQ(MYSRESULTSTATUS(*s_), 0) << MYSERRMSG(*s_);
  // The cursor holds the result of the first statement, with its one column. The later results are
  // read and dropped, because the client library refuses a new statement while any are pending.
  EXPECT_EQ(MYSCOLS(r_), 1);
  MYSCLEAR(r_);
  // 1 and 2 became 11 and 12, which shows that the UPDATE at the end of the text ran as well.
  EXPECT_EQ(scalar(*s_, "SELECT SUM(n) FROM " + table_), "23");

  // A failing statement in the middle is reported, and the next one still runs.
  r_ = MYSEXEC(*s_, "INSERT INTO " + table_ + " VALUES (5); SELECT * FROM no_such_table_vorel; INSERT INTO " + table_ +
                        " VALUES (6)");
  // 1146 is the server's error for a table that does not exist.
  EXPECT_EQ(MYSRESULTSTATUS(*s_), 1146);
  MYSCLEAR(r_);
  // The two earlier rows and the 5 make three. The server gives up a text of several statements at
  // the first error, so 6 is not inserted.
  EXPECT_EQ(scalar(*s_, "SELECT COUNT(*) FROM " + table_), "3");
}

TEST_F(MysTable, AffectedRowsCommitAndRollback) {
  // The engine is named because the rollback below needs a transactional one.
  run(*s_, "CREATE TABLE " + table_ + " (n INT) ENGINE=InnoDB");
  run(*s_, "SET autocommit = 0");
  // An INSERT has no result set, so the cursor is empty even on success. Whether it worked has to
  // be read from MYSRESULTSTATUS.
  EXPECT_FALSE(r_ = MYSEXEC(*s_, "INSERT INTO " + table_ + " VALUES (1), (2), (3)"));
  EXPECT_EQ(MYSRESULTSTATUS(*s_), 0);
  EXPECT_EQ(MYSAFFECTEDROWS(s_.get()), 3u);
  EXPECT_EQ(MYSROLLBACK(*s_), 0);
  EXPECT_EQ(scalar(*s_, "SELECT COUNT(*) FROM " + table_), "0");

  run(*s_, "INSERT INTO " + table_ + " VALUES (7)");
  EXPECT_EQ(MYSCOMMIT(*s_), 0);
  // A second session sees committed rows only, so its count proves the commit reached the server;
  // the first session would see its own row in any case.
  auto other = connect(settings_);
  EXPECT_EQ(scalar(*other, "SELECT COUNT(*) FROM " + table_), "1");

  r_ = MYSEXEC(*s_, "UPDATE " + table_ + " SET n = 8 WHERE n = 99");
  EXPECT_EQ(MYSAFFECTEDROWS(s_.get()), 0u);
  r_ = MYSEXEC(*s_, "SELEC nonsense");
  EXPECT_EQ(MYSRESULTSTATUS(*s_), 1064);
  // After an error the client library itself reports the row count as -1 in an unsigned type, a
  // huge number. The wrapper must give 0.
  EXPECT_EQ(MYSAFFECTEDROWS(s_.get()), 0u);
  EXPECT_EQ(MYSFETCH(r_), -2);
  EXPECT_FALSE(MYSERRMSG(*s_).empty());
  EXPECT_EQ(MYSRESSTATUS(*s_), MYSERRMSG(*s_));
}

TEST(MysSession, KilledSessionReportsAnErrorNotACrash) {
  VOREL_REQUIRE_MY(my);
  auto victim = connect(my);
  auto killer = connect(my);
  ASSERT_EQ(MYSSTATUS(victim.get()), 0);
  // The victim's client side does not learn of the kill until its next statement.
  EXPECT_EQ(MYSKILLCONNID(*killer, MYSGETCONNID(*victim)), 0) << MYSERRMSG(*killer);
  MysCursor r = MYSEXEC(*victim, "SELECT 1");
  EXPECT_FALSE(r);
  const int status = MYSRESULTSTATUS(*victim);
  // A lost connection is reported as -1, apart from the positive numbers the server gives for a
  // bad statement, such as 1064.
  EXPECT_EQ(status, -1) << mysql_errno(nullptr) << MYSERRMSG(*victim);
  EXPECT_EQ(MYSFETCH(r), -2);
  platform::ArrayData line;
  // An empty cursor is refused with -2 before any column is looked at, so the empty field list
  // does no harm.
  EXPECT_EQ(MYSLINEPROCESSED(r, 4096, {}, false, 12, true, line), -2);
  EXPECT_EQ(MYSCOMMIT(*victim), -1);
  EXPECT_EQ(MYSROLLBACK(*victim), -1);
  // Closing must also work for a session whose server side is already gone.
  MYSFINISH(victim);
  EXPECT_EQ(scalar(*killer, "SELECT 1"), "1");
}

}  // namespace
}  // namespace vorel::sql
