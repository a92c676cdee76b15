#include "source/sql/row_converter.hpp"

#include <gtest/gtest.h>

#include "platform/error/error.hpp"
#include "tests/support/print_value.hpp"
#include "tests/support/temp_folder.hpp"

namespace vorel::sql {
namespace {

using platform::Date;
using platform::Timestamp;
using platform::Value;

ColumnDescription col(int code, int length = 0, int decimals = 0) {
  ColumnDescription d;
  d.name = "X";
  d.type = "C";
  d.sqlType = code;
  d.length = length;
  d.decimals = decimals;
  d.position = 1;
  return d;
}

constexpr int kJan1st2000 = 2451545;  // Julian day number of 2000-01-01

TEST(RowConverter, EmptyTextGivesTheBlankValueOfEachType) {
  // A NULL column arrives as empty text: each type has its blank value.
  EXPECT_EQ(convertColumnText(col(sqltype::Char, 5), "", true, RowDialect::MySql), Value("     "));
  const Value n = convertColumnText(col(sqltype::Numeric, 10, 2), "", true, RowDialect::MySql);
  ASSERT_TRUE(n.isNumber());
  EXPECT_EQ(n.asNumber(), 0);
  EXPECT_EQ(n.asNumberFull().width, 10);
  EXPECT_EQ(n.asNumberFull().decimals, 2);
  EXPECT_EQ(convertColumnText(col(sqltype::NumText, 4), "", true, RowDialect::MySql).asNumber(), 0);
  EXPECT_TRUE(convertColumnText(col(sqltype::Date), "", true, RowDialect::MySql).asDate().empty());
  EXPECT_TRUE(convertColumnText(col(sqltype::DateText), "", true, RowDialect::MySql).asDate().empty());
  EXPECT_TRUE(convertColumnText(col(sqltype::Timestamp), "", true, RowDialect::MySql).asTimestamp().empty());
  EXPECT_TRUE(convertColumnText(col(sqltype::Time), "", true, RowDialect::PostgreSql).asTimestamp().empty());
  EXPECT_EQ(convertColumnText(col(sqltype::Bit), "", true, RowDialect::MySql), Value(false));
  EXPECT_EQ(convertColumnText(col(sqltype::Memo), "", true, RowDialect::MySql), Value(""));
}

TEST(RowConverter, CharacterIsCutOrPaddedToTheColumnLength) {
  EXPECT_EQ(convertColumnText(col(sqltype::Char, 4), "ab", true, RowDialect::MySql), Value("ab  "));
  EXPECT_EQ(convertColumnText(col(sqltype::Char, 4), "abcdef", true, RowDialect::MySql), Value("abcd"));
  // Latin-1 bytes pass unchanged.
  EXPECT_EQ(convertColumnText(col(sqltype::Char, 3), "\xe7\xe3o", true, RowDialect::MySql), Value("\xe7\xe3o"));
}

TEST(RowConverter, LogicalDependsOnTheDialect) {
  struct Case {
    const char* text;
    RowDialect dialect;
    bool expected;
  } cases[] = {
      {"1", RowDialect::MySql, true},      {"10", RowDialect::MySql, true},      {"127", RowDialect::MySql, true},
      {"0", RowDialect::MySql, false},     {"2", RowDialect::MySql, false},      {"-1", RowDialect::MySql, false},
      {"t", RowDialect::PostgreSql, true}, {"f", RowDialect::PostgreSql, false}, {"1", RowDialect::PostgreSql, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(convertColumnText(col(sqltype::Bit), c.text, true, c.dialect), Value(c.expected)) << c.text;
}

TEST(RowConverter, NumbersKeepTheColumnWidthAndDecimals) {
  const Value v = convertColumnText(col(sqltype::Numeric, 12, 2), "-1234.56", true, RowDialect::MySql);
  EXPECT_DOUBLE_EQ(v.asNumber(), -1234.56);
  EXPECT_EQ(v.asNumberFull().width, 12);
  EXPECT_EQ(v.asNumberFull().decimals, 2);
  EXPECT_DOUBLE_EQ(convertColumnText(col(sqltype::Numeric, 18, 6), "1e+20", true, RowDialect::PostgreSql).asNumber(),
                   1e20);
  EXPECT_DOUBLE_EQ(convertColumnText(col(sqltype::NumText, 8), "  42", true, RowDialect::MySql).asNumber(), 42);
}

TEST(RowConverter, DatesAndTimestamps) {
  EXPECT_EQ(dateFromIsoText("2000-01-01").julian, kJan1st2000);
  EXPECT_EQ(dateFromIsoText("2000-03-01").julian - dateFromIsoText("2000-02-28").julian, 2);  // leap year
  EXPECT_EQ(dateFromIsoText("1900-03-01").julian - dateFromIsoText("1900-02-28").julian, 1);  // no leap year
  EXPECT_EQ(dateFromCompactText("20000101").julian, kJan1st2000);
  // MySQL's zero date and texts that are no date read as the empty date.
  for (const char* bad : {"0000-00-00", "2001-02-29", "2001-13-01", "20x1-01-01", "2001-01"})
    EXPECT_TRUE(dateFromIsoText(bad).empty()) << bad;

  const Timestamp ts = timestampFromText("2000-01-01 13:14:15.25");
  EXPECT_EQ(ts.julian, kJan1st2000);
  EXPECT_EQ(ts.millis, ((13 * 60 + 14) * 60 + 15) * 1000 + 250);
  // PostgreSQL's timestamptz carries a zone after the seconds.
  EXPECT_EQ(timestampFromText("2000-01-01 00:00:01+00").millis, 1000);
  EXPECT_EQ(timestampFromText("2000-01-02").julian, kJan1st2000 + 1);
  EXPECT_EQ(convertColumnText(col(sqltype::Timestamp), "2000-01-01 00:00:00", true, RowDialect::MySql),
            Value(Timestamp{kJan1st2000, 0}));
}

TEST(RowConverter, TimeOfDayHasNoDateAndWrapsLongDurations) {
  EXPECT_EQ(timeOfDayFromText("08:30:05"), (Timestamp{0, (8 * 3600 + 30 * 60 + 5) * 1000}));
  EXPECT_EQ(timeOfDayFromText("08:30:05.5").millis, (8 * 3600 + 30 * 60 + 5) * 1000 + 500);
  EXPECT_EQ(timeOfDayFromText("838:59:59").millis, ((838 % 24) * 3600 + 59 * 60 + 59) * 1000);
  EXPECT_EQ(timeOfDayFromText("-01:00:00").millis, 23 * 3600 * 1000);
  EXPECT_TRUE(timeOfDayFromText("garbage").empty());
}

TEST(RowConverter, ATimeColumnRefusesWhatWouldWrapIntoTheDay) {
  // PostgreSQL's time runs to 24:00:00, MySQL's TIME is a duration: both
  // would be written as another time of day.
  for (RowDialect dialect : {RowDialect::MySql, RowDialect::PostgreSql}) {
    EXPECT_EQ(convertColumnText(col(sqltype::Time), "23:59:59.999", true, dialect).asTimestamp().millis,
              24 * 3600 * 1000 - 1);
    for (const char* text : {"24:00:00", "838:59:59", "-00:00:01"}) {
      SCOPED_TRACE(text);
      try {
        convertColumnText(col(sqltype::Time), text, true, dialect);
        ADD_FAILURE() << "read";
      } catch (const platform::Error& e) {
        EXPECT_EQ(e.description, std::string("Column X holds ") + text + ", a time outside one day");
      }
    }
  }
}

TEST(RowConverter, UnknownTypeCodesGiveNilAndALogLine) {
  test::TempCwd cwd;
  EXPECT_TRUE(convertColumnText(col(77), "x", true, RowDialect::MySql).isNil());
  EXPECT_TRUE(convertColumnText(col(77), "", true, RowDialect::MySql).isNil());
  EXPECT_EQ(cwd.read("mysql.log"), "Invalid data type detected: 77\nInvalid data type detected: 77\n");
  // XML is a PostgreSQL type: MySQL does not know it; an empty XML is no value.
  EXPECT_TRUE(convertColumnText(col(sqltype::Xml), "<a/>", true, RowDialect::MySql).isNil());
  EXPECT_TRUE(convertColumnText(col(sqltype::Xml), "", true, RowDialect::PostgreSql).isNil());
  EXPECT_EQ(convertColumnText(col(sqltype::Xml), "<a/>", true, RowDialect::PostgreSql), Value("<a/>"));
  EXPECT_EQ(cwd.read("pgs.log"), "Invalid data type detected: -30\n");
}

TEST(RowConverter, MemoGoesThroughTheDecoderWhenOneIsGiven) {
  struct Upper : MemoDecoder {
    Value decode(std::string_view text, bool translate) const override {
      return Value(std::string(text) + (translate ? "+t" : "-t"));
    }
  } decoder;
  EXPECT_EQ(convertColumnText(col(sqltype::Memo), "memo", true, RowDialect::MySql), Value("memo"));
  EXPECT_EQ(convertColumnText(col(sqltype::Memo), "memo", false, RowDialect::MySql, &decoder), Value("memo-t"));
  // An empty memo is empty text without asking the decoder.
  EXPECT_EQ(convertColumnText(col(sqltype::Memo), "", true, RowDialect::MySql, &decoder), Value(""));
}

}  // namespace
}  // namespace vorel::sql
