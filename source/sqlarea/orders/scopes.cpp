// Scopes: the top and bottom key values of the current order become one SQL
// condition stored with the order, which every row read then carries among
// the area's restrictions (SolveRestrictors).

#include <utility>
#include <vector>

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
  return {"A." + sql::quotedColumn(c.name, wa.systemId()),
          &wa.shape.aFields()[static_cast<std::size_t>(c.position - 1)]};
}

// A number, date or logical bound on the first key column. A zero bound is a
// number, never the empty text a NULL literal would be compared as (the rows
// holding NULL are the caller's to take where the range holds the empty
// value).
std::string scalarComparison(SR_WORKAREA& wa, const FirstColumn& c, const Value& v, const std::string& op) {
  const std::string literal = wa.QuotedNull(v, false, c.field->length, c.field->decimals, std::nullopt, false);
  if (literal != "NULL") return " " + c.ref + comparedTo(wa.systemId(), *c.field, op, literal) + " ";
  // An empty date: NULL, or the dates before any the table engine knows.
  const std::string isNull = " " + c.ref + " IS " + literal + " ";
  if (v.isDate()) {
    const std::string firstDate = wa.QuotedNull(Value(platform::makeDate(1900, 1, 1)));
    return "( " + isNull + " OR " + c.ref + (op == " = " ? " <= " : op) + firstDate + " )";
  }
  return isNull;
}

// A scalar condition that also keeps the rows holding NULL when the empty
// value they stand for passes every bound (a date's empty value has its own
// form).
std::string scalarWithNulls(SR_WORKAREA& wa, const FirstColumn& c, const std::string& condition,
                            const std::vector<std::pair<Value, std::string>>& bounds) {
  if (!c.field->nullable || condition.empty()) return condition;
  for (const auto& [v, op] : bounds)
    if (wa.QuotedNull(v, false, std::nullopt, std::nullopt, std::nullopt, false) == "NULL" ||
        !nullPasses(v, op, NullRule::KeyValue))
      return condition;
  return " ( " + condition + " OR " + c.ref + " IS NULL ) ";
}

// The equal form: every row whose key begins with the value.
std::string equalCondition(SR_WORKAREA& wa, const OrderEntry& e, const Value& v) {
  if (scalarScope(v)) {
    const FirstColumn c = firstColumn(wa, e);
    return " ( " + scalarWithNulls(wa, c, scalarComparison(wa, c, v, " = "), {{v, " = "}}) + " ) ";
  }
  const SplitKey split = splitTextKey(wa, e, v.asText(), false, true);
  std::string conditions;
  for (std::size_t i = 0; i < split.pieces.size(); ++i) {
    const KeyPiece& p = split.pieces[i];
    const std::string ref = "A." + sql::quotedColumn(p.column.name, wa.systemId());
    const bool prefix = i + 1 == split.pieces.size() && split.partial;
    std::string literal = pieceLiteral(wa, p, p.converted);
    std::string c;
    if (prefix && p.converted.isText()) {
      // A partial text matches its prefix, whatever the go-top switch: the
      // open ">=" would also admit every key after the prefix. Its trailing
      // blanks are key bytes; the NULLs that stand for blanks go with it.
      c = withNulls(prefixCondition(wa, ref, p.converted.asText(), e.syntheticColumn > 0), ref, *p.field, p.converted,
                    " LIKE ", NullRule::KeyValue);
    } else if (prefix && (p.converted.isDate() || p.converted.isTimestamp())) {
      // A date given in part holds its period, from its first day to its
      // last: the open ">=" would also admit every later date.
      bool partial = false;
      const Value end = wa.ConvType(p.text, p.field->type, partial, p.field->length, false, true);
      c = ref + " >= " + literal + " AND " + ref + " <= " + pieceLiteral(wa, p, end);
    } else if (literal == "NULL") {
      c = ref + (prefix ? " IS NOT " : " IS ") + literal;
    } else {
      const std::string op = prefix ? " >= " : " = ";
      c = withNulls(ref + comparedTo(wa.systemId(), *p.field, op, literal), ref, *p.field, p.converted, op,
                    NullRule::KeyValue);
    }
    conditions += (conditions.empty() ? "" : " AND ") + c + " ";
  }
  if (conditions.empty()) return {};
  return " ( " + conditions + " ) ";
}

