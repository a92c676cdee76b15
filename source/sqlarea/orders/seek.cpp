// The seek of a work area: the key split over the current order's columns
// becomes the WHERE of one statement that reads the first row at or after
// the key (the last one before it for find-last), and that row's column
// values decide whether the key was found.

#include <algorithm>
#include <optional>

#include "platform/settings/settings.hpp"
#include "platform/value/compare.hpp"
#include "platform/value/date.hpp"
#include "platform/value/number_text.hpp"
#include "platform/value/text.hpp"
#include "source/sql/literals.hpp"
#include "source/sql/messages.hpp"
#include "source/sqlarea/core/cache_walk.hpp"
#include "source/sqlarea/core/keyset_predicates.hpp"
#include "source/sqlarea/core/page_select.hpp"
#include "source/sqlarea/core/seek_key.hpp"
#include "source/sqlarea/core/sr_workarea.hpp"
#include "source/sqlarea/orders/order_list.hpp"

namespace vorel::sqlarea {

using platform::Value;

namespace {

constexpr const char* kGroupJoin = " ) OR \r\n ( ";

// The seek compares without the exact setting; whatever left the seek (a
// found row, a refusal, a failed statement) gives the setting back.
class ExactOff {
 public:
  ExactOff() : previous_(platform::setSetting(platform::Set::Exact, Value(false))) {}
  ~ExactOff() { platform::setSetting(platform::Set::Exact, previous_); }
  ExactOff(const ExactOff&) = delete;
  ExactOff& operator=(const ExactOff&) = delete;

