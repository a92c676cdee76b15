// ORDER BY texts and the keyset predicates that read the rows after (or
// before) the current row in the current order: templates with placeholders
// on MySQL and MariaDB, a UNION of terms on PostgreSQL.

#include "source/sqlarea/core/keyset_predicates.hpp"

#include <cctype>
#include <optional>
#include <string_view>

#include "source/sql/literals.hpp"
#include "source/sqlarea/core/seek_key.hpp"
#include "source/sqlarea/core/sr_workarea.hpp"

namespace vorel::sqlarea {

namespace {

constexpr std::size_t kTemplateHead = 11;  // " WHERE ( ( " is kept as it is

const OrderEntry* currentOrder(const SR_WORKAREA& wa) {
  const int n = wa.aInfo.INFO_ORDER;
  if (n < 1 || static_cast<std::size_t>(n) > wa.aIndex.size()) return nullptr;
  return &wa.aIndex[static_cast<std::size_t>(n - 1)];
}

const Value& bufferValue(const SR_WORKAREA& wa, int position) {
  static const Value nil;
  if (position < 1 || static_cast<std::size_t>(position) > wa.aLocalBuffer.size()) return nil;
  return wa.aLocalBuffer[static_cast<std::size_t>(position - 1)];
}

bool columnNullable(const SR_WORKAREA& wa, int position) {
  if (position < 1 || static_cast<std::size_t>(position) > wa.shape.aFields().size()) return true;
  return wa.shape.aFields()[static_cast<std::size_t>(position - 1)].nullable;
}

// Whether the table holds NULL in the current row's column: as the row was
// read, and for a row not read (new, written) none when it does not tell.
std::optional<bool> heldNull(const SR_WORKAREA& wa, int position) {
  if (position < 1) return std::nullopt;
  return wa.buffers.heldNull(static_cast<std::size_t>(position - 1));
}

// Cuts trailing blanks and returns where the last word of `text` begins.
std::size_t lastWordStart(std::string& text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  std::size_t start = text.find_last_of(' ');
  return start == std::string::npos ? 0 : start + 1;
}

// "( " + word + rest: wraps the column reference just copied.
void wrapLastWord(std::string& text, const std::string& rest) {
  const std::size_t start = lastWordStart(text);
  const std::string word = text.substr(start);
  text.resize(start);
  text += "( " + word + rest;
}

// Drops the column reference just copied (and keeps the blank before it).
void dropLastWord(std::string& text) { text.resize(lastWordStart(text)); }

// The key comparisons with placeholders, kept with the order. The
// restriction text is added after the placeholders are filled, so that no
// text of a filter is ever taken for a placeholder.
std::string forwardOrBackwardTemplate(SR_WORKAREA& wa, const OrderEntry& order, bool forward) {
  const int sys = wa.systemId();
  const auto& cols = order.keyColumns;
  const std::size_t n = cols.size();
  auto ref = [&](std::size_t i) { return "A." + sql::quotedColumn(cols[i].name, sys); };
  auto marker = [](char op, std::size_t i) { return std::string(" @") + op + static_cast<char>('0' + i); };
  const char all = forward ? '3' : '6';
  const char last = forward ? '1' : '4';
  const char before = '2';
  const char earlier = forward ? '3' : '6';

  std::string t = " WHERE ( ( ";
  for (std::size_t i = 0; i < n; ++i) t += (i ? " AND " : "") + ref(i) + marker(all, i);
  t += ") ";
  for (std::size_t k = n - 1; k >= 1 && n > 1; --k) {
    t += "OR ( ";
    for (std::size_t i = 0; i < k; ++i) {
      const char op = i == k - 1 ? last : i + 2 == k ? before : earlier;
      t += (i ? " AND " : "") + ref(i) + marker(op, i) + " ";
    }
    t += ") ";
  }
  t += " )";
  return t;
}

std::string recnoPredicate(SR_WORKAREA& wa, const char* op) {
  const Value recno = wa.shape.hnRecno() > 0 ? bufferValue(wa, wa.shape.hnRecno()) : Value(wa.position.INFO_RECNO());
  return " WHERE A." + wa.quotedRecnoName() + op + wa.QuotedNull(recno) + restrictionsAfterKey(wa);
}

}  // namespace

// A record-number list inside the restrictions is joined by OR: unbracketed,
// the listed rows would escape the key condition and come back on every page.
std::string restrictionsAfterKey(SR_WORKAREA& wa) {
  const std::string r = wa.SolveRestrictors();
  if (r.empty()) return {};
  if (!wa.aRecnoFilter.empty()) return " AND ( " + r + " ) ";
  return " AND " + r;
}

std::string CATSEP(const std::string& separator, const std::string& column, const std::string& op,
                   const std::string& value) {
  if (value != "NULL") return separator + column + op + value;
  if (op == " >= ") return {};
  if (op == " > ") return separator + column + " IS NOT NULL";
  if (op == " < ") return separator + " 0 = 1";
  return separator + column + " IS NULL";
}

std::string SR_WORKAREA::OrderBy(std::optional<int> nOrder, bool lAscend, bool lRec) {
  const int order = nOrder ? *nOrder : aInfo.INFO_ORDER;
  const bool ascending = aInfo.INFO_ORDER_DESCEND ? !lAscend : lAscend;
  if (order < 1 || static_cast<std::size_t>(order) > aIndex.size()) {
    if (!lRec) return " ";
    return " ORDER BY A." + quotedRecnoName() + (ascending ? " " : " DESC ");
  }
  const OrderEntry& e = aIndex[static_cast<std::size_t>(order - 1)];
  std::string clause = ascending ? e.ascendingOrderBy : e.descendingOrderBy;
  if (!lRec) {
    const std::string recno = ", A." + quotedRecnoName();
    for (std::size_t at = clause.find(recno); at != std::string::npos; at = clause.find(recno, at))
      clause.erase(at, recno.size());
  }
  return clause;
}

std::string SR_WORKAREA::WhereMajor() {
  if (aInfo.INFO_ORDER == 0) return recnoPredicate(*this, " >= ");
  const OrderEntry* order = currentOrder(*this);
  if (!lOrderValid || !order || order->keyColumns.empty()) return {};
  OrderEntry& e = aIndex[static_cast<std::size_t>(aInfo.INFO_ORDER - 1)];
  if (e.forwardTemplate.empty()) e.forwardTemplate = forwardOrBackwardTemplate(*this, e, true);
  return ParseIndexColInfo(e.forwardTemplate) + restrictionsAfterKey(*this);
}

std::string SR_WORKAREA::WhereMinor() {
  if (aInfo.INFO_ORDER == 0) return recnoPredicate(*this, " <= ");
  const OrderEntry* order = currentOrder(*this);
  if (!lOrderValid || !order || order->keyColumns.empty()) return {};
  OrderEntry& e = aIndex[static_cast<std::size_t>(aInfo.INFO_ORDER - 1)];
  if (e.backwardTemplate.empty()) e.backwardTemplate = forwardOrBackwardTemplate(*this, e, false);
  return ParseIndexColInfo(e.backwardTemplate) + restrictionsAfterKey(*this);
}

namespace {

// The current key values as PostgreSQL literals, NULL where the row holds
// NULL: NULL reads back as the empty value, and NULL sorts before it, so
// comparing a NULL key with '' or 0 would lose the rows between them, and
// taking a '' or 0 read for NULL would take them twice. A row whose marks do
// not tell holds NULL for an empty value of a nullable column, as the area
// writes it.
std::vector<std::string> currentKeyLiterals(SR_WORKAREA& wa, const OrderEntry& order) {
  std::vector<std::string> out;
  out.reserve(order.keyColumns.size());
  for (const KeyColumn& c : order.keyColumns) {
    const Value& v = bufferValue(wa, c.position);
    const std::optional<bool> held = heldNull(wa, c.position);
    const bool isNull = held ? *held : columnNullable(wa, c.position) && !v.isLogical() && (v.isNil() || v.isEmpty());
    if (isNull)
      out.emplace_back("NULL");
    else
      out.push_back(wa.Quoted(v));
  }
  return out;
}

std::vector<std::string> literalsFrom(SR_WORKAREA& wa, const std::vector<Value>& given) {
  std::vector<std::string> out;
  out.reserve(given.size());
  for (const Value& v : given) out.push_back(v.isText() ? v.asText() : wa.Quoted(v));
  return out;
}

std::string joinTerm(const std::vector<std::string>& comparisons) {
  std::string t;
  for (const std::string& c : comparisons) {
    if (c.empty()) continue;
    t += (t.empty() ? "" : " AND ") + c + " ";
  }
  return t;
}

std::vector<std::string> pgsTerms(SR_WORKAREA& wa, const std::vector<Value>* given, bool forward, bool openRange,
                                  const std::string* prefix = nullptr, const std::vector<bool>* emptyGiven = nullptr) {
  const std::string tail = [&] {
    const std::string r = wa.SolveRestrictors();
    return r.empty() ? std::string() : " AND ( " + r + " ) ";
  }();
  if (wa.aInfo.INFO_ORDER == 0) {
    const Value recno = wa.shape.hnRecno() > 0 ? bufferValue(wa, wa.shape.hnRecno()) : Value(wa.position.INFO_RECNO());
    const std::string lit = forward ? wa.Quoted(recno) : wa.QuotedNull(recno);
    return {"A." + wa.quotedRecnoName() + (forward ? " >= " : " <= ") + lit + tail};
  }
  const OrderEntry* order = currentOrder(wa);
  if (!wa.lOrderValid || !order || order->keyColumns.empty()) return {};

  const int sys = wa.systemId();
  const auto& cols = order->keyColumns;
  // Given values (a seek's pieces) cover the leading key columns only: the
  // terms compare those and leave the others, the record number above all,
  // to the ORDER BY. Padding them with NULL would demand a NULL record number.
  std::vector<std::string> values = given ? literalsFrom(wa, *given) : currentKeyLiterals(wa, *order);
  const std::size_t n = given ? std::min(values.size(), cols.size()) : cols.size();
  values.resize(n, "NULL");
  auto ref = [&](std::size_t i) { return "A." + sql::quotedColumn(cols[i].name, sys); };

  // A blank or zero piece given (a seek's) is matched by the rows holding
  // NULL too, which read as that value: "=" and ">=" take them (">=" a
  // blank text or an empty date takes every row).
  auto emptyPiece = [&](std::size_t i) {
    return emptyGiven && i < emptyGiven->size() && (*emptyGiven)[i] && values[i] != "NULL";
  };
  auto emptyComparison = [&](std::size_t i, const char* op) {
    const sql::ColumnDescription& f = wa.shape.aFields()[static_cast<std::size_t>(cols[i].position - 1)];
    if (std::string_view(op) == " >= " && f.fieldType() != sql::FieldType::Numeric) return std::string();
    std::string c = ref(i) + op + values[i];
    if (f.nullable) c = "( " + c + " OR " + ref(i) + " IS NULL )";
    return c;
  };

  std::vector<std::string> terms;
  if (!openRange) {
    std::vector<std::string> eq;
    for (std::size_t i = 0; i < n; ++i)
      eq.push_back(emptyPiece(i) ? emptyComparison(i, " = ") : CATSEP("", ref(i), " = ", values[i]));
    if (std::string t = joinTerm(eq); !t.empty()) terms.push_back(t + tail);
    return terms;
  }
  for (std::size_t k = n; k >= 1; --k) {
    std::vector<std::string> cmp;
    for (std::size_t i = 0; i < k; ++i) {
      const char* op;
      if (k == n)
        op = forward ? " >= " : " <= ";
      else if (i == k - 1)
        op = forward ? " > " : " < ";
      else if (i + 2 == k)
        op = " = ";
      else
        op = forward ? " >= " : " <= ";
      // NULL sorts first, so going backward from a value the NULL keys
      // still lie ahead: a plain comparison would never return them.
      // A blank or zero piece given has no NULLs below it: they are equal.
      const std::string_view o = op;
      const bool nullsAhead = !forward && op[1] == '<' && values[i] != "NULL" && columnNullable(wa, cols[i].position) &&
                              !(emptyPiece(i) && o == " < ");
      // Going backward from a partial key, the keys that only begin with it
      // ("ABCZ01" for "ABC") sort after the key itself and are the first
      // ones wanted.
      const bool withPrefix = !forward && prefix && !prefix->empty() && k == n && i + 1 == n && values[i] != "NULL";
      if (emptyPiece(i) && (o == " = " || o == " >= "))
        cmp.push_back(emptyComparison(i, op));
      else if (withPrefix || nullsAhead)
        cmp.push_back("( " + ref(i) + op + values[i] +
                      (withPrefix ? " OR " + ref(i) + " LIKE " + likePrefixLiteral(wa, *prefix, true) : std::string()) +
                      (nullsAhead ? " OR " + ref(i) + " IS NULL" : std::string()) + " )");
      else
        cmp.push_back(CATSEP("", ref(i), op, values[i]));
    }
    if (std::string t = joinTerm(cmp); !t.empty()) terms.push_back(t + tail);
  }
  return terms;
}

}  // namespace

// Going forward from a key without NULLs, every row after it compares as
// not below it column by column, the NULL-first keys included: a NULL of a
// row makes its comparison NULL exactly where the row sorts before the key.
// So one row comparison, which the index serves as one range, stands for
// all the UNION's terms, each planned, read and then merged and sorted
// again.
std::string pgsForwardRowPredicate(SR_WORKAREA& wa) {
  if (wa.aInfo.INFO_ORDER == 0) return {};
  const OrderEntry* order = currentOrder(wa);
  if (!wa.lOrderValid || !order || order->keyColumns.empty()) return {};
  const std::vector<std::string> values = currentKeyLiterals(wa, *order);
  std::string columns, literals;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (values[i] == "NULL") return {};
    columns += (i ? ", A." : "A.") + sql::quotedColumn(order->keyColumns[i].name, wa.systemId());
    literals += (i ? ", " : "") + values[i];
  }
  std::string out = " WHERE ( " + columns + " ) >= ( " + literals + " ) ";
  if (const std::string r = wa.SolveRestrictors(); !r.empty()) out += " AND ( " + r + " ) ";
  return out;
}

