/*
 * Serves reads of a result's current row from one converted copy, converted_, which fetch() drops
 * on each move. getline and fieldGet fill it on first use; later reads copy from it, whatever
 * translate they pass.
 */
#include "source/sql/result_cursor.hpp"

#include <algorithm>
#include <memory>

namespace vorel::sql {

using platform::Value;

bool ResultCursor::copyConvertedRow(const Fields& fields, platform::ArrayData& line) const {
  // With 3 columns, a line of 2 grows to 3; a line of 5 stays at 5 unless the driver wants an
  // exact fit.
  if (line.size() < fields.size() || (lineFitsColumnsExactly() && line.size() != fields.size()))
    line.resize(fields.size());
  if (!converted_) return false;
  if (converted_.get() == &line) return true;
  // The row was converted already: hand out copies of its values, over no
  // more than both lengths (a longer caller's line keeps its tail).
  const std::size_t n = std::min(line.size(), converted_->size());
  for (std::size_t i = 0; i < n; ++i) line[i] = (*converted_)[i];
  return true;
}

platform::ArrayRef ResultCursor::getline(const Fields& fields, bool translate, platform::ArrayRef line) {
  if (!line) line = std::make_shared<platform::ArrayData>(fields.size());
  if (copyConvertedRow(fields, *line)) return line;
  convertRow(fields, translate, *line);
  // The caller's line itself becomes the kept copy, so changes the caller makes to it show in
  // later reads of this row.
  converted_ = line;
  return line;
}

void ResultCursor::getlineInto(const Fields& fields, bool translate, platform::ArrayData& line) {
  if (copyConvertedRow(fields, line)) return;
  // Not kept as converted_, because the caller reuses this storage for other rows.
  convertRow(fields, translate, line);
}

void ResultCursor::nullsInto(const Fields& fields, NullFlags& out) {
  out.assign(fields.size(), 0);
  for (std::size_t i = 0; i < fields.size(); ++i)
    if (fields[i].nullable && fields[i].position > 0 && isNull(fields[i].position)) out[i] = 1;
}

Value ResultCursor::fieldGet(int position, const Fields& fields, bool translate) {
  if (!converted_) {
    auto row = std::make_shared<platform::ArrayData>(fields.size());
    convertRow(fields, translate, *row);
    converted_ = std::move(row);
  }
  if (position < 1 || static_cast<std::size_t>(position) > converted_->size()) return Value();
  return (*converted_)[static_cast<std::size_t>(position - 1)];
}

}  // namespace vorel::sql
