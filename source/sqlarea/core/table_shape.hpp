#pragma once
// The shape of an area's table: its columns as the area sees them, the
// fields the table engine sees, the blank row, and where the reserved
// columns are. IniFields works it out once per table and connection; the
// table-info cache row keeps a copy, so a later open of the same file takes
// the whole shape in one assignment.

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

struct TableShape {
  sql::Fields aFields;                   // column descriptions, extended at open
  std::vector<std::string> aNames;       // column names in aFields order
  std::vector<std::string> aNamesLower;  // sized to the column count, holds no values
  std::vector<IniField> aIniFields;      // the fields the table engine sees
  Row aEmptyBuffer;                      // the blank row: the phantom and a new record
  int hnRecno = 0;                       // record-number column in aFields (1-based)
  int hnDeleted = 0;                     // deleted-flag column; 0 = none
  int nPosDtHist = 0;                    // DT__HIST of a historic table
  int nPosColPK = 0;                     // the key column

  // The record number a row carries (0 without a record-number column).
  RecNo recnoOf(const Row& row) const;
  // Whether a row's deleted flag marks it deleted (false without the column).
  bool deletedIn(const Row& row) const;
};

// A deleted-flag value: "T", or "*" in the compatibility layout.
bool markedDeleted(const Value& flag);

}  // namespace vorel::sqlarea
