// Historic (date-versioned) tables: a change of a row is a new version row
// dated for the day it takes effect, and the reads pick the version valid on
// the active date. Also the next-record function of the compatibility
// layout, which numbers its rows itself.

#include "source/sql/answer_shape.hpp"
#include "source/sql/literals.hpp"
#include "source/sql/sql_settings.hpp"
#include "source/sql/statement.hpp"
#include "source/sqlarea/core/module_settings.hpp"
#include "source/sqlarea/core/sr_workarea.hpp"

namespace vorel::sqlarea {

namespace {

// An active-date setting that holds no date gives an empty Date.
platform::Date activeDate() {
  const Value d = sql::SR_GETACTIVEDT();
  return d.isDate() ? d.asDate() : platform::Date{};
}

}  // namespace

// WriteBuffer asks this before it builds its statement; the answer true means INSERT. The row's
// number and version date may be changed here, so the caller must use the buffer as it stands
// afterwards.
bool SR_WORKAREA::historicWriteIsInsert(bool lInsert, Row& aBuffer) {
  const int dtPos = shape.nPosDtHist();
  if (dtPos <= 0 || static_cast<std::size_t>(dtPos) > aBuffer.size()) return lInsert;
  Value& version = aBuffer[static_cast<std::size_t>(dtPos - 1)];
  const std::size_t recnoAt = static_cast<std::size_t>(shape.hnRecno() - 1);
  const bool numbered = shape.hnRecno() > 0 && recnoAt < aBuffer.size() && !aBuffer[recnoAt].isEmpty();
  const int sys = systemId();
  if (!version.isEmpty() && numbered && shape.nPosColPK() > 0 &&
      static_cast<std::size_t>(shape.nPosColPK()) <= aBuffer.size()) {
    // With usedtHistAuto the row's own version date is looked up, otherwise the active date.
    const Value date = usedtHistAuto() ? version : Value(activeDate());
    const std::string command = "SELECT " + quotedRecnoName() + " FROM " + cQualifiedTableName + " WHERE " + cColPK +
                                " = " +
                                sql::SR_CDBVALUE(aBuffer[static_cast<std::size_t>(shape.nPosColPK() - 1)], sys) +
                                " AND DT__HIST = " + sql::SR_CDBVALUE(date, sys);
    Value rows = Value::array();
    oSql->Exec(command, false, true, &rows);
    if (const sql::answer::Part version = sql::answer::firstValue(rows)) {
      // That day's version exists: it is the row written.
      const Value found = *version;
      if (found.isNumber()) {
        position.renumber(static_cast<RecNo>(found.asNumber()));
        aBuffer[recnoAt] = found;
      }
      // Even a write that came in as an insert becomes an update here, so a key keeps one row per
      // date.
      return false;
    }
  }
  if (version.isEmpty()) version = Value(activeDate());
  if (!lInsert && lVers) {
    // A zero number makes insertStatement ask GetNextRecordNumber for a fresh one. With sequences
    // it leaves the column out, so nothing needs resetting.
    if (!(oSql->opts.lUseSequences && lUseSequences) && shape.hnRecno() > 0 && recnoAt < aBuffer.size()) {
      aBuffer[recnoAt] = Value(0);
      position.renumber(0);
    }
    // dNextDt dates one write only: writeDone empties it.
    version = Value(dNextDt.empty() ? activeDate() : dNextDt);
    return true;
  }
  return lInsert;
}

// Builds a WHERE condition on the alias. With versions of 1 and 10 March and CurrDate 5 March,
// type 0 picks 1 March, type 3 the earliest (1 March), other types the latest (10 March).
std::string SR_WORKAREA::HistExpression(std::optional<int> n, std::optional<std::string> cAlias) {
  if (!lHistoric || !lHistEnable) return {};
  const int type = n.value_or(0);
  const std::string alias = cAlias.value_or("A");
  // Each call uses two numbers and names its subquery by the first: from nCnt 1 it takes W002 and
  // leaves 3. At 997 the count restarts, so names keep three digits.
  auto next = [] {
    if (nCnt >= 997) nCnt = 1;
    return ++nCnt;
  };
  const int first = next();
  next();
  char w[16];  // room for any int, though the counter stays below 1000
  std::snprintf(w, sizeof w, "W%03d", first);
  // Under usedtHistAuto a CurrDate already set stays; otherwise every call refreshes it.
  if (!usedtHistAuto() || CurrDate.empty()) CurrDate = activeDate();
  std::string text = "(" + alias + ".DT__HIST = (SELECT" + (type == 3 ? " MIN(" : " MAX(") + w + ".DT__HIST) FROM " +
                     cQualifiedTableName + " " + w + " WHERE " + alias + "." + cColPK + "=" + w + "." + cColPK;
  if (type == 0) text += std::string(" AND ") + w + ".DT__HIST <= " + sql::SR_CDBVALUE(Value(CurrDate), systemId());
  return text + "))";
}

namespace {
// HistExpression's answer changes with lHistEnable, so both switches drop the stored templates.
void forgetKeysetTemplates(std::vector<OrderEntry>& orders) {
  for (OrderEntry& e : orders) {
    e.forwardTemplate.clear();
    e.backwardTemplate.clear();
  }
}
}  // namespace

void SR_WORKAREA::DisableHistoric() {
  lHistEnable = false;
  forgetKeysetTemplates(aIndex);
}

void SR_WORKAREA::EnableHistoric() {
  lHistEnable = true;
  forgetKeysetTemplates(aIndex);
}

// An empty table gives 1, a highest number of 41 gives 42; no connection or no answer gives 0.
RecNo SR_TCNEXTRECORD(SR_WORKAREA& o) {
  if (!o.oSql) return 0;
  Value rows = Value::array();
  o.oSql->Exec(
      "SELECT coalesce(max(R_E_C_N_O_),0) + 1 AS R_E_C_N_O_ FROM " + sql::SR_DBQUALIFY(o.cFileName, o.systemId()),
      false, true, &rows);
  const sql::answer::Part next = sql::answer::firstValue(rows);
  return next ? static_cast<RecNo>(next->numberOr(0)) : 0;
}

// The first argument must be the area itself, as GetNextRecordNumber passes it; anything else
// yields 0.
Value tcNextRecordBlock() {
  return Value::block([](std::span<const Value> args) -> Value {
    if (args.empty() || !args[0].isObject()) return Value(0);
    auto* area = dynamic_cast<SR_WORKAREA*>(args[0].asObject().get());
    return area ? Value(static_cast<long long>(SR_TCNEXTRECORD(*area))) : Value(0);
  });
}

}  // namespace vorel::sqlarea
