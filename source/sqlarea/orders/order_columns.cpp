// The key and condition columns of orders that the database cannot build
// from the table's own columns: the checks before a creation, the column's
// addition and removal, and the walk that fills them.

#include "source/sqlarea/orders/order_columns.hpp"

#include <algorithm>
#include <optional>

#include "platform/error/error.hpp"
#include "platform/expr/expr.hpp"
#include "platform/settings/settings.hpp"
#include "platform/table/work_area.hpp"
#include "platform/table/work_areas.hpp"
#include "platform/value/number_text.hpp"
#include "platform/value/text.hpp"
#include "source/sql/literals.hpp"
#include "source/sql/system_ids.hpp"
#include "source/sqlarea/core/cache_walk.hpp"
#include "source/sqlarea/core/sr_workarea.hpp"
#include "source/sqlarea/ddl/structure_changes.hpp"
#include "source/sqlarea/orders/order_list.hpp"

namespace vorel::sqlarea {

namespace {

constexpr std::size_t kTextWidth = 254;  // IDXKEY_, IDXFOR_ and the widest key column
constexpr int kHighestNumber = 999;

[[noreturn]] void refuse(SR_WORKAREA& wa, const std::string& what, const std::string& text,
                         const std::string& why = {}) {
  wa.RuntimeErr("ORDCREATE", what + text + " Table : " + wa.cFileName + (why.empty() ? "" : " : " + why));
}

Value compiled(SR_WORKAREA& wa, const std::string& block, const char* what, const std::string& text) {
  try {
    return platform::compileBlock(block);
  } catch (const platform::Error& e) {  // raised again as the order's refusal, naming table and text
    refuse(wa, what, text, e.description);
  }
}

Value evaluated(SR_WORKAREA& wa, const Value& block, const char* what, const std::string& text) {
  try {
    return block.call();
  } catch (const platform::Error& e) {  // raised again as the order's refusal, naming table and text
    refuse(wa, what, text, e.description);
  }
}

// The area in natural order with every row in reach: deleted rows shown,
// SQL filters and the historic restriction set aside, the engine's area of
// the table selected so that the blocks read its fields. The settings come
// back at the end, and the order when it is still in the list.
class EveryRowInNaturalOrder {
 public:
  explicit EveryRowInNaturalOrder(SR_WORKAREA& wa)
      : wa_(wa),
        order_(wa.aInfo.INFO_ORDER),
        deleted_(platform::setSetting(platform::Set::Deleted, Value(false))),
        filtersOff_(std::exchange(wa.lDisableFlts, true)) {
    if (wa.nThisArea > 0) {
      selection_.emplace(wa.nThisArea);
      // A pending go-top of the engine's area would run at the first field
      // read of the walk and move it back: it runs now.
      if (platform::WorkArea* engine = platform::areaAt(wa.nThisArea)) (void)engine->recno();
    }
    wa.sqlOrderListFocus(Value(0));
    wa.sqlGoTop();
  }
  ~EveryRowInNaturalOrder() {
    wa_.lDisableFlts = filtersOff_;
    platform::setSetting(platform::Set::Deleted, deleted_);
    // A number within the list is made current without any check that fails.
    if (order_ > 0 && static_cast<std::size_t>(order_) <= wa_.aIndex.size()) wa_.sqlOrderListFocus(Value(order_));
  }
  EveryRowInNaturalOrder(const EveryRowInNaturalOrder&) = delete;
  EveryRowInNaturalOrder& operator=(const EveryRowInNaturalOrder&) = delete;