// One side of the range form for a text value: the key at or after the top
// (at or before the bottom) in order, over every key column the value covers.
// Each comparison takes the rows holding NULL where the empty value they
// stand for lies on its side.
std::string textBound(SR_WORKAREA& wa, const OrderEntry& e, const std::string& value, bool top) {
  // A bottom date given in part bounds the whole period it names.
  const SplitKey split = splitTextKey(wa, e, value, false, true, !top);
  if (split.pieces.empty()) return {};
  struct Bound {
    std::string ref, literal;
    Value value;
    const sql::ColumnDescription* field = nullptr;
    bool prefix = false;  // a bottom piece shorter than its column
    std::string prefixText;
  };
  std::vector<Bound> bounds;
  for (const KeyPiece& p : split.pieces) {
    Bound b;
    b.ref = "A." + sql::quotedColumn(p.column.name, wa.systemId());
    b.field = p.field;
    Value converted = p.converted;
    if (!top && converted.isText()) {
      const std::string trimmed = platform::rtrim(converted.asText());
      if (trimmed.size() < static_cast<std::size_t>(p.field->length)) {
        // The prefix keeps its trailing blanks: a bottom of "ABC " holds
        // "ABC X" but not "ABCD"; a bottom of blanks holds the keys that
        // begin with as many blanks, so eight of them leave " AB" out.
        b.prefix = true;
        b.prefixText = converted.asText();
      }
    }
    b.value = converted;
    b.literal = pieceLiteral(wa, p, converted);
    bounds.push_back(std::move(b));
  }
  auto comparison = [&](const Bound& b, const std::string& op) {
    // Only an empty date has no literal: it is the lowest date.
    if (b.literal == "NULL") {
      if (op == " >= ") return std::string(" 1 = 1 ");
      if (op == " > ") return b.ref + " IS NOT NULL";
      if (op == " <= ") return b.ref + " IS NULL";
      return std::string(" 1 = 0 ");
    }
    // A bottom prefix bounds every key that begins with it; "ABCz" would
    // lose the keys that sort after it ("ABCZ01", "ABC~", accented ones)
    // under the server's collation.
    std::string c = b.prefix && op == " <= " ? "( " + b.ref + " <= " + b.literal + " OR " + b.ref + " LIKE " +
                                                   likePrefixLiteral(wa, b.prefixText, true) + " )"
                                             : b.ref + comparedTo(wa.systemId(), *b.field, op, b.literal);
    return withNulls(c, b.ref, *b.field, b.value, op, NullRule::KeyValue);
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
  std::vector<std::pair<Value, std::string>> scalarBounds;
  bool textBounds = false;
  for (int side = 0; side < 2; ++side) {
    const bool top = side == 0;
    const Value& v = top ? topValue : bottomValue;
    if (v.isNil()) continue;
    if (scalarScope(v)) {
      const std::string op = top ? " >= " : " <= ";
      const std::string c = scalarComparison(wa, firstColumn(wa, e), v, op);
      condition += (condition.empty() ? "" : " and ") + c;
      scalarBounds.emplace_back(v, op);
    } else if (v.isText()) {
      textBounds = true;
      const std::string bound = textBound(wa, e, v.asText(), top);
      if (bound.empty()) continue;
      condition += (condition.empty() ? " (   ( " : " AND (   ( ") + bound + " )   )";
    } else {
      wa.RuntimeErr("26", sql::SR_MSG(26));
    }
  }
  if (textBounds || scalarBounds.empty()) return condition;
  return scalarWithNulls(wa, firstColumn(wa, e), condition, scalarBounds);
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
