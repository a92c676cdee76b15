#pragma once
// The DBF field types, one row each: the letter a DBF header and a
// structure array carry, whether a table can be made with it, how its
// values are read and written, its fixed width, and the column each server
// family makes of it. Code about a field's type asks here rather than
// comparing letters; a new field type is a new row here and its column text
// below.

#include <string>
#include <string_view>

#include "source/sql/server_family.hpp"

namespace vorel::sql {

// A field type by its letter.
enum class FieldType : char {
  Unknown = 0,  // no letter, or one no reader knows
  Character = 'C',
  Numeric = 'N',
  Float = 'F',  // a number, as N; no table is made with it
  Date = 'D',
  Logical = 'L',
  Memo = 'M',
  Timestamp = 'T',  // 8 bytes, or 4 for a time of day
  Binary = 'V',     // read from the columns of other systems only; no DBF holds it
};

constexpr FieldType fieldType(char letter) {
  switch (letter) {
    case 'C':
    case 'N':
    case 'F':
    case 'D':
    case 'L':
    case 'M':
    case 'T':
    case 'V':
      return static_cast<FieldType>(letter);
    default:
      return FieldType::Unknown;
  }
}

// One upper-case letter ("N"); anything else ("", "n", "NN") is Unknown.
constexpr FieldType fieldType(std::string_view letter) {
  return letter.size() == 1 ? fieldType(letter[0]) : FieldType::Unknown;
}

constexpr char letterOf(FieldType type) { return static_cast<char>(type); }
// "N"; empty for Unknown.
std::string letterText(FieldType type);

// What the layer knows of one type.
struct FieldTypeRow {
  FieldType type;
  bool tableColumn;  // a table can be created with it (the export's structure check, the creation)
  bool number;       // its values are numbers (width and decimals)
  bool text;         // its values are texts (blank-padded to the width when a C)
  bool resizable;    // a structure change may give it another width in place
  int fixedWidth;    // its only width in a DBF (T: 8 or 4); 0 when the field chooses
};

// type, table column, number, text, resizable, fixed width
inline constexpr FieldTypeRow kFieldTypeRows[] = {
    {FieldType::Character, true, false, true, true, 0},    // C
    {FieldType::Numeric, true, true, false, true, 0},      // N
    {FieldType::Float, false, true, false, false, 0},      // F: the export's structure check refuses it
    {FieldType::Date, true, false, false, false, 8},       // D
    {FieldType::Logical, true, false, false, false, 1},    // L
    {FieldType::Memo, true, false, true, false, 10},       // M: the field holds the DBT block number
    {FieldType::Timestamp, true, false, false, false, 0},  // T
    {FieldType::Binary, false, false, false, false, 0},    // V
    {FieldType::Unknown, false, false, false, false, 0},
};

// The row of a type (Unknown's is all false). Asked for every value the
// transfers check: a lookup, not a search.
constexpr const FieldTypeRow& fieldTypeRow(FieldType type) {
  switch (type) {
    case FieldType::Character:
      return kFieldTypeRows[0];
    case FieldType::Numeric:
      return kFieldTypeRows[1];
    case FieldType::Float:
      return kFieldTypeRows[2];
    case FieldType::Date:
      return kFieldTypeRows[3];
    case FieldType::Logical:
      return kFieldTypeRows[4];
    case FieldType::Memo:
      return kFieldTypeRows[5];
    case FieldType::Timestamp:
      return kFieldTypeRows[6];
    case FieldType::Binary:
      return kFieldTypeRows[7];
    default:
      return kFieldTypeRows[8];
  }
}

constexpr bool tableColumn(FieldType type) { return fieldTypeRow(type).tableColumn; }
constexpr bool numberField(FieldType type) { return fieldTypeRow(type).number; }
constexpr bool textField(FieldType type) { return fieldTypeRow(type).text; }

// Each row's answer is its own: the lookup finds every type at its row.
static_assert([] {
  for (const FieldTypeRow& row : kFieldTypeRows)
    if (&fieldTypeRow(row.type) != &row) return false;
  return true;
}());

// The family of a system number: its dialect's answer.
ServerFamily serverFamily(int systemId);

// The settings a column type depends on (the work area's module settings
// hold them; these are their start-up values).
struct ColumnTypeSettings {
  std::string_view mariaDbNumeric = "REAL";
  std::string_view mariaDbMemo = "MEDIUMBLOB";
  int postgresVarcharFrom = 31;  // the first C length that is VARCHAR
};

// The significant digits every double holds exactly: a MariaDB number
// column of more is an exact DECIMAL.
inline constexpr int kDoubleDigits = 15;

// The server column type a field becomes, as the creation writes it
// (without its blank, NOT NULL or default): "CHAR (10)", "VARCHAR (300)",
// "REAL (12,2)", "DECIMAL (17,6)", "NUMERIC (18,6)", "DATE", "TINYINT",
// "BOOLEAN", "MEDIUMBLOB", "TEXT", "XML" (a PostgreSQL M 4), "DATETIME",
// "timestamp  without time zone", "time" (a T 4). Empty for a type no table
// is made with.
std::string columnType(FieldType type, ServerFamily family, int length, int decimals,
                       const ColumnTypeSettings& settings = {});

// Whether the server's column of a type keeps a NUL byte of its values:
// PostgreSQL's texts hold none.
bool keepsNulByte(FieldType type, ServerFamily family);

}  // namespace vorel::sql
