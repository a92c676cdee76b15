#pragma once
// ResultCursor: the result of one statement as a driver holds it, that is the
// client library's result and the place of the current row in it. Every
// statement sent gets its own, owned by its Statement (statement.hpp), so a
// statement sent while another one's rows are being read (a lazy column read,
// the change log) reads and frees only its own result.
//
// The converted current row is kept here too: a row is converted at most once
// per fetch, whichever read asks first, and every later read of it is served
// from that copy.

#include <optional>
#include <vector>

#include "platform/value/value.hpp"
#include "source/sql/column_description.hpp"

namespace vorel::sql {

class ResultCursor {
 public:
  // fetchable: fetching from this result is legal (see fetchable()).
  explicit ResultCursor(bool fetchable) : fetchable_(fetchable) {}
  ResultCursor(const ResultCursor&) = delete;
  ResultCursor& operator=(const ResultCursor&) = delete;
  // Gives the client library's result back.
  virtual ~ResultCursor() = default;

  // False for a result a fetch must not be asked of (the MySQL driver's
  // statement without a result set): the connection answers such a fetch
  // with its driver's "Invalid cursor state".
  bool fetchable() const { return fetchable_; }

  // The next row: 0 a row, 100 no more rows, -2 nothing to read.
  int fetch() {
    converted_.reset();
    return fetchRow();
  }
  // Column `position` (from 1) of the current row; NIL outside the row.
  platform::Value fieldGet(int position, const Fields& fields, bool translate);
  // The current row into line (a new one when none), fitted to the columns
  // by the driver's rule (lineFitsColumnsExactly).
  platform::ArrayRef getline(const Fields& fields, bool translate, platform::ArrayRef line);
  // The same into a row the caller keeps (a cache slot): its values' storage
  // is reused and no shared line is made.
  void getlineInto(const Fields& fields, bool translate, platform::ArrayData& line);
  // Whether the column at result position `position` (from 1) of the
  // current row is NULL, which its converted value no longer tells: NULL
  // reads as the empty value of the column's type. False outside a row.
  virtual bool isNull(int /*position*/) { return false; }
  // The same for every column of the current row at once: out[i] is whether
  // fields[i] holds NULL (false for a column that is not nullable or not in
  // the result).
  virtual void nullsInto(const Fields& fields, NullFlags& out);

  // The number the database gave the row this statement inserted (the client
  // library's insert id, or the value a RETURNING clause gave); none when it
  // gave none.
  virtual std::optional<long long> insertedNumber() const { return std::nullopt; }

 protected:
  // The driver's move to the next row (fetch() above).
  virtual int fetchRow() = 0;
  // The driver's conversion of the whole current row into line, which has at
  // least one element per column.
  virtual void convertRow(const Fields& fields, bool translate, platform::ArrayData& line) = 0;
  // Getline's rule for a caller's line longer than the columns: false keeps
  // the extra elements, true cuts the line to the column count.
  virtual bool lineFitsColumnsExactly() const { return false; }

 private:
  // Fits line to the columns as getline does; with the row converted
  // already, copies it in and answers true.
  bool copyConvertedRow(const Fields& fields, platform::ArrayData& line) const;

  bool fetchable_;
  platform::ArrayRef converted_;  // the current row once converted; none after every move
};

}  // namespace vorel::sql
