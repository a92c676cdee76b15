#pragma once
// The description of one column of a result or a table, as both drivers make
// it and the work area reads and extends it, and the type codes that decide
// how a column's text becomes a value.

#include <string>
#include <vector>

#include "platform/value/value.hpp"

namespace vorel::sql {

// SqlTypeCode: how the row converter reads a column's text.
namespace sqltype {
inline constexpr int Unknown = 0;  // a server type the drivers do not map
inline constexpr int Character = 1;
inline constexpr int Numeric = 2;
inline constexpr int Date = 9;
inline constexpr int Time = 10;
inline constexpr int LongText = -1;
inline constexpr int Bit = -7;
inline constexpr int Xml = -30;
inline constexpr int Timestamp = -40;
inline constexpr int DateAsText = -101;    // YYYYMMDD in a text column
inline constexpr int NumberAsText = -102;  // a number kept in a text column
}  // namespace sqltype

struct ColumnDescription {
  std::string name;                       // 1: upper case
  std::string type;                       // 2: "C", "N", "D", "L", "M", "T"; empty when unknown
  int length = 0;                         // 3
  int decimals = 0;                       // 4
  bool nullable = false;                  // 5
  int sqlType = sqltype::Unknown;         // 6: SqlTypeCode
  platform::Value multiLang;              // 7: set by the work area
  int position = 0;                       // 8: position in the result, from 1
  platform::Value visiblePosition;        // 9: set by the work area
  platform::Value extra10, extra11;       // 10, 11: kept empty

  bool known() const { return !type.empty(); }

  // The 11-element array form handed to callers that read descriptions as
  // rows; an unknown column leaves elements 2, 3, 4 and 6 NIL.
  platform::Value toArray() const;
};

using ColumnDescriptions = std::vector<ColumnDescription>;

// Raises ASCII a-z in place (column names; bytes above 127 are left alone).
void upperAscii(std::string& s);

}  // namespace vorel::sql
