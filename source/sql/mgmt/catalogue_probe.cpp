/*
 * Puts the dialect's existence conditions to the server as a yes-or-no question. The existence
 * functions only choose the condition; askYesNo sends it and reads the answer, with an empty
 * optional for "not known", which callers must settle themselves. The cluster check runs its own
 * query and has no such third outcome.
 */
#include "source/sql/mgmt/catalogue_probe.hpp"

#include <vector>

#include "platform/value/text.hpp"
#include "source/sql/answer_shape.hpp"

namespace vorel::sql {

using platform::Value;

namespace {

// The server's Y or N to a condition (the dialect's text); nothing when the
// server cannot be asked or the question was refused.
std::optional<bool> askYesNo(SR_CONNECTION& c, const std::string& condition) {
  if (condition.empty()) return std::nullopt;
  Value rows;
  // The CASE makes the server return a row either way, and a condition that is NULL falls to 'N'.
  const int result = c.Exec("SELECT CASE WHEN " + condition + " THEN 'Y' ELSE 'N' END", false, true, &rows);
  if (!succeeded(result)) return std::nullopt;
  const answer::Part value = answer::firstValue(rows);
  if (!value) return std::nullopt;
  const std::string said = platform::alltrim(value->textOr(""));
  if (said == "Y") return true;
  if (said == "N") return false;
  return std::nullopt;
}

}  // namespace

std::optional<bool> relationExists(SR_CONNECTION& c, const std::string& qualified) {
  return relationsExist(c, {qualified});
}

std::optional<bool> relationsExist(SR_CONNECTION& c, const std::vector<std::string>& qualified) {
  const Dialect& dialect = c.dialect();
  std::string all;
  for (const std::string& name : qualified) {
    const std::string one = dialect.relationExistsCondition(name);
    if (one.empty()) return std::nullopt;
    // Joined without parentheses, so each dialect condition must hold together as an operand of
    // AND. One name without a condition leaves the whole question unasked.
    all += (all.empty() ? "" : " AND ") + one;
  }
  // An empty list is true without asking the server.
  if (all.empty()) return true;
  return askYesNo(c, all);
}

std::optional<bool> indexExists(SR_CONNECTION& c, const std::string& qualifiedTable, const std::string& index) {
  return askYesNo(c, c.dialect().indexExistsCondition(qualifiedTable, index));
}

std::optional<bool> columnExists(SR_CONNECTION& c, const std::string& qualifiedTable, const std::string& column) {
  return askYesNo(c, c.dialect().columnExistsCondition(qualifiedTable, column));
}

std::optional<bool> constraintExists(SR_CONNECTION& c, const std::string& qualifiedTable, const std::string& name,
                                     bool primaryKey) {
  return askYesNo(c, c.dialect().constraintExistsCondition(qualifiedTable, name, primaryKey));
}

bool onClusterNode(SR_CONNECTION& c) {
  const std::string query = c.dialect().clusterNodeQuery();
  if (query.empty()) return false;
  // A server without the variable (no cluster support) answers no row.
  Value rows;
  const int result = c.Exec(query, false, true, &rows);
  // A refusal counts as "not a cluster node".
  if (!succeeded(result)) return false;
  const answer::Part row = answer::firstRow(rows, 2);
  // The second cell holds the variable's value, compared without regard to case or padding.
  return row && platform::upper(platform::alltrim(row->at(2).textOr(""))) == "ON";
}

}  // namespace vorel::sql
