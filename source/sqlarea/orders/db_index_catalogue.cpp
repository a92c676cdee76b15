// Reads of the index catalogues (see the header).

#include "source/sqlarea/orders/db_index_catalogue.hpp"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "platform/value/text.hpp"
#include "source/sql/answer_shape.hpp"
#include "source/sql/literals.hpp"
#include "source/sql/sql_settings.hpp"
#include "source/sqlarea/core/sr_workarea.hpp"
#include "source/sqlarea/orders/order_list.hpp"

namespace vorel::sqlarea {

namespace {

using sql::answer::cellText;

std::string sixDigits(std::size_t n) {
  char text[16];
  std::snprintf(text, sizeof text, "%06zu", n);
  return text;
}

// The registered column list of an index's columns: the record-number column
// ends it, also where the index does not hold it, so that an order over a
// catalogue index has a unique key as every registered order has (paging
// by key conditions loses or repeats tied rows otherwise).
std::optional<std::string> catalogueKey(const SR_WORKAREA& wa, const std::vector<std::string>& columns) {
  const std::string recno = platform::upper(wa.cRecnoName);
  std::vector<std::string> names;
  for (const std::string& column : columns) {
    const std::string name = platform::upper(platform::alltrim(column));
    if (name == recno || (names.empty() && name == "R_E_C_N_O_")) break;
    // An expression, or a column the area does not see, is no order it can walk.
    if (namePosition(wa, name) == 0) return std::nullopt;
    names.push_back(name);
  }
  if (names.empty()) return std::nullopt;
  names.push_back(recno);
  std::string key;
  for (const std::string& name : names) key += (key.empty() ? "\"" : ",\"") + name + "\"";
  return key;
}

IndexRegistryRow catalogueRow(const SR_WORKAREA& wa, const std::string& index, const std::string& key,
                              std::size_t position) {
  IndexRegistryRow r;
  r.table = wa.cFileName;
  r.signature = "DBCATALOG";
  r.indexName = index;
  r.tag = index;
  r.key = key;
  r.tagNumber = sixDigits(position);
  return r;
}

bool namedIn(const std::vector<std::string>& names, const std::string& index) {
  return std::any_of(names.begin(), names.end(),
                     [&](const std::string& n) { return platform::equalsNoCase(platform::alltrim(n), index); });
}

// A catalogue that lists each index's columns as rows of one query (MySQL,
// MariaDB).
std::vector<IndexRegistryRow> columnRows(SR_WORKAREA& wa, const std::string& query,
                                         const std::vector<std::string>& registered) {
  Value rows;
  std::vector<IndexRegistryRow> out;
  if (!quietSelect(*wa.oSql, query, rows)) return out;
  // The server lists each index's columns together, in key order.
  std::vector<std::pair<std::string, std::vector<std::string>>> groups;
  for (const Value& row : *rows.asArray()) {
    const std::string index = platform::alltrim(cellText(row, 3));
    std::string column = cellText(row, 5);
    if (!column.empty() && column.back() == '\0') column.pop_back();
    if (groups.empty() || groups.back().first != index) groups.push_back({index, {}});
    groups.back().second.push_back(column);
  }
  for (std::size_t i = 0; i < groups.size(); ++i) {
    if (namedIn(registered, groups[i].first)) continue;
    if (auto key = catalogueKey(wa, groups[i].second)) out.push_back(catalogueRow(wa, groups[i].first, *key, i + 1));
  }
  return out;
}

// A catalogue that lists the indexes first and each index's columns one
// query at a time (PostgreSQL).
std::vector<IndexRegistryRow> listedRows(SR_WORKAREA& wa, const std::vector<std::string>& registered) {
  // Read on the connection's transaction session, which commits after each
  // statement; the area's own session would commit its pending work with
  // them, so there the reads run inside its transaction, uncommitted.
  const bool ownSession = wa.oSql->oSqlTransact != nullptr;
  sql::SR_CONNECTION& c = ownSession ? *wa.oSql->oSqlTransact : *wa.oSql;
  const sql::Dialect& server = c.dialect();
  std::vector<IndexRegistryRow> out;
  const std::string list = server.indexListQuery(wa.cFileName);
  if (list.empty()) return out;
  auto select = [&c, ownSession](const std::string& statement, Value& rows) {
    const bool ran = quietSelect(c, statement, rows);
    if (ownSession) c.Commit();
    return ran;
  };
  Value indexes;
  if (!select(list, indexes)) return out;
  std::size_t position = 0;
  for (const Value& index : *indexes.asArray()) {
    ++position;
    const std::string name = platform::alltrim(cellText(index, 2));
    if (name.size() >= 4 && platform::equalsNoCase(name.substr(name.size() - 4), "_UNQ")) continue;
    if (namedIn(registered, name)) continue;
    const Value oid = index.isArray() && index.len() >= 1 ? index.at(1) : Value();
    const std::string oidText = oid.isNumber() ? std::to_string(oid.asInt()) : platform::alltrim(oid.textOr(""));
    std::vector<std::string> columns;
    for (int n = 1; n <= 20; ++n) {
      Value answer;
      if (!select(server.indexColumnQuery(oidText, n), answer)) break;
      const sql::answer::Part first = sql::answer::firstValue(answer);
      const std::string column = first ? platform::upper(platform::alltrim(first->textOr(""))) : std::string();
      if (column.empty()) break;
      columns.push_back(column);
    }
    if (auto key = catalogueKey(wa, columns)) out.push_back(catalogueRow(wa, name, *key, position));
  }
  return out;
}

}  // namespace

bool quietSelect(sql::SR_CONNECTION& connection, const std::string& statement, Value& rows) {
  rows = Value::array();
  sql::ExecOptions o;
  o.lMsg = false;
  o.lFetch = true;
  o.aArray = &rows;
  o.underSavepoint = true;
  const int result = connection.Exec(statement, o);
  return sql::succeededOrNoRows(result) && rows.isArray();
}

std::vector<std::string> registeredPhysicalNames(SR_WORKAREA& wa) {
  std::vector<std::string> out;
  if (!wa.oSql) return out;
  Value rows;
  if (!quietSelect(*wa.oSql,
                   "SELECT PHIS_NAME_ FROM " + sql::SR_GETTOOLSOWNER().textOr("") + "SR_MGMNTINDEXES WHERE TABLE_ = " +
                       sql::SR_SUBQUOTED("C", Value(platform::upper(wa.cFileName)), wa.systemId()),
                   rows))
    return out;
  for (const Value& row : *rows.asArray()) out.push_back(platform::alltrim(cellText(row, 1)));
  return out;
}

std::vector<IndexRegistryRow> databaseCatalogueRows(SR_WORKAREA& wa, const std::vector<std::string>& registeredNames) {
  if (!wa.oSql) return {};
  if (const std::string query = wa.dialect().indexColumnRowsQuery(wa.cQualifiedTableName); !query.empty())
    return columnRows(wa, query, registeredNames);
  return listedRows(wa, registeredNames);
}

}  // namespace vorel::sqlarea
