/*
 * Turns each table command into a call on the WorkArea in the current slot, often by way of a
 * request record that also carries the answer back. Commands such as dbSkip() go through need(),
 * which raises when no table is open, while queries such as Eof() test currentArea() themselves
 * and answer an empty value. Opening builds an area off to the side and installs it under its
 * number only once the driver has succeeded. The one state kept here is gNetErr, which opens and
 * appends reset and set.
 */
#include "platform/table/db_functions.hpp"

#include "platform/settings/settings.hpp"
#include "platform/table/driver.hpp"
#include "platform/table/table_error.hpp"
#include "platform/table/work_areas.hpp"

namespace vorel::platform {

namespace {

bool gNetErr = false;  // NetErr(): outcome of the last open

WorkArea& need(const char* op) { return requireArea(op); }

OrderInfo orderRequest(const Value& order, std::string_view bag = {}) {
  OrderInfo oi;
  oi.order = order;
  if (!bag.empty()) oi.bagName = Value(std::string(bag));
  return oi;
}

// Field positions count from 1, so 0 from fieldPos means the name is unknown and raises here.
// Callers can pass the result straight to getValue or putValue.
std::size_t fieldByName(WorkArea& wa, std::string_view name, const char* op) {
  std::size_t n = wa.fieldPos(name);
  if (!n)
    raiseTableError(gen::NoVar, tableErr::SubArgument, "DBCMD", "Variable does not exist: " + std::string(name), op);
  return n;
}

}  // namespace

// --- areas ---

bool dbUseArea(bool newArea, std::string_view driver, std::string_view fileName, std::string_view alias, bool shared,
               bool readOnly, std::string_view codePage, int connection) {
  gNetErr = false;
  // Closing the current table before the alias test below lets a table be reopened in place under
  // its own alias. It also means the old table is already gone when an unknown driver or a taken
  // alias raises.
  if (newArea)
    selectArea(0);
  else if (currentArea())
    closeArea(currentAreaNumber());
  const int number = currentAreaNumber();
  Driver& drv = findDriver(driver);
  OpenInfo info;
  info.area = number;
  info.fileName = std::string(fileName);
  info.alias = alias.empty() ? aliasFromFileName(fileName) : std::string(alias);
  info.shared = shared;
  info.readOnly = readOnly;
  info.codePage = std::string(codePage);
  info.connection = connection;
  if (areaOfAlias(info.alias))
    raiseTableError(gen::Open, tableErr::SubAlias, "DBCMD", "Alias already in use: " + info.alias, "DBUSEAREA");
  std::unique_ptr<WorkArea> wa = drv.newWorkArea();
  wa->newArea();
  wa->setAreaNumber(number);
  if (!wa->open(info)) {
    // A failed open does not raise here. The area's own flag tells NetErr() whether the network
    // was the cause, and since nothing was installed the slot stays empty.
    gNetErr = wa->netError();
    wa->close();
    return false;
  }
  installArea(number, std::move(wa));
  return true;
}

void dbCreate(std::string_view fileName, const Value& structure, std::string_view driver, bool keepOpen,
              std::string_view alias, std::string_view codePage, int connection, bool newArea) {
  Driver& drv = findDriver(driver);
  // Only a table that stays open needs a slot. Without keepOpen the current area is left alone,
  // newArea has no effect, and the table is made as area 0 and closed.
  if (keepOpen) {
    if (newArea)
      selectArea(0);
    else if (currentArea())
      closeArea(currentAreaNumber());
  }
  OpenInfo info;
  info.area = keepOpen ? currentAreaNumber() : 0;
  info.fileName = std::string(fileName);
  info.alias = alias.empty() ? aliasFromFileName(fileName) : std::string(alias);
  info.codePage = std::string(codePage);
  info.connection = connection;
  std::unique_ptr<WorkArea> wa = drv.newWorkArea();
  wa->newArea();
  wa->setAreaNumber(info.area);
  // The field list has to be accepted first: the || skips create when createFields refuses. Either
  // failure raises before installArea, so a table that could not be made never takes a slot.
  if (!wa->createFields(structure) || !wa->create(info))
    raiseTableError(gen::Create, tableErr::SubCreate, drv.name(), "Create error", "DBCREATE", info.fileName);
  if (keepOpen)
    installArea(info.area, std::move(wa));
  else
    wa->close();
}

int dbSelectArea(int area) { return selectArea(area); }
bool dbSelectArea(std::string_view alias) { return selectAlias(alias); }

int Select(std::string_view alias) {
  if (alias.empty()) return currentAreaNumber();
  return areaOfAlias(alias);
}

bool Used() { return currentArea() != nullptr; }

std::string Alias(int area) {
  WorkArea* wa = areaAt(area ? area : currentAreaNumber());
  return wa ? wa->alias() : std::string();
}

void dbCloseArea() { closeArea(currentAreaNumber()); }
void dbCloseAll() { closeAllAreas(); }
bool NetErr() { return gNetErr; }
bool NetErr(bool newValue) {
  bool prev = gNetErr;
  gNetErr = newValue;
  return prev;
}

// --- positioning ---

bool dbGoTop() { return need("DBGOTOP").goTop(); }
bool dbGoBottom() { return need("DBGOBOTTOM").goBottom(); }
bool dbGoto(RecordNo recNo) { return need("DBGOTO").go(recNo); }
bool dbGotoId(const Value& id) { return need("DBGOTO").goToId(id); }
bool dbSkip(long long count) { return need("DBSKIP").skip(count); }
bool Bof() {
  WorkArea* wa = currentArea();
  return wa && wa->bof();
}
bool Eof() {
  WorkArea* wa = currentArea();
  return wa && wa->eof();
}
bool Found() {
  WorkArea* wa = currentArea();
  return wa && wa->found();
}
RecordNo RecNo() {
  WorkArea* wa = currentArea();
  return wa ? wa->recno() : 0;
}
RecordNo RecCount() {
  WorkArea* wa = currentArea();
  return wa ? wa->reccount() : 0;
}
bool Deleted() {
  WorkArea* wa = currentArea();
  return wa && wa->deleted();
}

// --- records and fields ---

bool dbAppend(bool releaseLocks) {
  // Cleared before need(), so an earlier failure is not still showing if this call raises. A
  // refused append then sets it for NetErr().
  gNetErr = false;
  bool ok = need("DBAPPEND").append(releaseLocks);
  if (!ok) gNetErr = true;
  return ok;
}

std::size_t FCount() {
  WorkArea* wa = currentArea();
  return wa ? wa->fieldCount() : 0;
}
std::string FieldName(std::size_t field) {
  WorkArea* wa = currentArea();
  return wa ? wa->fieldName(field) : std::string();
}
std::size_t FieldPos(std::string_view name) {
  WorkArea* wa = currentArea();
  return wa ? wa->fieldPos(name) : 0;
}

Value FieldGet(std::size_t field) {
  WorkArea* wa = currentArea();
  // The engine's own field list: every driver's fieldCount answers it.
  if (!wa || field == 0 || field > wa->fields().size()) return Value();
  return wa->getValue(field);
}

void FieldGetInto(std::size_t field, Value& into) {
  WorkArea* wa = currentArea();
  // An out-of-range field still overwrites the target with NIL, so a loop that reuses one value
  // does not see the previous record's content.
  if (!wa || field == 0 || field > wa->fields().size()) {
    into = Value();
    return;
  }
  wa->getValueInto(field, into);
}

// Answers the value as passed, without reading the field back. Position 0, or 4 in a table of
// three fields, writes nothing and answers NIL, whereas FieldPutByName raises for an unknown name.
Value FieldPut(std::size_t field, const Value& value) {
  WorkArea& wa = need("FIELDPUT");
  if (field == 0 || field > wa.fieldCount()) return Value();
  wa.putValue(field, value);
  return value;
}

Value FieldGetByName(std::string_view name) {
  WorkArea& wa = need("FIELDGET");
  return wa.getValue(fieldByName(wa, name, "FIELDGET"));
}

Value FieldPutByName(std::string_view name, const Value& value) {
  WorkArea& wa = need("FIELDPUT");
  wa.putValue(fieldByName(wa, name, "FIELDPUT"), value);
  return value;
}

Value dbStruct() {
  WorkArea* wa = currentArea();
  return wa ? wa->structure() : Value::array();
}

void dbCommit() {
  WorkArea& wa = need("DBCOMMIT");
  // goCold settles the pending changes of the current record first, so that flush has them to
  // write out.
  wa.goCold();
  wa.flush();
}

void dbCommitAll() {
  forEachArea([](WorkArea& wa) {
    wa.goCold();
    wa.flush();
  });
}

void dbDelete() { need("DBDELETE").deleteRec(); }
void dbRecall() { need("DBRECALL").recall(); }
void dbZap() { need("__DBZAP").zap(); }
void dbPack() { need("__DBPACK").pack(); }

void dbEval(const Value& block, const ScopeInfo& scope) {
  EvalInfo e{block, scope};
  need("DBEVAL").dbEval(e);
}

// --- orders ---

void OrdCondSet(const OrderCondition& cond) { need("ORDCONDSET").orderCondition(&cond); }

void OrdCreate(std::string_view bagName, std::string_view tagName, std::string_view keyText, const Value& keyBlock,
               bool unique) {
  WorkArea& wa = need("ORDCREATE");
  OrderCreateInfo info;
  info.bagName = std::string(bagName);
  info.tagName = std::string(tagName);
  info.keyText = std::string(keyText);
  info.keyBlock = keyBlock;
  // The setting can only add uniqueness: with it on, the order is unique even when the caller
  // passed false.
  info.unique = unique || setting(Set::Unique).logicalOr(false);
  bool ok = wa.orderCreate(info);
  // A condition from OrdCondSet serves one creation. It is dropped before the result is tested, so
  // a refused creation that raises below does not pass it on to the next OrdCreate.
  wa.orderCondition(nullptr);
  if (!ok)
    raiseTableError(gen::Create, tableErr::SubCreate, wa.sysName(), "Order creation failed", "ORDCREATE", info.bagName);
}

bool OrdListAdd(std::string_view bagName, const Value& order) {
  OrderInfo oi = orderRequest(order, bagName);
  return need("ORDLISTADD").orderListAdd(oi);
}

void OrdListClear() { need("ORDLISTCLEAR").orderListClear(); }

std::string OrdSetFocus(const Value& order, std::string_view bagName) {
  WorkArea* wa = currentArea();
  if (!wa) return {};
  OrderInfo oi = orderRequest(order, bagName);
  wa->orderListFocus(oi);
  return oi.result.textOr("");
}

bool OrdDestroy(const Value& order, std::string_view bagName) {
  OrderInfo oi = orderRequest(order, bagName);
  return need("ORDDESTROY").orderDestroy(oi);
}

// Common path of the order queries below. Without a table, or when the area sets no result, the
// answer is NIL, which most callers here turn into a default such as "", 0 or false.
Value OrdInfo(int request, const Value& order, std::string_view bagName, const Value& newValue) {
  WorkArea* wa = currentArea();
  if (!wa) return Value();
  OrderInfo oi = orderRequest(order, bagName);
  oi.newValue = newValue;
  wa->orderInfo(request, oi);
  return oi.result;
}

std::string OrdKey(const Value& order) { return OrdInfo(dboi::Expression, order).textOr(""); }
std::string OrdFor(const Value& order) { return OrdInfo(dboi::Condition, order).textOr(""); }
std::string OrdName(const Value& order) { return OrdInfo(dboi::Name, order).textOr(""); }
int OrdNumber(const Value& order) { return static_cast<int>(OrdInfo(dboi::Number, order).numberOr(0)); }
int OrdCount() { return static_cast<int>(OrdInfo(dboi::OrderCount).numberOr(0)); }
std::string OrdBagName(const Value& order) { return OrdInfo(dboi::BagName, order).textOr(""); }
Value OrdKeyVal() { return OrdInfo(dboi::KeyVal); }
RecordNo OrdKeyCount(const Value& order) { return static_cast<RecordNo>(OrdInfo(dboi::KeyCount, order).numberOr(0)); }
bool OrdDescend(const Value& order, const Value& newValue) {
  return OrdInfo(dboi::IsDesc, order, {}, newValue).logicalOr(false);
}

// Reads the old scope before setScope replaces it. NIL with clear false only reads, while clear
// true sends NIL to the area even when a value is given.
Value OrdScope(int type, const Value& value, bool clear) {
  WorkArea& wa = need("ORDSCOPE");
  Value previous;
  wa.scopeInfo(type, previous);
  if (clear || !value.isNil()) {
    ScopeValue sv{type, clear ? Value() : value};
    wa.setScope(sv);
  }
  return previous;
}

bool dbSeek(const Value& key, const Value& softSeek, bool findLast) {
  WorkArea& wa = need("DBSEEK");
  // Anything but a logical falls back to the SoftSeek setting. The answer comes from found(), so a
  // soft seek that merely stops at the next higher key returns false although the record pointer
  // has moved.
  bool soft = softSeek.isLogical() ? softSeek.asLogical() : setSoftSeek();
  wa.seek(soft, key, findLast);
  return wa.found();
}

// --- filters, locate, relations ---

void dbSetFilter(const Value& block, std::string_view text) {
  WorkArea& wa = need("DBSETFILTER");
  wa.clearFilter();
  FilterInfo f;
  f.block = block;
  f.text = std::string(text);
  wa.setFilter(f);
}

void dbClearFilter() { need("DBCLEARFILTER").clearFilter(); }

std::string dbFilter() {
  WorkArea* wa = currentArea();
  return wa ? wa->filterText() : std::string();
}

bool dbLocate(const ScopeInfo& scope) {
  WorkArea& wa = need("__DBLOCATE");
  // The scope is stored in the area, where dbContinue() relies on it: locate(false) starts a
  // search and locate(true) resumes it, so a dbLocate() has to come first.
  wa.setLocate(scope);
  wa.locate(false);
  return wa.found();
}

bool dbContinue() {
  WorkArea& wa = need("__DBCONTINUE");
  wa.locate(true);
  return wa.found();
}

void dbSetRelation(std::string_view childAlias, const Value& keyBlock, std::string_view keyText, bool scoped) {
  WorkArea& parent = need("DBSETRELATION");
  int n = areaOfAlias(childAlias);
  WorkArea* child = n ? areaAt(n) : nullptr;
  if (!child)
    raiseTableError(tableErr::NoTable, tableErr::SubArgument, "DBCMD",
                    "Alias does not exist: " + std::string(childAlias), "DBSETRELATION");
  RelationInfo rel;
  rel.parent = &parent;
  rel.child = child;
  rel.keyBlock = keyBlock;
  rel.keyText = std::string(keyText);
  rel.scoped = scoped;
  if (!parent.setRel(rel))
    raiseTableError(gen::Arg, tableErr::SubArgument, "DBCMD", "Cyclic or invalid relation", "DBSETRELATION");
}

void dbClearRelation() { need("DBCLEARRELATION").clearRel(); }

// --- locks ---

bool dbRLock(const Value& recId) {
  WorkArea& wa = need("DBRLOCK");
  // The result starts out false, so the lock counts as granted only if lock() sets it. Multiple
  // keeps the record locks already held, where the Exclusive method of RLock() gives them up.
  LockInfo li;
  li.recId = recId;
  li.method = LockMethod::Multiple;
  wa.lock(li);
  return li.result;
}

bool RLock() {
  WorkArea& wa = need("RLOCK");
  LockInfo li;
  li.method = LockMethod::Exclusive;
  wa.lock(li);
  return li.result;
}

bool FLock() {
  WorkArea& wa = need("FLOCK");
  LockInfo li;
  li.method = LockMethod::File;
  wa.lock(li);
  return li.result;
}

// With the default NIL this sends the same request as dbUnlock(); a record id names the one record
// to release.
void dbRUnlock(const Value& recId) { need("DBRUNLOCK").unlock(recId); }
void dbUnlock() { need("DBUNLOCK").unlock(Value()); }

void dbUnlockAll() {
  forEachArea([](WorkArea& wa) { wa.unlock(Value()); });
}

// --- information ---

Value dbInfo(int request, const Value& newValue) {
  WorkArea* wa = currentArea();
  if (!wa) return Value();
  Value holder = newValue;
  wa->info(request, holder);
  return holder;
}

// Asks the driver itself, so no table has to be open. The success flag is dropped: when the driver
// leaves a request unanswered, as the base class does for TableExt (5), newValue comes back
// unchanged.
Value rddInfo(int request, const Value& newValue, std::string_view driver, int connection) {
  Value holder = newValue;
  findDriver(driver).rddInfo(request, holder, connection);
  return holder;
}

}  // namespace vorel::platform
