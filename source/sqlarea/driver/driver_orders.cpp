// The driver's order operations: the order list, the order condition and
// creation, destroy, and the answers of the order information request.

#include "platform/expr/expr.hpp"
#include "source/sqlarea/core/seek_key.hpp"
#include "source/sqlarea/driver/sqlarea_driver.hpp"
#include "source/sqlarea/orders/order_list.hpp"

namespace vorel::sqlarea {

using platform::Value;
namespace dboi = platform::dboi;

namespace {

// A value that is not text, such as a Nil bag name, becomes an empty string here, so asText() is
// called on text only.
std::string textOf(const Value& v) { return v.isText() ? v.asText() : std::string(); }

}  // namespace

// The number from the object goes into order.result even when it is 0. In that case currentOrder_
// keeps its earlier value and the caller gets false.
bool SqlWorkAreaRecord::orderListAdd(platform::OrderInfo& order) {
  const int n = object_->sqlOrderListAdd(textOf(order.bagName), order.order);
  order.result = Value(n);
  if (n == 0) return false;
  currentOrder_ = n;
  return true;
}

bool SqlWorkAreaRecord::orderListClear() {
  // currentOrder_ is reset only once the object has cleared its list; a refused clear leaves the
  // driver's number as it was.
  if (!object_->sqlOrderListClear()) return false;
  currentOrder_ = 0;
  return true;
}

bool SqlWorkAreaRecord::orderListFocus(platform::OrderInfo& order) {
  const SR_WORKAREA& wa = *object_;
  // Read before the focus call below, so that the result names the order that was current on
  // entry. INFO_ORDER counts from 1 and aIndex from 0: order 2 is aIndex[1], while 0 or a number
  // past the list gives an empty name.
  const int current = wa.aInfo.INFO_ORDER;
  order.result = Value(current >= 1 && static_cast<std::size_t>(current) <= wa.aIndex.size()
                           ? wa.aIndex[static_cast<std::size_t>(current - 1)].tagName
                           : std::string());
  // A Nil order only asks for the current name and changes nothing.
  if (!order.order.isNil()) currentOrder_ = object_->sqlOrderListFocus(order.order, order.bagName);
  return true;
}

// The object takes the condition as seven values told apart by position alone, so their order must
// stay fixed. A null condition is handed on as an empty list. The base class gets the condition as
// well, and its answer is the one returned.
bool SqlWorkAreaRecord::orderCondition(const platform::OrderCondition* cond) {
  std::vector<Value> values;
  if (cond)
    values = {Value(cond->forText),
              Value(),  // the WHILE condition comes as a block only
              Value(static_cast<long long>(cond->startRecord)),
              Value(static_cast<long long>(cond->nextCount)),
              Value(static_cast<long long>(cond->record)),
              Value(cond->rest),
              Value(cond->descending)};
  object_->sqlOrderCondition(std::move(values));
  return platform::WorkArea::orderCondition(cond);
}

bool SqlWorkAreaRecord::orderCreate(const platform::OrderCreateInfo& create) {
  if (!goCold()) return false;
  Value constraint;
  if (!create.constraintName.empty()) {
    Value columns = create.targetColumns;
    // The columns may come wrapped in an outer array: {{"A", "B"}} is reduced to {"A", "B"}, while
    // a flat {"A", "B"} stays as it is.
    if (columns.isArray() && columns.len() >= 1 && columns.at(1).isArray()) columns = columns.at(1);
    constraint = Value::array({Value(create.constraintName), Value(create.targetTable), columns, Value(create.enable)});
  }
  const int n = object_->sqlOrderCreate(create.bagName, create.keyText, create.tagName, constraint);
  if (n == 0) return false;
  currentOrder_ = n;
  return true;
}

// Success when the order was found (an unknown one raises); the number is
// the current order afterwards, 0 when the destroyed one was current.
bool SqlWorkAreaRecord::orderDestroy(platform::OrderInfo& order) {
  if (!goCold()) return false;
  if (object_->aInfo.INFO_ORDER == 0) return false;
  // With a Nil order nothing is destroyed, and the call still succeeds, answering the current
  // number.
  if (!order.order.isNil()) currentOrder_ = object_->sqlOrderDestroy(order.order, order.bagName);
  order.result = Value(currentOrder_);
  return true;
}

// The entry e is null when the order asked for is not found, and the cases that read it then fall
// back to an empty, false or Nil answer. A request not listed leaves order.result untouched and
// still returns true.
bool SqlWorkAreaRecord::orderInfo(int request, platform::OrderInfo& order) {
  SR_WORKAREA& wa = *object_;
  const bool hasOrders = !wa.aIndex.empty();
  const int n = wa.sqlOrderListNum(order.order);
  OrderEntry* e = n >= 1 ? &wa.aIndex[static_cast<std::size_t>(n - 1)] : nullptr;
  switch (request) {
    case dboi::Condition:
      order.result = Value(e ? e->condition : std::string());
      break;
    case dboi::Expression:
      order.result = Value(e ? e->keyExpression : std::string());
      break;
    case dboi::Position:
    case dboi::RawPosition:
      order.result = hasOrders ? Value(0) : Value(static_cast<long long>(recno()));
      break;
    case dboi::Name:
      order.result = Value(e ? e->tagName : std::string());
      break;
    case dboi::Number:
      order.result = Value(hasOrders ? wa.aInfo.INFO_ORDER : 0);
      break;
    case dboi::BagName:
      order.result = Value(e ? e->bagName : std::string());
      break;
    case dboi::BagExt:
      order.result = Value("");
      break;
    case dboi::OrderCount:
      order.result = Value(static_cast<long long>(wa.aIndex.size()));
      break;
    case dboi::IsCond:
      order.result = Value(e != nullptr);
      break;
    case dboi::IsDesc:
      if (!e) {
        order.result = Value(false);
      } else if (order.newValue.isLogical()) {
        // The old direction is answered before it is overwritten. The entry's templates and the
        // ring's known ends are dropped with it, so that nothing kept from the former direction is
        // used afterwards.
        order.result = Value(wa.aInfo.INFO_ORDER_DESCEND);
        e->descending = order.newValue.asLogical();
        wa.aInfo.INFO_ORDER_DESCEND = e->descending;
        e->forwardTemplate.clear();
        e->backwardTemplate.clear();
        wa.ring.forgetEnds();
      } else {
        order.result = Value(e->descending);
      }
      break;
    case dboi::Unique:
    case dboi::KeyAdd:
    case dboi::KeyDelete:
    case dboi::Custom:
      order.result = Value(false);
      break;
    case dboi::KeyCount:
      order.result = Value(static_cast<long long>(wa.sqlKeyCount()));
      break;
    case dboi::KeyVal:
      if (!e) {
        order.result = Value();
        break;
      }
      // A go-top still pending has to run first, or the key would be evaluated on the row the area
      // is about to leave.
      runPendingGoTop();
      order.result = compileOrderKey(wa, *e).evalIn(wa.nThisArea);
      break;
    case dboi::ScopeTop:
    case dboi::ScopeBottom:
    case dboi::ScopeSet:
      // The scope in force is read before applyScope replaces it. For ScopeBottom with a new value
      // "M", the result is the former bottom, then side 1 is set to "M". ScopeSet answers the top
      // side and sets type 2.
      order.result = e ? scopeValueAsSet(*e, request == dboi::ScopeBottom) : Value();
      if (e && !order.newValue.isNil())
        applyScope(request == dboi::ScopeTop ? 0 : request == dboi::ScopeBottom ? 1 : 2, order.newValue);
      break;
    case dboi::ScopeTopClear:
    case dboi::ScopeBottomClear: {
      // Leaving out a needless clear also matters for the position: a successful applyScope can
      // set goTopPending_, which would move the area to its top.
      order.result = Value();
      const bool top = request == dboi::ScopeTopClear;
      // Nothing to clear without a scope of that side.
      if (e && !(top ? e->topScope : e->bottomScope).isNil()) applyScope(top ? 0 : 1, Value());
      break;
    }
    case dboi::KeyNoRaw:
      order.result = Value(static_cast<long long>(reccount()));
      break;
    default:
      break;
  }
  return true;
}

}  // namespace vorel::sqlarea
