// The order operations of the DBFNTX work area: NTX files added, focused,
// created and destroyed, seeks, and the order information requests.

#include <unistd.h>

#include <cctype>

#include "platform/dbf/dbf_area.hpp"
#include "platform/dbf/ntx_index.hpp"
#include "platform/settings/settings.hpp"
#include "platform/table/table_error.hpp"

namespace vorel::platform::dbf {

namespace {

// The cast to unsigned char matters for letters above 0x7F: std::toupper is undefined for a
// negative value other than EOF.
std::string upper(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

// order_ counts from 1, with 0 for no controlling order, so position 1 is orders_[0]. The pointer
// is borrowed from orders_ and must not be kept across a call that erases or clears orders.
NtxIndex* DbfArea::currentOrder() const { return order_ ? orders_[order_ - 1].get() : nullptr; }

// 1-based position of an order named by number or tag (file base name);
// NIL: the current order; 0 when none matches.
std::size_t DbfArea::resolveOrder(const Value& order) const {
  if (order.isNil()) return order_;
  if (order.isNumber()) {
    auto n = static_cast<long long>(order.asNumber());
    // A number out of range gives 0, not the nearest order: with two orders open, both 3 and -1
    // give 0.
    return n >= 1 && static_cast<std::size_t>(n) <= orders_.size() ? static_cast<std::size_t>(n) : 0;
  }
  if (order.isText()) {
    // " cust " is compared as "CUST". The comparison with tagName() is exact, and of two files
    // with the same base name the one added first wins.
    std::string want = upper(order.asText());
    while (!want.empty() && want.back() == ' ') want.pop_back();
    while (!want.empty() && want.front() == ' ') want.erase(want.begin());
    for (std::size_t i = 0; i < orders_.size(); ++i)
      if (orders_[i]->tagName() == want) return i + 1;
  }
  return 0;
}

// The result handed back is the position of the controlling order, not of the one just added: with
// order 1 in control, adding a third file answers 1.
bool DbfArea::orderListAdd(OrderInfo& order) {
  goCold();
  if (!order.bagName.isText() || order.bagName.asText().empty()) return false;
  std::string file = findFileIgnoringCase(withDefaultExtension(order.bagName.asText(), ".ntx"));
  orders_.push_back(NtxIndex::open(*this, file, shared_, readOnly_));
  // An added order takes control only when none has it. Its cursor has not been placed on the
  // current record yet, which is what the cleared orderSynced_ records.
  if (order_ == 0) {
    order_ = 1;
    orderSynced_ = false;
  }
  order.result = Value(static_cast<long long>(order_));
  return true;
}

bool DbfArea::orderListClear() {
  goCold();
  for (auto& o : orders_) o->flush();
  orders_.clear();
  order_ = 0;
  return true;
}

// A bag name wins over the order field; with both NIL the controlling order is the one closed.
// Positions behind the erased one move down, so order_ follows: with order 3 in control, closing
// order 1 leaves order_ at 2, still the same index.
bool DbfArea::orderListDelete(OrderInfo& order) {
  goCold();
  std::size_t n = resolveOrder(order.bagName.isNil() ? order.order : order.bagName);
  if (!n) return false;
  orders_[n - 1]->flush();
  orders_.erase(orders_.begin() + static_cast<long>(n - 1));
  if (order_ == n)
    order_ = 0;
  else if (order_ > n)
    --order_;
  return true;
}

// The answer is the tag that was in control before the call, so it is taken before order_ changes.
// A NIL order only asks. Zero or a name that matches nothing sets order_ to 0, and the call still
// succeeds.
bool DbfArea::orderListFocus(OrderInfo& order) {
  NtxIndex* cur = currentOrder();
  order.result = Value(cur ? cur->tagName() : std::string());
  if (order.order.isNil()) return true;
  goCold();
  std::size_t n = resolveOrder(order.order);
  order_ = n;
  orderSynced_ = false;
  return true;
}

bool DbfArea::orderListRebuild() {
  goCold();
  if (shared_)
    raiseTableError(gen::Lock, tableErr::SubLockRequired, "DBFNTX", "Exclusive use required", "ORDLISTREBUILD", path_);
  reindexAll();
  return goTop();
}

bool DbfArea::orderCreate(const OrderCreateInfo& info) {
  goCold();
  // Without a bag name the tag names the file.
  std::string bag = info.bagName.empty() ? info.tagName : info.bagName;
  if (bag.empty())
    raiseTableError(gen::Arg, tableErr::SubArgument, "DBFNTX", "Order creation without a file name", "ORDCREATE",
                    path_);
  std::string file = withDefaultExtension(bag, ".ntx");
  for (auto& c : file)
    if (c == '\\') c = '/';
  // An existing file whose name differs only in letter case is reused under its own spelling. The
  // comparison with the open orders' paths below depends on that spelling too.
  std::string existing = findFileIgnoringCase(file);
  if (::access(existing.c_str(), F_OK) == 0) file = existing;
  // An order of the same file that is open is replaced by the new one.
  for (std::size_t i = 0; i < orders_.size(); ++i)
    if (orders_[i]->path() == file) {
      orders_.erase(orders_.begin() + static_cast<long>(i));
      break;
    }
  RecordNo keep = recNo_;
  orders_.push_back(NtxIndex::create(*this, file, info, pendingOrderCondition()));
  // The new order was appended, so its position is the size of the list. This also replaces an
  // order_ that the erase above may have shifted.
  order_ = orders_.size();
  orderSynced_ = false;
  (void)keep;
  return goTop();
}

bool DbfArea::orderDestroy(OrderInfo& order) {
  goCold();
  std::size_t n = resolveOrder(order.order);
  if (!n) return false;
  // The path is copied first because the order object goes away with the erase, before its file is
  // unlinked. Nothing is flushed, as the file is not kept.
  std::string file = orders_[n - 1]->path();
  orders_.erase(orders_.begin() + static_cast<long>(n - 1));
  if (order_ == n)
    order_ = 0;
  else if (order_ > n)
    --order_;
  ::unlink(file.c_str());
  return true;
}

bool DbfArea::seek(bool softSeek, const Value& key, bool findLast) {
  if (pendingRel_) pendingRel_ = nullptr;
  goCold();
  NtxIndex* idx = currentOrder();
  if (!idx) raiseTableError(gen::Arg, tableErr::SubNoOrder, "DBFNTX", "No controlling order", "DBSEEK", path_);
  // Other stations may have appended records, so the count is brought up to date before the record
  // number found is checked against it.
  if (shared_) {
    dropWindow();
    refreshCount();
  }
  std::string k = idx->seekKey(key);
  bool exact = false;
  std::uint32_t rec = idx->seek(k, findLast, exact);
  // A key outside the scope counts as no hit at all, even for a soft seek.
  if (rec && !idx->inScope(idx->cursorKey())) {
    rec = 0;
    exact = false;
  }
  orderSynced_ = true;
  // An index entry that points past the last record is treated like a missing key.
  if (rec && rec <= recCount_) {
    loadRecord(rec, 1);
    bof_ = eof_ = false;
  } else {
    goPhantom();
    bof_ = false;
  }
  found_ = exact;
  // Rows hidden by the filter or the deleted setting do not count as found:
  // move on to the next visible one and look again.
  if (!eof_ && (hasFilter() || setDeleted())) {
    // A search for the last match steps backwards, so that it stays among the equal keys. For the
    // key "AB" with "ABC" hidden, a next visible "ABD" is still found, while "AC" is not.
    skipFilter(findLast ? -1 : 1);
    if (!eof_ && !bof_ && recordValid_)
      found_ = exact && idx->comparePrefix(idx->currentKey(), k) == 0;
    else
      found_ = false;
  }
  // A miss ends on the phantom record; a soft seek stays on the record it reached.
  if (!found_ && !softSeek) {
    goPhantom();
    bof_ = false;
  }
  // Child areas follow only now, when the final position is known.
  if (!relations_.empty()) syncChildren();
  return true;
}

bool DbfArea::orderInfo(int request, OrderInfo& order) {
  if (orders_.empty()) return WorkArea::orderInfo(request, order);
  std::size_t n = resolveOrder(order.order);
  // An order that does not resolve leaves o null, and the requests below then answer an empty
  // value, zero or NIL instead of raising an error.
  NtxIndex* o = n ? orders_[n - 1].get() : nullptr;
  switch (request) {
    case dboi::Condition:
      order.result = Value(o ? o->forText() : std::string());
      break;
    case dboi::Expression:
      order.result = Value(o ? o->keyText() : std::string());
      break;
    case dboi::Name:
      order.result = Value(o ? o->tagName() : std::string());
      break;
    case dboi::Number:
      order.result = Value(static_cast<long long>(n));
      break;
    case dboi::BagName:
      order.result = Value(o ? o->path() : std::string());
      break;
    case dboi::FullPath:
      order.result = Value(o ? o->path() : std::string());
      break;
    case dboi::BagExt:
      order.result = Value(".ntx");
      break;
    case dboi::OrderCount:
      order.result = Value(static_cast<long long>(orders_.size()));
      break;
    case dboi::IsCond:
      order.result = Value(o && !o->forText().empty());
      break;
    case dboi::IsDesc:
      order.result = Value(o && o->descending());
      break;
    case dboi::Unique:
      order.result = Value(o && o->unique());
      break;
    case dboi::Custom:
      order.result = Value(false);
      break;
    case dboi::KeyType:
      order.result = Value(o ? std::string(1, o->keyType()) : std::string());
      break;
    case dboi::KeySize:
      order.result = Value(o ? static_cast<long long>(o->header().keySize) : 0LL);
      break;
    case dboi::KeyDec:
      order.result = Value(o ? static_cast<long long>(o->header().keyDecimals) : 0LL);
      break;
    case dboi::KeyCount:
      order.result = Value(o ? static_cast<long long>(o->keyCount()) : 0LL);
      break;
    case dboi::KeyVal:
      // The key is evaluated from the current record, so without a valid one the answer is NIL.
      order.result = o && recordValid_ ? o->evalKey() : Value();
      break;
    case dboi::Position:
    case dboi::RecNo:
      order.result = Value(static_cast<long long>(recNo_));
      break;
    case dboi::ScopeTop:
    case dboi::ScopeBottom:
    case dboi::ScopeTopClear:
    case dboi::ScopeBottomClear: {
      if (!o) {
        order.result = Value();
        break;
      }
      const bool top = request == dboi::ScopeTop || request == dboi::ScopeTopClear;
      Value& slot = top ? o->scopeTop : o->scopeBottom;
      std::string& key = top ? o->scopeTopKey : o->scopeBottomKey;
      // The old scope value is answered before any change. A NIL new value only asks; clearing
      // takes the separate requests.
      order.result = slot;
      if (request == dboi::ScopeTopClear || request == dboi::ScopeBottomClear) {
        slot = Value();
        key.clear();
      } else if (!order.newValue.isNil()) {
        slot = order.newValue;
        // The value and its index form must change together: the value is what later requests get
        // back, the key is its converted form.
        key = o->seekKey(order.newValue);
      }
      break;
    }
    default:
      return WorkArea::orderInfo(request, order);
  }
  return true;
}

}  // namespace vorel::platform::dbf
