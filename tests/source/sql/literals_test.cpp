/*
 * Checks how values become SQL literals, names become quoted identifiers and texts from a server
 * turn back into values. Tables pair an input and a system number with the exact result, which
 * sets the backslash escapes of MySQL and MariaDB against the doubled quotes of PostgreSQL. The
 * system is normally an argument, so no connection is needed; where it is left out, the active
 * connection decides. The historic queries draw their aliases from a shared counter, so their test
 * resets it and depends on the order of its calls.
 */
#include "source/sql/literals.hpp"

#include <gtest/gtest.h>

#include "fake_driver.hpp"
#include "platform/value/date.hpp"

namespace vorel::sql::test {
namespace {

class LiteralsTest : public SqlTest {};

constexpr int My = sysid::MySql;
constexpr int Maria = sysid::MariaDb;
constexpr int Pg = sysid::PostgreSql;

TEST_F(LiteralsTest, TextLiteralsPerSystem) {
  struct Case {
    std::string text;
    int sys;
    std::string literal;
  };
  const Case cases[] = {
      {"abc   ", My, "'abc'"},
      {"abc   ", Pg, "'abc'"},
      {"O'Brien  ", Pg, "'O''Brien'"},
      {"O'Brien  ", My, "'O\\'Brien'"},
      {"O'Brien", Maria, "'O\\'Brien'"},
      {"C:\\dir\\", Pg, "E'C:\\\\dir\\\\'"},
      {"C:\\dir\\", My, "'C:\\\\dir\\\\'"},
      {"a\\'; DROP TABLE t; --", My, "'a\\\\\\'; DROP TABLE t; --'"},
      {"a\\'; DROP TABLE t; --", Pg, "E'a\\\\''; DROP TABLE t; --'"},
      {"x\"y", My, "'x\\\"y'"},
      {"x\"y", Pg, "'x\"y'"},
      {std::string("nul\0byte", 8), My, "'nul\\0byte'"},
      {std::string("nul\0byte", 8), Pg, "'nulbyte'"},
      {"line\r\nnext\x1a", My, "'line\\r\\nnext\\Z'"},
      {"line\r\nnext", Pg, "'line\r\nnext'"},
      {"Jo\xe3o \xe7\xe1", My, "'Jo\xe3o \xe7\xe1'"},  // Latin-1 bytes pass unchanged
      {"Jo\xe3o \xe7\xe1", Pg, "'Jo\xe3o \xe7\xe1'"},
      {"     ", My, "''"},
  };
  for (const auto& c : cases) {
    // Character and memo fields and the untyped call must agree on the same literal.
    EXPECT_EQ(SR_SUBQUOTED("C", Value(c.text), c.sys), c.literal) << c.text << " / " << c.sys;
    EXPECT_EQ(SR_SUBQUOTED("M", Value(c.text), c.sys), c.literal) << c.text << " / " << c.sys;
    EXPECT_EQ(SR_CDBVALUE(Value(c.text), c.sys), c.literal) << c.text << " / " << c.sys;
  }
}

// What a literal stands for, said by whoever writes it: a text's bytes as
// its escaping keeps them, an unescaped text only where nothing in it reads
// otherwise, a number only in the form this layer writes numbers.
TEST_F(LiteralsTest, StatementValuesSayWhatTheirLiteralsStandFor) {
  using Kind = StatementValue::Kind;
  // The length is given because a string built from the bare literal would stop at the NUL.
  const std::string nul("a\0b", 3);
  EXPECT_EQ(textValue(nul, Pg).text, "ab");  // PostgreSQL's escaping drops NUL
  EXPECT_EQ(textValue(nul, Maria).text, nul);
  EXPECT_EQ(textValue("it's \\", Pg).text, "it's \\");
  EXPECT_EQ(textValue("", Pg).kind, Kind::Text);

  // Nothing in this text would read differently inside quotes, so it counts as Text, and its
  // trailing blanks stay. A quote, a backslash or a NUL makes the kind Literal instead.
  EXPECT_EQ(unescapedTextValue("a b  ").kind, Kind::Text);
  EXPECT_EQ(unescapedTextValue("a b  ").text, "a b  ");
  for (const std::string& t : {std::string("it's"), std::string("a\\b"), nul})
    EXPECT_EQ(unescapedTextValue(t).kind, Kind::Literal) << t;

  struct Case {
    const char* text;
    const char* number;  // nullptr: no number
  };
  const Case numbers[] = {
      {"0", "0"},         {"-12.50", "-12.50"}, {"-.25", "-.25"}, {"7.", "7."},     {"  12 ", "12"},
      {"", nullptr},      {"-", nullptr},       {".", nullptr},   {"1e5", nullptr}, {"+1", nullptr},
      {"1.2.3", nullptr}, {"***", nullptr},     {"1 2", nullptr},
  };
  // Accepted are an optional minus, digits and at most one point, with at least one digit; blanks
  // around them are cut. An exponent, a plus sign or an inner blank is refused. The digits stay as
  // written: "7." is not turned into "7".
  for (const Case& c : numbers) {
    const StatementValue v = numberValue(c.text);
    EXPECT_EQ(v.kind, c.number ? Kind::Number : Kind::Literal) << c.text;
    if (c.number) {
      EXPECT_EQ(v.text, c.number) << c.text;
    }
  }
  EXPECT_EQ(logicalValue(true).text, "true");
  EXPECT_EQ(logicalValue(false).kind, Kind::Logical);
}

TEST_F(LiteralsTest, OtherTypes) {
  platform::Date d = platform::makeDate(2024, 3, 9);
  EXPECT_EQ(SR_CDBVALUE(Value(d), My), "'20240309'");
  // An empty date is written as eight quoted blanks, unlike the empty timestamp below, which
  // becomes NULL.
  EXPECT_EQ(SR_CDBVALUE(Value(platform::Date{}), Pg), "'        '");
  EXPECT_EQ(SR_CDBVALUE(Value(true), Pg), "true");
  EXPECT_EQ(SR_CDBVALUE(Value(false), Pg), "false");
  EXPECT_EQ(SR_CDBVALUE(Value(true), My), "1");
  EXPECT_EQ(SR_CDBVALUE(Value(false), Maria), "0");
  EXPECT_EQ(SR_CDBVALUE(Value(42), My), "42");
  // The value's own two decimals are written out, but the blanks that would fill its width of 8
  // are not.
  EXPECT_EQ(SR_CDBVALUE(Value::number(-3.5, 8, 2), Pg), "-3.50");
  EXPECT_EQ(SR_CDBVALUE(Value(platform::Timestamp{}), My), "NULL");
  EXPECT_EQ(SR_CDBVALUE(Value(platform::Timestamp{}), Pg), "NULL");
  // The time part is in milliseconds since midnight: 13:05:07 is 47107 seconds, so 47107000. The
  // MySQL literal carries the milliseconds, the PostgreSQL one stops at seconds.
  platform::Timestamp t{d.julian, ((13 * 60 + 5) * 60 + 7) * 1000};
  EXPECT_EQ(SR_CDBVALUE(Value(t), Pg), "'2024-03-09 13:05:07'");
  EXPECT_EQ(SR_CDBVALUE(Value(t), My), "'2024-03-09 13:05:07.000'");
  // The active connection's system when none is given.
  EXPECT_THROW(SR_CDBVALUE(Value(true)), platform::Error);
  // Connecting makes this the active system, so the same call that threw above now answers in
  // PostgreSQL's form.
  connect(sysid::PostgreSql);
  EXPECT_EQ(SR_CDBVALUE(Value(true)), "true");
}

TEST_F(LiteralsTest, SerialFormRoundTrip) {
  Value a = Value::array({Value(1), Value("it's \\ here"), Value::array({Value(true), Value()})});
  for (int sys : {My, Pg}) {
    std::string lit = SR_CDBVALUE(a, sys);
    // The least size is two quotes around a 20-character head: ten for the marker and ten for the
    // length.
    ASSERT_GE(lit.size(), 22u);
    EXPECT_EQ(lit.substr(0, 11), "'!#SERIAL#!");
    std::string content = lit.substr(1, lit.size() - 2);
    // The length field is right-aligned with blanks and counts what follows the head: a payload of
    // 57 characters gives eight blanks, "57" and a content of 77.
    std::size_t n = std::stoul(content.substr(10, 10));
    EXPECT_EQ(content.size(), 20 + n);
    EXPECT_EQ(content.substr(10, 10), std::string(10 - std::to_string(n).size(), ' ') + std::to_string(n));
    // The content goes back in exactly as it stood between the quotes, with no unescaping, so the
    // serial form has to survive as written.
    Value back = SR_DESERIALIZE(content);
    ASSERT_TRUE(back.isArray());
    ASSERT_EQ(back.len(), 3u);
    // Value::at counts from 1, so this is the second item.
    EXPECT_EQ(back.at(2), Value("it's \\ here"));
    EXPECT_EQ(back.at(3).at(1), Value(true));
  }
}

TEST_F(LiteralsTest, EscapeString) {
  EXPECT_EQ(SR_ESCAPESTRING("", My), "");
  // Empty input returns empty even for a system number the layer does not know.
  EXPECT_EQ(SR_ESCAPESTRING("", 99), "");
  EXPECT_EQ(SR_ESCAPESTRING("a'b\\c\"d", My), "a\\'b\\\\c\\\"d");
  // The backslash is doubled here too, which reads back correctly only inside an E'...' literal.
  EXPECT_EQ(SR_ESCAPESTRING("a'b\\c\"d", Pg), "a''b\\\\c\"d");
  EXPECT_EQ(SR_ESCAPESTRING(std::string("\0\n\r\x1a", 4), My), "\\0\\n\\r\\Z");
  EXPECT_EQ(SR_ESCAPESTRING(std::string("a\0b", 3), Pg), "ab");
}

TEST_F(LiteralsTest, IdentifiersCannotEndTheirQuotes) {
  struct Case {
    std::string name;
    int sys;
    std::string quoted;
  };
  const Case cases[] = {
      {"SR_RECNO", My, "`sr_recno`"},
      {"SR_RECNO", Pg, "\"sr_recno\""},
      {"M001", 0, "\"M001\""},
      {"a`b", My, "`a``b`"},
      {"x`; DROP TABLE t; --", Maria, "`x``; drop table t; --`"},
      {"a\"b", Pg, "\"a\"\"b\""},
      {"a\"b", 0, "\"a\"\"b\""},
      {"a`b", Pg, "\"a`b\""},
      {std::string("a\0b", 3), Pg, "\"ab\""},
      {"\xc7OD", Pg, "\"\xc7od\""},  // only ASCII letters change case
  };
  // Only the quote character of the system at hand is doubled: a backtick passes unchanged in a
  // PostgreSQL name. Names are folded to lower case for the known systems, while system 0 keeps
  // the case and uses double quotes.
  for (const auto& c : cases) EXPECT_EQ(SR_DBQUALIFY(c.name, c.sys), c.quoted) << c.name;
}

TEST_F(LiteralsTest, Hex) {
  EXPECT_EQ(SR_STRTOHEX("abc"), "616263");
  EXPECT_EQ(SR_STRTOHEX(std::string("\0\xff", 2)), "00FF");
  EXPECT_EQ(SR_HEXTOSTR("616263"), "abc");
  // A character that is no hex digit counts as 0, so "6g" gives \x60. The expected text is split
  // so that the c is not read as part of the escape.
  EXPECT_EQ(SR_HEXTOSTR("616g63"), std::string("a\x60"
                                               "c"));
  // Seven digits give three bytes: the last one has no partner.
  EXPECT_EQ(SR_HEXTOSTR("6162636").size(), 3u);
}

TEST_F(LiteralsTest, NumericText) {
  struct Case {
    const char* text;
    int length, decimals;
    double value;
  };
  const Case cases[] = {
      {"1.5E+02", 10, 2, 150},
      {"1.5e+02", 10, 2, 150},
      {"1.5E2", 10, 2, 150},
      {"1.5e-05", 12, 8, 1.5e-05},
      {"2E3", 10, 0, 2000},
      {"-12", 5, 0, -12},
      {" ", 10, 2, 0},
      {"", 10, 2, 0},
      {"1,5", 5, 1, 1.5},
      {"1.234,5", 10, 2, 1.234},
      {"  42abc", 5, 0, 42},
      {"9223372036854775807", 20, 0, 9223372036854775807.0},
      {"99999999999999999999999", 25, 0, 1e23},
      {"nan", 5, 0, 0},
      {"inf", 5, 0, 0},
      {"0x1A", 5, 0, 0},
      {"1e", 5, 0, 1},
      {"-0.25", 6, 2, -0.25},
      {"abc", 5, 0, 0},
  };
  // Reading stops at the first character that cannot continue the number, so "42abc" is 42, "0x1A"
  // is 0 and an "e" without digits is ignored. A comma is a decimal point, but just one separator
  // counts: "1.234,5" gives 1.234. Text without a leading number gives 0.
  for (const auto& c : cases) {
    Value v = SR_ESCAPENUM(c.text, c.length, c.decimals);
    ASSERT_TRUE(v.isNumber()) << c.text;
    EXPECT_DOUBLE_EQ(v.asNumber(), c.value) << c.text;
    // Width and decimals come from the arguments, never from the text: "1.5E2" with 10 and 2 is
    // 150 in a field of 10 with 2 decimals.
    EXPECT_EQ(v.asNumberFull().width, c.length) << c.text;
    EXPECT_EQ(v.asNumberFull().decimals, c.decimals) << c.text;
  }
}

TEST_F(LiteralsTest, TextForms) {
  platform::Date d = platform::makeDate(2024, 12, 31);
  EXPECT_EQ(SR_VAL2CHAR(Value(" x ")), " x ");
  // Without a width a number takes ten places, here nine blanks and the 5.
  EXPECT_EQ(SR_VAL2CHAR(Value(5)), "         5");
  EXPECT_EQ(SR_VAL2CHAR(Value(5), 6, 2), "  5.00");
  EXPECT_EQ(SR_VAL2CHAR(Value(d)), "31/12/2024");
  EXPECT_EQ(SR_VAL2CHAR(Value(true)), ".T.");
  EXPECT_EQ(SR_VAL2CHAR(Value::array()), "");

  // This variant trims its result and names the kinds that have no text, where SR_VAL2CHAR gave an
  // empty string for an array.
  EXPECT_EQ(SR_VAL2CHARQ(Value("  x  ")), "x");
  EXPECT_EQ(SR_VAL2CHARQ(Value(5)), "5");
  EXPECT_EQ(SR_VAL2CHARQ(Value(false)), ".F.");
  EXPECT_EQ(SR_VAL2CHARQ(Value::array()), "{Array}");
  EXPECT_EQ(SR_VAL2CHARQ(Value::block([](std::span<const Value>) { return Value(); })), "{||Block}");
  EXPECT_EQ(SR_VAL2CHARQ(Value()), "NIL");

  // A character value always fills its length: padded with blanks when shorter, cut when longer.
  EXPECT_EQ(SR_UCHARTOVAL("ab", "C", 4), Value("ab  "));
  EXPECT_EQ(SR_UCHARTOVAL("abcdef", "C", 4), Value("abcd"));
  EXPECT_EQ(SR_UCHARTOVAL("31/12/2024", "D"), Value(d));
  EXPECT_EQ(SR_UCHARTOVAL("12.5", "N"), Value(12.5));
  for (const char* t : {"1", ".T.", "S", "Y", "s", "y", ".t.", "T"}) EXPECT_EQ(SR_UCHARTOVAL(t, "L"), Value(true)) << t;
  // Whatever is not one of the true forms reads as false, including a letter with no meaning such
  // as x.
  for (const char* t : {"0", "N", "F", "x"}) EXPECT_EQ(SR_UCHARTOVAL(t, "L"), Value(false)) << t;

  EXPECT_EQ(SR_BLANKVAR("C", 3, 0), Value("   "));
  // The blank number does not take on all requested decimals: 8 becomes 2, while 3 and 0 stay.
  EXPECT_EQ(SR_BLANKVAR("N", 10, 8).asNumberFull().decimals, 2);
  EXPECT_EQ(SR_BLANKVAR("N", 10, 3).asNumberFull().decimals, 3);
  EXPECT_EQ(SR_BLANKVAR("N", 10, 0).asNumberFull().decimals, 0);
  EXPECT_EQ(SR_BLANKVAR("D", 8, 0), Value(platform::Date{}));
  EXPECT_EQ(SR_BLANKVAR("L", 1, 0), Value(false));
  EXPECT_EQ(SR_BLANKVAR("X", 1, 0), Value(""));
}

TEST_F(LiteralsTest, HistoricExpressions) {
  // The expected aliases count up from this reset. A call uses up more numbers than it shows: W002
  // and W003, then W005 and W006, then W008. Adding or moving a call changes the texts after it.
  resetHistAliasCounter();
  platform::Date d = platform::makeDate(2024, 1, 2);
  // Mode 0 takes the latest row not after the date; mode 3 below takes the earliest and mode 1 the
  // latest, both without using the date.
  EXPECT_EQ(SR_HISTEXPRESSION(0, "T", "K", d, Pg),
            "SELECT W002.* FROM T W002 WHERE \r\n(W002.DT__HIST = (SELECT MAX(W003.DT__HIST) FROM T W003 WHERE "
            "W002.K=W003.K AND W003.DT__HIST <= '20240102'))");
  EXPECT_EQ(SR_HISTEXPRESSION(3, "T", "K", d, Pg),
            "SELECT W005.* FROM T W005 WHERE \r\n(W005.DT__HIST = (SELECT MIN(W006.DT__HIST) FROM T W006 WHERE "
            "W005.K=W006.K))");
  EXPECT_EQ(SR_HISTEXPRESSIONWHERE(1, "T", "K", d, Pg, "A"),
            "(A.DT__HIST = (SELECT MAX(W008.DT__HIST) FROM T W008 WHERE A.K=W008.K))");
}

TEST_F(LiteralsTest, FileTest) {
  EXPECT_FALSE(SR_PHFILE(Value("nofile.txt")));
  // Writing a log line is what creates the file, so the check before and the one after differ only
  // by this call.
  SR_LOGFILE("present.txt", {Value("x")});
  EXPECT_TRUE(SR_PHFILE(Value("present.txt")));
  // A name of 300 characters answers false rather than raising an error, as does a value that is
  // not text.
  EXPECT_FALSE(SR_PHFILE(Value(std::string(300, 'a'))));
  EXPECT_FALSE(SR_PHFILE(Value(3)));
}

}  // namespace
}  // namespace vorel::sql::test
