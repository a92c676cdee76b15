#pragma once
// Reading an order's key expression: either a list of the table's columns,
// which a real index over those columns (and the record number) can order,
// or anything else, which needs a synthetic key column holding the evaluated
// key of every row. Pure text work: nothing is evaluated or sent.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vorel::sqlarea {

struct KeyAnalysisRules {
  bool allSynthetic = false;        // every new order synthetic
  bool relationsInIndexes = false;  // "alias->column" needs the other table: synthetic
  std::string deletedName;          // the deleted-flag column; empty: the table has none
  // The type letter of a column of the table ('C', 'N', 'D', ...), 0 when the
  // table has no such column. A "+" beside a bare number or date adds values,
  // it does not join texts; such a key is no column list.
  std::function<char(const std::string& name)> columnType;
};

struct KeyAnalysis {
  bool synthetic = false;
  std::vector<std::string> columns;  // upper case, in key order
};

KeyAnalysis analyseKey(std::string_view key, const KeyAnalysisRules& rules);

// The index columns of a column-list key: the historic column, then the
// record-number column unless the key is that column alone. A list longer
// than `minimum` makes the order synthetic after all.
KeyAnalysis indexColumns(KeyAnalysis key, bool historic, const std::string& recnoName, int minimum);

}  // namespace vorel::sqlarea
