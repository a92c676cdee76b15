/*
 * Checks a query's answer against the shape its caller needs and words the mismatch. The lookups
 * go through rowAt and withColumns, which turn a missing or short row into a null pointer, and
 * that pointer decides whether the Part holds anything. No text is built and nothing is raised
 * until refusal or orRefuse is called, which reads the answer again through the pointer the Part
 * keeps.
 */
#include "source/sql/answer_shape.hpp"

#include "platform/error/error.hpp"

namespace vorel::sql::answer {

using platform::Value;

namespace {

const Value* rowAt(const Value& rows, std::size_t n) {
  // Rows count from 1, so n = 1 on an empty answer stops here, before at() is reached.
  if (!rows.isArray() || rows.len() < n) return nullptr;
  const Value& row = rows.at(n);
  return row.isArray() ? &row : nullptr;
}

// Passes a null row on, so it can be chained onto rowAt without a test between them.
const Value* withColumns(const Value* row, std::size_t columns) { return row && row->len() >= columns ? row : nullptr; }

std::string counted(std::size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

std::string columnsOf(const Value& row) {
  if (!row.isArray()) return "no columns (not a row)";
  return counted(row.len(), "column", "columns");
}

}  // namespace

Part firstRow(const Value& rows, std::size_t columns) {
  return Part(rows, withColumns(rowAt(rows, 1), columns), Part::Expected::FirstRow, columns);
}

Part onlyRow(const Value& rows, std::size_t columns) {
  // rowCount gives 0 for a value that is no array, so that case and two or more rows both end as
  // null.
  const Value* row = rowCount(rows) == 1 ? withColumns(rowAt(rows, 1), columns) : nullptr;
  return Part(rows, row, Part::Expected::OnlyRow, columns);
}

Part firstValue(const Value& rows) {
  const Value* row = withColumns(rowAt(rows, 1), 1);
  return Part(rows, row ? &row->at(1) : nullptr, Part::Expected::FirstValue, 1);
}

std::size_t rowCount(const Value& rows) { return rows.isArray() ? rows.len() : 0; }

std::string shapeOf(const Value& rows) {
  if (!rows.isArray()) {
    // Indexed by the number of the value's type, so the order must follow ValueType; arrays do not
    // get past the test above and need no word here.
    static const char* const kTypes[] = {"nothing",     "a logical", "a number", "a text",  "a date",
                                         "a timestamp", "",          "a hash",   "a block", "an object"};
    return std::string("no rows at all (") + kTypes[static_cast<std::size_t>(rows.type())] + ")";
  }
  const std::size_t n = rows.len();
  if (n == 0) return "no row";
  if (n == 1) return "1 row of " + columnsOf(rows.at(1));
  return counted(n, "row", "rows") + ", the first of " + columnsOf(rows.at(1));
}

std::string Part::refusal() const {
  if (found_) return {};
  const std::string columns = counted(columns_, "column", "columns");
  const std::string expected = expected_ == Expected::FirstValue ? "one value"
                               : expected_ == Expected::OnlyRow  ? "exactly one row of at least " + columns
                                                                 : "a row of at least " + columns;
  return expected + " expected; the answer held " + shapeOf(*rows_);
}

const Value& Part::orRefuse(std::string operation) const {
  if (!found_)
    throw platform::Error(platform::gen::Bound, 0, "BASE", "Bound error: " + refusal(), std::move(operation));
  return *found_;
}

std::string cellText(const Value& row, std::size_t column) {
  return row.isArray() && column >= 1 && row.len() >= column ? row.at(column).textOr("") : std::string();
}

}  // namespace vorel::sql::answer
