// The operators with xBase typing.

#include <algorithm>
#include <cmath>

#include "platform/error/error.hpp"
#include "platform/expr/expr.hpp"
#include "platform/expr/expr_node.hpp"
#include "platform/value/compare.hpp"
#include "platform/value/date.hpp"
#include "platform/value/text.hpp"

namespace vorel::platform::expr_detail {

namespace {

// Binary operators choose their behaviour from the types of both operands, and a pair they do not
// handle ends in typeError. This pairs the operator's symbol with the sub-code that such an error
// carries. Unary minus and plus share their symbols with subtraction and addition but report 1080,
// so the sub-code tells them apart.
struct OpInfo {
  const char* name;
  int subCode;
};

OpInfo info(Op op) {
  switch (op) {
    case Op::Add:
      return {"+", 1081};
    case Op::Sub:
      return {"-", 1082};
    case Op::Mul:
      return {"*", 1083};
    case Op::Div:
      return {"/", 1084};
    case Op::Mod:
      return {"%", 1085};
    case Op::Eq:
      return {"=", 1071};
    case Op::ExactEq:
      return {"==", 1070};
    case Op::Ne:
      return {"<>", 1072};
    case Op::Lt:
      return {"<", 1073};
    case Op::Le:
      return {"<=", 1074};
    case Op::Gt:
      return {">", 1075};
    case Op::Ge:
      return {">=", 1076};
    case Op::Contains:
      return {"$", 1109};
    case Op::Not:
      return {".NOT.", 1077};
    case Op::And:
      return {".AND.", 1078};
    case Op::Or:
      return {".OR.", 1079};
    case Op::Neg:
      return {"-", 1080};
    case Op::Plus:
      return {"+", 1080};
  }
  return {"?", 0};
}

// Copies the operands into the error in the order they were written, so a handler can inspect the
// values that did not fit.
[[noreturn]] void typeError(Op op, std::initializer_list<Value> operands) {
  OpInfo i = info(op);
  Error e(gen::Arg, i.subCode, "BASE", "Argument error", i.name);
  e.args.assign(operands.begin(), operands.end());
  throw e;
}

// The longer fraction wins: 1.5 + 2.25 is given 2 decimals. A negative count on either side makes
// the result's count -1.
std::int16_t sumDecimals(const Number& a, const Number& b) {
  if (a.decimals < 0 || b.decimals < 0) return -1;
  return std::max(a.decimals, b.decimals);
}

// Results get width -1, so the widths of the operands are not passed on.
Value num(double v, int decimals) { return Value(Number{v, -1, static_cast<std::int16_t>(decimals)}); }

Date plusDays(Date d, double n) {
  // The range test comes before the cast and turns away NaN as well. Fractions of a day are cut
  // toward zero, so adding 1.9 moves one day on.
  if (!(n > -1e9 && n < 1e9)) raiseArgError("date arithmetic", "Argument error: day count out of range");
  return addDays(d, static_cast<long long>(std::trunc(n)));
}

}  // namespace

void raiseOperandError(Op op, const Value& a) { typeError(op, {a}); }

// Meant to be called with the size of the result before it is built, so an oversized text is never
// allocated.
void checkTextLength(std::size_t size, const char* operation) {
  if (size > kMaxTextLength) throw Error(gen::StrOverflow, 1209, "BASE", "String overflow", operation);
}

Value arith(Op op, const Value& a, const Value& b, int) {
  const ValueType ta = a.type(), tb = b.type();
  if (ta == ValueType::Number && tb == ValueType::Number) {
    const Number &x = a.asNumberFull(), &y = b.asNumberFull();
    switch (op) {
      case Op::Add:
        return num(x.value + y.value, sumDecimals(x, y));
      case Op::Sub:
        return num(x.value - y.value, sumDecimals(x, y));
      case Op::Mul: {
        // A product takes the decimals of both factors together, capped at 30: 1.25 * 0.5 is given
        // 3.
        int d = (x.decimals < 0 || y.decimals < 0) ? -1 : std::min(x.decimals + y.decimals, 30);
        return num(x.value * y.value, d);
      }
      case Op::Div:
      case Op::Mod: {
        // Tested explicitly because dividing doubles by zero would give infinity or NaN instead of
        // an error. Division and modulo share the test but report different sub-codes.
        if (y.value == 0) {
          Error e(gen::ZeroDiv, op == Op::Div ? 1340 : 1341, "BASE", "Zero divisor", info(op).name);
          e.args = {a, b};
          throw e;
        }
        if (op == Op::Div) return num(x.value / y.value, -1);
        // fmod keeps the sign of the dividend, so -7 % 3 is -1.
        return num(std::fmod(x.value, y.value), sumDecimals(x, y));
      }
      default:
        break;
    }
  } else if (ta == ValueType::Text && tb == ValueType::Text) {
    // The limit holds for subtraction too, since its result is exactly as long as both operands
    // together.
    checkTextLength(a.len() + b.len(), info(op).name);
    if (op == Op::Add) return Value(a.asText() + b.asText());
    if (op == Op::Sub) {
      // The left side's trailing blanks move to the end of the result.
      const std::string& l = a.asText();
      std::string_view kept = rtrimView(l);
      std::string r;
      r.reserve(l.size() + b.len());
      // "AB  " - "C" gives "ABC  ": the two trailing blanks move behind the right operand, which
      // keeps the total length at 5.
      r.append(kept).append(b.asText()).append(l.size() - kept.size(), ' ');
      return Value(std::move(r));
    }
  } else if (ta == ValueType::Date && tb == ValueType::Number) {
    if (op == Op::Add) return Value(plusDays(a.asDate(), b.asNumber()));
    if (op == Op::Sub) return Value(plusDays(a.asDate(), -b.asNumber()));
  } else if (ta == ValueType::Number && tb == ValueType::Date) {
    // Addition works in either order, but a number minus a date has no meaning here and falls
    // through to the type error.
    if (op == Op::Add) return Value(plusDays(b.asDate(), a.asNumber()));
  } else if (ta == ValueType::Date && tb == ValueType::Date) {
    if (op == Op::Sub) return num(static_cast<double>(daysBetween(a.asDate(), b.asDate())), 0);
  }
  typeError(op, {a, b});
}

Value negate(const Value& a, int) {
  if (!a.isNumber()) typeError(Op::Neg, {a});
  const Number& n = a.asNumberFull();
  return Value(Number{-n.value, n.width, n.decimals});
}

bool compare(Op op, const Value& a, const Value& b, int) {
  // Handled before any type check, so == does not raise an operand error here for values of
  // different types.
  if (op == Op::ExactEq) return exactEquals(a, b);
  if (op == Op::Contains) {
    if (!a.isText() || !b.isText()) typeError(op, {a, b});
    // The left text is searched for in the right one: "B" $ "ABC" is true.
    return at(a.asText(), b.asText()) != 0;
  }
  // NIL may be compared with any type and equals only NIL, so NIL = 5 is false, whereas "5" = 5
  // raises. Texts go through textEquals, not the byte comparison that == stands for.
  if (op == Op::Eq || op == Op::Ne) {
    bool eq;
    if (a.isText() && b.isText())
      eq = textEquals(a.asText(), b.asText());
    else if (a.isNil() || b.isNil())
      eq = a.isNil() && b.isNil();
    else if (a.type() != b.type())
      typeError(op, {a, b});
    else
      eq = compareValues(a, b) == 0;
    return op == Op::Eq ? eq : !eq;
  }
  // Ordering is stricter than equality: NIL has no place in an order, so even NIL < NIL raises.
  if (a.type() != b.type() || a.isNil()) typeError(op, {a, b});
  int c;
  // Values of one type may still have no order. The error from compareValues is replaced by one
  // that names the operator and carries both operands.
  try {
    c = compareValues(a, b);
  } catch (const Error&) {
    typeError(op, {a, b});
  }
  switch (op) {
    case Op::Lt:
      return c < 0;
    case Op::Le:
      return c <= 0;
    case Op::Gt:
      return c > 0;
    case Op::Ge:
      return c >= 0;
    default:
      break;
  }
  typeError(op, {a, b});
}

}  // namespace vorel::platform::expr_detail
