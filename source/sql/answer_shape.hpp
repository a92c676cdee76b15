#pragma once
// The rows a query filled in (`Exec(..., &rows)`: an array holding one array
// per row) read for the shape the caller expects of them. A query of one
// aggregate, or one with LIMIT 1, answers one row; an answer of another
// shape (no row, a row short of columns, no rows at all after a failure) is
// refused: the part asked for is not there, and the refusal says what was
// expected and what came, for a caller that raises it.

#include <cstddef>
#include <string>

#include "platform/value/value.hpp"

namespace vorel::sql::answer {

// A row or a value of an answer, or nothing and why. It points into the
// answer, which must outlive it.
class Part {
 public:
  explicit operator bool() const { return found_ != nullptr; }
  const platform::Value& operator*() const { return *found_; }
  const platform::Value* operator->() const { return found_; }

  // What was expected and what the answer held ("one value expected; the
  // answer held no row"); empty when the part is there.
  std::string refusal() const;
  // The part, or the platform's bound error for `operation` naming the
  // refusal.
  const platform::Value& orRefuse(std::string operation) const;

 private:
  enum class Expected : char { FirstRow, OnlyRow, FirstValue };
  Part(const platform::Value& rows, const platform::Value* found, Expected expected, std::size_t columns)
      : rows_(&rows), found_(found), expected_(expected), columns_(columns) {}

  friend Part firstRow(const platform::Value& rows, std::size_t columns);
  friend Part onlyRow(const platform::Value& rows, std::size_t columns);
  friend Part firstValue(const platform::Value& rows);

  const platform::Value* rows_;
  const platform::Value* found_;
  Expected expected_;
  std::size_t columns_;
};

// The first row, when the answer holds one of `columns` columns at least;
// the rows after it are not looked at.
Part firstRow(const platform::Value& rows, std::size_t columns = 1);
// The answer's row, when it holds exactly one, of `columns` columns at least.
Part onlyRow(const platform::Value& rows, std::size_t columns = 1);
// The first column of the first row.
Part firstValue(const platform::Value& rows);

// The rows the answer holds; none when it is no answer at all.
std::size_t rowCount(const platform::Value& rows);
// What the answer holds, in words: "no row", "1 row of 2 columns", "3 rows,
// the first of 1 column", "no rows at all (a text)".
std::string shapeOf(const platform::Value& rows);

// The text of a row's column (1-based); empty where the row has no such
// column or it holds no text.
std::string cellText(const platform::Value& row, std::size_t column);

}  // namespace vorel::sql::answer