 private:
  SR_WORKAREA& wa_;
  int order_;
  Value deleted_;
  bool filtersOff_;
  std::optional<platform::AreaSelection> selection_;
};

}  // namespace

std::string syntheticKeyBlockText(const std::string& key) {
  return "{|| SR_Val2Char(" + platform::trim(key) + ") + str(Recno(),15) }";
}

std::string conditionBlockText(const std::string& forText) {
  return "{|| if(" + platform::trim(forText) + ",'T','F') }";
}

OrderColumnsPlan planOrderColumns(SR_WORKAREA& wa, const std::string& key, const std::string& forText) {
  OrderColumnsPlan plan;
  plan.key = platform::trim(key);
  plan.forText = platform::trim(forText);
  if (plan.key.empty() && plan.forText.empty()) return plan;
  if (!plan.key.empty()) {
    if (plan.key.size() > kTextWidth) refuse(wa, "Index key too long for the index registry: ", plan.key);
    plan.keyBlock = compiled(wa, syntheticKeyBlockText(plan.key), "Index key does not compile: ", plan.key);
  }
  if (!plan.forText.empty()) {
    if (4 + plan.forText.size() > kTextWidth)
      refuse(wa, "Index condition too long for the index registry: ", plan.forText);
    plan.forBlock = compiled(wa, conditionBlockText(plan.forText), "Index condition does not compile: ", plan.forText);
  }
  EveryRowInNaturalOrder firstRow(wa);
  if (!plan.key.empty()) {
    const Value value = evaluated(wa, plan.keyBlock, "Index key cannot be evaluated: ", plan.key);
    plan.keyWidth = static_cast<int>(value.textOr("").size());
    if (static_cast<std::size_t>(plan.keyWidth) > kTextWidth)
      refuse(wa, "Index key longer than " + std::to_string(kTextWidth - 15) + " characters: ", plan.key);
  }
  if (!plan.forText.empty()) (void)evaluated(wa, plan.forBlock, "Index condition cannot be evaluated: ", plan.forText);
  return plan;
}

int freeColumnNumber(const std::vector<int>& taken) {
  for (int n = 1; n <= kHighestNumber; ++n)
    if (std::find(taken.begin(), taken.end(), n) == taken.end()) return n;
  return 0;
}

std::vector<int> columnNumbersInUse(const SR_WORKAREA& wa, const std::string& prefix) {
  std::vector<int> out;
  for (const std::string& name : wa.shape.aNames()) {
    const std::string upper = platform::upper(platform::alltrim(name));
    if (upper.size() == prefix.size() + 3 && upper.starts_with(prefix))
      out.push_back(static_cast<int>(std::strtol(upper.c_str() + prefix.size(), nullptr, 10)));
  }
  return out;
}

std::string threeDigits(int n) {
  std::string s = std::to_string(n);
  return s.size() >= 3 ? s : std::string(3 - s.size(), '0') + s;
}

bool addOrderColumn(SR_WORKAREA& wa, const std::string& name, int width) {
  const bool added =
      wa.AlterColumns(Value::array({Value::array({Value(name), Value("C"), Value(width), Value(0)})}), false, false);
  // The area took the column in also when the database refused it.
  if (!added) dropOrderColumn(wa, name);
  wa.Refresh();
  return added;
}

void dropOrderColumn(SR_WORKAREA& wa, const std::string& name) {
  const int at = wa.shape.columnIndexOf(name);
  if (at < 0) return;
  // The drop ignores its errors: a column the database no longer has is
  // gone from the area all the same.
  wa.DropColumn(name, false, false);
  const auto i = static_cast<std::size_t>(at);
  auto drop = [i](auto& v) {
    if (i < v.size()) v.erase(v.begin() + static_cast<std::ptrdiff_t>(i));
  };
  TableShape& shape = wa.shape;
  if (i < shape.aFields().size()) shape.removeColumn(i);
  drop(wa.aLocalBuffer);
  drop(wa.aOldBuffer);
  drop(wa.aSelectList);
  for (std::size_t k = i; k < shape.aFields().size(); ++k) shape.setSelectPosition(k, static_cast<int>(k) + 1);
  wa.nFields = static_cast<int>(shape.aFields().size());
  wa.aInfo.INFO_FIELD_COUNT = wa.nFields;
  // The orders in the list name their columns by position.
  for (OrderEntry& e : wa.aIndex) {
    for (KeyColumn& k : e.keyColumns) k.position = namePosition(wa, k.name);
    if (e.syntheticColumn > 0) {
      e.syntheticColumn = e.keyColumns.empty() ? 0 : e.keyColumns.front().position;
      e.keySource = Value(static_cast<long long>(e.syntheticColumn));
    }
  }
  // The kept rows have the old column layout; the INSERT text names the old columns.
  wa.ring.invalidate();
  wa.cIns.clear();
  keepShapeInCache(wa);
}

void fillOrderColumns(SR_WORKAREA& wa, const OrderColumnsPlan& plan, const std::string& keyColumn,
                      const std::string& forColumn) {
  const int sys = wa.systemId();
  const sql::Dialect& server = wa.dialect();
  const std::string where = " WHERE " + wa.quotedRecnoName() + " = ";
  const std::string setKey = wa.cUpd + sql::SR_DBQUALIFY(keyColumn, sys) + " = ";
  const std::string setFor = wa.cUpd + sql::SR_DBQUALIFY(forColumn, sys) + " = ";
  const std::size_t width = static_cast<std::size_t>(plan.keyWidth);
  {
    EveryRowInNaturalOrder every(wa);
    while (!wa.position.INFO_EOF()) {
      const std::string row = where + platform::str(static_cast<double>(wa.position.INFO_RECNO()), 10);
      if (!keyColumn.empty()) {
        const std::string key = evaluated(wa, plan.keyBlock, "Index key cannot be evaluated: ", plan.key).textOr("");
        if (key.size() > width)
          refuse(wa,
                 "Index key longer than its column (" + std::to_string(width) + ") in record " +
                     std::to_string(wa.position.INFO_RECNO()) + ": ",
                 plan.key);
        wa.oSql->Exec(setKey + server.escapedTextLiteral(key) + row, true);
      }
      if (!forColumn.empty()) {
        const std::string flag =
            evaluated(wa, plan.forBlock, "Index condition cannot be evaluated: ", plan.forText).textOr("F");
        wa.oSql->Exec(setFor + server.escapedTextLiteral(flag) + row, true);
      }
      skipRaw(wa, 1, false);
    }
  }
  wa.oSql->Commit();
}

}  // namespace vorel::sqlarea
