#pragma once
// The row that describes one column of a result or of a table. Both drivers
// make it; the work area reads it and fills the slots the drivers leave empty.

#include <string>
#include <vector>

#include "platform/value/value.hpp"
#include "source/sql/field_types.hpp"

namespace vorel::sql {

// How the row converter turns a column text into a value (element 6).
namespace sqltype {
inline constexpr int Char = 1;
inline constexpr int Numeric = 2;
inline constexpr int Date = 9;
inline constexpr int Time = 10;
inline constexpr int Memo = -1;
inline constexpr int Bit = -7;
inline constexpr int Xml = -30;  // PostgreSQL only
inline constexpr int Timestamp = -40;
inline constexpr int DateText = -101;  // YYYYMMDD kept in a text column (column modifier)
inline constexpr int NumText = -102;   // number kept in a text column (column modifier)
inline constexpr int Unknown = 0;      // the driver does not know the server type
}  // namespace sqltype

struct ColumnDescription {
  std::string name;                // 1 upper case (ASCII letters raised)
  std::string type;                // 2 "C" "N" "D" "L" "M" "T"; empty when the server type is unknown
  int length = 0;                  // 3
  int decimals = 0;                // 4
  bool nullable = true;            // 5
  int sqlType = sqltype::Unknown;  // 6 SqlTypeCode
  bool multiLang = false;          // 7 set by the work area
  int position = 0;                // 8 position in the result, from 1
  int visiblePosition = 0;         // 9 set by the work area
  platform::Value slot10;          // 10 unused
  platform::Value slot11;          // 11 unused
  // The server's own name of a type the driver could not map, for the
  // message that refuses to open the table (not one of the row's elements).
  std::string serverType;
  // Of a number column, neither of them row elements either: the digits
  // before the point its precision and scale leave (-1: only the field's
  // width bounds them), and whether it holds approximate numbers (a floating
  // type), whose digits past their precision carry nothing a user stored.
  int integerDigits = -1;
  bool floating = false;

  // A column whose server type is unknown carries only name, nullable and position.
  bool known() const { return !type.empty(); }
  FieldType fieldType() const { return sql::fieldType(type); }
};

using ColumnDescriptions = std::vector<ColumnDescription>;
using Fields = ColumnDescriptions;
// Per column of a row read, 1 where the table holds NULL. Bytes, not bits:
// a row's marks are copied on every skip, and a byte vector copies whole.
using NullFlags = std::vector<unsigned char>;

}  // namespace vorel::sql

namespace vorel::sql {
// Raises ASCII a-z in place (column names; bytes above 127 are left alone).
void upperAscii(std::string& s);

// The SQL type code a describe of a column made for the field gives
// (sqltype::, the row converter reads rows by it); sqltype::Unknown for a
// type no table is made with.
int describedSqlType(FieldType type, int length);

// Refuses a description holding a column of a server type without a field
// type: the table would open and fail later without naming the column. The
// error names the table (or the command), the column and its server type.
void requireKnownTypes(const ColumnDescriptions& columns, const std::string& source, const std::string& subsystem);
}  // namespace vorel::sql
