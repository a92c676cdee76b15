#pragma once
// Writing the rows of an open table into a new DBF file: the copy that the
// import run and the SQL-to-DBF copy of the index tools share.

#include <functional>
#include <string>
#include <vector>

#include "platform/dbf/table_replacement.hpp"
#include "platform/error/error.hpp"
#include "platform/table/work_area.hpp"
#include "platform/value/value.hpp"

namespace vorel::app {

// Where a copy stands when something fails: the column and the record (the
// running number of the row, 1 for the first) of the value being written.
struct CopyPosition {
  std::string column;
  long long record = 0;
};

// The values of one floating column (float, real, double) that had more
// decimals than their field keeps and went in rounded to them: how many,
// and the first of them, as read and as written.
struct RoundedColumn {
  std::string column;
  std::string field;  // "N 18,6"
  long long count = 0;
  long long firstRecord = 0;
  std::string firstValue;
  std::string firstWritten;
};
using RoundedValues = std::vector<RoundedColumn>;

// Names the rounded values of a copied table in sqlerror.log, a line per
// column: "<routine>: tabela T -> F: coluna C (ponto flutuante, campo N w,d):
// n valor(es) arredondado(s) ...", with the first of them.
void logRoundedValues(const std::string& routine, const std::string& table, const std::string& file,
                      const RoundedValues& rounded);

// What the log and the screen say of a failure `e` raised while value v
// went into field f.
std::string valueReason(const platform::Error& e, const platform::FieldInfo& f, const platform::Value& v);

// Creates the new copy of `replacement` with `structure` (that of `from`),
// opens it as "novo" in a free area and writes every row of `from`, from its
// top to its end, into it, each field from the field of the same position;
// then closes "novo". `progress` hears each row's running number before the
// row is written. A value that does not fit raises with `at` on it, "novo"
// left open for the caller to close; so does one with more decimals than
// its field keeps, unless it comes from a floating column: that one is
// rounded, and counted in `rounded`. Answers the rows written; the caller
// commits the replacement.
long long copyRowsToDbf(platform::WorkArea& from, const platform::Value& structure,
                        platform::dbf::TableReplacement& replacement, const std::function<void(long long)>& progress,
                        CopyPosition& at, RoundedValues& rounded);

}  // namespace vorel::app
