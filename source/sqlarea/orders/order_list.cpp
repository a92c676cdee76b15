// The area's list of open orders: adding orders from the registry rows (or
// from a bare column list), opening every registered order, focusing,
// numbering, clearing and destroying.

#include "source/sqlarea/orders/order_list.hpp"

#include <algorithm>
#include <cctype>

#include "platform/expr/expr.hpp"
#include "platform/value/text.hpp"
#include "source/sql/literals.hpp"
#include "source/sql/logs.hpp"
#include "source/sql/messages.hpp"
#include "source/sql/mgmt/catalogue_ops.hpp"
#include "source/sql/mgmt/file_names.hpp"
#include "source/sql/mgmt/naming_blocks.hpp"
#include "source/sql/sql_settings.hpp"
#include "source/sqlarea/core/sr_workarea.hpp"

namespace vorel::sqlarea {

namespace {

// Blanks around either name and letter case don't count, so " Cli01" equals "CLI01". Two blank
// names are equal as well.
bool sameName(std::string_view a, std::string_view b) {
  return platform::equalsNoCase(platform::alltrim(a), platform::alltrim(b));
}

// These characters end a name in a bag text. In bagColumns, other punctuation is dropped without
// ending the name, so "A.B" gives the single name AB.
bool isColumnSeparator(char c) { return c == '|' || c == '-' || c == ';' || c == '+' || c == '/' || c == '*'; }

}  // namespace

void keepRegistryInCache(SR_WORKAREA& wa) {
  if (!wa.oSql) return;
  // Only a row already cached under the original file name is updated. When there is none, nothing
  // is added.
  if (Value* hit = wa.oSql->aTableInfo->find(Value(wa.cOriginalFN)); hit && hit->isObject())
    if (auto row = std::dynamic_pointer_cast<TableInfoCacheRow>(hit->asObject())) row->aIndexMgmnt = wa.aIndexMgmnt;
}

std::vector<std::string> registeredColumns(std::string_view list) {
  std::vector<std::string> out;
  for (std::size_t at = 0; at < list.size(); ++at) {
    if (list[at] != '"') continue;
    const std::size_t end = list.find('"', at + 1);
    // An opening quote without its partner ends the scan, and the names read so far are kept.
    if (end == std::string_view::npos) break;
    out.emplace_back(list.substr(at + 1, end - at - 1));
    // The loop's own step then moves past the closing quote, which would otherwise be taken as the
    // opening of another name.
    at = end;
  }
  return out;
}

std::vector<std::string> bagColumns(std::string_view bag) {
  std::vector<std::string> out;
  std::string name;
  auto add = [&] {
    const std::string trimmed = platform::alltrim(name);
    // Doubled or trailing separators add no empty name: " codigo + nome||x" gives CODIGO, NOME and
    // X. Blanks inside a name stay.
    if (!trimmed.empty()) out.push_back(platform::upper(trimmed));
    name.clear();
  };
  for (char c : bag) {
    if (std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == ' ')
      name += c;
    else if (isColumnSeparator(c))
      add();
  }
  // The last name has no separator after it, so it is added here.
  add();
  return out;
}

std::string plainKeyText(const SR_WORKAREA& wa, const std::vector<KeyColumn>& columns) {
  std::string out;
  for (const KeyColumn& k : columns) {
    // The record number column takes part in the ordering but not in the key text.
    if (k.position == wa.shape.hnRecno()) continue;
    // Positions count from 1, so a column that was not found (position 0) must never get this far.
    // buildOrderEntry raises its error before that.
    const sql::ColumnDescription& f = wa.shape.aFields()[static_cast<std::size_t>(k.position - 1)];
    std::string piece;
    if (k.position == wa.shape.hnDeleted() && f.fieldType() == sql::FieldType::Character)
      piece = "Deleted()";
    else if (f.fieldType() == sql::FieldType::Character)
      piece = k.name;
    else if (f.fieldType() == sql::FieldType::Date)
      piece = "DTOS(" + k.name + ")";
    else if (f.fieldType() == sql::FieldType::Timestamp)
      piece = "TTOS(" + k.name + ")";
    else if (f.fieldType() == sql::FieldType::Numeric)
      piece = "STR(" + k.name + ", " + std::to_string(f.length) + ", " + std::to_string(f.decimals) + ")";
    else if (f.fieldType() == sql::FieldType::Logical)
      piece = "Sr_cdbvalue(" + k.name + ")";
    // A column of a type not listed above adds nothing to the key text, yet it stays among the key
    // columns and in the ORDER BY.
    if (piece.empty()) continue;
    if (!out.empty()) out += " + ";
    out += piece;
  }
  return platform::trim(out);
}

std::string badRegisteredText(const char* what, const std::string& text, const std::string& table,
                              const std::string& tag) {
  return std::string(what) + " does not compile - " + platform::trim(text) + " Table : " + table + " Tag : " + tag;
}

platform::CompiledExpr compileOrderKey(const SR_WORKAREA& wa, const OrderEntry& e) {
  try {
    return platform::compileExpr(e.keyExpression);
  } catch (const platform::Error&) {  // the order's own error, naming where its text is kept
    sql::SR_RUNTIMEERR("SQLAREA", badRegisteredText("Index key", e.keyExpression, wa.cFileName, e.tagName));
  }
}

OrderEntry buildOrderEntry(SR_WORKAREA& wa, const IndexRegistryRow& row, const std::string& bag) {
  const int sys = wa.systemId();
  // A row with a column suffix keeps its whole key in one table column: suffix "001" means
  // INDKEY_001. Its key text is then an expression, not a column list.
  const bool synthetic = !platform::alltrim(row.column).empty();
  std::vector<std::string> names;
  if (synthetic)
    names = {"INDKEY_" + platform::alltrim(row.column)};
  else if (row.indexName == "Direct")
    names = bagColumns(row.key);
  else
    names = registeredColumns(row.key);
  // A bag text names just the user's columns, so the historic column, where the table has one, and
  // the record number are appended as the last sort keys.
  if (row.indexName == "Direct") {
    if (wa.lHistoric) names.push_back("DT__HIST");
    names.push_back(wa.cRecnoName);
  }

  OrderEntry e;
  // PostgreSQL sorts NULL above every value by default. The NULLS clauses make it the lowest in
  // both directions, so the descending text is the exact reverse of the ascending one.
  const bool pg8 = wa.oSql && wa.oSql->lPostgresql8;
  std::string ascending = " ORDER BY ", descending = " ORDER BY ";
  for (const std::string& name : names) {
    const int position = namePosition(wa, name);
    if (position == 0) wa.RuntimeErr("18", sql::SR_MSG(18) + name + " Table : " + wa.cFileName);
    const std::string quoted = " A." + sql::quotedColumn(name, sys);
    ascending += quoted + (pg8 ? " NULLS FIRST," : ",");
    descending += quoted + (pg8 ? " DESC NULLS LAST," : " DESC,");
    e.keyColumns.push_back({name, position});
  }
  // Each column left a comma at the end, and the last one becomes a blank: columns A1 and B1 end
  // as "A1, B1 " with their quoting and sort words.
  if (!e.keyColumns.empty()) {
    ascending.back() = ' ';
    descending.back() = ' ';
  }
  e.ascendingOrderBy = std::move(ascending);
  e.descendingOrderBy = std::move(descending);
  // keySource holds a number, the column position, for a key kept in its own column, and the key
  // text for a plain order.
  if (synthetic) {
    e.keyExpression = platform::trim(row.key);
    e.syntheticColumn = e.keyColumns.front().position;
    e.keySource = Value(static_cast<long long>(e.syntheticColumn));
  } else {
    e.keyExpression = plainKeyText(wa, e.keyColumns);
    // Compiled when first evaluated: a key text that does not compile fails
    // the use of its order, not the open of the table.
    e.keySource = Value(e.keyExpression);
  }
  // A condition beginning with "#" names a stored flag column by its next three characters: "#002"
  // becomes INDFOR_002 = 'T'. Other text is kept as the condition itself.
  if (!row.forText.empty() && row.forText.front() == '#')
    e.condition = "INDFOR_" + row.forText.substr(1, 3) + " = 'T'";
  else
    e.condition = platform::trim(row.forText);
  e.tagName = row.tag;
  e.bagName = bag;
  // The 19th character of the signature gives the direction. A shorter signature means ascending.
  e.descending = row.signature.size() >= 19 && row.signature[18] == 'D';
  e.registryName = row.indexName;
  return e;
}

// Returns the number of the order in focus, which is not the added one when another order already
// had the focus.
int SR_WORKAREA::sqlOrderListAdd(const std::string& cBagName, const Value& cTag) {
  std::string bag = cBagName;
  const bool pending = !sql::SR_GETSVINDEX().textOr("").empty();
  std::vector<std::size_t> selected;
  // A bag whose fourth character is "@" loses those four characters and skips the registry:
  // "ABC@CODIGO" is read as the column list "CODIGO".
  const bool prefixed = bag.size() >= 4 && bag[3] == '@';
  if (prefixed) bag.erase(0, 4);
  if (!pending && !prefixed) {
    bag = sql::mappedBagName(bag);
    const std::string tag = cTag.isText() ? platform::alltrim(cTag.asText()) : std::string();
    for (std::size_t i = 0; i < aIndexMgmnt.size(); ++i) {
      const IndexRegistryRow& r = aIndexMgmnt[i];
      if (!sameName(r.indexName, bag)) continue;
      // Without a tag, the first row of the bag and the rows directly after it with the same bag
      // are taken. With a tag, the first matching row alone is taken.
      if (tag.empty()) {
        selected.push_back(i);
        while (i + 1 < aIndexMgmnt.size() && sameName(aIndexMgmnt[i + 1].indexName, bag)) selected.push_back(++i);
        break;
      }
      if (sameName(r.tag, tag)) {
        selected.push_back(i);
        break;
      }
    }
  }
  if (selected.empty()) {
    IndexRegistryRow direct;
    direct.indexName = "Direct";
    direct.key = platform::alltrim(bag);
    // Built before either list grows, so a missing column leaves both unchanged.
    std::vector<OrderEntry> built{buildOrderEntry(*this, direct, bag)};
    aIndexMgmnt.push_back(std::move(direct));
    aIndex.push_back(std::move(built.front()));
  } else {
    // Every entry is built before any is appended: a missing column leaves
    // the list as it was.
    std::vector<OrderEntry> built;
    for (std::size_t i : selected) built.push_back(buildOrderEntry(*this, aIndexMgmnt[i], bag));
    for (OrderEntry& e : built) aIndex.push_back(std::move(e));
  }
  lStable = false;
  lOrderValid = true;
  // An order already in focus keeps it. Otherwise a given tag focuses the entry just appended, and
  // no tag focuses the first order of the list.
  if (aInfo.INFO_ORDER == 0) {
    const bool withTag = cTag.isText() && !platform::alltrim(cTag.asText()).empty();
    sqlOrderListFocus(Value(withTag ? static_cast<int>(aIndex.size()) : 1));
  }
  return aInfo.INFO_ORDER;
}

int SR_WORKAREA::sqlOpenAllIndexes() {
  std::vector<OrderEntry> built;
  for (const IndexRegistryRow& r : aIndexMgmnt) built.push_back(buildOrderEntry(*this, r, r.indexName));
  aIndex.assign(std::make_move_iterator(built.begin()), std::make_move_iterator(built.end()));
  lStable = false;
  if (aIndex.empty()) return 0;
  // sqlOrderListFocus returns early when asked for the current number. Without this reset, a list
  // rebuilt while order 1 was in focus would keep the old condition and direction.
  aInfo.INFO_ORDER = 0;
  return sqlOrderListFocus(Value(1));
}

namespace {

// The order number an argument names: a tag, a number, or -1 for an unknown tag.
int namedOrder(const SR_WORKAREA& wa, const Value& order) {
  // Text is always looked up as a tag, so "2" means the tag 2 and not the second order. The first
  // match wins.
  if (order.isText()) {
    for (std::size_t i = 0; i < wa.aIndex.size(); ++i)
      if (sameName(wa.aIndex[i].tagName, order.asText())) return static_cast<int>(i) + 1;
    return -1;
  }
  if (order.isNumber()) return static_cast<int>(order.asInt());
  return 0;
}

std::string orderText(const Value& order) {
  return order.isText() ? order.asText() : order.isNumber() ? std::to_string(order.asInt()) : std::string();
}

}  // namespace

int SR_WORKAREA::sqlOrderListFocus(const Value& uOrder, const Value&) {
  const int n = namedOrder(*this, uOrder);
  // The focus and its condition are dropped before the error is raised, so a caller that handles
  // it finds no order set.
  if (n == -1) {
    cFor.clear();
    aInfo.INFO_ORDER = 0;
    RuntimeErr("19", sql::SR_MSG(19) + orderText(uOrder));
  }
  if (n == aInfo.INFO_ORDER) return n;
  // Zero, which also stands for an argument neither text nor number, removes the focus quietly. A
  // number past the end of the list raises an error.
  if (n <= 0 || static_cast<std::size_t>(n) > aIndex.size()) {
    cFor.clear();
    aInfo.INFO_ORDER = 0;
    if (n > 0) RuntimeErr("19", sql::SR_MSG(19) + std::to_string(n) + ", " + cAlias);
    ring.invalidate();
    return 0;
  }
  OrderEntry& e = aIndex[static_cast<std::size_t>(n - 1)];
  cFor = e.condition;
  lStable = false;
  aInfo.INFO_ORDER = n;
  aInfo.INFO_ORDER_DESCEND = e.descending;
  lOrderValid = true;
  ring.forgetEnds();
  // The other cached rows were read in the former order. The current row is kept only when the
  // area stands on a real, undeleted row that has a cache position.
  if (!(position.INFO_BOF() && position.INFO_EOF()) && !position.INFO_DELETED() && ring.INFO_CACHE_POS() > 0)
    ring.keepOnly(aLocalBuffer, buffers.storedNull);
  else
    ring.emptyRange();
  // The key columns are marked in the select list, whose slots count from 0 while positions count
  // from 1.
  for (const KeyColumn& k : e.keyColumns)
    if (k.position >= 1 && static_cast<std::size_t>(k.position) <= aSelectList.size())
      aSelectList[static_cast<std::size_t>(k.position - 1)] = 1;
  return n;
}

// Nil asks for the current order. An unknown tag or a number out of range gives 0 here, where
// focusing would raise an error.
int SR_WORKAREA::sqlOrderListNum(const Value& uOrder) {
  const int n = uOrder.isNil() ? aInfo.INFO_ORDER : namedOrder(*this, uOrder);
  return n <= 0 || static_cast<std::size_t>(n) > aIndex.size() ? 0 : n;
}

// The registry rows in aIndexMgmnt stay, so sqlOpenAllIndexes can build the list again.
int SR_WORKAREA::sqlOrderListClear() {
  position.setFound(false);
  aIndex.clear();
  cFor.clear();
  aInfo.INFO_ORDER = 0;
  lStable = true;
  lOrderValid = false;
  return 1;
}

}  // namespace vorel::sqlarea
