#pragma once
// The area's two row buffers: the current row and the row as last read or
// written. Their difference is what an UPDATE writes, so they are loaded
// together and only through these operations.

#include <cstddef>
#include <optional>

#include "source/sql/column_description.hpp"
#include "source/sqlarea/core/row.hpp"

namespace vorel::sqlarea {

struct RowBuffers {
  Row aLocalBuffer;  // the current row
  Row aOldBuffer;    // the current row as last read or written
  // The current row's NULL marks as the row was read; empty when no row was
  // read (a new record, the phantom record): then an empty value of a
  // nullable column stands for NULL, as this area writes it.
  NullMarks storedNull;

  // Both buffers hold at least n slots; a slot past the end has no value.
  void sizeTo(std::size_t n);
  // The first n values of a row read (or a cache slot) become both buffers;
  // the slots are overwritten in place, so once the buffers have grown a
  // row of fixed-width texts and numbers allocates nothing.
  void load(const Row& row, std::size_t n);
  void load(const Row& row) { load(row, row.size()); }
  // The same with the row's NULL marks.
  void load(const Row& row, std::size_t n, const NullMarks& nulls) {
    load(row, n);
    storedNull = nulls;
  }
  // The blank row of a new record or the phantom record.
  void loadBlank(const Row& blank) {
    load(blank);
    storedNull.clear();
  }
  // Whether the table holds NULL in column i (0-based) of the current row,
  // when the row's marks tell; nothing when they do not.
  std::optional<bool> heldNull(std::size_t i) const {
    if (i >= storedNull.size()) return std::nullopt;
    return storedNull[i] != 0;
  }
  // Column i was written: the table now holds NULL there or not.
  void noteWritten(std::size_t i, bool asNull) {
    if (i < storedNull.size()) storedNull[i] = asNull;
  }
  // After a write the current row is what the table holds.
  void written() { copyInto(aOldBuffer, aLocalBuffer, aLocalBuffer.size()); }

  // Whether an UPDATE writes column i (0-based): a multi-language column
  // always, a column never read, a memo whose old or new value is not a
  // text, and a changed value unless it is the record-number column (which
  // the WHERE part addresses and nothing may renumber). recnoColumn is
  // 1-based, 0 without one. A column without a value is never written.
  bool updateWrites(std::size_t i, const sql::ColumnDescription& column, int recnoColumn) const;

  // The slot takes the value; text and number slots are reused.
  static void assign(Value& slot, const Value& value);
  static void copyInto(Row& to, const Row& from, std::size_t n);
};

}  // namespace vorel::sqlarea
