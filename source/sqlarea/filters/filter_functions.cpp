// The filter functions of the current area (see the header).

#include "source/sqlarea/filters/filter_functions.hpp"

#include "source/sqlarea/core/area_support.hpp"
#include "source/sqlarea/core/sr_workarea.hpp"
#include "source/sqlarea/filters/sql_condition_check.hpp"

namespace vorel::sqlarea {

using platform::Value;

Value SR_SETFILTER(const Value& condition) {
  SR_WORKAREA* a = currentSqlArea();
  if (!a) return {};
  Value previous(a->cFilter);
  if (!condition.isText()) return previous;
  const std::string& text = condition.asText();
  // Runs before cFilter is touched, so a raise leaves the old filter in force; the empty text
  // passes and goes on to the clearing branch.
  requireSingleCondition(text);
  if (text.empty()) {
    a->cFilter.clear();
  } else {
    a->cFilter = text;
    a->Refresh();
  }
  return previous;
}

void SR_ADDTOFILTER(const Value& recno) {
  SR_WORKAREA* a = currentSqlArea();
  if (!a || a->cFilter.empty() || !recno.isNumber()) return;
  // Appended without a duplicate check, so a record added twice is held twice until SR_CLEARFILTER
  // empties the list.
  a->aRecnoFilter.push_back(static_cast<RecNo>(recno.asInt()));
  a->Refresh();
}

void SR_CLEARFILTER() {
  SR_WORKAREA* a = currentSqlArea();
  if (!a || a->cFilter.empty()) return;
  a->aRecnoFilter.clear();
  a->Refresh();
}

bool SR_FILTERSTATUS(const Value& apply) {
  SR_WORKAREA* a = currentSqlArea();
  if (!a) return false;
  // The flag is the inverse of the argument: passing true stores false, and false is returned. No
  // Refresh is called here, unlike in the functions above.
  if (apply.isLogical()) a->lDisableFlts = !apply.asLogical();
  return a->lDisableFlts;
}

}  // namespace vorel::sqlarea
