/*
 * Checks how a work area writes values as SQL literals and how it reads key text back into typed
 * values, with no server behind it. The fixture builds an area on an offline connection that is
 * told which database system to stand for, so the same value can be tried under MySQL and
 * PostgreSQL rules. QuotedNull and Quoted go from value to literal, and QuotedNull can also hand
 * out the value to bind. ConvType goes the other way and reports through its flag and
 * nPartialDateSeek when a key was incomplete. Most tests run a table of cases, each naming itself
 * on failure.
 */
#include <gtest/gtest.h>

#include "platform/value/date.hpp"
#include "source/sql/sql_settings.hpp"
#include "source/sqlarea/core/sr_workarea.hpp"
#include "tests/source/sqlarea/offline_connection.hpp"

namespace vorel::sqlarea {
namespace {

using platform::Date;
using platform::makeDate;
using platform::Timestamp;
using sql::sysid::MySql;
using sql::sysid::PostgreSql;

class Quoting : public ::testing::Test {
 protected:
  // The tests switch settings that outlive the fixture. Without the reset, a later test could get
  // '' for a blank text where it expects ' '.
  void TearDown() override { sql::resetSqlSettings(); }
  // Each call replaces both the connection and the area, so a reference from an earlier call is no
  // longer valid, and fields such as nTCCompat must be set again on the new area.
  SR_WORKAREA& area(int system) {
    connection_ = std::make_unique<test::OfflineConnection>(system);
    area_ = std::make_unique<SR_WORKAREA>();
    area_->oSql = connection_.get();
    return *area_;
  }
  // Owned here, since the area gets just a plain pointer. Declared before the area so that it is
  // destroyed after it.
  std::unique_ptr<test::OfflineConnection> connection_;
  std::unique_ptr<SR_WORKAREA> area_;
};

struct NullCase {
  const char* name;
  int system;
  Value value;
  bool nullable;
  // Empty means the caller gives no length or decimals, which is not the same as zero.
  std::optional<int> len, dec;
  const char* expected;
};

// Blank text and zero become NULL in a nullable column; elsewhere the text shrinks to one blank
// and the number stays 0. False is a real value and is written as such, while an empty date or
// timestamp has no literal here and gives NULL even for NOT NULL.
TEST_F(Quoting, QuotedNullWritesNullOnlyWhereTheColumnAllowsIt) {
  const NullCase cases[] = {
      {"blank text, nullable", MySql, Value("   "), true, {}, {}, "NULL"},
      {"blank text, not null, MySQL", MySql, Value("   "), false, {}, {}, "' '"},
      {"blank text, not null, PostgreSQL", PostgreSql, Value(""), false, {}, {}, "' '"},
      {"zero, nullable", PostgreSql, Value(0), true, {}, {}, "NULL"},
      {"zero, not null", MySql, Value(0), false, {}, {}, "0"},
      {"false is never NULL, MySQL", MySql, Value(false), true, {}, {}, "0"},
      {"false is never NULL, PostgreSQL", PostgreSql, Value(false), true, {}, {}, "false"},
      {"empty date even for NOT NULL", MySql, Value(Date{}), false, {}, {}, "NULL"},
      {"empty timestamp, not null", PostgreSql, Value(Timestamp{}), false, {}, {}, "NULL"},
      {"number widened by one", MySql, Value(12.5), false, 5, 2, "12.50"},
      {"number without length", PostgreSql, Value(Value::number(7, 10, 0)), false, {}, {}, "7"},
      {"date", PostgreSql, Value(makeDate(2024, 3, 9)), false, {}, {}, "'20240309'"},
      {"text cut to the length", MySql, Value("abcdef"), false, 3, {}, "'abc'"},
      {"text kept with its blanks", MySql, Value("ab  "), false, {}, {}, "'ab  '"},
      {"PostgreSQL text", PostgreSql, Value("it's"), false, {}, {}, "E'it''s'"},
      {"MySQL text escaped", MySql, Value("it's"), false, {}, {}, "'it\\'s'"},
      {"true on PostgreSQL", PostgreSql, Value(true), false, {}, {}, "true"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(area(c.system).QuotedNull(c.value, false, c.len, c.dec, std::nullopt, c.nullable), c.expected) << c.name;
  }
}

TEST_F(Quoting, PostgresCompatibilitySwitchWritesAnEmptyLiteral) {
  // The same blank text in a NOT NULL column gives ' ' without this switch.
  sql::SETPGSOLDBEHAVIOR(Value(true));
  EXPECT_EQ(area(PostgreSql).QuotedNull(Value(" "), false, std::nullopt, std::nullopt, std::nullopt, false), "''");
}

TEST_F(Quoting, CompatibilityLayoutPadsTextsAndKeepsEmptyOnes) {
  SR_WORKAREA& a = area(MySql);
  // In this layout the length pads as well as limits: "ab" at length 5 gets three blanks although
  // trimming is asked for, and two blanks stay two instead of shrinking to one.
  a.nTCCompat = 2;
  EXPECT_EQ(a.QuotedNull(Value("ab"), true, 5, std::nullopt, std::nullopt, false), "'ab   '");
  EXPECT_EQ(a.QuotedNull(Value("  "), false, std::nullopt, std::nullopt, std::nullopt, false), "'  '");
}

TEST_F(Quoting, QuotedAlwaysWritesALiteral) {
  EXPECT_EQ(area(MySql).Quoted(Value(12.5), false, 5, 2), "12.50");
  // PostgreSQL drops the trailing blanks with or without the trim flag; MySQL drops them only when
  // the flag is set.
  EXPECT_EQ(area(PostgreSql).Quoted(Value("abc  ")), "E'abc'");
  EXPECT_EQ(area(PostgreSql).Quoted(Value("abc  "), true), "E'abc'");
  EXPECT_EQ(area(MySql).Quoted(Value("abc  ")), "'abc  '");
  EXPECT_EQ(area(MySql).Quoted(Value("abc  "), true), "'abc'");
  EXPECT_EQ(area(MySql).Quoted(Value(Date{})), "'        '");
  EXPECT_EQ(area(PostgreSql).Quoted(Value(Date{})), "NULL");
  // With the last flag set, an empty date gives eight bare blanks without quotes, where the plain
  // call gives NULL.
  EXPECT_EQ(area(PostgreSql).Quoted(Value(Date{}), false, std::nullopt, std::nullopt, std::nullopt, true), "        ");
  EXPECT_EQ(area(MySql).Quoted(Value(Value::number(42, 18, 0)), false, 18, 0), "42");
  EXPECT_EQ(area(MySql).Quoted(Value(true)), "1");
}

TEST_F(Quoting, TimestampsUseTheFullOrTheTimeOfDayForm) {
  // The time of day is in milliseconds: 13:04:05.250 is 47,045 seconds and 250, or 47,045,250.
  const Timestamp t{makeDate(2024, 1, 2).julian, ((13 * 60 + 4) * 60 + 5) * 1000 + 250};
  EXPECT_EQ(area(MySql).QuotedNull(Value(t)), "'2024-01-02 13:04:05.250'");
  // Day number 0 means no date part; together with length 4, just the time is written, without
  // milliseconds.
  const Timestamp timeOnly{0, (8 * 60 + 30) * 60 * 1000};
  EXPECT_EQ(area(PostgreSql).QuotedNull(Value(timeOnly), false, 4), "'08:30:00'");
}

TEST_F(Quoting, ValuesWithoutAnSqlTypeGoInTheirSerialForm) {
  const Value array = Value::array({Value(1), Value("a")});
  const std::string serial = area(MySql).QuotedNull(array);
  // Guards the lines below: a shorter text would make the subtraction of 22 wrap around, as sizes
  // are unsigned.
  ASSERT_GE(serial.size(), 22u);
  EXPECT_EQ(serial.substr(0, 11), "'!#SERIAL#!");
  // The ten digits after the mark give the length of the body. The rest is 22 characters: the
  // opening quote and mark take 11, the digits 10, the closing quote 1.
  EXPECT_EQ(std::stoul(serial.substr(11, 10)), serial.size() - 22);
  // A number bound for a memo column is no number literal.
  EXPECT_EQ(area(MySql).QuotedNull(Value(5), false, std::nullopt, std::nullopt, std::nullopt, true, true).substr(0, 11),
            "'!#SERIAL#!");

  // With this switch the array is written as JSON text, with neither mark nor length in front, and
  // quoted like other PostgreSQL text.
  sql::SR_SETSERIALIZEARRAYASJSON(Value(true));
  EXPECT_EQ(area(PostgreSql).QuotedNull(array), "E'[1,\"a\"]'");
}

// Beside each literal the writer can say what the literal stands for, which
// the PostgreSQL pipeline binds instead of reading the literal back; what
// it cannot say as surely goes as the literal alone.
TEST_F(Quoting, EachLiteralComesWithTheValueItStandsFor) {
  using Kind = sql::StatementValue::Kind;
  struct Case {
    const char* name;
    Value value;
    bool trim, nullable, memo;
    std::optional<int> len, dec;
    int tcCompat;
    // Null where the case checks the kind alone; literal and text are then not compared.
    const char* literal;
    Kind kind;
    std::string text;
  };
  const Case cases[] = {
      {"NULL", Value("  "), false, true, false, {}, {}, 0, "NULL", Kind::Null, ""},
      {"empty date", Value(Date{}), false, false, false, {}, {}, 0, "NULL", Kind::Null, ""},
      {"blank text, not null", Value(""), false, false, false, {}, {}, 0, "' '", Kind::Text, " "},
      {"zero, not null", Value(0), false, false, false, {}, {}, 0, "0", Kind::Number, "0"},
      {"text trimmed", Value("ab  "), true, false, false, 4, {}, 0, "E'ab'", Kind::Text, "ab"},
      {"quote and backslash", Value("it's \\"), false, false, false, {}, {}, 0, "E'it''s \\\\'", Kind::Text, "it's \\"},
      {"NUL dropped", Value(std::string("a\0b", 3)), false, false, false, {}, {}, 0, "E'ab'", Kind::Text, "ab"},
      {"memo keeps its blanks", Value("m  "), false, true, true, {}, {}, 0, "E'm  '", Kind::Text, "m  "},
      {"number", Value(-0.25), false, false, false, 4, 2, 0, "-0.25", Kind::Number, "-0.25"},
      {"number too wide", Value(123456.0), false, false, false, 3, 0, 0, "123456", Kind::Number, "123456"},
      {"date", Value(makeDate(2024, 2, 29)), false, false, false, {}, {}, 0, "'20240229'", Kind::Date, "20240229"},
      {"logical", Value(false), false, true, false, {}, {}, 0, "false", Kind::Logical, "false"},
      {"unescaped text of the compatible layout",
       Value("  "),
       false,
       false,
       false,
       {},
       {},
       1,
       "'  '",
       Kind::Text,
       "  "},
      {"a number bound for a memo", Value(5), false, false, true, {}, {}, 0, nullptr, Kind::Text, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SR_WORKAREA& a = area(PostgreSql);
    a.nTCCompat = c.tcCompat;
    // Starts with a wrong kind and text, so a writer that leaves either one untouched is caught,
    // also where the expected text is empty.
    sql::StatementValue bound{Kind::Literal, "stale"};
    const std::string literal = a.QuotedNull(c.value, c.trim, c.len, c.dec, std::nullopt, c.nullable, c.memo, &bound);
    if (c.literal) {
      EXPECT_EQ(literal, c.literal);
    }
    EXPECT_EQ(bound.kind, c.kind);
    if (c.literal) {
      EXPECT_EQ(bound.text, c.text);
    }
  }
  // An empty synthetic date is eight blanks, no literal a value stands for.
  sql::StatementValue bound;
  EXPECT_EQ(area(PostgreSql).Quoted(Value(Date{}), false, std::nullopt, std::nullopt, std::nullopt, true, &bound),
            "        ");
  EXPECT_EQ(bound.kind, Kind::Literal);
}

TEST_F(Quoting, ConvTypeCompletesPartialKeys) {
  SR_WORKAREA& a = area(MySql);
  bool partial = false;
  EXPECT_EQ(a.ConvType("2024", "D", partial, 8).asDate(), makeDate(2024, 1, 1));
  EXPECT_TRUE(partial);
  EXPECT_EQ(a.nPartialDateSeek, 4);

  EXPECT_EQ(a.ConvType("20240315", "D", partial, 8).asDate(), makeDate(2024, 3, 15));
  // The flag was true from the call before, so a complete date has to clear it.
  EXPECT_FALSE(partial);

  partial = false;
  // With the last argument true, a text shorter than the length 10 gets a % to match all that
  // begins with it; the ten-character key below is complete and gets none.
  EXPECT_EQ(a.ConvType("AB", "C", partial, 10, true).asText(), "AB%");
  EXPECT_TRUE(partial);
  partial = false;
  EXPECT_EQ(a.ConvType("ABCDEFGHIJ", "C", partial, 10, true).asText(), "ABCDEFGHIJ");
  EXPECT_FALSE(partial);

  EXPECT_EQ(a.ConvType("12.5", "N", partial, 5).asNumber(), 12.5);
  for (const char* yes : {"S", "Y", "T", ".T."}) EXPECT_TRUE(a.ConvType(yes, "L", partial, 1).asLogical()) << yes;
  for (const char* no : {"N", "F", ".F."}) EXPECT_FALSE(a.ConvType(no, "L", partial, 1).asLogical()) << no;

  // 13 of the 15 characters are given; the missing seconds count as zero, so 13:04 is 784 minutes.
  const Timestamp t = a.ConvType("20240102 1304", "T", partial, 15).asTimestamp();
  EXPECT_TRUE(partial);
  EXPECT_EQ(t.julian, makeDate(2024, 1, 2).julian);
  EXPECT_EQ(t.millis, (13 * 60 + 4) * 60 * 1000);
}

// A date given in part is the period it names, as an index of DTOS keys
// reads it: a forward seek starts at its first day, find-last at its last.
// Digits that name no month or day start at the next one that exists.
TEST_F(Quoting, ConvTypeCompletesAPartialDateToItsPeriod) {
  SR_WORKAREA& a = area(PostgreSql);
  // The last day is the one before the next period starts: 2024031 covers the 10th to the 19th.
  // Where the digits name nothing, first falls after last and the period is empty: 202400 starts
  // on 1 January 2024 and ends the day before.
  const struct {
    const char* digits;
    Date first, last;
  } cases[] = {
      {"2", makeDate(2000, 1, 1), makeDate(2999, 12, 31)},
      {"20", makeDate(2000, 1, 1), makeDate(2099, 12, 31)},
      {"199", makeDate(1990, 1, 1), makeDate(1999, 12, 31)},
      {"2024", makeDate(2024, 1, 1), makeDate(2024, 12, 31)},
      {"20241", makeDate(2024, 10, 1), makeDate(2024, 12, 31)},
      {"202402", makeDate(2024, 2, 1), makeDate(2024, 2, 29)},
      {"202403", makeDate(2024, 3, 1), makeDate(2024, 3, 31)},
      {"2024031", makeDate(2024, 3, 10), makeDate(2024, 3, 19)},
      {"202400", makeDate(2024, 1, 1), makeDate(2023, 12, 31)},
      {"2024030", makeDate(2024, 3, 1), makeDate(2024, 3, 9)},
      {"202413", makeDate(2025, 1, 1), makeDate(2024, 12, 31)},
      {"2024023", makeDate(2024, 3, 1), makeDate(2024, 2, 29)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.digits);
    bool partial = false;
    // One area serves all the cases, so the digit count of the previous one must not pass for this
    // one's.
    a.nPartialDateSeek = 0;
    EXPECT_EQ(a.ConvType(c.digits, "D", partial, 8).asDate(), c.first);
    EXPECT_TRUE(partial);
    EXPECT_EQ(a.nPartialDateSeek, static_cast<int>(std::string(c.digits).size()));
    EXPECT_EQ(a.ConvType(c.digits, "D", partial, 8, false, true).asDate(), c.last);
  }
  bool partial = false;
  const Timestamp first = a.ConvType("20", "T", partial, 15).asTimestamp();
  EXPECT_EQ(first, (Timestamp{makeDate(2000, 1, 1).julian, 0}));
  // The end of a partial timestamp is the last millisecond of its last day, 86,399,999, not
  // midnight.
  const Timestamp last = a.ConvType("202402", "T", partial, 15, false, true).asTimestamp();
  EXPECT_EQ(last, (Timestamp{makeDate(2024, 2, 29).julian, 24 * 3600 * 1000 - 1}));
  EXPECT_EQ(a.ConvType("20241231 24", "T", partial, 15).asTimestamp(), (Timestamp{makeDate(2025, 1, 1).julian, 0}))
      << "past the last hour the next day begins";
}

// The comparison is with the exact text: a quoted blank, lower-case null, two zeros and a text of
// no length do not count, whereas a bare 0 does.
TEST(IsNull, OnlyTheBareEmptyTexts) {
  for (const char* yes : {"NULL", "0", " "}) EXPECT_TRUE(ISNULL(yes)) << yes;
  for (const char* no : {"' '", "''", "null", "00", ""}) EXPECT_FALSE(ISNULL(no)) << no;
}

}  // namespace
}  // namespace vorel::sqlarea
