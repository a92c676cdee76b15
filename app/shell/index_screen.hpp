#pragma once
// The list of a table's indexes that the connected-tables browser and the
// index tools show: a frame from row 8, the count at its foot and a list
// picker over the rows, Escape to leave and "A" to act on the current row.

#include <functional>
#include <string>

#include "platform/value/value.hpp"

namespace vorel::app {

using platform::Value;

// Dates are shown without the century while a list is up.
class CenturyOff {
 public:
  CenturyOff();
  ~CenturyOff();
  CenturyOff(const CenturyOff&) = delete;
  CenturyOff& operator=(const CenturyOff&) = delete;

 private:
  Value before_;
};

// The row format of a list of registered indexes: index name, physical
// name, key.
extern const char* const kRegisteredIndexRow;

// Shows `rows` (the picker's WARRAY) with `rowFormat` until Escape. "A"
// calls `onDelete` with the current position (1-based) and the rows, which
// it may replace; any other key shows the list again. The screen under the
// list comes back at the end.
void indexListScreen(Value rows, const std::string& rowFormat,
                     const std::function<void(int current, Value& rows)>& onDelete);

}  // namespace vorel::app
