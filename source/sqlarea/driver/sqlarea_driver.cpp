// The driver "SQLAREA": its registration, the forwarding steps, and the
// operations on flags, positions, records, relations, orders, filters and
// locks. Open, create, close and the information answers are in
// driver_area_ops.cpp.

#include "source/sqlarea/driver/sqlarea_driver.hpp"

#include <cstdlib>
#include <iostream>

#include "platform/expr/function_registry.hpp"
#include "platform/settings/settings.hpp"
#include "platform/table/work_areas.hpp"
#include "source/sql/literals.hpp"
#include "source/sql/mgmt/naming_blocks.hpp"
#include "source/sql/registry.hpp"
#include "source/sql/sql_settings.hpp"
#include "source/sqlarea/core/area_support.hpp"
#include "source/sqlarea/core/cache_walk.hpp"

namespace vorel::sqlarea {

using platform::RecordNo;
using platform::Value;

// --- registration ---------------------------------------------------------

namespace {

// The functions that the registered key and condition texts call.
void registerKeyFunctions() {
  platform::registerFunction("SR_VAL2CHAR", 1, 3, [](std::span<const Value> a) {
    std::optional<int> width, decimals;
    if (a.size() > 1 && a[1].isNumber()) width = static_cast<int>(a[1].asInt());
    if (a.size() > 2 && a[2].isNumber()) decimals = static_cast<int>(a[2].asInt());
    return Value(sql::SR_VAL2CHAR(a[0], width, decimals));
  });
  platform::registerFunction("SR_CDBVALUE", 1, 1,
                             [](std::span<const Value> a) { return Value(sql::SR_CDBVALUE(a[0])); });
}

}  // namespace

int registerSqlAreaDriver() {
  const int result = platform::registerDriver(std::make_unique<SqlAreaDriver>());
  if (result == 0) {
    sql::SR_INIT();
    // The naming blocks and the join keywords the code generator writes are
    // installed before anything can open a table or generate a statement.
    sql::SR_STARTSQL();
    registerKeyFunctions();
  } else if (result != 1) {
    std::cerr << "Internal error 9004: the driver SQLAREA could not be registered\n";
    std::abort();
  }
  return result;
}

std::unique_ptr<platform::WorkArea> SqlAreaDriver::newWorkArea() { return std::make_unique<SqlWorkAreaRecord>(*this); }

void SqlAreaDriver::exit() { sql::SR_END(); }

// --- forwarding steps -----------------------------------------------------

void SqlWorkAreaRecord::forcePendingRelation() {
  if (pendingRel_) forceRel();
}

void SqlWorkAreaRecord::runPendingGoTop() {
  if (!goTopPending_) return;
  goTopPending_ = false;
  goTop();
}

void SqlWorkAreaRecord::relationOrGoTop() {
  if (pendingRel_)
    forceRel();
  else
    runPendingGoTop();
}

void SqlWorkAreaRecord::writePending() {
  if (object_ && object_->aInfo.INFO_HOT) object_->WriteBuffer();
}

// A move leaves a new record behind also when its INSERT was refused: the
// next change of the record it reaches is an UPDATE.
void SqlWorkAreaRecord::leaveRow() {
  writePending();
  if (object_) object_->aInfo.INFO_APPENDING = false;
}

void SqlWorkAreaRecord::driverError(const std::string& fileName) {
  platform::Error e(platform::gen::DataType, 1020, kDriverName, "Data type error");
  e.severity = 2;
  e.canRetry = false;
  e.fileName = fileName;
  error(e);
  throw e;  // the engine's error operation raises; this keeps the promise if it ever returns
}

// --- flags ------------------------------------------------------------------

// The engine's BOF, EOF and FOUND are the object's (linked at open): the
// answers read them, nothing copies them.
bool SqlWorkAreaRecord::bof() {
  runPendingGoTop();
  forcePendingRelation();
  return object_->position.INFO_BOF();
}

bool SqlWorkAreaRecord::eof() {
  runPendingGoTop();
  forcePendingRelation();
  const AreaInfo& info = object_->aInfo;
  // A new record that was not written yet is a record, not the end.
  if (info.INFO_APPENDING && info.INFO_HOT) return false;
  return object_->position.INFO_EOF();
}

bool SqlWorkAreaRecord::found() {
  forcePendingRelation();
  return object_->position.INFO_FOUND();
}

bool SqlWorkAreaRecord::deleted() {
  relationOrGoTop();
  return object_->position.INFO_DELETED();
}

RecordNo SqlWorkAreaRecord::reccount() {
  forcePendingRelation();
  const AreaInfo& info = object_->aInfo;
  return info.INFO_LAST_RECNO + (info.INFO_APPENDING && info.INFO_HOT ? 1 : 0);
}

RecordNo SqlWorkAreaRecord::recno() {
  relationOrGoTop();
  return object_->position.INFO_RECNO();
}

Value SqlWorkAreaRecord::recid() {
  relationOrGoTop();
  if (!opened_) return Value(0);
  return Value(static_cast<long long>(object_->position.INFO_RECNO()));
}

// --- positioning ------------------------------------------------------------

bool SqlWorkAreaRecord::goTop() { return goToEnd(true); }

bool SqlWorkAreaRecord::goBottom() { return goToEnd(false); }

// Once the first (last) row of the order is known, a go-to of its record
// number reaches it, from the ring when it is still there.
bool SqlWorkAreaRecord::goToEnd(bool top) {
  pendingRel_ = nullptr;
  goTopPending_ = false;
  afterDeletion_ = false;
  leaveRow();
  const RecNo known = top ? object_->ring.INFO_TOP_RECNO() : object_->ring.INFO_BOTTOM_RECNO();
  if (known != 0)
    object_->sqlGoTo(Value(static_cast<long long>(known)));
  else if (top)
    object_->sqlGoTop();
  else
    object_->sqlGoBottom();
  top_ = top;
  bottom_ = !top;
  const bool ok = skipFilter(top ? 1 : -1);
  // A go-top whose every row the filter or the deleted marks hide ran onto
  // the phantom record: an empty range, at both ends.
  if (ok && eofFlag()) object_->SetBOF();
  if (!relations_.empty()) syncChildren();
  return ok;
}

bool SqlWorkAreaRecord::go(RecordNo recNo) {
  pendingRel_ = nullptr;
  goTopPending_ = false;
  afterDeletion_ = false;
  leaveRow();
  object_->sqlGoTo(Value(static_cast<long long>(recNo)));
  return true;
}

bool SqlWorkAreaRecord::goToId(const Value& id) {
  goTopPending_ = false;
  afterDeletion_ = false;
  if (id.isNumber()) return go(static_cast<RecordNo>(id.asInt()));
  if (id.isDate()) return go(id.asDate().julian);
  if (id.isText() && id.asText().size() == 1) return go(static_cast<unsigned char>(id.asText()[0]));
  leaveRow();
  object_->sqlGoTo(id);
  return true;
}

bool SqlWorkAreaRecord::skip(long long count) {
  relationOrGoTop();
  if (!goCold()) return false;
  object_->aInfo.INFO_APPENDING = false;
  top_ = bottom_ = false;
  const bool ok = platform::WorkArea::skip(count);
  afterDeletion_ = false;
  return ok;
}

// The engine's filter walk; a walk that ran off the top stands on the first
// visible row, at BOF. The stop differs from the engine's own on purpose:
// going forward the engine clears BOF where it stops, but this area's
// answers have always been the object's flags, which the stop left alone;
// going backward the engine clears EOF before its go-top, which here would
// reach the object and make the go-to of a known top record believe the area
// stood on a row (after a go-bottom on an empty result it stands at both
// ends). goTop sets both flags itself.
bool SqlWorkAreaRecord::skipFilter(long long direction) {
  if (!platform::setDeleted() && !hasFilter()) return true;
  const long long step = direction <= 0 ? -1 : 1;
  bool stopped = false;
  if (!walkToVisible(step, stopped)) return false;
  if (!stopped || step > 0) return true;
  const bool ok = goTop();
  object_->SetBOF();
  return ok;
}

// The walk through the record cache, one row per call; a step back from the
// phantom record falls back to the driver's own go-bottom and go-to, which
// write a pending change and run skipFilter.
bool SqlWorkAreaRecord::skipRaw(long long count) {
  const FallbackMoves moves{[this] { goBottom(); }, [this](RecNo recno) { goToId(Value(recno)); }};
  sqlarea::skipRaw(*object_, count, afterDeletion_, moves);
  if (count != 0 && !relations().empty()) syncChildren();
  return true;
}

// --- records ------------------------------------------------------------------

// An append that keeps the locks (the engine's append without releasing
// them) leaves the area's locks, also those its inserts took.
bool SqlWorkAreaRecord::append(bool unlockAll) {
  pendingRel_ = nullptr;
  goTopPending_ = false;
  afterDeletion_ = false;
  if (unlockAll) object_->aLocked.clear();
  writePending();
  object_->aInfo.INFO_HOT = true;
  object_->aInfo.INFO_APPENDING = true;
  object_->sqlGoTo(Value(0));
  return true;
}

bool SqlWorkAreaRecord::createFields(const Value& structure) {
  structure_ = structure;
  return platform::WorkArea::createFields(structure);
}

bool SqlWorkAreaRecord::deleteRec() {
  runPendingGoTop();
  forcePendingRelation();
  writePending();
  object_->sqlDeleteRec();
  afterDeletion_ = true;
  return true;
}

bool SqlWorkAreaRecord::flush() {
  object_->sqlFlush();
  return true;
}

// A changed row is written before the area leaves it, also when the row is
// marked deleted in a table that keeps the mark in a column: the mark and
// the other changes are written together.
bool SqlWorkAreaRecord::goCold() {
  const AreaInfo& info = object_->aInfo;
  if (info.INFO_HOT && (object_->shape.hnDeleted() > 0 || !object_->position.INFO_DELETED())) object_->WriteBuffer();
  return true;
}

bool SqlWorkAreaRecord::recall() {
  relationOrGoTop();
  object_->sqlRecall();
  return true;
}

// Room for the record-number and version-date columns too, when the area
// shows them.
bool SqlWorkAreaRecord::setFieldExtent(std::size_t count) {
  if (!platform::WorkArea::setFieldExtent(count)) return false;
  const std::size_t entries = count + (sql::SR_GETHIDERECNO() ? 0 : 1) + (sql::SR_GETHIDEHISTORIC() ? 0 : 1);
  fieldMap_.assign(entries, 0);
  selected_.assign(entries, false);
  return true;
}

bool SqlWorkAreaRecord::newArea() {
  if (!platform::WorkArea::newArea()) return false;
  fieldMap_.clear();
  selected_.clear();
  return true;
}

bool SqlWorkAreaRecord::pack() {
  object_->sqlPack();
  return goTop();
}

bool SqlWorkAreaRecord::zap() {
  object_->sqlZap();
  goTopPending_ = false;
  afterDeletion_ = false;
  return true;
}

// --- relations ------------------------------------------------------------------

bool SqlWorkAreaRecord::childEnd(platform::RelationInfo& rel) {
  if (pendingRel_ == &rel) forceRel();
  return platform::WorkArea::childEnd(rel);
}

bool SqlWorkAreaRecord::childStart(platform::RelationInfo& rel) {
  runPendingGoTop();
  childSync(rel);
  return platform::WorkArea::childStart(rel);
}

bool SqlWorkAreaRecord::childSync(platform::RelationInfo& rel) { return platform::WorkArea::childSync(rel); }

bool SqlWorkAreaRecord::forceRel() {
  if (!pendingRel_) return true;
  platform::RelationInfo* rel = pendingRel_;
  pendingRel_ = nullptr;
  const bool ok = relEval(*rel);
  goTopPending_ = false;
  afterDeletion_ = false;
  return ok;
}

// --- filters, scopes, locks ------------------------------------------------

// The order operations are in driver_orders.cpp, seek and scopes in
// driver_seek.cpp.

bool SqlWorkAreaRecord::clearFilter() {
  if (sqlFilterActive_) {
    object_->sqlClearFilter();
    sqlFilterActive_ = false;
  }
  return platform::WorkArea::clearFilter();
}

std::string SqlWorkAreaRecord::filterText() {
  if (sqlFilterActive_) return object_->sqlFilterText();
  return platform::WorkArea::filterText();
}

// A filter the database takes runs there; any other is the engine's, on
// the client, and the engine holds no filter of its own beside a SQL one.
bool SqlWorkAreaRecord::setFilter(const platform::FilterInfo& filter) {
  if (pendingRel_ && !forceRel()) return false;
  platform::WorkArea::clearFilter();
  if (object_->sqlSetFilter(filter.text) == 0) {
    sqlFilterActive_ = true;
    return true;
  }
  return platform::WorkArea::setFilter(filter);
}

// A new record not written yet, the phantom record and an area opened
// without the shared flag have nothing another session could take: the lock
// passes unsent. NIL names the current record, as in the DBF driver.
bool SqlWorkAreaRecord::lock(platform::LockInfo& lock) {
  runPendingGoTop();
  const AreaInfo& info = object_->aInfo;
  if (info.INFO_APPENDING || object_->position.INFO_EOF() || !shared_) {
    lock.result = true;
    return true;
  }
  const Value current(static_cast<long long>(object_->position.INFO_RECNO()));
  lock.result = false;
  switch (lock.method) {
    case platform::LockMethod::Exclusive:
      lock.result = object_->sqlLock(1, current);
      break;
    case platform::LockMethod::Multiple:
      lock.result = object_->sqlLock(2, lock.recId.isNil() ? current : lock.recId);
      break;
    case platform::LockMethod::File:
      lock.result = object_->sqlLock(3, Value());
      break;
  }
  return true;
}

bool SqlWorkAreaRecord::unlock(const Value& recId) {
  runPendingGoTop();
  object_->sqlUnLock(recId);
  return true;
}

}  // namespace vorel::sqlarea
