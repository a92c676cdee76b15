// Scopes: the top and bottom key values of the current order become one SQL
// condition stored with the order, which every row read then carries among
// the area's restrictions (SolveRestrictors).

#include "platform/value/date.hpp"
#include "platform/value/text.hpp"
#include "source/sql/literals.hpp"
#include "source/sql/messages.hpp"
#include "source/sql/sql_settings.hpp"
#include "source/sqlarea/core/seek_key.hpp"
#include "source/sqlarea/core/sr_workarea.hpp"

namespace vorel::sqlarea {

using platform::Value;

namespace {

constexpr const char* kGroupJoin = " ) OR \r\n ( ";

bool scalarScope(const Value& v) { return v.isNumber() || v.isDate() || v.isLogical(); }

// The bottom value as it was set, without the mark that told it from an
// equal top value.
Value bottomAsSet(const OrderEntry& e) {
  if (e.bottomScopeMarked && e.bottomScope.isText()) {
    const std::string& t = e.bottomScope.asText();
    return Value(t.substr(0, t.size() - 1));
  }
  return e.bottomScope;
}

struct FirstColumn {
  std::string ref;
  const sql::ColumnDescription* field;
};

FirstColumn firstColumn(SR_WORKAREA& wa, const OrderEntry& e) {
  const KeyColumn& c = e.keyColumns.front();
  return {"A." + sql::SR_DBQUALIFY(c.name, wa.systemId()),
          &wa.shape.aFields()[static_cast<std::size_t>(c.position - 1)]};
}

std::string scalarLiteral(SR_WORKAREA& wa, const FirstColumn& c, const Value& v) {
  return wa.QuotedNull(v, false, c.field->length, c.field->decimals, std::nullopt, c.field->nullable);
}

// A NULL literal of a number or a date also admits the empty values the area
// reads NULL as: 0 and the first date the table engine knows.
std::string scalarComparison(SR_WORKAREA& wa, const FirstColumn& c, const Value& v, const std::string& op) {
  const std::string literal = scalarLiteral(wa, c, v);
  if (literal != "NULL") return " " + c.ref + op + literal + " ";
  const std::string isNull = " " + c.ref + " IS " + literal + " ";
  if (v.isNumber()) return "( " + isNull + " OR " + c.ref + op + "0 )";
  if (v.isDate()) {
    const std::string firstDate = wa.QuotedNull(Value(platform::makeDate(1900, 1, 1)));
    return "( " + isNull + " OR " + c.ref + (op == " = " ? " <= " : op) + firstDate + " )";
  }
  return isNull;
}

// The equal form: every row whose key begins with the value.
std::string equalCondition(SR_WORKAREA& wa, const OrderEntry& e, const Value& v) {
  if (scalarScope(v)) return " ( " + scalarComparison(wa, firstColumn(wa, e), v, " = ") + " ) ";
  const SplitKey split = splitTextKey(wa, e, v.asText(), false, true);
  std::string conditions;
  for (std::size_t i = 0; i < split.pieces.size(); ++i) {
    const KeyPiece& p = split.pieces[i];
    const std::string ref = "A." + sql::SR_DBQUALIFY(p.column.name, wa.systemId());
    const bool prefix = i + 1 == split.pieces.size() && split.partial;
    std::string literal =
        wa.QuotedNull(p.converted, false, p.field->length, p.field->decimals, std::nullopt, p.field->nullable);
    std::string op;
    if (prefix && literal != "NULL" && p.converted.isText()) {
      // A partial text matches its prefix, whatever the go-top switch: the
      // open ">=" would also admit every key after the prefix.
      conditions += (conditions.empty() ? "" : " AND ") +
                    prefixCondition(wa, ref, p.converted.asText(), e.syntheticColumn > 0) + " ";
      continue;
    } else if (prefix && (p.converted.isDate() || p.converted.isTimestamp())) {
      // A date given in part holds its period, from its first day to its
      // last: the open ">=" would also admit every later date.
      bool partial = false;
      const Value end = wa.ConvType(p.text, p.field->type, partial, p.field->length, false, true);
      op = " >= ";
      literal += " AND " + ref + " <= " +
                 wa.QuotedNull(end, false, p.field->length, p.field->decimals, std::nullopt, p.field->nullable);
    } else if (prefix) {
      op = literal == "NULL" ? " IS NOT " : " >= ";
    } else {
      op = literal == "NULL" ? " IS " : " = ";
    }
    conditions += (conditions.empty() ? "" : " AND ") + ref + op + literal + " ";
  }
  if (conditions.empty()) return {};
  return " ( " + conditions + " ) ";
}

// Columns whose empty value the range form had to name explicitly.
struct NullColumns {
  std::vector<std::string> mayBeNull;
  std::vector<std::string> mustNotBeNull;
};

// One side of the range form for a text value: the key at or after the top
// (at or before the bottom) in order, over every key column the value covers.
std::string textBound(SR_WORKAREA& wa, const OrderEntry& e, const std::string& value, bool top, NullColumns& nulls) {
  // A bottom date given in part bounds the whole period it names.
  const SplitKey split = splitTextKey(wa, e, value, false, true, !top);
  if (split.pieces.empty()) return {};
  struct Bound {
    std::string ref, literal;
    bool empty = false;   // the literal stands for an empty value
    bool prefix = false;  // a bottom piece shorter than its column
    std::string prefixText;
  };
  std::vector<Bound> bounds;
  for (const KeyPiece& p : split.pieces) {
    Bound b;
    b.ref = "A." + sql::SR_DBQUALIFY(p.column.name, wa.systemId());
    Value converted = p.converted;
    if (!top && converted.isText()) {
      const std::string trimmed = platform::rtrim(converted.asText());
      if (trimmed.empty() && p.field->length > 0) {
        converted = Value(std::string(" z"));
      } else if (trimmed.size() < static_cast<std::size_t>(p.field->length)) {
        // The prefix keeps its trailing blanks: a bottom of "ABC " holds
        // "ABC X" but not "ABCD".
        b.prefix = true;
        b.prefixText = converted.asText();
      }
    }
    b.literal = wa.QuotedNull(converted, false, p.field->length, p.field->decimals, std::nullopt, p.field->nullable);
    b.empty = ISNULL(b.literal);
    bounds.push_back(std::move(b));
  }
  const std::string blank = wa.Quoted(Value(std::string(" ")), false);
  const std::string blankZ = wa.Quoted(Value(std::string(" z")), false);
  auto comparison = [&](const Bound& b, const std::string& op) {
    if (b.empty) {
      if (op == " >= " || op == " <= ")
        nulls.mayBeNull.insert(nulls.mayBeNull.begin(), b.ref);
      else
        nulls.mustNotBeNull.insert(nulls.mustNotBeNull.begin(), b.ref);
      return b.ref + op + (op == " >= " ? blank : blankZ);
    }
    // A bottom prefix bounds every key that begins with it; "ABCz" would
    // lose the keys that sort after it ("ABCZ01", "ABC~", accented ones)
    // under the server's collation.
    if (b.prefix && op == " <= ")
      return "( " + b.ref + " <= " + b.literal + " OR " + b.ref + " LIKE " + likePrefixLiteral(wa, b.prefixText, true) +
             " )";
    return b.ref + op + b.literal;
  };
  auto group = [&](std::size_t count, const std::string& op) {
    std::string g;
    for (std::size_t i = 0; i < count; ++i) g += (g.empty() ? "" : " AND ") + comparison(bounds[i], op);
    return g;
  };
  std::string out = group(bounds.size(), top ? " >= " : " <= ");
  if (bounds.size() > 1) out += kGroupJoin + group(bounds.size() - 1, top ? " > " : " < ");
  return out;
}

// The range form: the rows between the top and the bottom value, as far as
// each is set.
std::string rangeCondition(SR_WORKAREA& wa, const OrderEntry& e, const Value& topValue, const Value& bottomValue) {
  std::string condition;
  NullColumns nulls;
  for (int side = 0; side < 2; ++side) {
    const bool top = side == 0;
    const Value& v = top ? topValue : bottomValue;
    if (v.isNil()) continue;
    if (scalarScope(v)) {
      const std::string c = scalarComparison(wa, firstColumn(wa, e), v, top ? " >= " : " <= ");
      condition += (condition.empty() ? "" : " and ") + c;
    } else if (v.isText()) {
      const std::string bound = textBound(wa, e, v.asText(), top, nulls);
      if (bound.empty()) continue;
      condition += (condition.empty() ? " (   ( " : " AND (   ( ") + bound + " )   )";
    } else {
      wa.RuntimeErr("26", sql::SR_MSG(26));
    }
  }
  if (nulls.mayBeNull.empty() && nulls.mustNotBeNull.empty()) return condition;
  std::string out = " (";
  for (const std::string& ref : nulls.mustNotBeNull) out += " " + ref + " IS NOT NULL OR ";
  for (const std::string& ref : nulls.mayBeNull) out += " " + ref + " IS NULL OR ";
  return out + "(" + condition + ") ) ";
}

}  // namespace

int SR_WORKAREA::sqlSetScope(int nType, const Value& uValue) {
  OrderEntry* e = currentOrderEntry(*this);
  if (aIndex.empty() || !e || e->keyColumns.empty()) return -1;
  Value value = uValue.isBlock() ? uValue.call() : uValue;
  if (value.isText() && value.asText().empty()) value = Value();
  switch (nType) {
    case 0:
      e->topScope = value;
      break;
    case 1:
      e->bottomScope = value;
      e->bottomScopeMarked = false;
      // Marked so that the two slots differ: a bottom value set on its own
      // after an equal top value bounds a range, it does not ask for equality.
      if (value.isText() && e->topScope.isText() && e->topScope.asText() == value.asText()) {
        e->bottomScope = Value(value.asText() + "|");
        e->bottomScopeMarked = true;
      }
      break;
    case 2:
      e->topScope = value;
      e->bottomScope = value;
      e->bottomScopeMarked = false;
      break;
    default:
      return -1;
  }
  e->scopeRestriction.clear();
  e->forwardTemplate.clear();
  e->backwardTemplate.clear();

  const Value& top = e->topScope;
  const Value bottom = bottomAsSet(*e);
  const bool bothEqual = !top.isNil() && !e->bottomScope.isNil() && top == e->bottomScope;
  std::string condition;
  if (nType == 2 || bothEqual) {
    if (!top.isNil()) {
      if (!scalarScope(top) && !top.isText()) RuntimeErr("26", sql::SR_MSG(26));
      condition = equalCondition(*this, *e, top);
    }
  } else if (!top.isNil() || !bottom.isNil()) {
    condition = rangeCondition(*this, *e, top, bottom);
  }
  e->scopeRestriction = condition;
  Refresh();
  return 0;
}

int SR_WORKAREA::sqlClearScope() { return 0; }

Value scopeValueAsSet(const OrderEntry& e, bool bottom) { return bottom ? bottomAsSet(e) : e.topScope; }

}  // namespace vorel::sqlarea