 private:
  Value previous_;
};

// What the found test needs of the split key, per piece used.
struct SeekTarget {
  std::vector<int> positions;       // aPosition
  std::vector<std::string> quoted;  // aQuoted
  std::vector<Value> dat;           // aDat
  bool partial = false;
  bool emptyText = false;  // an empty text key: the first row in order is found
  // The digits of a date given in part: the period found is theirs, also
  // where they name no day ("2024023") and the piece went on to the next.
  std::string periodDigits;
};

void notePeriod(const SR_WORKAREA& wa, const SplitKey& split, SeekTarget& t) {
  if (wa.nPartialDateSeek > 0 && !split.pieces.empty() && split.pieces.back().converted.isDate())
    t.periodDigits = split.pieces.back().text;
}

void publish(SR_WORKAREA& wa, const SeekTarget& t) {
  wa.aPosition = Value::array();
  wa.aQuoted = Value::array();
  wa.aDat = Value::array();
  for (std::size_t i = 0; i < t.positions.size(); ++i) {
    wa.aPosition.push(Value(t.positions[i]));
    wa.aQuoted.push(Value(t.quoted[i]));
    wa.aDat.push(t.dat[i]);
  }
}

std::string columnRef(const SR_WORKAREA& wa, const std::string& name) {
  return "A." + sql::quotedColumn(name, wa.systemId());
}

bool keyTypeAccepted(const Value& key) {
  return key.isText() || key.isNumber() || key.isDate() || key.isLogical() || key.isTimestamp();
}

// A descending order reads backward from the key, and find-last turns
// either direction round.
bool readsBackward(const SR_WORKAREA& wa, bool last) { return wa.aInfo.INFO_ORDER_DESCEND != last; }

bool numberOn(const sql::ColumnDescription& f, const Value& v) {
  return f.fieldType() == sql::FieldType::Numeric && v.isNumber();
}

// A key of one value (number, date, logical, timestamp): one condition on
// the first key column. Empty when a soft seek has nothing to start from.
std::string scalarCondition(SR_WORKAREA& wa, const OrderEntry& order, const Value& key, bool soft, bool last,
                            SeekTarget& t) {
  const KeyColumn& column = order.keyColumns.front();
  const sql::ColumnDescription& f = wa.shape.aFields()[static_cast<std::size_t>(column.position - 1)];
  std::string literal;
  Value dat = key;
  Value value = key;
  bool like = false;
  // The deleted-flag column holds a text on every server (PostgreSQL
  // refuses to compare it with a logical literal).
  if (column.position == wa.shape.hnDeleted() && key.isLogical()) {
    const std::string mark = key.asLogical() ? (wa.nTCCompat > 0 ? "*" : "T") : " ";
    literal = "'" + mark + "'";
    dat = Value(mark);
  } else {
    if (order.syntheticColumn > 0 && key.isNumber()) {
      // A synthetic key over VAL(column) holds the column's text: the
      // number is looked for as that text.
      const std::string expr = platform::upper(order.keyExpression);
      if (expr.find("VAL(") != std::string::npos) {
        const std::string name = platform::alltrim(platform::strtran(platform::strtran(expr, "VAL(", ""), ")", ""));
        if (const int at = namePosition(wa, name); at > 0) {
          const int width = wa.shape.aFields()[static_cast<std::size_t>(at - 1)].length;
          const std::string text = platform::str(key.asNumber(), width);
          value = Value(text + "%");
          dat = Value(text);
          like = true;
        }
      }
    }
    // A zero is sought as the number it is: the rows that hold it as NULL
    // are taken with it below, and those holding 0 stand among the numbers.
    literal = wa.QuotedNull(value, false, f.length, f.decimals, std::nullopt, f.nullable && !numberOn(f, value));
  }
  const bool backward = readsBackward(wa, last);
  const char* op;
  if (literal == "NULL")
    op = " IS ";
  else if (like)
    op = " Like ";
  else if (soft)
    op = backward ? " <= " : " >= ";
  else
    op = " = ";
  t.positions.push_back(column.position);
  t.quoted.push_back(literal);
  t.dat.push_back(dat);
  const std::string ref = columnRef(wa, column.name);
  const std::string comparison = ref + comparedTo(wa.systemId(), f, op, literal);
  if (numberOn(f, value)) return withNulls(comparison, ref, f, value, op, NullRule::KeyOrder);
  // Read forward, a soft seek of the lowest key starts at the top; read
  // backward it ends with the rows that hold it (NULL, the empty date), so
  // its IS NULL stays.
  if (soft && ISNULL(literal) && !(backward && literal == "NULL")) return {};
  return comparison;
}

// A date or timestamp piece given in part ("2024" of a date).
bool partialDate(const SR_WORKAREA& wa, const KeyPiece& p) {
  return wa.nPartialDateSeek > 0 &&
         (p.field->fieldType() == sql::FieldType::Date || p.field->fieldType() == sql::FieldType::Timestamp);
}

// One comparison of a text key's group; empty when it is left out, none
// when no row passes it. Only an empty date has a NULL literal: the lowest
// date, so nothing is below it and only the NULLs are at most it. A blank
// piece admits every text from it on, the NULLs (blank too) among them; a
// zero piece is the number and takes the NULLs that stand for it.
std::optional<std::string> pieceCondition(int systemId, const std::string& ref, const std::string& op,
                                          const std::string& literal, const KeyPiece& p) {
  if (literal == "NULL") {
    if (op == " >= ") return std::string();
    if (op == " < ") return std::nullopt;
    if (op == " > ") return ref + " IS NOT " + literal;
    return ref + " IS " + literal;
  }
  if (op == " >= " && p.converted.isEmpty() && !p.converted.isNumber()) return std::string();
  return withNulls(ref + comparedTo(systemId, *p.field, op, literal), ref, *p.field, p.converted, op,
                   NullRule::KeyOrder);
}

// The key conditions of a text key where the reads from a key are one
// condition (MySQL, MariaDB): one group, or for a soft seek one group per
// number of leading pieces, so that the rows after the key in order qualify
// too.
std::string groupedTextCondition(SR_WORKAREA& wa, const OrderEntry& order, const SplitKey& split, bool soft, bool last,
                                 SeekTarget& t) {
  const bool backward = readsBackward(wa, last);
  std::vector<std::string> literals;
  for (const KeyPiece& p : split.pieces) {
    literals.push_back(pieceLiteral(wa, p, p.converted));
    t.positions.push_back(p.column.position);
    t.quoted.push_back(
        wa.QuotedNull(p.converted, false, p.field->length, p.field->decimals, std::nullopt, p.field->nullable));
    t.dat.push_back(!soft && p.converted.isText() ? Value(platform::rtrim(p.converted.asText())) : p.converted);
  }
  const std::size_t k = split.pieces.size();
  const std::size_t groups = soft ? k : (k > 0 ? 1 : 0);
  std::string out;
  for (std::size_t g = 1; g <= groups; ++g) {
    const std::size_t m = k - g + 1;
    std::string group;
    bool admitsNone = false;
    for (std::size_t i = 1; i <= m; ++i) {
      const KeyPiece& p = split.pieces[i - 1];
      const std::string ref = columnRef(wa, p.column.name);
      std::string literal = literals[i - 1];
      const bool groupLast = i == m;
      std::string op;
      std::string c;
      if (i == k && split.partial) {
        if (partialDate(wa, p)) {
          if (backward) {
            op = g == 1 ? " <= " : " < ";
          } else {
            op = g == 1 ? " >= " : " > ";
          }
        } else if (!soft && p.converted.isText() && p.converted.isEmpty()) {
          // A blank prefix: the keys that begin with blanks, the blank
          // ones read back without them, and the NULLs.
          c = withNulls("( " + ref + " LIKE " + likePrefixLiteral(wa, p.converted.asText()) + " OR " + ref + " = " +
                            literal + " )",
                        ref, *p.field, p.converted, " LIKE ", NullRule::KeyOrder);
        } else if (!soft) {
          if (literal == "NULL")
            op = " IS ";
          else if (p.converted.isText())
            c = prefixCondition(wa, ref, p.converted.asText(), order.syntheticColumn > 0);
          else
            op = " LIKE ";
        } else if (!backward) {
          op = g == 1 ? " >= " : " > ";
        } else if (p.converted.isText()) {
          // Read backward, the keys that only begin with the piece sort
          // after it and still come first. Its trailing blanks stay: "ABC "
          // begins "ABC X" and not "ABCD"; "ABC" itself is below the piece.
          // A blank piece too: "        " begins every key of a blank code
          // in a synthetic column, which the blank literal is below.
          c = withNulls("( " + ref + " <= " + literal + " OR " + ref + " LIKE " +
                            likePrefixLiteral(wa, p.converted.asText(), true) + " )",
                        ref, *p.field, p.converted, " <= ", NullRule::KeyOrder);
        } else {
          op = g == 1 ? " <= " : " < ";
        }
      } else if (soft) {
        const bool inclusive = !groupLast || g == 1;
        op = backward ? (inclusive ? " <= " : " < ") : (inclusive ? " >= " : " > ");
      } else {
        op = literal == "NULL" ? " IS " : " = ";
      }
      if (c.empty()) {
        const std::optional<std::string> piece = pieceCondition(wa.systemId(), ref, op, literal, p);
        if (!piece) {
          admitsNone = true;
          break;
        }
        c = *piece;
      }
      if (c.empty()) continue;
      group += (group.empty() ? "" : " AND ") + c;
    }
    if (admitsNone) continue;
    if (g == 1 && group.empty()) return " WHERE (( 1 = 1 ";
    // A group whose comparisons were all left out would admit every row.
    if (group.empty()) continue;
    out += (out.empty() ? " WHERE (( " : kGroupJoin) + group;
  }
  if (out.empty()) return " WHERE (( 1 = 1 ";
  return out;
}

std::string seekComment(const SR_WORKAREA& wa, bool soft) {
  if (!wa.oSql || !wa.oSql->opts.lComments) return {};
  return std::string(" /* ") + (soft ? "Soft" : "") + "Seek " + platform::str(wa.aInfo.INFO_ORDER, 10) + " */";
}

// The one-row statement of a seek: of every key on a server whose reads from
// a key are one condition, of a single value on every server.
PageSelect singleRowSeek(SR_WORKAREA& wa, const std::string& keyCondition, bool soft, bool last) {
  PageSelect s;
  if (wa.lFetchAll) {
    const int n = std::max(wa.nCurrentFetch, 50);
    s.limitHead = wa.Optmizer_ns ? wa.Optmizer_ns(n) : std::string();
    s.limitTail = wa.Optmizer_ne ? wa.Optmizer_ne(n) : std::string();
  } else {
    s.limitHead = wa.Optmizer_1s;
    s.limitTail = wa.Optmizer_1e;
  }
  s.columns = wa.GetSelectList();
  s.table = wa.cQualifiedTableName;
  const std::string restrictions = wa.SolveRestrictors();
  if (keyCondition.empty()) {
    if (!restrictions.empty()) s.where = " WHERE " + restrictions;
  } else {
    s.where = keyCondition + ")) " + restrictionsAfterKey(wa);
  }
  s.orderBy = wa.OrderBy(std::nullopt, !last);
  s.comment = seekComment(wa, soft);
  return s;
}

// Where the reads from a key are UNION terms (PostgreSQL), a text key is read
// through the keyset terms of the pieces, each in a sub-select of its own,
// as the skips do.
PageSelect unionTextSeek(SR_WORKAREA& wa, const OrderEntry& order, const SplitKey& split, bool soft, bool last,
                         SeekTarget& t) {
  const bool backward = readsBackward(wa, last);
  std::vector<Value> literals;
  // A blank or zero piece is compared as that value; the terms take the
  // rows holding NULL with it.
  std::vector<bool> empty;
  for (const KeyPiece& p : split.pieces) {
    std::string literal;
    if (order.syntheticColumn > 0 || soft || partialDate(wa, p))
      literal = wa.Quoted(p.converted);
    else
      literal = wa.QuotedNull(p.converted, false, std::nullopt, std::nullopt, std::nullopt, false);
    literals.emplace_back(literal);
    empty.push_back(order.syntheticColumn == 0 && (p.converted.isText() || p.converted.isNumber()) &&
                    p.converted.isEmpty());
    t.positions.push_back(p.column.position);
    t.quoted.push_back(literal);
    t.dat.push_back(p.converted);
  }
  PageSelect s;
  const int n = wa.nCurrentFetch;
  s.limitHead = wa.Optmizer_ns ? wa.Optmizer_ns(n) : std::string();
  s.limitTail = wa.Optmizer_ne ? wa.Optmizer_ne(n) : std::string();
  s.columns = wa.GetSelectList();
  s.table = wa.cQualifiedTableName;
  s.orderBy = wa.OrderBy(std::nullopt, !last);
  s.comment = seekComment(wa, soft);
  // A partial text read backward must reach the keys that only begin with
  // it, as the LIKE of the other servers does. The prefix keeps its
  // trailing blanks: "ABC " begins "ABC X" and not "ABCD", and the value
  // "ABC", which LIKE sees without its blanks, is below the piece anyway.
  std::string prefix;
  if (split.partial && !split.pieces.empty() && split.pieces.back().shortOfColumn &&
      split.pieces.back().converted.isText())
    prefix = split.pieces.back().text;
  s.unionTerms = backward ? wa.WherePgsMinor(&literals, &prefix, &empty)
                          : wa.WherePgsMajor(&literals, split.partial || soft, &empty);
  // Without a key the seek reads the first row in order, still within the
  // area's restrictions.
  if (s.unionTerms.empty())
    if (const std::string r = wa.SolveRestrictors(); !r.empty()) s.where = " WHERE " + r;
  return s;
}

enum class PieceMatch { Equal, Different, TypeMismatch };

// The row's value of a key column against the piece the key gave it.
PieceMatch comparePiece(const SR_WORKAREA& wa, const Value& row, const Value& piece, bool lastPiece,
                        const std::string& periodDigits, bool soft) {
  const bool exact = wa.dialect().seekMatchesKeysExactly();
  auto result = [](bool equal) { return equal ? PieceMatch::Equal : PieceMatch::Different; };
  if (row.isText() && piece.isText()) {
    const std::string& r = row.asText();
    const std::string& p = piece.asText();
    if (exact) return result(r.compare(0, p.size(), p) == 0 && r.size() >= p.size());
    // The row a seek that is not soft reads passed its key condition under
    // the column's collation, which may be blind to accents as well as to
    // letter case: "JOS\xC9" is then the "JOSE" sought.
    if (!soft) return result(blindText(r).starts_with(blindText(p)));
    return result(platform::upper(r).starts_with(platform::upper(p)));
  }
  if (row.isNumber() && piece.isText()) return result(row.asNumber() == platform::val(piece.asText()).value);
  if (row.isText() && piece.isNumber())
    return result(platform::alltrim(row.asText()) == platform::alltrim(platform::str(piece.asNumberFull())));
  if (row.isDate() && piece.isText()) return result(row.asDate() == platform::stod(piece.asText()));
  if (exact && row.isTimestamp() && piece.isText()) return result(row.asTimestamp() == platform::stot(piece.asText()));
  if ((row.isDate() && piece.isDate()) || (row.isTimestamp() && piece.isTimestamp())) {
    const std::string r = row.isDate() ? platform::dtos(row.asDate()) : platform::ttos(row.asTimestamp());
    const std::string p = piece.isDate() ? platform::dtos(piece.asDate()) : platform::ttos(piece.asTimestamp());
    if (lastPiece && wa.nPartialDateSeek > 0) {
      const std::size_t n = static_cast<std::size_t>(wa.nPartialDateSeek);
      return result(r.substr(0, n) == (periodDigits.empty() ? p : periodDigits).substr(0, n));
    }
    // A soft seek that stops on a later date stands on the next row, as an
    // index does: found means the date itself.
    return result(r == p);
  }
  if (row.type() != piece.type()) return PieceMatch::TypeMismatch;
  return result(platform::compareValues(row, piece, false) == 0);
}

}  // namespace

Value SR_WORKAREA::sqlSeek(const Value& uKey, const Value& lSoft, bool lLast) {
  const bool soft = lSoft.logicalOr(false);
  if (lCollectingBehavior && std::any_of(aSelectList.begin(), aSelectList.end(), [](int v) { return v == 1; }))
    lCollectingBehavior = false;
  nPartialDateSeek = 0;
  sqlGoCold();
  position.setFound(false);
  aInfo.INFO_LAZY_READS = 0;
  aQuoted = Value::array();
  aDat = Value::array();
  aPosition = Value::array();
  // A query area has no order to seek in.
  if (!lISAM) return {};
  OrderEntry* order = currentOrderEntry(*this);
  if (!order || order->keyColumns.empty()) RuntimeErr("20", sql::SR_MSG(20));
  aInfo.INFO_SKIP_COUNT = 0;
  const ExactOff exactOff;

  if (!keyTypeAccepted(uKey)) RuntimeErr("26", sql::SR_MSG(26));
  SeekTarget target;
  PageSelect statement;
  if (uKey.isText()) {
    // The pieces stay as given: each statement form makes its own prefix
    // pattern of a partial piece, with "%" and "_" of the key as themselves.
    // Read backward, a date given in part starts at the end of its period,
    // so that the whole period lies ahead.
    const SplitKey split = splitTextKey(*this, *order, uKey.asText(), false, false, readsBackward(*this, lLast));
    target.partial = split.partial;
    target.emptyText = uKey.asText().empty();
    notePeriod(*this, split, target);
    if (dialect().keyReadsAsUnionTerms())
      statement = unionTextSeek(*this, *order, split, soft, lLast, target);
    else
      statement = singleRowSeek(*this, groupedTextCondition(*this, *order, split, soft, lLast, target), soft, lLast);
  } else {
    const std::string condition = scalarCondition(*this, *order, uKey, soft, lLast, target);
    statement = singleRowSeek(*this, condition.empty() ? std::string() : " WHERE (( " + condition, soft, lLast);
  }
  publish(*this, target);

  sql::Statement result = oSql->ExecuteStatement(statement.text(), {.streamRows = true});
  ring.emptyRange();
  FirstFetch(result);
  // A soft find-last that misses stands, as every soft seek does, on the
  // row that follows the key in order; its statement read the rows before
  // the key, so the row it found is the one before that row.
  const bool afterKey = soft && lLast;
  // Without a row the read left the area on the phantom record, which a
  // seek reaches past the last row: a SKIP -1 at the top before it no
  // longer counts.
  if (lNoData || position.INFO_EOF()) {
    position.setFound(false);
    position.leaveTop();
    if (afterKey) {
      result.free();  // the connection reads the next statement
      sqlGoTop();
    }
    return {};
  }
  bool found = true;
  if (!target.emptyText) {
    for (std::size_t i = 0; i < target.positions.size() && found; ++i) {
      const std::size_t at = static_cast<std::size_t>(target.positions[i] - 1);
      const Value& row = at < aLocalBuffer.size() ? aLocalBuffer[at] : Value();
      switch (comparePiece(*this, row, target.dat[i], i + 1 == target.positions.size(), target.periodDigits, soft)) {
        case PieceMatch::Equal:
          break;
        case PieceMatch::Different:
          found = false;
          break;
        case PieceMatch::TypeMismatch:
          RuntimeErr("28", sql::SR_MSG(28));
      }
    }
  }
  position.setFound(found);
  if (found || soft) {
    if (found) position.leaveEnds();
    if (!found && afterKey) {
      result.free();
      skipRaw(*this, 1, false);
    }
    return {};
  }
  // Not found: the phantom record, numbered as the next one.
  GetBuffer(true);
  if (shape.hnRecno() > 0 && static_cast<std::size_t>(shape.hnRecno()) <= aLocalBuffer.size())
    aLocalBuffer[static_cast<std::size_t>(shape.hnRecno() - 1)] = Value(static_cast<long long>(position.INFO_RECNO()));
  return {};
}

}  // namespace vorel::sqlarea
