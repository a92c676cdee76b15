/*
 * Adds a table's fixed filters to the caller's list, after putting the alias into each text and,
 * if the setting asks for it, evaluating the result.
 */
#include "source/sql/codegen/solve_filters.hpp"

#include "platform/expr/expr.hpp"
#include "platform/value/text.hpp"
#include "source/sql/codegen/active_system.hpp"
#include "source/sql/literals.hpp"
#include "source/sql/mgmt/naming_blocks.hpp"
#include "source/sql/sql_settings.hpp"

namespace vorel::sql {

using platform::Value;

bool SR_SOLVEFILTERS(Value& filters, const Value& tableInfo, const std::optional<std::string>& alias,
                     std::optional<int> systemId) {
  if (!filters.isArray() || !tableInfo.isArray() || tableInfo.len() < 2 || !tableInfo.at(tableinfo::TableName).isText())
    return false;
  // Looked up only after the arguments pass, since activeConnectionSystem may raise an error.
  const int system = systemId ? *systemId : activeConnectionSystem();
  // A given alias goes in as it stands; only the table name is quoted here.
  const std::string aliasText = alias ? *alias : SR_DBQUALIFY(tableInfo.at(tableinfo::TableName).asText(), system);
  const Value& list = tableInfo.at(tableinfo::Filters);
  // A table without a filter list is still a success, with nothing added.
  if (!list.isArray()) return true;
  const bool evaluate = SR_EVALFILTERS().logicalOr(false);
  for (const Value& filter : *list.asArray()) {
    if (!filter.isText()) continue;
    std::string text = platform::strtran(filter.asText(), "<ALIAS>", aliasText);
    filters.push(evaluate ? platform::compileExpr(text).eval() : Value(std::move(text)));
  }
  return true;
}

}  // namespace vorel::sql
