/*
 * Compiles short expression texts, evaluates them and compares the result with an expected Value,
 * using memvars that a fixture declares. Most checks are tables run by expectAll, which tests the
 * type letter and the value of each row. The last test goes the other way and looks at the code of
 * the error raised for wrong arguments and for results too long to build. Memvars and settings
 * outlive a single test, so the fixture resets both before and after each one.
 */
#include <gtest/gtest.h>

#include "platform/error/error.hpp"
#include "platform/expr/expr.hpp"
#include "platform/memvar/memvar.hpp"
#include "platform/settings/settings.hpp"
#include "platform/value/date.hpp"
#include "tests/support/print_value.hpp"

namespace vorel::platform {
namespace {

class LibraryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resetMemvars();
    resetSettings();
    declarePrivate("D", Value(makeDate(2024, 1, 31)));
    declarePrivate("EMPTYD", Value(Date{}));
    // The time part is milliseconds since midnight: 13:05:09.042 is (785 * 60 + 9) * 1000 + 42 =
    // 47109042. TTOS(TS) must bring the same digits back as 130509042.
    declarePrivate("TS", Value(Timestamp{makeDate(2024, 1, 31).julian, ((13 * 60 + 5) * 60 + 9) * 1000 + 42}));
    // Carries a width of 12 and 2 decimals along with the value, which is what STR(fieldn) reads
    // when no width is given.
    declarePrivate("FIELDN", Value::number(12.5, 12, 2));
    declarePrivate("ARR", Value::array({Value(1), Value(2)}));
  }
  // Undoes what a test changed, such as the date format set by DateFunctions, so that the order of
  // the tests does not matter.
  void TearDown() override {
    resetMemvars();
    resetSettings();
  }
};

struct Case {
  const char* text;
  Value want;
};

void expectAll(std::initializer_list<Case> cases) {
  for (const auto& c : cases) {
    // Names the expression in the failure message; without it all rows would fail at the same
    // line.
    SCOPED_TRACE(c.text);
    // An Error thrown here leaves the loop, so the rows after it are not run.
    Value got = compileExpr(c.text).eval();
    EXPECT_EQ(got.typeLetter(), c.want.typeLetter());
    EXPECT_EQ(got, c.want);
  }
}

// Without a width, 123 fills ten columns; 123.456 takes those ten for the whole part and adds the
// point and three decimals, 14 in all. A 13-digit number widens to 20 columns. A number that does
// not fit gives asterisks over the asked width, and STRZERO puts the sign before the zeros.
TEST_F(LibraryTest, StrAndStrzeroWidths) {
  expectAll({
      {"STR(123)", Value("       123")},
      {"STR(-5)", Value("        -5")},
      {"STR(123.456)", Value("       123.456")},
      {"STR(3.14159, 6, 2)", Value("  3.14")},
      {"STR(2.5, 3)", Value("  3")},
      {"STR(123, 2)", Value("**")},
      {"STR(fieldn)", Value("       12.50")},  // a field value keeps its field's width
      {"STR(fieldn, 12, 2)", Value("       12.50")},
      {"STR(1234567890123)", Value("       1234567890123")},
      {"STRZERO(7)", Value("0000000007")},
      {"STRZERO(5, 4)", Value("0005")},
      {"STRZERO(-5, 5)", Value("-0005")},
      {"STRZERO(12.5, 8, 2)", Value("00012.50")},
      {"STRZERO(fieldn, 14, 4)", Value("000000012.5000")},
      {"STRZERO(123, 2)", Value("**")},
      {"LEN(STR(RECNO()))", Value(10)},
  });
}

// Text is complemented byte by byte: 'A' is 65 and becomes 191, 'B' is 66 and becomes 190. Numbers
// change sign, logicals are inverted, and a date turns into a number that falls as the day rises.
TEST_F(LibraryTest, DescendOfTextNumberAndDate) {
  Value d = compileExpr("DESCEND('AB')").eval();
  // Must stop the test on failure, since the next lines index both bytes.
  ASSERT_EQ(d.len(), 2u);
  // The cast matters where char is signed: 191 would otherwise read as -65.
  EXPECT_EQ(static_cast<unsigned char>(d.asText()[0]), 256 - 'A');
  EXPECT_EQ(static_cast<unsigned char>(d.asText()[1]), 256 - 'B');
  // Keys built with DESCEND sort in the reverse order of the originals.
  expectAll({
      {"DESCEND('AB') > DESCEND('AC')", Value(true)},
      {"DESCEND(DTOS(D)) > DESCEND(DTOS(D + 1))", Value(true)},
      {"DESCEND(5)", Value(-5)},
      {"DESCEND(D)", Value(5231808 - makeDate(2024, 1, 31).julian)},
      {"DESCEND(D) > DESCEND(D + 1)", Value(true)},
      {"DESCEND(.T.)", Value(false)},
      {"LEN(DESCEND(''))", Value(0)},
  });
}

