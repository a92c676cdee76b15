// Seeks on SQL tables through the table engine, each checked against the
// same rows in a DBF table under an NTX index of the same key: found, EOF
// and the record number must agree, apart from the differences the servers'
// own comparisons make (listed per case). Then the statements a seek sends,
// deleted rows passed over, and the refusals.

#include <gtest/gtest.h>

#include <optional>

#include "platform/error/error.hpp"
#include "platform/settings/settings.hpp"
#include "platform/value/date.hpp"
#include "platform/value/text.hpp"
#include "tests/source/sqlarea/orders/seek_twins.hpp"

namespace vorel::sqlarea {
namespace {

using dbtest::Position;

struct SeekCase {
  const char* name;
  const char* tag;
  Value key;
  bool soft = false;
  bool last = false;
  // The key as the index takes it, when it is not the same value: an NTX
  // index of a text key refuses numbers and dates.
  std::optional<Value> indexKey = std::nullopt;
  // Where a server's comparison differs from the index's, what it answers.
  std::optional<Position> onMariaDb = std::nullopt;
  std::optional<Position> onPostgres = std::nullopt;
};

class SeekDb : public dbtest::SeekTwins {
 protected:
  // Every case stands on the SQL twin where the index's seek stands on the
  // DBF one.
  void expectSeeksAgree(const std::vector<SeekCase>& cases) {
    for (const SeekCase& c : cases) {
      SCOPED_TRACE(c.name);
      EXPECT_EQ(seekIn("S", c.tag, c.key, c.soft, c.last),
                seekIn("D", c.tag, c.indexKey.value_or(c.key), c.soft, c.last));
    }
  }
  // Deletes record n in both twins and hides deleted rows.
  static void deleteInBoth(int n) {
    for (const char* alias : {"D", "S"}) {
      platform::dbSelectArea(alias);
      platform::dbGoto(n);
      platform::dbDelete();
    }
    platform::setSetting(platform::Set::Deleted, Value(true));
  }
};

const Position kPhantom{false, true, 9};

TEST_P(SeekDb, SeeksAgreeWithTheIndexOfTheSameRows) {
  fill(dbtest::seekRows());
  const platform::Date jan10 = platform::makeDate(2024, 1, 10);
  const std::vector<SeekCase> cases = {
      {"exact", "K1", Value("ABCZ01")},
      {"exact with blanks, first of the ties", "K1", Value("ABC   ")},
      {"partial", "K1", Value("ABC")},
      {"partial, one character more", "K1", Value("ABCD")},
      {"missing", "K1", Value("ABE")},
      {"soft between keys", "K1", Value("ABCE"), true},
      {"soft past the last", "K1", Value("zzz"), true},
      {"find-last of a whole key", "K1", Value("ABC   "), false, true},
      // The last key that begins with "ABC" is "ABCZ01", after the key itself.
      {"find-last of a partial key", "K1", Value("ABC"), false, true},
      // MySQL's LIKE ignores case: "abcdef" is the last row it takes.
      {"find-last of a partial key of one key", "K1", Value("ABCD"), false, true, std::nullopt,
       Position{true, false, 4}},
      {"find-last of a partial key, none", "K1", Value("ABE"), false, true},
      // A soft find-last that misses stands on the row after the key, as a
      // soft seek does.
      {"soft find-last between keys", "K1", Value("ABCE"), true, true},
      {"soft find-last before the first", "K1", Value("AAA"), true, true},
      {"soft find-last past the last", "K1", Value("zzz"), true, true},
      {"soft find-last of a number between", "K3", Value(6), true, true, Value("    6.00")},
      {"find-last on two columns, part of the date", "K4", Value("ABC   2024"), false, true},
      {"find-last on two columns, part of a month", "K4", Value("ABC   202312"), false, true},
      {"find-last of a year on a date order", "K2", Value("2024"), false, true},
      {"empty key", "K1", Value("")},
      // MySQL compares without case: "abc" finds the first "ABC".
      {"lower case", "K1", Value("abc"), false, false, std::nullopt, Position{true, false, 2}},
      {"year on a date order", "K2", Value("2024")},
      {"year and month on a date order", "K2", Value("202402")},
      {"year past the last", "K2", Value("2026")},
      {"a date", "K2", Value(platform::makeDate(2024, 1, 15)), false, false, Value("20240115")},
      // Stands on the next date in order, which is not the date looked for.
      {"a date between, soft", "K2", Value(jan10), true, false, Value("20240110")},
      {"a number", "K3", Value(3), false, false, Value("    3.00")},
      {"a number as its key text", "K3", Value("    3.00")},
      {"a number between, soft", "K3", Value(6), true, false, Value("    6.00")},
      {"a number missing", "K3", Value(6), false, false, Value("    6.00")},
      {"two columns, whole first and part of the date", "K4", Value("ABC   2024")},
      {"two columns, the first only", "K4", Value("ABCZ01")},
  };
  for (const SeekCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Position index = seekIn("D", c.tag, c.indexKey.value_or(c.key), c.soft, c.last);
    const std::optional<Position>& differs = pg() ? c.onPostgres : c.onMariaDb;
    EXPECT_EQ(seekIn("S", c.tag, c.key, c.soft, c.last), differs.value_or(index));
  }
  EXPECT_EQ(seekIn("D", "K1", Value("ABE"), false, false), kPhantom) << "the phantom is the next record";
}

// A date given in part names a period: the seek finds its first day in
// order (its last one for find-last), whether the date is the whole key,
// follows a code, or stands in a descending order.
TEST_P(SeekDb, APartOfADateSeeksItsPeriodInEveryPositionOfTheKey) {
  fill(dbtest::periodRows());
  addOrder("K8", "DTOS(DATA)", true);
  const std::vector<SeekCase> cases = {
      {"after a code, the century", "K4", Value("ABC   20")},
      {"after a code, the century, find-last", "K4", Value("ABC   20"), false, true},
      {"after a code, one digit, soft", "K4", Value("ABC   2"), true},
      {"after a code, the century before", "K4", Value("ABC   19")},
      {"after a code, a month", "K4", Value("ABC   202403")},
      {"after a code, a month, find-last", "K4", Value("ABC   202403"), false, true},
      {"after a code, a decade of days", "K4", Value("ABC   2024031")},
      {"after a code, none in the century", "K4", Value("ABC   21")},
      {"after a code, none in the century, soft", "K4", Value("ABC   21"), true},
      {"after a code, none in the century, soft find-last", "K4", Value("ABC   21"), true, true},
      {"the century", "K2", Value("20")},
      {"one digit", "K2", Value("2")},
      {"the century, find-last", "K2", Value("20"), false, true},
      {"the century before, find-last", "K2", Value("19"), false, true},
      {"a month", "K2", Value("202403")},
      {"a month that does not exist, soft", "K2", Value("202413"), true},
      {"days that do not exist, soft", "K2", Value("2024023"), true},
      {"descending, a year", "K8", Value("2024")},
      {"descending, the century", "K8", Value("20")},
      {"descending, a year, find-last", "K8", Value("2024"), false, true},
      {"descending, a month, soft", "K8", Value("202402"), true},
  };
  expectSeeksAgree(cases);
  EXPECT_EQ(seekIn("D", "K4", Value("ABC   20"), false, false), (Position{true, false, 5})) << "2003, not 2061";
  EXPECT_EQ(seekIn("D", "K4", Value("ABC   20"), false, true), (Position{true, false, 7}));
}

// A blank at the end of a seek text is a byte of the key like any other:
// "ABC " begins "ABC   " and "ABC X ", not "ABCD  ", although the servers
// hand a CHAR column's value to LIKE without its trailing blanks.
TEST_P(SeekDb, TrailingBlanksOfASeekTextAreKeyBytes) {
  fill(dbtest::periodRows());
  const std::vector<SeekCase> cases = {
      {"one blank", "K1", Value("ABC ")},
      {"one blank, soft", "K1", Value("ABC "), true},
      {"one blank, find-last", "K1", Value("ABC "), false, true},
      {"one blank, soft find-last", "K1", Value("ABC "), true, true},
      {"two blanks, find-last", "K1", Value("ABC  "), false, true},
      {"the whole field", "K1", Value("ABC   ")},
      {"the whole field, find-last", "K1", Value("ABC   "), false, true},
      {"a blank inside", "K1", Value("ABC X")},
      {"a short key", "K1", Value("ZZ ")},
      {"a short key, find-last", "K1", Value("ZZ "), false, true},
      {"a short key, two blanks, find-last", "K1", Value("ZZ  "), false, true},
      {"a short key, soft", "K1", Value("ZZ "), true},
      {"a key shorter than the others", "K1", Value("AB ")},
      {"a key shorter than the others, find-last", "K1", Value("AB "), false, true},
      {"a longer key after blanks", "K1", Value("ABCD ")},
      {"no key ends there", "K1", Value("ABCD X")},
      {"no key ends there, soft", "K1", Value("ABC  X"), true},
      {"the first column of two", "K4", Value("ABC ")},
      {"the first column of two, find-last", "K4", Value("ABC "), false, true},
  };
  expectSeeksAgree(cases);
  EXPECT_EQ(seekIn("D", "K1", Value("ABC "), false, false), (Position{true, false, 2}));
  EXPECT_EQ(seekIn("D", "K1", Value("ABC "), false, true), (Position{true, false, 1}));
  EXPECT_EQ(seekIn("D", "K1", Value("ZZ "), false, false), (Position{true, false, 4}));
}

// A table made elsewhere whose collation ignores letter case orders "abc",
// "ABc" and "ABC" as one key: with deleted rows hidden, the seek still ends
// on the live row of exactly the key sought, as the index does. PostgreSQL
// orders them by their bytes, as the index does.
TEST_P(SeekDb, HiddenRowsPassedOverFindTheKeyInItsOwnLetterCase) {
  using platform::makeDate;
  fill({{"abc   ", makeDate(2024, 1, 1), 1},
        {"ABc   ", makeDate(2024, 1, 2), 2},
        {"ABC   ", makeDate(2024, 1, 3), 3},
        {"abc   ", makeDate(2024, 1, 4), 4},
        {"K0001 ", makeDate(2024, 1, 5), 5},
        {"k0002 ", makeDate(2024, 1, 6), 6}});
  deleteInBoth(1);
  const std::vector<SeekCase> cases = {
      {"upper case, after two other cases", "K1", Value("ABC")},
      {"lower case, after a deleted row", "K1", Value("abc")},
      {"mixed case", "K1", Value("ABc")},
      {"the whole field", "K1", Value("ABC   ")},
      {"a prefix of another case first", "K1", Value("k0")},
      {"find-last", "K1", Value("ABC"), false, true},
      {"find-last of the last case", "K1", Value("abc"), false, true},
      {"no row in this case", "K1", Value("aBC")},
      {"no row in this case, find-last", "K1", Value("aBC"), false, true},
  };
  expectSeeksAgree(cases);
  EXPECT_EQ(seekIn("D", "K1", Value("ABC"), false, false), (Position{true, false, 3}));
  EXPECT_EQ(seekIn("D", "K1", Value("k0"), false, false), (Position{true, false, 6}));
}

// The same where the collation is blind to accents too, as the servers'
// default ones are ("JOSE", "JOS\xC9" and "jos\xE9" one key to MariaDB's):
// the live row of exactly the accents sought, or none.
TEST_P(SeekDb, HiddenRowsPassedOverFindTheKeyWithItsOwnAccents) {
  using platform::makeDate;
  fill({{"JOS\xC9  ", makeDate(2024, 1, 1), 1},
        {"JOSE  ", makeDate(2024, 1, 2), 2},
        {"jos\xE9  ", makeDate(2024, 1, 3), 3},
        {"JOS\xC9  ", makeDate(2024, 1, 4), 4},
        {"AGUA  ", makeDate(2024, 1, 5), 5},
        {"\xC1GUA  ", makeDate(2024, 1, 6), 6}});
  deleteInBoth(1);
  const std::vector<SeekCase> cases = {
      {"no accent, after a deleted accented row", "K1", Value("JOSE")},
      {"accented, after the row without", "K1", Value("JOS\xC9")},
      {"a prefix in lower case", "K1", Value("jos")},
      {"accented, after the row without, live", "K1", Value("\xC1GUA")},
      {"find-last without accent", "K1", Value("JOSE"), false, true},
      {"find-last of the lower case", "K1", Value("jos\xE9"), false, true},
      {"no row with these accents", "K1", Value("JOS\xCA")},
      {"no row with these accents, find-last", "K1", Value("JOS\xCA"), false, true},
  };
  expectSeeksAgree(cases);
  EXPECT_EQ(seekIn("D", "K1", Value("JOS\xC9"), false, false), (Position{true, false, 4}));
  EXPECT_EQ(seekIn("D", "K1", Value("\xC1GUA"), false, false), (Position{true, false, 6}));
}

// Keys that are no column list live in a key column of their own, whose
// text (a descended one holds bytes above 127) the servers must order and
// match as the index does its keys.
TEST_P(SeekDb, SeeksOnSyntheticOrdersAgreeWithTheIndex) {
  fill(dbtest::seekRows());
  addOrder("K5", "DESCEND(CODIGO)");
  addOrder("K6", "UPPER(CODIGO)");
  addOrder("K7", "UPPER(CODIGO)", true);
  using platform::descendText;
  const std::vector<SeekCase> cases = {
      {"descended, exact", "K5", Value(descendText("ABCZ01"))},
      {"descended, first of the ties", "K5", Value(descendText("ABC   "))},
      {"descended, partial", "K5", Value(descendText("ABC"))},
      {"descended, lower case is its own key", "K5", Value(descendText("abc"))},
      {"descended, missing", "K5", Value(descendText("ABE"))},
      {"descended, soft between keys", "K5", Value(descendText("ABCE")), true},
      {"descended, soft past the last", "K5", Value(descendText("AAA")), true},
      {"descended, soft before the first", "K5", Value(descendText("zzz")), true},
      {"descended, find-last of a whole key", "K5", Value(descendText("ABC   ")), false, true},
      {"descended, find-last of a partial key", "K5", Value(descendText("ABC")), false, true},
      {"descended, find-last, none", "K5", Value(descendText("ABE")), false, true},
      {"descended, empty key", "K5", Value("")},
      {"upper, partial", "K6", Value("ABC")},
      {"upper, a lower-case row's key", "K6", Value("ABCDE")},
      {"upper, lower case is not a key", "K6", Value("abc")},
      {"upper, soft between keys", "K6", Value("ABCE"), true},
      {"upper, find-last of a partial key", "K6", Value("ABCD"), false, true},
      {"upper descending, partial", "K7", Value("ABC")},
      {"upper descending, whole key", "K7", Value("ABC   ")},
      {"upper descending, missing", "K7", Value("ABE")},
      {"upper descending, soft between keys", "K7", Value("ABCE"), true},
      {"upper descending, soft partial", "K7", Value("ABC"), true},
      {"upper descending, soft whole key", "K7", Value("ABC   "), true},
      {"upper descending, find-last, soft", "K7", Value("ABCE"), true, true},
      {"upper, find-last, soft", "K6", Value("ABCE"), true, true},
      {"upper descending, soft past the last", "K7", Value("AAA"), true},
      {"upper descending, find-last of a partial key", "K7", Value("ABC"), false, true},
  };
  expectSeeksAgree(cases);
  // Descending, "ABCZ01" comes before "ABCD  " and the ties of "ABC   ".
  EXPECT_EQ(seekIn("D", "K5", Value(descendText("ABC")), false, false), (Position{true, false, 3}));
  EXPECT_EQ(seekIn("D", "K5", Value(descendText("ABC")), false, true), (Position{true, false, 6}));
  EXPECT_EQ(seekIn("D", "K5", Value(descendText("ABCE")), true, false), (Position{false, false, 7}));
}

// A timestamp given in part is a period: a seek starts at its beginning,
// find-last at its last millisecond, so that a row of the next period's
// first instant (2025-01-01 00:00:00 for "2024") is not taken for it.
TEST_P(SeekDb, PartOfATimestampSeeksThePeriod) {
  exec(std::string("CREATE TABLE m002 (DH ") + (pg() ? "TIMESTAMP" : "DATETIME") + ", SR_RECNO " +
       (pg() ? "NUMERIC(15,0)" : "DECIMAL(15,0)") + " NOT NULL, SR_DELETED CHAR(1))");
  const char* const stamps[] = {"2023-12-31 23:59:59", "2024-01-15 10:30:00", "2024-12-31 23:59:59",
                                "2025-01-01 00:00:00", "2024-06-01 00:00:00", "2024-12-31 08:00:00",
                                "2024-02-29 12:00:00"};
  for (int n = 1; n <= 7; ++n)
    exec("INSERT INTO m002 (DH, SR_RECNO, SR_DELETED) VALUES ('" + std::string(stamps[n - 1]) + "', " +
         std::to_string(n) + ", ' ')");
  ASSERT_TRUE(platform::dbUseArea(true, "SQLAREA", "m002", "T", true, false, "", conn_->nID));
  platform::OrdCreate("m002", "DH", "DH");
  struct Case {
    const char* key;
    bool soft, last;
    Position expected;
  };
  const Case cases[] = {
      {"2024", false, false, {true, false, 2}},    {"2024", false, true, {true, false, 3}},
      {"202402", false, true, {true, false, 7}},   {"20241231", false, false, {true, false, 6}},
      {"20241231", false, true, {true, false, 3}}, {"2023", false, true, {true, false, 1}},
      {"2026", false, true, {false, true, 8}},     {"2022", false, true, {false, true, 8}},
      {"2026", true, false, {false, true, 8}},     {"202407", true, true, {false, false, 6}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + (c.soft ? " soft" : "") + (c.last ? " last" : ""));
    EXPECT_EQ(seekIn("T", "DH", Value(c.key), c.soft, c.last), c.expected);
  }
  const std::size_t from = mark();
  seekIn("T", "DH", Value("2024"), false, true);
  const std::vector<std::string> sent = sentSince(from);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_NE(sent[0].find(" <= '2024-12-31 23:59:59.999'"), std::string::npos) << sent[0];
}

TEST_P(SeekDb, OneStatementOfOneRowPerSeek) {
  fill(dbtest::seekRows());
  seekIn("S", "K1", Value("R"), false, false);  // the order's first use
  std::size_t from = mark();
  seekIn("S", "K1", Value("ABC"), false, false);
  std::vector<std::string> sent = sentSince(from);
  ASSERT_EQ(sent.size(), 1u) << testing::PrintToString(sent);
  if (pg()) {
    EXPECT_NE(sent[0].find(" WHERE A.\"codigo\" >= E'ABC' "), std::string::npos) << sent[0];
    EXPECT_EQ(sent[0].find("IS NULL"), std::string::npos) << "only the columns of the key: " << sent[0];
  } else {
    EXPECT_NE(sent[0].find(" WHERE (( A.`codigo` LIKE 'ABC%')) "), std::string::npos) << sent[0];
    EXPECT_TRUE(sent[0].ends_with(" LIMIT 1")) << sent[0];
  }

  from = mark();
  seekIn("S", "K4", Value("ABC   2024"), false, false);
  sent = sentSince(from);
  ASSERT_EQ(sent.size(), 1u) << testing::PrintToString(sent);
  if (pg()) {
    EXPECT_NE(sent[0].find("A.\"codigo\" >= E'ABC   '  AND A.\"data\" >= '20240101'"), std::string::npos) << sent[0];
    EXPECT_NE(sent[0].find("\r\nUNION\r\n"), std::string::npos) << sent[0];
    EXPECT_NE(sent[0].find(" WHERE A.\"codigo\" > E'ABC   ' "), std::string::npos) << sent[0];
  } else {
    EXPECT_NE(sent[0].find(" WHERE (( A.`codigo` = 'ABC   ' AND A.`data` >= '20240101')) "), std::string::npos)
        << sent[0];
  }

  from = mark();
  seekIn("S", "K1", Value("AB_"), false, true);
  sent = sentSince(from);
  ASSERT_EQ(sent.size(), 1u);
  if (pg()) {
    EXPECT_NE(sent[0].find("A.\"codigo\" LIKE E'AB\\\\_%'"), std::string::npos)
        << "find-last bounds the prefix, whose _ is itself: " << sent[0];
  }
  EXPECT_FALSE(platform::Found());

  from = mark();
  seekIn("S", "K3", Value(3), true, false);
  sent = sentSince(from);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_NE(sent[0].find(" WHERE (( A." + q("qty") + " >= 3.00)) "), std::string::npos) << sent[0];

  from = mark();
  seekIn("S", "K1", Value("AB%"), false, false);
  sent = sentSince(from);
  ASSERT_EQ(sent.size(), 1u);
  if (!pg()) {
    EXPECT_NE(sent[0].find("LIKE 'AB\\\\%%'"), std::string::npos) << "a % of the key is itself: " << sent[0];
  }
  EXPECT_FALSE(platform::Found());
}

TEST_P(SeekDb, DeletedRowsArePassedOverAndTheKeyCheckedAgain) {
  fill(dbtest::seekRows());
  deleteInBoth(2);  // the first "ABC   ", and the only 3.00
  const std::vector<SeekCase> cases = {
      {"next live row has the key", "K1", Value("ABC   ")},
      {"partial, next live row", "K1", Value("ABC")},
      {"next live number is another", "K3", Value(3), false, false, Value("    3.00")},
      {"next live number is another, soft", "K3", Value(3), true, false, Value("    3.00")},
      {"find-last passes over backward", "K3", Value(3), false, true, Value("    3.00")},
      // The row after the key is the deleted one: find-last passes over
      // hidden rows backward, as the index's seek does.
      {"soft find-last onto a deleted row", "K3", Value(2.5), true, true, Value("    2.50")},
  };
  expectSeeksAgree(cases);
  EXPECT_EQ(seekIn("S", "K1", Value("ABC   "), false, false), (Position{true, false, 6}));
  EXPECT_EQ(seekIn("S", "K3", Value(3), false, false), kPhantom) << "4.00 follows: not found";

  platform::dbSelectArea("D");
  platform::dbGoto(6);
  platform::dbDelete();
  platform::dbSelectArea("S");
  platform::dbGoto(6);
  platform::dbDelete();
  EXPECT_EQ(seekIn("S", "K1", Value("ABC   "), false, false), kPhantom) << "only ABCD  is left";
  EXPECT_EQ(seekIn("D", "K1", Value("ABC   "), false, false), kPhantom);
}

// An order over DELETED() is sought with a logical key: the flag column
// holds a text on both servers, and the seek finds the deleted and the live
// rows where the index does (it raised on PostgreSQL, comparing the text
// with a logical literal).
TEST_P(SeekDb, AnOrderOfTheDeletedFlagIsSoughtWithALogicalKey) {
  fill(dbtest::seekRows());
  addOrder("KD", "DELETED()");
  deleteInBoth(2);
  deleteInBoth(5);
  platform::setSetting(platform::Set::Deleted, Value(false));
  const std::vector<SeekCase> cases = {
      {"deleted", "KD", Value(true)},
      {"live", "KD", Value(false)},
      {"deleted, find-last", "KD", Value(true), false, true},
      {"live, soft", "KD", Value(false), true},
  };
  expectSeeksAgree(cases);
  const Position found = seekIn("S", "KD", Value(true), false, false);
  EXPECT_TRUE(found.found);
  EXPECT_EQ(found.recno, 2);
}

// The compare answers a byte difference for a value that is not text: a
// mismatch of numbers can come out as 1, the answer of a match. That is why
// the seek tests equal bytes itself (the case above).
TEST_P(SeekDb, TheKeyCompareOfTheCurrentRow) {
  fill(dbtest::seekRows());
  auto& driver = *static_cast<SqlWorkAreaRecord*>(platform::currentArea());
  seekIn("S", "K1", Value("ABCZ01"), false, false);
  EXPECT_EQ(driver.keyCompare(Value("ABC"), false), 1);
  EXPECT_EQ(driver.keyCompare(Value("ABCZ01"), false), 1);
  EXPECT_EQ(driver.keyCompare(Value("ABCZ01X"), false), 0) << "longer than the key";
  EXPECT_EQ(driver.keyCompare(Value("ABCZ01X"), true), -1);
  EXPECT_EQ(driver.keyCompare(Value("ABD"), false), 0);
  seekIn("S", "K3", Value(4), false, false);
  EXPECT_EQ(driver.keyCompare(Value(4), false), 1);
  EXPECT_EQ(driver.keyCompare(Value(3), false), -1) << "'3' - '4'";
  EXPECT_EQ(driver.keyCompare(Value(5), false), 1) << "'5' - '4'";
  platform::OrdSetFocus(Value(0));
  EXPECT_EQ(driver.keyCompare(Value(5), false), 0) << "no order";
}

TEST_P(SeekDb, RefusalsRaiseAndGiveTheExactSettingBack) {
  fill(dbtest::seekRows());
  platform::setSetting(platform::Set::Exact, Value(true));
  platform::dbSelectArea("S");
  struct Refusal {
    const char* name;
    const char* tag;  // nullptr: the natural order
    Value key;
    bool soft, last;
    std::string message;
  };
  const std::vector<Refusal> refusals = {
      {"no order", nullptr, Value("ABC"), false, false, "Seek without active index"},
      {"array key", "K1", Value::array({Value(1)}), false, false, "Invalid dbSeek or SetScope Key Argument"},
      // A date looked for among numbers reads a row of numbers.
      {"a piece of another type", "K3", Value(platform::makeDate(2024, 1, 1)), true, true,
       "Data type mismatch in dbSeek()"},
  };
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.name);
    platform::OrdSetFocus(r.tag ? Value(r.tag) : Value(0));
    EXPECT_TRUE(raised([&] { platform::dbSeek(r.key, Value(r.soft), r.last); }).starts_with(r.message));
    EXPECT_TRUE(platform::setExact());
  }
  seekIn("S", "K1", Value("ABC"), false, false);
  EXPECT_TRUE(platform::setExact()) << "after a found key";
  seekIn("S", "K1", Value("ABE"), false, false);
  EXPECT_TRUE(platform::setExact()) << "after a missing key";
}

INSTANTIATE_TEST_SUITE_P(Servers, SeekDb, ::testing::Values(test::DbKind::PostgreSQL, test::DbKind::MariaDB),
                         sql::testing::paramName);

}  // namespace
}  // namespace vorel::sqlarea
