#pragma once
// The shape of an area's table: its columns as the area sees them, the
// fields the table engine sees, the blank row, and where the reserved
// columns are. IniFields works it out once per table and connection; the
// table-info cache row keeps a copy, so a later open of the same file takes
// the whole shape in one assignment.

#include <cstddef>
#include <string>
#include <vector>

#include "source/sql/connection.hpp"
#include "source/sqlarea/core/row.hpp"

namespace vorel::sqlarea {

// A field that the table engine sees: {name, type, length, decimals,
// position of its column in aFields}.
struct IniField {
  std::string name;
  std::string type;
  int length = 0;
  int decimals = 0;
  int position = 0;
};

// Which columns play the reserved roles: 1-based positions in aFields,
// 0 = the table has none.
struct ColumnRoles {
  int hnRecno = 0;     // the record-number column
  int hnDeleted = 0;   // the deleted flag
  int nPosDtHist = 0;  // DT__HIST of a historic table
  int nPosColPK = 0;   // the key column
};

// The rules the shape keeps (checked in the test build after every change
// that could break them):
// aNames, aNamesLower and aEmptyBuffer hold one entry per aFields column, in
// aFields order; every role and every aIniFields entry names a column of
// aFields or none. A column removed takes its roles and its field with it,
// and the positions after it move up.
class TableShape {
 public:
  TableShape() = default;
  // The columns as the open described them: a name and a blank value each,
  // the fields of them the table engine sees, and the reserved roles.
  TableShape(sql::Fields columns, std::vector<std::string> names, Row blank, std::vector<IniField> visible,
             ColumnRoles roles);

  const sql::Fields& aFields() const { return aFields_; }                       // column descriptions
  const std::vector<std::string>& aNames() const { return aNames_; }            // column names in aFields order
  const std::vector<std::string>& aNamesLower() const { return aNamesLower_; }  // holds no values
  const std::vector<IniField>& aIniFields() const { return aIniFields_; }       // the fields the engine sees
  const Row& aEmptyBuffer() const { return aEmptyBuffer_; }  // the blank row: the phantom and a new record
  int hnRecno() const { return roles_.hnRecno; }
  int hnDeleted() const { return roles_.hnDeleted; }
  int nPosDtHist() const { return roles_.nPosDtHist; }
  int nPosColPK() const { return roles_.nPosColPK; }

  // The record number a row carries (0 without a record-number column).
  RecNo recnoOf(const Row& row) const;
  // Whether a row's deleted flag marks it deleted (false without the column).
  bool deletedIn(const Row& row) const;

  // The column of a name as a structure change names it (trimmed, in any
  // letter case): 0-based, -1 when the table has none of that name.
  int columnIndexOf(const std::string& name) const;
  // The column of a name exactly as aNames holds it: 1-based, 0 when absent.
  int namePosition(const std::string& name) const;

  // The key column (SetColPK, the record number of a historic table).
  void setKeyColumn(int position);
  // A column added after the others (a structure change, or the record
  // number a query area's result lacks); answers its position.
  int addColumn(const sql::ColumnDescription& column, const std::string& name, const Value& blank);
  void setRecnoColumn(int position);
  // A column re-created in its place.
  void replaceColumn(std::size_t at, const sql::ColumnDescription& column, const Value& blank);
  void removeColumn(std::size_t at);
  void setNullable(std::size_t at, bool nullable);
  // The column's place in the current SELECT list (1-based, 0 = not read).
  void setSelectPosition(std::size_t at, int position) { aFields_[at].position = position; }

 private:
  bool keepsItsRules() const;

  sql::Fields aFields_;                   // column descriptions, extended at open
  std::vector<std::string> aNames_;       // column names in aFields order
  std::vector<std::string> aNamesLower_;  // sized to the column count, holds no values
  std::vector<IniField> aIniFields_;      // the fields the table engine sees
  Row aEmptyBuffer_;                      // the blank row: the phantom and a new record
  ColumnRoles roles_;
};

// A deleted-flag value: "T", or "*" in the compatibility layout.
bool markedDeleted(const Value& flag);

}  // namespace vorel::sqlarea