TEST_F(LibraryTest, DateFunctions) {
  // DTOC and CTOD follow this format, while the expected DTOS and STOD texts are plain year,
  // month, day digits. A day that does not exist, such as 29 February 2023, gives the empty date,
  // and adding 1 to an empty date leaves it empty. The last row needs a clock later than 31
  // January 2024.
  setSetting(Set::DateFormat, Value("dd/mm/yyyy"));
  expectAll({
      {"DTOS(D)", Value("20240131")},
      {"DTOS(EMPTYD)", Value("        ")},
      {"DTOS(D + 1)", Value("20240201")},
      {"STOD('20240229')", Value(makeDate(2024, 2, 29))},
      {"EMPTY(STOD('20230229'))", Value(true)},
      {"EMPTY(STOD(''))", Value(true)},
      {"DTOC(D)", Value("31/01/2024")},
      {"DTOC(EMPTYD)", Value("  /  /    ")},
      {"CTOD('31/01/2024') == D", Value(true)},
      {"EMPTY(CTOD(''))", Value(true)},
      {"TTOS(TS)", Value("20240131130509042")},
      {"EMPTY(EMPTYD + 1)", Value(true)},
      {"VALTYPE_OK := DATE() > D", Value(true)},
  });
}

// Counts out of range are clipped, not refused: LEFT with -1 gives an empty text and RIGHT with 5
// gives all of 'abc'. A negative SUBSTR start counts from the end, so -2 in 'abcdef' gives 'ef',
// and NIL as length means up to the end. VAL skips leading blanks and stops at the first character
// that is no part of a number.
TEST_F(LibraryTest, TextFunctions) {
  expectAll({
      {"UPPER('aBc1')", Value("ABC1")},
      {"LOWER('aBC')", Value("abc")},
      {"LEFT('abc', 2)", Value("ab")},
      {"LEFT('abc', -1)", Value("")},
      {"RIGHT('abc', 5)", Value("abc")},
      {"SUBSTR('abcdef', 2, 3)", Value("bcd")},
      {"SUBSTR('abcdef', 4)", Value("def")},
      {"SUBSTR('abcdef', -2)", Value("ef")},
      {"SUBSTR('abc', 5)", Value("")},
      {"SUBSTR('abc', 2, NIL)", Value("bc")},
      {"TRIM('  a  ')", Value("  a")},
      {"RTRIM('  a  ')", Value("  a")},
      {"LTRIM('  a  ')", Value("a  ")},
      {"ALLTRIM('  a  ')", Value("a")},
      {"SPACE(3)", Value("   ")},
      {"SPACE(-1)", Value("")},
      {"REPLICATE('ab', 3)", Value("ababab")},
      {"REPLICATE('x', 0)", Value("")},
      {"VAL('  12.50abc')", Value(12.5)},
      {"VAL('x')", Value(0)},
      {"LEN('abc')", Value(3)},
      {"LEN(arr)", Value(2)},
      {"EMPTY('  ')", Value(true)},
      {"EMPTY(0)", Value(true)},
      {"EMPTY('a')", Value(false)},
      {"EMPTY(NIL)", Value(true)},
  });
  // The Value 12.5 in the table says nothing of decimals; the two digits after the point in the
  // text must be kept as well.
  EXPECT_EQ(compileExpr("VAL('12.50')").eval().asNumberFull().decimals, 2);
}

TEST_F(LibraryTest, WrongArgumentsRaiseTheArgumentError) {
  // The width in the last text, 10 to the 16th, counts as a wrong argument, while the width of 10
  // to the 9th in the second loop is a valid number whose result is too long.
  for (const char* text : {"DTOS('x')", "STR('x')", "STRZERO(.T., 2)", "UPPER(1)", "SUBSTR(1, 1)", "LEFT('a', 'b')",
                           "LEN(5)", "STOD(1)", "VAL(D)", "TTOS(D)", "STR(1, 10000000000000000)"}) {
    SCOPED_TRACE(text);
    try {
      compileExpr(text).eval();
      // Reached only when nothing was thrown. It records the failure and lets the loop go on to
      // the other texts.
      ADD_FAILURE() << "no error";
    } catch (const Error& e) {
      EXPECT_EQ(e.genCode, gen::Arg);
    }
  }
  for (const char* text : {"SPACE(1000000000000)", "REPLICATE('ab', 1000000000)", "STR(1, 1000000000)"}) {
    SCOPED_TRACE(text);
    try {
      compileExpr(text).eval();
      ADD_FAILURE() << "no error";
    } catch (const Error& e) {
      EXPECT_EQ(e.genCode, gen::StrOverflow);
    }
  }
}

}  // namespace
}  // namespace vorel::platform
