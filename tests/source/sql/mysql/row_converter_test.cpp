/*
 * Checks how the text a MySQL or PostgreSQL server sends for a column turns into a typed Value.
 * Most tests build a column description with col(), pass it with a text and a dialect to
 * convertColumnText, and compare the result or the error thrown. Others call the readers for
 * dates, times and numbers directly, because those are more lenient: they give an empty or wrapped
 * value for some texts that the column conversion refuses with platform::Error. The last tests
 * hold conversion into a used Value against a fresh conversion, and number reading against strtod.
 */
#include "source/sql/row_converter.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/error/error.hpp"
#include "platform/value/date.hpp"
#include "source/sql/literals.hpp"
#include "tests/support/print_value.hpp"
#include "tests/support/temp_folder.hpp"

namespace vorel::sql {
namespace {

using platform::Date;
using platform::Timestamp;
using platform::Value;

// Describes a one-column result with fixed name and position, so a test names only what it varies.
// The name "X" matters: the refusal tests expect it in the error text and from refusedColumn.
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
  // The blank number is a zero that still carries the column's width and decimals, here 10 and 2,
  // so an empty text must not lose the field's shape.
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
  // A short text is filled with blanks on the right and a long one loses its tail: at length 4,
  // "ab" gains two blanks and "abcdef" ends after "abcd".
  EXPECT_EQ(convertColumnText(col(sqltype::Char, 4), "ab", true, RowDialect::MySql), Value("ab  "));
  EXPECT_EQ(convertColumnText(col(sqltype::Char, 4), "abcdef", true, RowDialect::MySql), Value("abcd"));
  // Latin-1 bytes pass unchanged.
  EXPECT_EQ(convertColumnText(col(sqltype::Char, 3), "\xe7\xe3o", true, RowDialect::MySql), Value("\xe7\xe3o"));
}

TEST(RowConverter, LogicalDependsOnTheDialect) {
  // The MySQL texts count as numbers: "-128" and "2" are true, and "00" is false although it is
  // not the single character "0". Under PostgreSQL "t" is true, and even "1" is false.
  struct Case {
    const char* text;
    RowDialect dialect;
    bool expected;
  } cases[] = {
      {"1", RowDialect::MySql, true},      {"10", RowDialect::MySql, true},      {"127", RowDialect::MySql, true},
      {"0", RowDialect::MySql, false},     {"2", RowDialect::MySql, true},       {"-1", RowDialect::MySql, true},
      {"100", RowDialect::MySql, true},    {"-128", RowDialect::MySql, true},    {"00", RowDialect::MySql, false},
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
  // Exponent notation has to be understood, and a value too large for the column's 18 places still
  // comes through whole.
  EXPECT_DOUBLE_EQ(convertColumnText(col(sqltype::Numeric, 18, 6), "1e+20", true, RowDialect::PostgreSql).asNumber(),
                   1e20);
  // Leading blanks in a number kept as text are skipped.
  EXPECT_DOUBLE_EQ(convertColumnText(col(sqltype::NumText, 8), "  42", true, RowDialect::MySql).asNumber(), 42);
}

TEST(RowConverter, DatesAndTimestamps) {
  EXPECT_EQ(dateFromIsoText("2000-01-01").julian, kJan1st2000);
  // From 28 February to 1 March is two days when the 29th exists. The years 2000 and 1900 are
  // chosen because a century year is a leap year only when 400 divides it.
  EXPECT_EQ(dateFromIsoText("2000-03-01").julian - dateFromIsoText("2000-02-28").julian, 2);  // leap year
  EXPECT_EQ(dateFromIsoText("1900-03-01").julian - dateFromIsoText("1900-02-28").julian, 1);  // no leap year
  EXPECT_EQ(dateFromCompactText("20000101").julian, kJan1st2000);
  // MySQL's zero date and texts that are no date read as the empty date.
  for (const char* bad : {"0000-00-00", "2001-02-29", "2001-13-01", "20x1-01-01", "2001-01"})
    EXPECT_TRUE(dateFromIsoText(bad).empty()) << bad;

  const Timestamp ts = timestampFromText("2000-01-01 13:14:15.25");
  EXPECT_EQ(ts.julian, kJan1st2000);
  // The fraction is a part of a second, not a count of milliseconds: ".25" adds 250, not 25. The
  // whole is 47655 seconds, so 47655250.
  EXPECT_EQ(ts.millis, ((13 * 60 + 14) * 60 + 15) * 1000 + 250);
  // PostgreSQL's timestamptz carries a zone after the seconds.
  EXPECT_EQ(timestampFromText("2000-01-01 00:00:01+00").millis, 1000);
  // A text without a time part is accepted as a timestamp too.
  EXPECT_EQ(timestampFromText("2000-01-02").julian, kJan1st2000 + 1);
  EXPECT_EQ(convertColumnText(col(sqltype::Timestamp), "2000-01-01 00:00:00", true, RowDialect::MySql),
            Value(Timestamp{kJan1st2000, 0}));
}

TEST(RowConverter, TimeOfDayHasNoDateAndWrapsLongDurations) {
  // A time of day has day number 0 and only the milliseconds filled: 08:30:05 is 30605 seconds, so
  // 30605000.
  EXPECT_EQ(timeOfDayFromText("08:30:05"), (Timestamp{0, (8 * 3600 + 30 * 60 + 5) * 1000}));
  EXPECT_EQ(timeOfDayFromText("08:30:05.5").millis, (8 * 3600 + 30 * 60 + 5) * 1000 + 500);
  // Whole days are dropped: 838 hours are 34 days and 22 hours, which leaves 22:59:59, or
  // 82799000.
  EXPECT_EQ(timeOfDayFromText("838:59:59").millis, ((838 % 24) * 3600 + 59 * 60 + 59) * 1000);
  // A negative duration counts back from midnight, so minus one hour becomes 23:00.
  EXPECT_EQ(timeOfDayFromText("-01:00:00").millis, 23 * 3600 * 1000);
  EXPECT_TRUE(timeOfDayFromText("garbage").empty());
}

TEST(RowConverter, ATimeColumnRefusesWhatWouldWrapIntoTheDay) {
  // PostgreSQL's time runs to 24:00:00, MySQL's TIME is a duration: both
  // would be written as another time of day.
  for (RowDialect dialect : {RowDialect::MySql, RowDialect::PostgreSql}) {
    // The last millisecond of the day, 86399999, is the highest value still accepted.
    EXPECT_EQ(convertColumnText(col(sqltype::Time), "23:59:59.999", true, dialect).asTimestamp().millis,
              24 * 3600 * 1000 - 1);
    for (const char* text : {"24:00:00", "838:59:59", "-00:00:01"}) {
      SCOPED_TRACE(text);
      try {
        convertColumnText(col(sqltype::Time), text, true, dialect);
        // Reached only when the conversion did not throw; without it a text that is wrongly
        // accepted would pass unnoticed.
        ADD_FAILURE() << "read";
      } catch (const platform::Error& e) {
        EXPECT_EQ(e.description, std::string("Column X holds ") + text + ", a time outside one day");
      }
    }
  }
}

TEST(RowConverter, ADateNoDbfDateHoldsIsRefusedNeverReadAsEmptyOrAsAnotherYear) {
  struct Case {
    int code;
    const char* text;
  };
  // dateFromIsoText gives an empty date for a text such as "2001-02-29", but a column conversion
  // must throw for these, or a real value would turn silently into a blank one.
  const Case refused[] = {
      {sqltype::Date, "infinity"},
      {sqltype::Date, "-infinity"},
      {sqltype::Date, "0044-03-15 BC"},
      {sqltype::Date, "0001-01-01 BC"},
      {sqltype::Date, "10000-01-01"},
      {sqltype::Date, "0000-01-01"},  // MariaDB's year 0
      {sqltype::Date, "2024-02-30"},
      {sqltype::Date, "2024-05-00"},  // a MariaDB date with a zero part
      {sqltype::Timestamp, "infinity"},
      {sqltype::Timestamp, "-infinity"},
      {sqltype::Timestamp, "0044-03-15 10:00:00 BC"},
      {sqltype::Timestamp, "0044-03-15 10:00:00+00:53:28 BC"},  // timestamptz before the zones
      {sqltype::Timestamp, "10000-01-01 00:00:00"},
      {sqltype::Timestamp, "0000-06-01 12:00:00"},
  };
  // Each text is refused under both dialects, even where only one of the servers would send it.
  for (RowDialect dialect : {RowDialect::MySql, RowDialect::PostgreSql}) {
    for (const Case& c : refused) {
      SCOPED_TRACE(c.text);
      try {
        convertColumnText(col(c.code), c.text, true, dialect);
        ADD_FAILURE() << "read";
      } catch (const platform::Error& e) {
        // The message quotes the server's text whole, including time, zone and era, not just the
        // date part that failed.
        EXPECT_EQ(e.description, std::string("Column X holds ") + c.text + ", a date no DBF date field holds");
        // The column name can also be had from the error itself, without taking the message apart.
        EXPECT_EQ(refusedColumn(e), std::optional<std::string>("X"));
      }
    }
    // The edges of the calendar a DBF keeps, and MariaDB's zero date, which
    // is how that server keeps an empty one.
    EXPECT_EQ(convertColumnText(col(sqltype::Date), "0001-01-01", true, dialect), Value(platform::makeDate(1, 1, 1)));
    EXPECT_EQ(convertColumnText(col(sqltype::Date), "9999-12-31", true, dialect),
              Value(platform::makeDate(9999, 12, 31)));
    EXPECT_TRUE(convertColumnText(col(sqltype::Date), "0000-00-00", true, dialect).asDate().empty());
    EXPECT_TRUE(convertColumnText(col(sqltype::Timestamp), "0000-00-00 00:00:00", true, dialect).asTimestamp().empty());
    // The zone is dropped, not applied: shifting 23:59:59.999-03 to UTC would land in year 10000,
    // which is refused.
    EXPECT_EQ(convertColumnText(col(sqltype::Timestamp), "9999-12-31 23:59:59.999-03", true, dialect),
              Value(Timestamp{platform::makeDate(9999, 12, 31).julian, 24 * 3600 * 1000 - 1}));
  }
}

TEST(RowConverter, UnknownTypeCodesGiveNilAndALogLine) {
  // The log files are written under relative names, so the temporary folder must be in place
  // before the first conversion.
  test::TempCwd cwd;
  EXPECT_TRUE(convertColumnText(col(77), "x", true, RowDialect::MySql).isNil());
  EXPECT_TRUE(convertColumnText(col(77), "", true, RowDialect::MySql).isNil());
  // Each conversion adds its own line, even for an empty text. This is read before the XML checks,
  // because the MySQL one logs as well.
  EXPECT_EQ(cwd.read("mysql.log"), "Invalid data type detected: 77\nInvalid data type detected: 77\n");
  // XML is a PostgreSQL type: MySQL does not know it; an empty XML is no value.
  EXPECT_TRUE(convertColumnText(col(sqltype::Xml), "<a/>", true, RowDialect::MySql).isNil());
  EXPECT_TRUE(convertColumnText(col(sqltype::Xml), "", true, RowDialect::PostgreSql).isNil());
  EXPECT_EQ(convertColumnText(col(sqltype::Xml), "<a/>", true, RowDialect::PostgreSql), Value("<a/>"));
  // The dialect picks the log file, and the two PostgreSQL conversions leave a single line between
  // them.
  EXPECT_EQ(cwd.read("pgs.log"), "Invalid data type detected: -30\n");
}

TEST(RowConverter, MemoGoesThroughTheDecoderWhenOneIsGiven) {
  // Despite its name it changes no letters: the suffix shows that the decoder was called and which
  // translate flag reached it.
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

TEST(RowConverter, ConvertingIntoAnOldValueGivesWhatAFreshConversionGives) {
  // A ring slot is read into again and again; whatever it held before must
  // not show through: a longer or shorter text, a number, nothing at all.
  const std::vector<Value> before = {Value(), Value("a much longer old text"), Value(""), Value(7.0), Value(true)};
  struct Case {
    ColumnDescription c;
    const char* text;
  };
  const Case cases[] = {
      {col(sqltype::Char, 4), "ab"},      {col(sqltype::Char, 4), "abcdef"},
      {col(sqltype::Char, 3), ""},        {col(sqltype::Numeric, 12, 2), "-1234.56"},
      {col(sqltype::Numeric, 10), ""},    {col(sqltype::NumText, 8), "  42"},
      {col(sqltype::Date), "2000-01-01"}, {col(sqltype::Bit), "1"},
      {col(sqltype::Memo), "memo"},
  };
  for (const Case& c : cases) {
    const Value fresh = convertColumnText(c.c, c.text, true, RowDialect::MySql);
    for (const Value& old : before) {
      // A new copy for each round, so that the conversion starts from the listed old value and not
      // from the previous result.
      Value into = old;
      convertColumnTextInto(into, c.c, c.text, true, RowDialect::MySql);
      EXPECT_EQ(into, fresh) << c.text;
      // Width and decimals are compared on their own, so the check does not depend on what
      // equality of two Values covers.
      if (fresh.isNumber()) {
        EXPECT_EQ(into.asNumberFull().width, fresh.asNumberFull().width) << c.text;
        EXPECT_EQ(into.asNumberFull().decimals, fresh.asNumberFull().decimals) << c.text;
      }
    }
  }
}

// Decimal texts as servers print them read as strtod reads them, to the
// last bit: on both sides of the 15 digits that have a shortcut, with the
// sign, with trailing zeros and with the halfway values of binary fractions.
TEST(RowConverter, DecimalsReadAsTheGeneralReaderReadsThem) {
  // For "1.2.3" and "1.5x" strtod stops at the first character that does not fit, giving 1.2 and
  // 1.5, and numericText must do the same.
  std::vector<std::string> texts = {"0.00",
                                    "-0.00",
                                    "+1.5",
                                    "12.50",
                                    "0.1",
                                    "0.3",
                                    "-977.25",
                                    "1.",
                                    "123456789012.345",
                                    "99999999999999.9",
                                    "9.99999999999999",
                                    "1234567890123456.5",
                                    "0.000000000000001",
                                    "1.2.3",
                                    "1.5x"};
  // A fixed seed gives the same texts on every run, so a failure can be repeated. The unsigned
  // arithmetic wraps around by definition.
  std::uint64_t seed = 12345;
  for (int n = 0; n < 20000; ++n) {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    // One to 17 digits, so that texts fall on both sides of the 15-digit limit.
    const int digits = 1 + static_cast<int>((seed >> 33) % 17);
    // The point follows at least one digit: with 3 digits, 1 gives a text like "4.07", while 3 is
    // never met in the loop and the point is added after it, as in "407.".
    const int point = 1 + static_cast<int>((seed >> 13) % static_cast<unsigned>(digits));
    std::string t = (seed >> 7) & 1 ? "-" : "";
    // The digits come from a second sequence started at the seed, so their number does not affect
    // the next text. They are taken from high bits, since the low bits of such a generator repeat
    // quickly.
    std::uint64_t d = seed;
    for (int i = 0; i < digits; ++i, d = d * 2862933555777941757ULL + 3037000493ULL) {
      if (i == point) t += '.';
      t += static_cast<char>('0' + (d >> 40) % 10);
    }
    if (point == digits) t += '.';  // integers have a test of their own ("-0" reads as 0 there)
    texts.push_back(t);
  }
  for (const std::string& t : texts) {
    std::string general = t;
    const double expected = std::strtod(general.c_str(), nullptr);
    const double v = numericText(t, 20, 4).value;
    // Exact equality on purpose: EXPECT_DOUBLE_EQ would let a difference in the last bits pass.
    EXPECT_EQ(v, expected) << t;
    // Needed besides the comparison above because -0.0 equals 0.0; "-0.00" must keep its sign.
    EXPECT_EQ(std::signbit(v), std::signbit(expected)) << t;
  }
}

TEST(RowConverter, PlainIntegersReadExactlyUpToTheirLimits) {
  struct Case {
    const char* text;
    double expected;
  };
  // Reading stops at the first character that is no digit, so "12x" is 12 and a lone "-" is 0. A
  // double cannot hold 999999999999999999 exactly; the expected literal rounds in the same way as
  // the text must.
  const Case cases[] = {
      {"0", 0},
      {"-0", 0},
      {"+17", 17},
      {"007", 7},
      {"-42", -42},
      {"999999999999999999", 999999999999999999.0},      // 18 digits
      {"-9223372036854775808", -9223372036854775808.0},  // 19 digits: the general reader
      {"12345678901234567890123", 1.2345678901234568e22},
      {"12x", 12},
      {"-", 0},
  };
  for (const Case& c : cases) {
    // The number reader itself: the row converter refuses the texts a double
    // does not keep exactly before they get here.
    const double v = numericText(c.text, 20, 0).value;
    EXPECT_EQ(v, c.expected) << c.text;
    EXPECT_EQ(std::signbit(v), std::signbit(c.expected)) << c.text;  // "-0" reads as 0
  }
}

}  // namespace
}  // namespace vorel::sql
