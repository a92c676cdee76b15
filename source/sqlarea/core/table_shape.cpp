// Reading the reserved columns of a row through the table's shape.

#include "source/sqlarea/core/table_shape.hpp"

namespace vorel::sqlarea {

RecNo TableShape::recnoOf(const Row& row) const {
  if (hnRecno < 1 || static_cast<std::size_t>(hnRecno) > row.size()) return 0;
  return static_cast<RecNo>(row[static_cast<std::size_t>(hnRecno - 1)].numberOr(0));
}

bool TableShape::deletedIn(const Row& row) const {
  return hnDeleted > 0 && static_cast<std::size_t>(hnDeleted) <= row.size() &&
         markedDeleted(row[static_cast<std::size_t>(hnDeleted - 1)]);
}

bool markedDeleted(const Value& flag) {
  if (!flag.isText() || flag.asText().empty()) return false;
  return flag.asText()[0] == 'T' || flag.asText()[0] == '*';
}

}  // namespace vorel::sqlarea
