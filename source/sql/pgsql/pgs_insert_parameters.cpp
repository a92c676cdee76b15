/*
 * Turns one row's values into the parameter side of a prepared INSERT. Each value gets a type
 * letter, and the row's letters form a string that does two jobs: later rows are checked against
 * it before reusing the statement, and it yields the oids sent when the statement is prepared.
 */
#include "source/sql/pgsql/pgs_insert_parameters.hpp"

namespace vorel::sql {

namespace {

constexpr unsigned int kNumericOid = 1700;
constexpr unsigned int kBooleanOid = 16;

}  // namespace

std::optional<PgParameterType> pgsParameterType(const StatementValue& value) {
  switch (value.kind) {
    case StatementValue::Kind::Null:
      return PgParameterType::Null;
    case StatementValue::Kind::Text:
    case StatementValue::Kind::Date:
      return PgParameterType::FromColumn;
    case StatementValue::Kind::Number:
      return PgParameterType::Numeric;
    case StatementValue::Kind::Logical:
      return PgParameterType::Boolean;
    case StatementValue::Kind::Literal:
      break;
  }
  // One such value is enough for the caller to send the whole INSERT as its text.
  return std::nullopt;
}

std::string pgsParameterTypes(const std::vector<PgParameterType>& row) {
  std::string types;
  types.reserve(row.size());
  // A NULL's place takes its type from the column, as a NULL literal's does.
  for (const PgParameterType p : row)
    types += static_cast<char>(p == PgParameterType::Null ? PgParameterType::FromColumn : p);
  return types;
}

// NULL fits any letter, but not the reverse: a row of NULL and a number makes "cn", which a later
// row of two numbers does not fit.
bool pgsParametersFit(std::string_view types, const std::vector<PgParameterType>& row) {
  if (types.size() != row.size()) return false;
  for (std::size_t i = 0; i < row.size(); ++i)
    if (row[i] != PgParameterType::Null && static_cast<char>(row[i]) != types[i]) return false;
  return true;
}

// Oids keep the parameters' order: "cn" gives 0, 1700.
std::vector<unsigned int> pgsParameterOids(std::string_view types) {
  std::vector<unsigned int> oids;
  oids.reserve(types.size());
  for (const char t : types)
    oids.push_back(t == static_cast<char>(PgParameterType::Numeric)   ? kNumericOid
                   : t == static_cast<char>(PgParameterType::Boolean) ? kBooleanOid
                                                                      : 0);
  return oids;
}

std::string pgsParameterisedInsert(std::string_view head, std::size_t values, std::string_view tail) {
  std::string text(head);
  // Placeholders count from 1 in value order; two values give "( $1, $2 ) ".
  for (std::size_t k = 0; k < values; ++k) text += (k == 0 ? "( $" : ", $") + std::to_string(k + 1);
  text += " ) ";
  text += tail;
  return text;
}

}  // namespace vorel::sql
