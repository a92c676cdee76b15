#pragma once
// The text table of Exec's text mode: a header of the column names padded
// with "-" to each column's width, then one line per row (memos word-wrapped,
// other values in their text form), every cell followed by one blank and
// every line by CR LF.

#include <functional>
#include <string>

#include "platform/value/value.hpp"
#include "source/sql/column_description.hpp"

namespace vorel::sql {

struct TextTableRules {
  bool showTxtMemo = false;  // memos 79 wide and on continuation lines
  int maxTextLines = 100;    // lines are added while the counter is at most this
};

// next() moves to the next row and answers whether there is one; field(i)
// is column i (from 1) of that row.
std::string textTable(const Fields& fields, const TextTableRules& rules, const std::function<bool()>& next,
                      const std::function<platform::Value(int)>& field);

}  // namespace vorel::sql
