// The driver's field read: the engine's field numbers mapped to the columns
// of the area's current row.

#include "source/sqlarea/area_support.hpp"
#include "source/sqlarea/sqlarea_driver.hpp"

namespace vorel::sqlarea {

// The current row's value; a column left out of the last row read is read on
// its own. The lazy read, the multi-language texts and the code-page
// translation of the full field read are still to come.
platform::Value SqlWorkAreaRecord::getValue(std::size_t field) {
  relationOrGoTop();
  if (field == 0 || field > fieldMap_.size() || fieldMap_[field - 1] == 0) platform::raiseBoundError("getValue");
  const int column = fieldMap_[field - 1];
  if (!selected_[field - 1]) {
    selected_[field - 1] = true;
    object_->aSelectList[static_cast<std::size_t>(column - 1)] = 1;
  }
  Value& v = object_->aLocalBuffer[static_cast<std::size_t>(column - 1)];
  if (v.isNil()) return object_->sqlGetValue(column);
  if (v.isArray()) return Value(std::make_shared<platform::ArrayData>(*v.asArray()));
  return v;
}

}  // namespace vorel::sqlarea
