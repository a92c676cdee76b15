#pragma once
// A pipelined INSERT's values as the parameters of one statement that the
// server parses and plans once for its table, where the INSERT's own text
// would be parsed and planned again for every record.
//
// Each parameter is the value the writer gave beside its literal
// (StatementValue, literals.hpp), so that it stands for exactly what the
// literal stands for: a quoted text (also a date or a timestamp) goes as its
// text, of a type the server takes from its column, as it takes a quoted
// literal's; a bare number as a numeric and true or false as a boolean,
// which the server then casts to the column as it would the literal's own
// type; NULL as NULL. A value that stands for nothing surer than its
// literal is not bound: its INSERT goes as its text.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "source/sql/literals.hpp"

namespace vorel::sql {

// How a parameter's type is given when the statement is made.
enum class PgParameterType : char {
  FromColumn = 'c',  // a quoted literal's: the column's type
  Numeric = 'n',
  Boolean = 'b',
  Null = '-',  // NULL: any of the three takes it
};

// The parameter type of a value; nothing for a value that goes only as its
// literal.
std::optional<PgParameterType> pgsParameterType(const StatementValue& value);

// The types of a statement's parameters, one letter each (PgParameterType),
// and whether a row of parameters fits them.
std::string pgsParameterTypes(const std::vector<PgParameterType>& row);
bool pgsParametersFit(std::string_view types, const std::vector<PgParameterType>& row);
// The server's type of each letter: numeric, boolean, or 0 (the server takes
// it from the column).
std::vector<unsigned int> pgsParameterOids(std::string_view types);

// The statement an INSERT's head and tail make with $1 ... $n for its n
// values.
std::string pgsParameterisedInsert(std::string_view head, std::size_t values, std::string_view tail);

}  // namespace vorel::sql
