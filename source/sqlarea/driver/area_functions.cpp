// The driver's small functions for callers of the layer (see the header).

#include "source/sqlarea/driver/area_functions.hpp"

#include <cmath>
#include <optional>

#include "platform/compiler/false_positives.hpp"
#include "platform/table/db_functions.hpp"
#include "platform/table/work_areas.hpp"
#include "platform/value/compare.hpp"
#include "source/sql/literals.hpp"
#include "source/sql/logs.hpp"
#include "source/sql/sql_settings.hpp"
#include "source/sqlarea/ddl/structure_changes.hpp"
#include "source/sqlarea/driver/sqlarea_driver.hpp"

namespace vorel::sqlarea {

using platform::Value;

namespace {

// The numeric view of a record identifier, when it has one.
std::optional<double> numericView(const Value& v) {
  if (v.isNumber()) return v.asNumber();
  // A date counts as its julian day number, so it equals a plain number holding the same day.
  if (v.isDate()) return static_cast<double>(v.asDate().julian);
  // The cast through unsigned char keeps codes above 127 positive where char is signed; "A" gives
  // 65. An empty or longer text has no numeric view, so it equals no number or date.
  if (v.isText() && v.asText().size() == 1) return static_cast<double>(static_cast<unsigned char>(v.asText()[0]));
  return std::nullopt;
}

// The bound stays just under 2^63, about 9.223e18, so the casts to long long in valuesEqual cannot
// overflow. NaN and the infinities fail isfinite first.
bool integral(double d) { return std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9.2e18; }

}  // namespace

bool valuesEqual(const Value& a, const Value& b) {
  if (a.isNil() || b.isNil()) return false;
  // Two texts are settled here even when both have one character, so the text comparison decides
  // and not their character codes.
  if (a.isText() && b.isText()) return platform::textEquals(a.asText(), b.asText());
  const auto x = numericView(a);
  const auto y = numericView(b);
  if (!x || !y) return false;
  if (integral(*x) && integral(*y)) return static_cast<long long>(*x) == static_cast<long long>(*y);
  // Fractions and numbers beyond the integral range are compared exactly, without a tolerance.
  return *x == *y;
}

void SR_SETCURRENTFOUND(const Value& found) {
  // The area is required before the argument is looked at, so a missing area raises even when the
  // value is not a logical.
  platform::WorkArea& area = platform::requireArea("SR_SETCURRENTFOUND");
  if (!found.isLogical()) return;
  if (auto* sql = dynamic_cast<SqlWorkAreaRecord*>(&area)) sql->setFound(found.asLogical());
}

namespace {

// The object behind the current area when a SQL driver drives it, asked of
// the area as every caller of the layer asks it (table information 1001).
std::shared_ptr<SR_WORKAREA> sqlObject(bool needsAlias = false) {
  if (platform::currentAreaNumber() <= 0) return nullptr;
  platform::WorkArea* area = platform::currentArea();
  if (!area) return nullptr;
  const std::string driver = area->sysName();
  if (driver != kDriverName && driver != "SQLAREAX") return nullptr;
  if (needsAlias && area->alias().empty()) return nullptr;
  Value holder;
  area->info(1001, holder);
  // The caller shares ownership of the object, so it stays alive through the call even if the area
  // lets go of it meanwhile.
  return holder.isObject() ? std::dynamic_pointer_cast<SR_WORKAREA>(holder.asObject()) : nullptr;
}

}  // namespace

void SR_GOPHANTOM() {
  if (auto o = sqlObject()) o->sqlGoPhantom();
}

std::string SR_WORKAREAFILENAME() {
  const auto o = sqlObject(true);
  return o ? o->cFileName : std::string();
}

Value SR_DBSTRUCT() {
  Value out = Value::array();
  if (const auto o = sqlObject(true))
    for (const sql::ColumnDescription& c : o->shape.aFields()) out.push(columnRow(c));
  return out;
}

Value SR_SETCURRDATE(const Value& date) {
  const auto o = sqlObject();
  if (!o) return date;
  if (!date.isDate()) return sql::SR_GETACTIVEDT();
  o->SetCurrDate(date.asDate());
  return date;
}

Value SR_QUICKAPPEND(const Value& flag) {
  const auto o = sqlObject();
  if (!o) return flag;
  return Value(flag.isLogical() ? o->SetQuickAppend(flag.asLogical()) : o->lQuickAppend);
}

Value SR_SETCOLPK(const Value& column) {
  const auto o = sqlObject();
  if (!o) return column;
  if (!column.isText()) return Value(o->cColPK);
  o->SetColPK(column.asText());
  return column;
}

bool SR_ISWAHIST() {
  const auto o = sqlObject();
  return o && o->lHistoric;
}

Value SR_SETREVERSEINDEX(const Value& order, const Value& flag) {
  const auto o = sqlObject();
  if (!o || !order.isNumber()) return Value();
  const long long n = order.asInt();
  // The range is checked on the signed number, before the cast: 0 or a negative order would
  // otherwise become a huge index. Order 1 is aIndex[0].
  if (n < 1 || static_cast<std::size_t>(n) > o->aIndex.size()) return Value();
  OrderEntry& e = o->aIndex[static_cast<std::size_t>(n - 1)];
  // Read before the assignment below, because the answer is the flag as it was.
  const bool was = e.descending;
  if (flag.isLogical()) e.descending = flag.asLogical();
  return Value(was);
}

void SR_SETNEXTDT(const Value& date) {
  if (const auto o = sqlObject(); o && date.isDate()) o->SetNextDt(date.asDate());
}

void SR_DISABLEHISTORIC() {
  if (const auto o = sqlObject()) {
    // The mode changes before the refresh, so that what is read afterwards follows the new mode.
    o->DisableHistoric();
    o->Refresh();
  }
}

void SR_ENABLEHISTORIC() {
  if (const auto o = sqlObject()) {
    o->EnableHistoric();
    o->Refresh();
  }
}

void SR_SETNEXTSVVERS(const Value& flag) {
  if (const auto o = sqlObject(); o && flag.isLogical()) o->lVers = flag.asLogical();
}

void SR_ORDCONDSET(const Value& condition, const Value& expressionText) {
  // An argument that is not a text is handed on as an empty text.
  if (const auto o = sqlObject()) o->OrdSetForClause(condition.textOr(""), expressionText.textOr(""), Value());
}

std::string SR_LASTSQLERROR() {
  const auto o = sqlObject();
  return o && o->oSql ? o->oSql->cSQLError : std::string();
}

void SR_RESETSTATISTICS() {
  if (const auto o = sqlObject()) o->ResetStatistics();
}

int SR_GETNCONNECTION() {
  const auto o = sqlObject();
  return o && o->oSql ? o->oSql->nID : 0;
}

bool SR_HASFILTERS() {
  const auto o = sqlObject();
  return o && o->HasFilters();
}

void SR_DBREFRESH() {
  const auto o = sqlObject();
  if (!o) return;
  o->Refresh();
  // Forced: a go-to the current record number keeps the row it holds, and
  // the row is what the caller wants read again.
  if (!o->position.INFO_EOF())
    o->sqlGoTo(Value(static_cast<long long>(o->position.INFO_RECNO())), true);
  else
    o->sqlGoPhantom();
}

long long DBCOUNT() {
  const auto o = sqlObject();
  return o ? static_cast<long long>(o->sqlKeyCount()) : 0;
}

// This accepts one driver name more than sqlObject does, so true here does not promise that the
// functions above find an object.
bool ISSQLWORKAREA() {
  // The stars make the search match whole names: "AREA" becomes "*AREA*" and is not found, and an
  // empty name becomes "**", which is not in the list either.
  VOREL_GCC12_STRING_COPY_RESTRICT_OFF
  return std::string("*SQLAREA*ODBCAREA*SQLAREAX*").find("*" + sql::SR_GETRDDNAME() + "*") != std::string::npos;
  VOREL_GCC12_WARNING_ON
}

void SR_SETJOIN(const Value&, const Value&, const Value&, const Value&) {
  // The declaration is [[noreturn]], so this call must raise and never come back.
  sql::SR_RUNTIMEERR("SQLAREA", "SR_SetJoin() is no longer supported");
}

}  // namespace vorel::sqlarea
