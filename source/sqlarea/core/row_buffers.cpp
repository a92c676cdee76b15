#include "source/sqlarea/core/row_buffers.hpp"

#include <algorithm>
#include <variant>

namespace vorel::sqlarea {

void RowBuffers::sizeTo(std::size_t n) {
  if (aLocalBuffer.size() < n) aLocalBuffer.resize(n);
  if (aOldBuffer.size() < n) aOldBuffer.resize(n);
}

void RowBuffers::assign(Value& slot, const Value& value) {
  // Every skip copies a whole row twice: the two common kinds are read from
  // the variant in place, without the checked accessors' calls.
  const auto& v = value.variant();
  if (const auto* text = std::get_if<std::string>(&v))
    slot.setText(*text);
  else if (const auto* number = std::get_if<platform::Number>(&v))
    slot.setNumber(*number);
  else
    slot = value;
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
  const bool memo = column.fieldType() == sql::FieldType::Memo && column.sqlType != sql::sqltype::Xml;
  if (memo && (!now.isText() || !before.isText())) return true;
  return !(now == before) && static_cast<int>(i) + 1 != recnoColumn;
}

}  // namespace vorel::sqlarea
