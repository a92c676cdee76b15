#pragma once
// Writing the rows of an open table into a new DBF file: the copy that the
// import run and the SQL-to-DBF copy of the index tools share.

#include <functional>
#include <string>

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

// What the log and the screen say of a failure `e` raised while value v
// went into field f.
std::string valueReason(const platform::Error& e, const platform::FieldInfo& f, const platform::Value& v);

// Creates the new copy of `replacement` with `structure` (that of `from`),
// opens it as "novo" in a free area and writes every row of `from`, from its
// top to its end, into it, each field from the field of the same position;
// then closes "novo". `progress` hears each row's running number before the
// row is written. A value that does not fit raises with `at` on it, "novo"
// left open for the caller to close. Answers the rows written; the caller
// commits the replacement.
long long copyRowsToDbf(platform::WorkArea& from, const platform::Value& structure,
                        platform::dbf::TableReplacement& replacement, const std::function<void(long long)>& progress,
                        CopyPosition& at);

}  // namespace vorel::app