std::vector<std::string> SR_WORKAREA::WherePgsMajor(const std::vector<Value>* aQuotedCols, bool lPartialSeek,
                                                    const std::vector<bool>* aEmpty) {
  return pgsTerms(*this, aQuotedCols, true, lPartialSeek, nullptr, aEmpty);
}

std::vector<std::string> SR_WORKAREA::WherePgsMinor(const std::vector<Value>* aQuotedCols, const std::string* cPrefix,
                                                    const std::vector<bool>* aEmpty) {
  return pgsTerms(*this, aQuotedCols, false, true, cPrefix, aEmpty);
}

std::string SR_WORKAREA::ParseIndexColInfo(const std::string& cSQL) {
  const OrderEntry* order = currentOrder(*this);
  if (!order) return cSQL;
  const int sys = systemId();
  const auto& cols = order->keyColumns;
  // NULL where the row holds NULL (see currentKeyLiterals).
  std::vector<std::string> values;
  values.reserve(cols.size());
  for (const KeyColumn& c : cols) {
    const std::optional<bool> held = heldNull(*this, c.position);
    if (held && *held)
      values.emplace_back("NULL");
    else
      values.push_back(QuotedNull(bufferValue(*this, c.position), false, std::nullopt, std::nullopt, std::nullopt,
                                  held ? false : columnNullable(*this, c.position)));
  }

  std::string out = cSQL.substr(0, std::min(kTemplateHead, cSQL.size()));
  for (std::size_t i = out.size(); i < cSQL.size(); ++i) {
    const char c = cSQL[i];
    const bool marker = c == '@' && i + 2 < cSQL.size() && std::isdigit(static_cast<unsigned char>(cSQL[i + 1])) &&
                        std::isdigit(static_cast<unsigned char>(cSQL[i + 2]));
    if (!marker) {
      out += c;
      continue;
    }
    const char op = cSQL[i + 1];
    const std::size_t k = static_cast<std::size_t>(cSQL[i + 2] - '0');
    i += 2;
    if (k >= cols.size()) continue;
    const std::string& v = values[k];
    const int pos = cols[k].position;
    const std::string col = "A." + sql::quotedColumn(cols[k].name, sys);
    if (v != "NULL") {
      const bool nullable = columnNullable(*this, pos);
      switch (op) {
        case '1':
          out += " > " + v;
          break;
        case '2':
          out += " = " + v;
          break;
        case '3':
          out += comparedTo(sys, shape.aFields()[static_cast<std::size_t>(pos - 1)], " >= ", v);
          break;
        case '4':
          if (nullable)
            wrapLastWord(out, " < " + v + " OR " + col + " IS NULL )");
          else
            out += " < " + v;
          break;
        case '6':
          if (nullable)
            wrapLastWord(out, " <= " + v + " OR " + col + " IS NULL )");
          else
            out += " <= " + v;
          break;
        default:
          break;
      }
    } else {
      // NULL is the lowest key of every column, numbers too: both servers
      // put it first in the ascending order.
      switch (op) {
        case '1':
          out += "IS NOT NULL";
          break;
        case '2':
          out += "IS NULL";
          break;
        case '3':
          dropLastWord(out);
          out += " 1 = 1 ";
          break;
        case '4':
          dropLastWord(out);
          out += " 1 = 0 ";
          break;
        case '6':
          out += " IS NULL";
          break;
        default:
          break;
      }
    }
  }
  return out;
}

}  // namespace vorel::sqlarea
