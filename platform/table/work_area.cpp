/*
 * Supplies the operations a table driver inherits when it overrides nothing, and raises an error
 * for those that need real storage. Row walks are layered: skip and skipFilter move through the
 * virtual skipRaw, walkScope adds FOR, WHILE, NEXT and RECORD on top, and dbEval, trans and locate
 * each pass it a visitor. Position lives in the BOF, EOF and FOUND flags, which are reached by
 * reference. A child area follows its parent lazily: childSync only stores a pending relation, and
 * the next bof, eof, found or skip carries it out before answering. A driver must therefore
 * provide at least go, goTop, skipRaw and deleted for these walks to work in full.
 */
#include "platform/table/work_area.hpp"

#include <algorithm>
#include <cctype>

#include "platform/expr/expr.hpp"
#include "platform/settings/settings.hpp"
#include "platform/table/driver.hpp"
#include "platform/table/table_error.hpp"
#include "platform/table/work_areas.hpp"
#include "platform/value/text.hpp"

namespace vorel::platform {

namespace {

// Strips spaces only, so tabs survive, and returns a copy that does not depend on the storage
// behind the view.
std::string trimmed(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  return std::string(s);
}

}  // namespace

// Being noreturn, this lets methods with a return type end on the call without a return statement.
void WorkArea::unsupported(const char* operation) {
  raiseTableError(gen::Unsupported, 1000, driver_.name(), "Operation not supported", operation);
}

// Only a logical false fails the condition; a block that yields a number or text counts as true.
bool WorkArea::evalCondition(const Value& block) {
  if (block.isNil()) return true;
  Value r = evalBlock(block);
  return !r.isLogical() || r.asLogical();
}

// --- positioning ---

bool WorkArea::bof() {
  // The parent may have moved since this area last did, so the relation is carried out first;
  // otherwise the flag would describe the row of an earlier parent record. eof and found do the
  // same.
  if (pendingRel_) forceRel();
  return bofFlag();
}
bool WorkArea::eof() {
  if (pendingRel_) forceRel();
  return eofFlag();
}
bool WorkArea::found() {
  if (pendingRel_) forceRel();
  return foundFlag();
}
bool WorkArea::goBottom() { unsupported("goBottom"); }
bool WorkArea::go(RecordNo) { unsupported("go"); }
// Accepts whatever a relation key may evaluate to, since relEval ends here when no order is
// active. Number 17 goes to record 17, and NIL goes to record 0, which is no record. Text that is
// empty or longer than one character raises the unsupported error.
bool WorkArea::goToId(const Value& id) {
  if (id.isNumber()) return go(static_cast<RecordNo>(id.asInt()));
  if (id.isDate()) return go(id.asDate().julian);
  // The character code is the record number, so "A" goes to record 65. The cast keeps codes above
  // 127 from turning negative where char is signed.
  if (id.isText() && id.asText().size() == 1) return go(static_cast<unsigned char>(id.asText()[0]));
  if (id.isNil()) return go(0);
  unsupported("goToId");
}
bool WorkArea::goTop() { unsupported("goTop"); }
bool WorkArea::seek(bool, const Value&, bool) { unsupported("seek"); }

// The base skip moves one row at a time so that every row passes skipFilter;
// a driver only has to implement the raw move.
bool WorkArea::skip(long long count) {
  if (pendingRel_) forceRel();
  // A zero skip goes straight to the driver: no filter is applied and top_ and bottom_ keep their
  // values.
  if (count == 0) return skipRaw(0);
  top_ = bottom_ = false;
  const long long step = count > 0 ? 1 : -1;
  // Must be read before the loop, because the moves change the EOF flag.
  const bool fromPhantom = eofFlag();
  for (long long left = count > 0 ? count : -count; left > 0; --left) {
    if (!skipRaw(step)) return false;
    if (!skipFilter(step)) return false;
    // Reaching an end uses up the rest of the count and is still a success. On row 8 of 10,
    // skip(5) passes 9 and 10, reaches EOF on the third step and drops the remaining two.
    if (bofFlag() || eofFlag()) break;
  }
  // A backward step ends on a row, flagged BOF when it ran into the first
  // one; only in an empty range does it stay on the phantom record, at both
  // ends, where a cleared EOF would let a DO WHILE !EOF() loop read it. A
  // forward step from the phantom record goes nowhere and keeps its BOF.
  if (step < 0) {
    if (!(bofFlag() && eofFlag())) eofFlag() = false;
  } else if (!(fromPhantom && eofFlag())) {
    bofFlag() = false;
  }
  return true;
}

bool WorkArea::walkToVisible(long long step, bool& stopped) {
  // Read once, so the whole walk follows one setting even if the filter block changes it.
  const bool hideDeleted = setDeleted();
  stopped = false;
  for (;;) {
    // The ends are tested before the filter, so the block is not evaluated on the phantom record.
    if (bofFlag() || eofFlag()) break;
    bool reject = false;
    if (hasFilter()) {
      Value r = evalBlock(filter_.block);
      reject = r.isLogical() && !r.asLogical();
    }
    // deleted() is asked only when its answer matters: the base version raises, so a driver
    // without deletion marks still works while the setting is off.
    if (!reject && hideDeleted) reject = deleted();
    if (!reject) return true;
    if (!skipRaw(step)) return false;
  }
  stopped = true;
  return true;
}

// Moves on from the current row if it is hidden, and stays put if it is shown. A direction of 0
// counts as backward.
bool WorkArea::skipFilter(long long direction) {
  if (!setDeleted() && !hasFilter()) return true;
  const long long step = direction <= 0 ? -1 : 1;
  const bool fromPhantom = eofFlag();
  bool stopped = false;
  if (!walkToVisible(step, stopped)) return false;
  if (!stopped) return true;
  if (step < 0) {
    // Ran off the top: stand on the first visible row, flagged BOF.
    eofFlag() = false;
    // goTop positions afresh and may set the flags itself, so BOF has to be raised after it. With
    // row 1 of 3 filtered out, skip(-1) from row 2 runs off the top, and a goTop that honours the
    // filter brings it back to row 2 with BOF set.
    bool ok = goTop();
    bofFlag() = true;
    return ok;
  }
  // Ran off the end onto the phantom record; an area that stood there
  // already (an empty range) stays at both ends.
  if (!fromPhantom) bofFlag() = false;
  return true;
}

bool WorkArea::skipRaw(long long) { unsupported("skipRaw"); }

// --- records and fields ---

bool WorkArea::addField(const FieldInfo& field) {
  // An extent of 0 means no limit; with an extent of 3 the fourth field is refused.
  if (fieldExtent_ && fields_.size() >= fieldExtent_) return false;
  FieldInfo f = field;
  f.name = fieldNameCase(f.name);
  // toupper is undefined for negative values other than EOF, hence the cast to unsigned char.
  f.type = static_cast<char>(std::toupper(static_cast<unsigned char>(f.type)));
  fields_.push_back(std::move(f));
  return true;
}

bool WorkArea::append(bool) { unsupported("append"); }

// Takes rows of name, type, length and decimals, the shape that structure() returns. Rows are
// added one at a time, so fields before a bad row stay in the list when the error is raised.
bool WorkArea::createFields(const Value& structure) {
  if (!structure.isArray()) raiseArgError("createFields", "Structure is not an array");
  const std::size_t n = structure.len();
  // Fields already in the list count towards this limit, so the list should be empty beforehand,
  // as newArea leaves it.
  setFieldExtent(n);
  for (std::size_t i = 1; i <= n; ++i) {
    const Value& row = structure.at(i);
    // The length test comes first so that columns 1 to 4 exist when they are read. Further columns
    // are ignored, and only the first letter of the type is used later, so "Character" becomes C.
    if (!row.isArray() || row.len() < 4 || !row.at(1).isText() || !row.at(2).isText() || row.at(2).asText().empty())
      raiseTableError(gen::Arg, tableErr::SubArgument, driver_.name(), "Invalid structure row", "createFields");
    FieldInfo f;
    f.name = trimmed(row.at(1).asText());
    f.type = static_cast<char>(std::toupper(static_cast<unsigned char>(row.at(2).asText()[0])));
    const double len = row.at(3).numberOr(0), dec = row.at(4).numberOr(0);
    // Checked while still a double, because converting a value outside the target type's range is
    // undefined. 65535 decimals is the most the 16-bit field can hold; fractions are cut off, so a
    // length of 10.7 becomes 10.
    if (len < 0 || len > 0xFFFFFF || dec < 0 || dec > 0xFFFF)
      raiseTableError(gen::DataWidth, tableErr::SubArgument, driver_.name(), "Invalid field size: " + f.name,
                      "createFields");
    f.length = static_cast<std::uint32_t>(len);
    f.decimals = static_cast<std::uint16_t>(dec);
    if (!addField(f)) return false;
  }
  return true;
}

bool WorkArea::deleteRec() { unsupported("deleteRec"); }
bool WorkArea::deleted() { unsupported("deleted"); }
std::size_t WorkArea::fieldCount() { return fields_.size(); }
bool WorkArea::fieldDisplay(std::size_t) { unsupported("fieldDisplay"); }

Value WorkArea::fieldInfo(std::size_t field, int request) {
  // Field numbers start at 1. A number out of range raises here, while fieldName answers it with
  // an empty string.
  if (field == 0 || field > fields_.size()) raiseBoundError("fieldInfo");
  const FieldInfo& f = fields_[field - 1];
  switch (request) {
    case dbs::Name:
      return Value(f.name);
    case dbs::Type:
      return Value(std::string(1, f.type));
    case dbs::Len:
      return Value(static_cast<long long>(f.length));
    case dbs::Dec:
      return Value(static_cast<int>(f.decimals));
    default:
      return Value();
  }
}

std::string WorkArea::fieldName(std::size_t field) {
  if (field == 0 || field > fields_.size()) return {};
  return fields_[field - 1].name;
}

bool WorkArea::flush() { return true; }
bool WorkArea::getRec(std::string&) { unsupported("getRec"); }
Value WorkArea::getValue(std::size_t) { unsupported("getValue"); }
void WorkArea::getValueInto(std::size_t field, Value& into) { into = getValue(field); }
void WorkArea::getValues(std::vector<Value>& row) {
  const std::size_t n = fieldCount();
  row.resize(n);
  for (std::size_t i = 0; i < n; ++i) row[i] = getValue(i + 1);
}
// Reads the whole value to measure it; a driver that stores lengths can answer more cheaply.
std::size_t WorkArea::getVarLen(std::size_t field) {
  Value v = getValue(field);
  return v.len();
}
bool WorkArea::goCold() { return true; }
bool WorkArea::goHot() { return true; }
bool WorkArea::putRec(std::string_view) { unsupported("putRec"); }
bool WorkArea::putValue(std::size_t, const Value&) { unsupported("putValue"); }
bool WorkArea::recall() { unsupported("recall"); }
RecordNo WorkArea::reccount() { unsupported("reccount"); }
Value WorkArea::recInfo(const Value&, int) { return Value(); }
RecordNo WorkArea::recno() { unsupported("recno"); }
// The record number serves as the identifier, so handing the result to goToId leads back to the
// same record.
Value WorkArea::recid() { return Value(static_cast<long long>(recno())); }
bool WorkArea::setFieldExtent(std::size_t count) {
  fieldExtent_ = count;
  fields_.reserve(count);
  return true;
}

// --- the area ---

std::string WorkArea::alias() { return alias_; }

// clearRel calls into every child area, so the children must still exist when their parent is
// closed.
bool WorkArea::close() {
  clearFilter();
  clearLocate();
  clearRel();
  orderCond_.reset();
  return true;
}

bool WorkArea::create(const OpenInfo&) { unsupported("create"); }

// Position requests go through the virtual methods, so a pending relation is settled first. For an
// unknown request holder is left untouched and the answer is false, so an override can tell that
// nothing was supplied.
bool WorkArea::info(int request, Value& holder) {
  switch (request) {
    case dbi::Bof:
      holder = Value(bof());
      return true;
    case dbi::Eof:
      holder = Value(eof());
      return true;
    case dbi::Found:
      holder = Value(found());
      return true;
    case dbi::FCount:
      holder = Value(static_cast<long long>(fieldCount()));
      return true;
    case dbi::Alias:
      holder = Value(alias_);
      return true;
    case dbi::DbFilter:
      holder = Value(filterText());
      return true;
    case dbi::ChildCount:
      holder = Value(static_cast<long long>(relations_.size()));
      return true;
    default:
      return false;
  }
}

bool WorkArea::newArea() {
  fields_.clear();
  fieldExtent_ = 0;
  // Written through the references, so flags that a driver has linked to its own object are reset
  // too.
  bofFlag() = eofFlag() = foundFlag() = false;
  top_ = bottom_ = false;
  netErr_ = false;
  return true;
}

// Records only the alias and the area number; opening the actual file is left to the driver's
// override.
bool WorkArea::open(const OpenInfo& info) {
  alias_ = info.alias.empty() ? aliasFromFileName(info.fileName) : info.alias;
  area_ = info.area;
  return true;
}

void WorkArea::release() {}
std::size_t WorkArea::structSize() { return sizeof(*this); }
std::string WorkArea::sysName() { return driver_.name(); }

// Walks a scope (FOR, WHILE, NEXT, RECORD, REST) and calls visit on every row
// that qualifies; visit answers false to stop.
template <typename Visit>
static bool walkScope(WorkArea& wa, const ScopeInfo& scope, Visit visit) {
  // RECORD overrides the rest of the scope: WHILE and NEXT are not consulted, and the row is
  // visited at most once. A record that leaves the area at EOF is no failure, just nothing to
  // visit.
  if (scope.record > 0) {
    if (!wa.go(scope.record)) return false;
    if (!wa.eof()) {
      Value r = scope.forBlock.isNil() ? Value(true) : wa.evalBlock(scope.forBlock);
      if (!r.isLogical() || r.asLogical()) visit();
    }
    return true;
  }
  // Only a scope without REST, WHILE or NEXT starts from the top; the others go on from the
  // current row.
  if (!scope.rest && scope.whileBlock.isNil() && scope.next == 0)
    if (!wa.goTop()) return false;
  long left = scope.next;
  while (!wa.eof()) {
    // WHILE is tested before FOR, and its first false ends the walk, whereas a false FOR merely
    // passes over the row.
    if (!scope.whileBlock.isNil()) {
      Value w = wa.evalBlock(scope.whileBlock);
      if (w.isLogical() && !w.asLogical()) break;
    }
    Value r = scope.forBlock.isNil() ? Value(true) : wa.evalBlock(scope.forBlock);
    if (!r.isLogical() || r.asLogical())
      if (!visit()) break;
    // NEXT counts the rows examined, not those that pass FOR. The test comes before the skip, so
    // the area stays on the last row examined: NEXT 3 from record 4 ends on record 6.
    if (scope.next > 0 && --left == 0) break;
    if (!wa.skip(1)) return false;
  }
  return true;
}

bool WorkArea::dbEval(const EvalInfo& eval) {
  return walkScope(*this, eval.scope, [&] {
    evalBlock(eval.block);
    return true;
  });
}

bool WorkArea::pack() { unsupported("pack"); }
bool WorkArea::packRec(RecordNo, bool& keep) {
  keep = !deleted();
  return true;
}
bool WorkArea::sort(const TransInfo&) { unsupported("sort"); }

bool WorkArea::trans(const TransInfo& t) {
  if (!t.target) return false;
  return walkScope(*this, t.scope, [&] { return transRec(t); });
}

// Copies the current record to a new record of the target, field by name.
bool WorkArea::transRec(const TransInfo& t) {
  WorkArea& dst = *t.target;
  if (!dst.append(true)) return false;
  for (std::size_t i = 1; i <= fieldCount(); ++i) {
    // Matching by name lets the two tables order their fields differently; a field the target
    // lacks gives 0 and is left out.
    std::size_t j = dst.fieldPos(fieldName(i));
    if (j) dst.putValue(j, getValue(i));
  }
  // The deletion mark is not a field, so it has to be carried over separately.
  if (deleted()) dst.deleteRec();
  return true;
}

bool WorkArea::zap() { unsupported("zap"); }

// --- relations ---

bool WorkArea::childEnd(RelationInfo& rel) {
  // The parent destroys the relation right after this call in clearRel, so a pointer to it must
  // not remain. A pending relation from another parent is kept.
  if (pendingRel_ == &rel) pendingRel_ = nullptr;
  if (parents_ > 0) --parents_;
  return true;
}

bool WorkArea::childStart(RelationInfo&) {
  ++parents_;
  return true;
}

// The child does not move now: it remembers the relation and moves the first
// time it is asked anything (forceRel), so that a parent skipping through
// many rows costs the child nothing.
bool WorkArea::childSync(RelationInfo& rel) {
  // A later sync overwrites an earlier one, and the key is evaluated only in relEval. After a
  // parent skips 500 rows, the child makes one move, for the row the parent ended on.
  pendingRel_ = &rel;
  // Grandchildren become pending at once, since this area's row is now out of date for them as
  // well. When one of them is asked, relEval calls eof() on this area, which makes it catch up
  // first.
  if (!relations_.empty()) syncChildren();
  return true;
}

bool WorkArea::syncChildren() {
  for (auto& r : relations_)
    if (!r->child->childSync(*r)) return false;
  return true;
}

bool WorkArea::clearRel() {
  // Each child receives a reference to the relation, so all of them are told before the list is
  // cleared.
  for (auto& r : relations_) r->child->childEnd(*r);
  relations_.clear();
  return true;
}

bool WorkArea::forceRel() {
  if (!pendingRel_) return true;
  RelationInfo* rel = pendingRel_;
  // Cleared before relEval, because the moves made there may ask this same area for its position
  // and would otherwise come back here without end.
  pendingRel_ = nullptr;
  return relEval(*rel);
}

int WorkArea::relArea(std::size_t relation) {
  if (relation == 0 || relation > relations_.size()) return 0;
  return relations_[relation - 1]->child->areaNumber();
}

bool WorkArea::relEval(RelationInfo& rel) {
  WorkArea& parent = *rel.parent;
  // The relation runs on the child. Asking the parent for EOF also settles the parent's own
  // pending relation, so the key below is taken from its proper row; a parent at EOF leaves the
  // child on no record.
  if (parent.eof()) return go(0);
  Value key = parent.evalBlock(rel.keyBlock);
  OrderInfo oi;
  // An order number above 0 means an active order to seek in. The base orderInfo answers 0, so an
  // area without orders takes the key as a record identifier instead.
  orderInfo(dboi::Number, oi);
  if (oi.result.numberOr(0) > 0) {
    // An exact seek that stops at the first match.
    bool ok = seek(false, key, false);
    if (ok && rel.scoped) {
      // The same key at both ends, type 0 for the top and 1 for the bottom, confines the child to
      // matching rows: key 42 gives a scope from 42 to 42.
      ScopeValue top{0, key}, bottom{1, key};
      setScope(top);
      setScope(bottom);
    }
    return ok;
  }
  return goToId(key);
}

std::string WorkArea::relText(std::size_t relation) {
  if (relation == 0 || relation > relations_.size()) return {};
  return relations_[relation - 1]->keyText;
}

bool WorkArea::setRel(const RelationInfo& rel) {
  if (!rel.child || rel.child == this) return false;
  // The relation is copied to the heap because the child keeps its address as the pending
  // relation, and that address must survive growth of the vector.
  relations_.push_back(std::make_unique<RelationInfo>(rel));
  RelationInfo& r = *relations_.back();
  r.parent = this;
  if (!r.child->childStart(r)) return false;
  return r.child->childSync(r);
}

// Unlike clearRel, this does not call childEnd, so the child's own relation state is left as it
// is.
void WorkArea::dropRelationsTo(const WorkArea* child) {
  std::erase_if(relations_, [&](const std::unique_ptr<RelationInfo>& r) { return r->child == child; });
}

// --- orders: an area without orders answers as the natural order ---

bool WorkArea::orderListAdd(OrderInfo&) { return false; }
bool WorkArea::orderListClear() { return true; }
bool WorkArea::orderListDelete(OrderInfo&) { return false; }
bool WorkArea::orderListFocus(OrderInfo& order) {
  order.result = Value("");
  return true;
}
bool WorkArea::orderListRebuild() { return true; }

// Keeps its own copy, so the caller's condition need not outlive the call.
bool WorkArea::orderCondition(const OrderCondition* cond) {
  if (cond)
    orderCond_ = std::make_unique<OrderCondition>(*cond);
  else
    orderCond_.reset();
  return true;
}

bool WorkArea::orderCreate(const OrderCreateInfo&) { unsupported("orderCreate"); }
bool WorkArea::orderDestroy(OrderInfo&) { return false; }

// Position requests are answered with the record number and text requests with an empty string.
// Scope requests ignore newValue, so setScope has no effect until a driver overrides this method.
bool WorkArea::orderInfo(int request, OrderInfo& order) {
  switch (request) {
    case dboi::Condition:
    case dboi::Expression:
    case dboi::Name:
    case dboi::BagName:
    case dboi::BagExt:
    case dboi::FullPath:
      order.result = Value("");
      break;
    case dboi::Position:
    case dboi::RawPosition:
    case dboi::RecNo:
      order.result = Value(static_cast<long long>(recno()));
      break;
    case dboi::Number:
    case dboi::OrderCount:
      order.result = Value(0);
      break;
    case dboi::KeyCount:
    case dboi::KeyNoRaw:
      order.result = Value(static_cast<long long>(reccount()));
      break;
    case dboi::IsCond:
    case dboi::IsDesc:
    case dboi::Unique:
    case dboi::Custom:
    case dboi::KeyAdd:
    case dboi::KeyDelete:
      order.result = Value(false);
      break;
    case dboi::KeyVal:
    case dboi::ScopeTop:
    case dboi::ScopeBottom:
    case dboi::ScopeTopClear:
    case dboi::ScopeBottomClear:
    case dboi::ScopeSet:
      order.result = Value();
      break;
    // An unknown request leaves the result as the caller set it and still reports success.
    default:
      break;
  }
  return true;
}

// --- filters, scopes, locate ---

bool WorkArea::clearFilter() {
  filter_ = {};
  return true;
}
bool WorkArea::clearLocate() {
  locate_ = {};
  locateSet_ = false;
  return true;
}
bool WorkArea::clearScope() {
  OrderInfo a, b;
  orderInfo(dboi::ScopeTopClear, a);
  orderInfo(dboi::ScopeBottomClear, b);
  return true;
}
bool WorkArea::countScope(const Value&, RecordNo&) { return true; }
std::string WorkArea::filterText() { return filter_.text; }

bool WorkArea::scopeInfo(int type, Value& result) {
  OrderInfo oi;
  orderInfo(type == 0 ? dboi::ScopeTop : dboi::ScopeBottom, oi);
  result = oi.result;
  return true;
}

// Only stores the filter and does not move, so the current row may be one it hides until the next
// movement.
bool WorkArea::setFilter(const FilterInfo& filter) {
  filter_ = filter;
  return true;
}

bool WorkArea::setLocate(const ScopeInfo& scope) {
  locate_ = scope;
  locateSet_ = true;
  return true;
}

// The bounds are kept by whatever implements orderInfo, not here. A NIL value is turned into a
// request to clear that end.
bool WorkArea::setScope(const ScopeValue& scope) {
  OrderInfo oi;
  if (scope.value.isNil()) return orderInfo(scope.type == 0 ? dboi::ScopeTopClear : dboi::ScopeBottomClear, oi);
  oi.newValue = scope.value;
  return orderInfo(scope.type == 0 ? dboi::ScopeTop : dboi::ScopeBottom, oi);
}

bool WorkArea::skipScope(RecordNo, long long, bool& inScope) {
  inScope = true;
  return true;
}

bool WorkArea::locate(bool continuing) {
  foundFlag() = false;
  if (!locateSet_) return continuing ? true : false;
  // A copy, so the changes made for CONTINUE do not alter the stored conditions.
  ScopeInfo scope = locate_;
  if (continuing) {
    // CONTINUE goes on from the next record under the same conditions.
    scope.record = 0;
    scope.rest = true;
    // Without this step the search would find the row it already stands on again.
    if (!skip(1)) return false;
  }
  // Answering false stops the walk before its skip, which leaves the area on the matching row.
  bool ok = walkScope(*this, scope, [&] {
    foundFlag() = true;
    return false;
  });
  // Tells whether the walk succeeded, not whether a row matched; that is read from the FOUND flag.
  return ok;
}

// --- miscellany ---

Value WorkArea::compile(const std::string& expression) { return compileBlock(expression); }

// Fills in the driver's name only where no subsystem is given, then throws a copy, so it never
// returns to the caller.
bool WorkArea::error(Error& err) {
  if (err.subSystem.empty()) err.subSystem = driver_.name();
  throw err;
}

// A value that is not a block stands for itself, so a constant can be used where a block is
// expected.
Value WorkArea::evalBlock(const Value& block) {
  if (!block.isBlock()) return block;
  return evalBlockIn(block, area_);
}

bool WorkArea::rawLock(RawLock, RecordNo) { return false; }
bool WorkArea::lock(LockInfo& lock) {
  lock.result = false;
  return false;
}
bool WorkArea::unlock(const Value&) { return true; }

// --- memo files ---

bool WorkArea::closeMemFile() { return true; }
bool WorkArea::createMemFile(const OpenInfo&) { return false; }
bool WorkArea::getValueFile(std::size_t, const std::string&, int) { return false; }
bool WorkArea::openMemFile(const OpenInfo&) { return false; }
bool WorkArea::putValueFile(std::size_t, const std::string&, int) { return false; }
bool WorkArea::readDBHeader() { return true; }
bool WorkArea::writeDBHeader() { return true; }

// --- engine state ---

std::size_t WorkArea::fieldPos(std::string_view name) const {
  // Trims the view in place without copying. If two fields share a name the first one wins.
  std::string_view n = name;
  while (!n.empty() && n.back() == ' ') n.remove_suffix(1);
  while (!n.empty() && n.front() == ' ') n.remove_prefix(1);
  for (std::size_t i = 0; i < fields_.size(); ++i)
    if (sameFieldName(fields_[i].name, n)) return i + 1;
  return 0;
}

// The rows are in the form createFields reads, so the result can be used to create a table with
// the same fields.
Value WorkArea::structure() const {
  Value rows = Value::array();
  for (const auto& f : fields_)
    rows.push(Value::array({Value(f.name), Value(std::string(1, f.type)), Value(static_cast<long long>(f.length)),
                            Value(static_cast<int>(f.decimals))}));
  return rows;
}

}  // namespace vorel::platform
