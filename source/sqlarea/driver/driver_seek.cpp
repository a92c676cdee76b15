// The driver's seek, its key compare, and its scope operations.

#include "platform/expr/expr.hpp"
#include "platform/settings/settings.hpp"
#include "platform/value/date.hpp"
#include "platform/value/number_text.hpp"
#include "platform/value/text.hpp"
#include "source/sql/literals.hpp"
#include "source/sql/sql_settings.hpp"
#include "source/sqlarea/core/seek_key.hpp"
#include "source/sqlarea/driver/sqlarea_driver.hpp"

namespace vorel::sqlarea {

using platform::Value;

namespace {

// The current row's key and a value, compared byte by byte over the shorter
// of the two.
struct KeyBytes {
  bool textValue = false;
  bool equal = false;        // the common bytes are equal
  bool valueLonger = false;  // the value goes on past the key
  int difference = 0;        // first differing bytes, value minus key
  bool blindEqual = false;   // a text value the key begins with in some letter case or accents
};

std::string rowKey(SR_WORKAREA& wa, const OrderEntry& e) {
  if (e.syntheticColumn > 0) {
    const std::size_t at = static_cast<std::size_t>(e.syntheticColumn - 1);
    const std::string stored = at < wa.aLocalBuffer.size() ? wa.aLocalBuffer[at].textOr("") : std::string();
    // The stored key ends in the 15 characters of the record number.
    const std::size_t length = platform::rtrimView(stored).size();
    return stored.substr(0, length > 15 ? length - 15 : 0);
  }
  const Value key = platform::compileExpr(e.keyExpression).evalIn(wa.nThisArea);
  if (key.isText()) return key.asText();
  if (key.isDate()) return platform::dtos(key.asDate());
  return sql::SR_VAL2CHAR(key);
}

// The decimals of the first key column when it holds numbers: a number is
// compared in the form its key text has.
int numericKeyDecimals(const SR_WORKAREA& wa, const OrderEntry& e) {
  if (e.keyColumns.empty()) return 0;
  const int position = e.keyColumns.front().position;
  if (position < 1 || static_cast<std::size_t>(position) > wa.shape.aFields().size()) return 0;
  const sql::ColumnDescription& f = wa.shape.aFields()[static_cast<std::size_t>(position - 1)];
  return f.fieldType() == sql::FieldType::Numeric ? f.decimals : 0;
}

std::string valueText(const SR_WORKAREA& wa, const OrderEntry& e, const Value& v, std::size_t keyLength) {
  if (v.isText()) return v.asText();
  if (v.isDate()) return platform::dtos(v.asDate());
  if (v.isNumber()) return platform::str(v.asNumber(), static_cast<int>(keyLength), numericKeyDecimals(wa, e));
  if (v.isLogical()) return v.asLogical() ? "T" : "F";
  if (v.isTimestamp()) return platform::ttos(v.asTimestamp());
  return {};
}

KeyBytes compareKeyBytes(SR_WORKAREA& wa, const OrderEntry& e, const Value& value) {
  const std::string key = rowKey(wa, e);
  const std::string text = valueText(wa, e, value, key.size());
  KeyBytes out;
  out.blindEqual = value.isText() && blindText(std::string_view(key).substr(0, text.size())) == blindText(text);
  out.textValue = value.isText();
  out.valueLonger = text.size() > key.size();
  const std::size_t n = std::min(text.size(), key.size());
  out.equal = true;
  for (std::size_t i = 0; i < n; ++i) {
    if (text[i] != key[i]) {
      out.equal = false;
      out.difference = static_cast<unsigned char>(text[i]) - static_cast<unsigned char>(key[i]);
      break;
    }
  }
  return out;
}

}  // namespace

int SqlWorkAreaRecord::keyCompare(const Value& key, bool longerBefore) {
  if (!object_) driverError();
  if (!currentOrderEntry(*object_)) return 0;
  runPendingGoTop();
  const KeyBytes c = compareKeyBytes(*object_, *currentOrderEntry(*object_), key);
  if (c.textValue) {
    if (!c.equal) return 0;
    if (!c.valueLonger) return 1;
    return longerBefore ? -1 : 0;
  }
  if (!c.equal) return c.difference;
  return c.valueLonger ? -1 : 1;
}

bool SqlWorkAreaRecord::seek(bool softSeek, const Value& key, bool findLast) {
  if (!object_) driverError();
  pendingRel_ = nullptr;
  goTopPending_ = false;
  afterDeletion_ = false;
  leaveRow();
  object_->sqlSeek(key, Value(softSeek), findLast);
  SR_WORKAREA& wa = *object_;
  if ((platform::setDeleted() || hasFilter()) && !wa.position.INFO_EOF()) {
    const long long direction = findLast ? -1 : 1;
    skipFilter(direction);
    bool found = false;
    // Found needs the key's bytes themselves: the compare answers a byte
    // difference for keys that are not text, which is not a match.
    const OrderEntry* e = currentOrderEntry(wa);
    if (!wa.position.INFO_EOF() && e) {
      KeyBytes c = compareKeyBytes(wa, *e, key);
      found = c.equal && !c.valueLonger;
      // Under a collation blind to letter case or accents the server orders
      // "ABC", "abc" (or "JOSE" and "JOS\xC9") as one key and hands back the
      // first of them: the visible row of exactly the key sought may still
      // follow among the rows it takes for the key.
      if (!found && c.blindEqual) {
        const RecNo landed = wa.position.INFO_RECNO();
        while (!found && c.blindEqual) {
          skip(direction);
          if (wa.position.INFO_EOF() || (direction < 0 && wa.position.INFO_BOF())) break;
          c = compareKeyBytes(wa, *e, key);
          found = c.equal && !c.valueLonger;
        }
        // A soft seek without such a row stands where the filter skip left it.
        if (!found && softSeek) go(landed);
      }
    }
    if (!found && !softSeek) {
      wa.sqlGoPhantom();
      wa.position.leaveTop();
    }
    wa.position.setFound(found);
  }
  if (!relations_.empty()) syncChildren();
  return true;
}

bool SqlWorkAreaRecord::setScope(const platform::ScopeValue& scope) {
  if (!object_) driverError();
  return applyScope(scope.type, scope.value);
}

bool SqlWorkAreaRecord::applyScope(int type, const Value& value) {
  if (object_->sqlSetScope(type, value) != 0) return false;
  if (sql::SR_GETGOTOPONSCOPE()) goTopPending_ = true;
  return true;
}

bool SqlWorkAreaRecord::scopeInfo(int type, Value& result) {
  result = Value();
  if (!object_) driverError();
  if (object_->aIndex.empty()) return true;
  if (const OrderEntry* e = currentOrderEntry(*object_)) result = scopeValueAsSet(*e, type != 0);
  return true;
}

}  // namespace vorel::sqlarea
