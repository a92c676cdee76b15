#pragma once
// A pipelined INSERT's values as the parameters of one statement that the
// server parses and plans once for its table, where the INSERT's own text
// would be parsed and planned again for every record.
//
// Each value is read back from the literal the INSERT carries, so that a
// parameter stands for exactly what its literal stood for: a quoted text
// (also a date or a timestamp) goes as its text, of a type the server takes
// from its column, as it takes a quoted literal's; a bare number as a
// numeric and true or false as a boolean, which the server then casts to
// the column as it would the literal's own type; NULL as NULL. A literal of
// any other form is not read: its INSERT goes as its text.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorel::sql {

// How a parameter's type is given when the statement is made.
enum class PgParameterType : char {
  FromColumn = 'c',  // a quoted literal's: the column's type
  Numeric = 'n',
  Boolean = 'b',
  Null = '-',  // NULL: any of the three takes it
};

struct PgParameter {
  PgParameterType type = PgParameterType::Null;
  std::string text;  // the value, unescaped; empty for NULL
};

// The parameter a literal of this layer stands for; nothing when the
// literal is of a form not read here.
std::optional<PgParameter> pgsParameterOf(std::string_view literal);

// The types of a statement's parameters, one letter each (PgParameterType),
// and whether a row of parameters fits them.
std::string pgsParameterTypes(const std::vector<PgParameter>& row);
bool pgsParametersFit(std::string_view types, const std::vector<PgParameter>& row);
// The server's type of each letter: numeric, boolean, or 0 (the server takes
// it from the column).
std::vector<unsigned int> pgsParameterOids(std::string_view types);

// The statement an INSERT's head and tail make with $1 ... $n for its n
// values.
std::string pgsParameterisedInsert(std::string_view head, std::size_t values, std::string_view tail);

}  // namespace vorel::sql
