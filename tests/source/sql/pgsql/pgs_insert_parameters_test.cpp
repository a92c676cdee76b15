// Reading an INSERT's literals back as the parameters of a prepared
// statement: each form the layer writes is read as what it stands for, and
// any other form is left to go as the INSERT's text.
#include "source/sql/pgsql/pgs_insert_parameters.hpp"

#include <gtest/gtest.h>

namespace vorel::sql {
namespace {

using Type = PgParameterType;

TEST(PgsInsertParameters, EachLiteralFormIsReadAsWhatItStandsForOrNotAtAll) {
  struct Case {
    std::string literal;
    std::optional<Type> type;  // nothing: not read
    std::string text;
  };
  const Case cases[] = {
      {"NULL", Type::Null, ""},
      {"true", Type::Boolean, "true"},
      {"false", Type::Boolean, "false"},
      {"0", Type::Numeric, "0"},
      {"-12.50", Type::Numeric, "-12.50"},
      {"-.25", Type::Numeric, "-.25"},
      {"7.", Type::Numeric, "7."},
      {"12 ", Type::Numeric, "12"},  // trailing blank of a number kept in a text
      {"'abc'", Type::FromColumn, "abc"},
      {"''", Type::FromColumn, ""},
      {"'it''s'", Type::FromColumn, "it's"},
      {"''''", Type::FromColumn, "'"},
      {"'a b  '", Type::FromColumn, "a b  "},  // blanks inside the quotes are the value's
      {"'2024-02-29'", Type::FromColumn, "2024-02-29"},
      {"'\xe7\xe3o'", Type::FromColumn, "\xe7\xe3o"},
      {"E'a\\\\b'", Type::FromColumn, "a\\b"},
      {"E'x''\\\\\\\\'", Type::FromColumn, "x'\\\\"},
      // Forms the layer never writes, or that would read otherwise than
      // their text: they go as the INSERT's text.
      {"'a\\b'", std::nullopt, ""},    // what the backslash means depends on the server
      {"E'a\\nb'", std::nullopt, ""},  // an escape other than a doubled backslash
      {"E'a\\'", std::nullopt, ""},    // the backslash quotes the closing quote
      {"'a'b'", std::nullopt, ""},     // a lone quote inside
      {"'abc", std::nullopt, ""},      // not closed
      {"'", std::nullopt, ""},
      {"E'", std::nullopt, ""},
      {"", std::nullopt, ""},
      {"-", std::nullopt, ""},
      {".", std::nullopt, ""},
      {"1e5", std::nullopt, ""},
      {"1.2.3", std::nullopt, ""},
      {"+1", std::nullopt, ""},
      {"null", std::nullopt, ""},
      {"TRUE", std::nullopt, ""},
      {"now()", std::nullopt, ""},
      {"'a'::date", std::nullopt, ""},
      {"1; DROP TABLE t", std::nullopt, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.literal);
    const std::optional<PgParameter> p = pgsParameterOf(c.literal);
    ASSERT_EQ(p.has_value(), c.type.has_value());
    if (!p) continue;
    EXPECT_EQ(p->type, *c.type);
    EXPECT_EQ(p->text, c.text);
  }
}

TEST(PgsInsertParameters, ARowFitsAStatementWhoseTypesItsValuesShareANullFitsAny) {
  const auto row = [](std::initializer_list<const char*> literals) {
    std::vector<PgParameter> out;
    for (const char* l : literals) out.push_back(*pgsParameterOf(l));
    return out;
  };
  const std::string types = pgsParameterTypes(row({"'a'", "5", "true", "NULL"}));
  EXPECT_EQ(types, "cnbc");  // a NULL's place takes the column's type
  EXPECT_EQ(pgsParameterOids(types), (std::vector<unsigned int>{0, 1700, 16, 0}));
  EXPECT_TRUE(pgsParametersFit(types, row({"'b'", "-1.5", "false", "''"})));
  EXPECT_TRUE(pgsParametersFit(types, row({"NULL", "NULL", "NULL", "NULL"})));
  EXPECT_FALSE(pgsParametersFit(types, row({"5", "5", "true", "NULL"})));
  EXPECT_FALSE(pgsParametersFit(types, row({"'a'", "5", "'true'", "NULL"})));
  EXPECT_FALSE(pgsParametersFit(types, row({"'a'", "5", "true"})));
  EXPECT_FALSE(pgsParametersFit(types, row({"'a'", "5", "true", "NULL", "NULL"})));
}

TEST(PgsInsertParameters, TheStatementIsTheInsertWithItsValuesNumbered) {
  EXPECT_EQ(pgsParameterisedInsert("INSERT INTO \"t\" ( \"a\", \"b\" ) VALUES ", 2, "RETURNING \"sr_recno\""),
            "INSERT INTO \"t\" ( \"a\", \"b\" ) VALUES ( $1, $2 ) RETURNING \"sr_recno\"");
  EXPECT_EQ(pgsParameterisedInsert("INSERT INTO t ( a ) VALUES ", 1, ""), "INSERT INTO t ( a ) VALUES ( $1 ) ");
}

}  // namespace
}  // namespace vorel::sql
