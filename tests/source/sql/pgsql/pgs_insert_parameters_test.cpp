// An INSERT's values as the parameters of a prepared statement: each value
// the writer gives goes as the type its literal has, and a value that
// stands for nothing surer than its literal leaves the INSERT to go as its
// text.
#include "source/sql/pgsql/pgs_insert_parameters.hpp"

#include <gtest/gtest.h>

namespace vorel::sql {
namespace {

using Type = PgParameterType;
using Kind = StatementValue::Kind;

TEST(PgsInsertParameters, EachValueGoesAsItsLiteralsTypeOrNotAtAll) {
  struct Case {
    Kind kind;
    std::optional<Type> type;  // nothing: not bound
  };
  const Case cases[] = {
      {Kind::Null, Type::Null},      {Kind::Text, Type::FromColumn}, {Kind::Date, Type::FromColumn},
      {Kind::Number, Type::Numeric}, {Kind::Logical, Type::Boolean}, {Kind::Literal, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    EXPECT_EQ(pgsParameterType(StatementValue{c.kind, "x"}), c.type);
  }
}

TEST(PgsInsertParameters, ARowFitsAStatementWhoseTypesItsValuesShareANullFitsAny) {
  const std::string types = pgsParameterTypes({Type::FromColumn, Type::Numeric, Type::Boolean, Type::Null});
  EXPECT_EQ(types, "cnbc");  // a NULL's place takes the column's type
  EXPECT_EQ(pgsParameterOids(types), (std::vector<unsigned int>{0, 1700, 16, 0}));
  EXPECT_TRUE(pgsParametersFit(types, {Type::FromColumn, Type::Numeric, Type::Boolean, Type::FromColumn}));
  EXPECT_TRUE(pgsParametersFit(types, {Type::Null, Type::Null, Type::Null, Type::Null}));
  EXPECT_FALSE(pgsParametersFit(types, {Type::Numeric, Type::Numeric, Type::Boolean, Type::Null}));
  EXPECT_FALSE(pgsParametersFit(types, {Type::FromColumn, Type::Numeric, Type::FromColumn, Type::Null}));
  EXPECT_FALSE(pgsParametersFit(types, {Type::FromColumn, Type::Numeric, Type::Boolean}));
  EXPECT_FALSE(pgsParametersFit(types, {Type::FromColumn, Type::Numeric, Type::Boolean, Type::Null, Type::Null}));
}

TEST(PgsInsertParameters, TheStatementIsTheInsertWithItsValuesNumbered) {
  EXPECT_EQ(pgsParameterisedInsert("INSERT INTO \"t\" ( \"a\", \"b\" ) VALUES ", 2, "RETURNING \"sr_recno\""),
            "INSERT INTO \"t\" ( \"a\", \"b\" ) VALUES ( $1, $2 ) RETURNING \"sr_recno\"");
  EXPECT_EQ(pgsParameterisedInsert("INSERT INTO t ( a ) VALUES ", 1, ""), "INSERT INTO t ( a ) VALUES ( $1 ) ");
}

}  // namespace
}  // namespace vorel::sql
