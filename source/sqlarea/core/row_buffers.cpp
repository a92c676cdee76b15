#include "source/sqlarea/core/row_buffers.hpp"

#include <algorithm>

namespace vorel::sqlarea {

void RowBuffers::sizeTo(std::size_t n) {
  if (aLocalBuffer.size() < n) aLocalBuffer.resize(n);
  if (aOldBuffer.size() < n) aOldBuffer.resize(n);
}

void RowBuffers::assign(Value& slot, const Value& value) {
  switch (value.type()) {
    case platform::ValueType::Text:
      slot.setText(value.asText());
      break;
    case platform::ValueType::Number:
      slot.setNumber(value.asNumberFull());
      break;
    default:
      slot = value;
  }
}

void RowBuffers::copyInto(Row& to, const Row& from, std::size_t n) {
  n = std::min(n, from.size());
  if (to.size() < n) to.resize(n);
  for (std::size_t i = 0; i < n; ++i) assign(to[i], from[i]);
}

void RowBuffers::load(const Row& row, std::size_t n) {
  n = std::min(n, row.size());
  sizeTo(n);
  for (std::size_t i = 0; i < n; ++i) {
    assign(aLocalBuffer[i], row[i]);
    assign(aOldBuffer[i], row[i]);
  }
}

bool RowBuffers::updateWrites(std::size_t i, const sql::ColumnDescription& column, int recnoColumn) const {
  if (i >= aLocalBuffer.size() || aLocalBuffer[i].isNil()) return false;
  if (column.multiLang) return true;
  if (i >= aOldBuffer.size() || aOldBuffer[i].isNil()) return true;
  const Value& now = aLocalBuffer[i];
  const Value& before = aOldBuffer[i];
  // An XML column holds its array as it is, not as memo text.
  const bool memo = column.type == "M" && column.sqlType != sql::sqltype::Xml;
  if (memo && (!now.isText() || !before.isText())) return true;
  return !(now == before) && static_cast<int>(i) + 1 != recnoColumn;
}

}  // namespace vorel::sqlarea
