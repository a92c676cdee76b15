// Filters of a SQL area: the SQL filter a table engine's filter becomes,
// the order condition a caller sets, and whether any restriction is in force.

#include "source/sqlarea/filters/area_filters.hpp"

#include "platform/value/text.hpp"
#include "source/sql/literals.hpp"
#include "source/sqlarea/core/sr_workarea.hpp"
#include "source/sqlarea/filters/sql_condition_check.hpp"

namespace vorel::sqlarea {

ConditionTable conditionTable(const SR_WORKAREA& wa, bool nullsAsEmpty) {
  ConditionTable table;
  table.systemId = wa.systemId();
  table.columnType = [&wa](const std::string& name) -> char {
    const int at = namePosition(wa, name);
    if (at == 0) return 0;
    const std::string& type = wa.shape.aFields()[static_cast<std::size_t>(at - 1)].type;
    return type.empty() ? 0 : type[0];
  };
  if (nullsAsEmpty)
    table.columnNullable = [&wa](const std::string& name) {
      const int at = namePosition(wa, name);
      return at > 0 && wa.shape.aFields()[static_cast<std::size_t>(at - 1)].nullable;
    };
  if (wa.shape.hnDeleted() > 0) table.deletedName = wa.cDeletedName;
  return table;
}

// The test runs beside the area's own connection so that a refusal neither
// breaks an open transaction nor a result still being read there.
bool conditionAccepted(SR_WORKAREA& wa, const std::string& condition) {
  sql::SR_CONNECTION& c = wa.oSql->oSqlTransact ? *wa.oSql->oSqlTransact : *wa.oSql;
  const int result =
      c.Exec("SELECT A.* FROM " + wa.cQualifiedTableName + " A WHERE 0 = 1 AND (" + condition + ")", false);
  c.Commit();
  return sql::succeeded(result);
}

std::string SR_WORKAREA::ParseForClause(const std::string& cFor) {
  return translateCondition(cFor, conditionTable(*this)).value_or("");
}

// A condition outside the translated language is left to the client without
// a word to the server: the text is outside input.
int SR_WORKAREA::sqlSetFilter(const std::string& cFilterText) {
  const std::string condition = translateCondition(cFilterText, conditionTable(*this, true)).value_or("");
  if (condition.empty() || !conditionAccepted(*this, condition)) return -1;
  cFilter = condition;
  Refresh();
  return 0;
}

int SR_WORKAREA::sqlClearFilter() {
  cFilter.clear();
  Refresh();
  return 0;
}

std::string SR_WORKAREA::sqlFilterText() { return cFilter; }

// The condition is SQL from the caller: it is checked to be one condition,
// and names are qualified only outside its literals.
int SR_WORKAREA::OrdSetForClause(const std::string& cForText, const std::string&, const platform::Value&) {
  requireSingleCondition(cForText);
  if (aInfo.INFO_ORDER < 1 || static_cast<std::size_t>(aInfo.INFO_ORDER) > aIndex.size()) return 0;
  const std::string text = platform::alltrim(cForText);
  std::string out;
  char quote = 0;
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    if (quote) {
      out += c;
      ++i;
      if (c == quote) quote = 0;  // a doubled quote closes and opens again
      continue;
    }
    if (c == '\'' || c == '"' || c == '`') {
      quote = c;
      out += c;
      ++i;
      continue;
    }
    const auto nameChar = [](char ch) {
      return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '_';
    };
    if (!nameChar(c)) {
      out += c;
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < text.size() && nameChar(text[end])) ++end;
    const std::string word = text.substr(i, end - i);
    const std::string upper = platform::upper(word);
    out += namePosition(*this, upper) != 0 ? "A." + sql::SR_DBQUALIFY(upper, systemId()) : word;
    i = end;
  }
  cFor = out;
  aIndex[static_cast<std::size_t>(aInfo.INFO_ORDER - 1)].condition = out;
  return 0;
}

bool SR_WORKAREA::HasFilters() {
  return !cFilter.empty() || !cFltUsr.empty() || !cFor.empty() || (lHistoric && lHistEnable);
}

}  // namespace vorel::sqlarea
