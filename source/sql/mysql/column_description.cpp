/*
 * Turns a column description into its positional array form and upper-cases names byte by byte,
 * independent of the locale.
 */
#include "source/sql/mysql/column_description.hpp"

namespace vorel::sql {

using platform::Value;

Value ColumnDescription::toArray() const {
  Value row = Value::array(11);
  row.at(1) = name;
  if (known()) {
    row.at(2) = type;
    row.at(3) = length;
    row.at(4) = decimals;
    row.at(6) = sqlType;
  }
  // Set even for an unknown type, unlike the elements filled above.
  row.at(5) = nullable;
  row.at(7) = multiLang;
  row.at(8) = position;
  row.at(9) = visiblePosition;
  row.at(10) = extra10;
  row.at(11) = extra11;
  return row;
}

void upperAscii(std::string& s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
}

}  // namespace vorel::sql
