/*
 * Reads a constraint request from the order's extra argument, checks its column lists and makes
 * the constraint, undoing its own part when that fails. Order creation calls orderConstraint and
 * checkConstraintLists before it drops anything, and createOrderConstraint last, once the index
 * and its registry row exist. The undo rests on what was noted before the attempt: whether the
 * name was already there and which columns allowed nulls. When the database gives no answer about
 * the name, the constraint is left in place.
 */
#include "source/sqlarea/orders/order_constraint.hpp"

#include "platform/compiler/false_positives.hpp"
#include "platform/error/error.hpp"
#include "platform/value/text.hpp"
#include "source/sql/literals.hpp"
#include "source/sql/messages.hpp"
#include "source/sql/mgmt/catalogue_probe.hpp"
#include "source/sql/sql_settings.hpp"
#include "source/sql/system_ids.hpp"
#include "source/sqlarea/core/sr_workarea.hpp"

namespace vorel::sqlarea {

using platform::Value;

namespace {

std::string upperTrim(const std::string& s) { return platform::upper(platform::alltrim(s)); }

std::string joinedUpper(const std::vector<std::string>& names) {
  std::string out;
  VOREL_GCC12_STRING_COPY_RESTRICT_OFF
  for (const std::string& n : names) out += (out.empty() ? "" : ",") + platform::upper(n);
  VOREL_GCC12_WARNING_ON
  return out;
}

Value nameArray(const std::vector<std::string>& names) {
  Value out = Value::array();
  for (const std::string& n : names) out.push(Value(n));
  return out;
}

// Whether CreateConstraint makes a primary key of it: the area's own table
// as the target, over the same columns.
bool isPrimaryKey(const SR_WORKAREA& wa, const OrderConstraint& c, const std::vector<std::string>& source) {
  // The target table is already trimmed and upper case, so the area's name is brought to the same
  // form. Column names are as the caller gave them and are compared without case.
  if (upperTrim(wa.cFileName) != c.targetTable || source.size() != c.targetColumns.size()) return false;
  for (std::size_t i = 0; i < source.size(); ++i)
    if (!platform::equalsNoCase(source[i], c.targetColumns[i])) return false;
  return true;
}

// The column's nullable flag in the area; nothing for a column it lacks.
std::optional<bool> nullable(const SR_WORKAREA& wa, const std::string& column) {
  const int at = wa.shape.columnIndexOf(column);
  if (at < 0 || static_cast<std::size_t>(at) >= wa.shape.aFields().size()) return std::nullopt;
  return wa.shape.aFields()[static_cast<std::size_t>(at)].nullable;
}

}  // namespace

std::optional<OrderConstraint> orderConstraint(const Value& extra, std::vector<std::string> keyColumns) {
  if (!extra.isArray() || extra.len() < 1 || upperTrim(extra.at(1).textOr("")).empty()) return std::nullopt;
  OrderConstraint c;
  c.name = upperTrim(extra.at(1).textOr(""));
  c.targetTable = extra.len() >= 2 ? upperTrim(extra.at(2).textOr("")) : std::string();
  c.sourceColumns = std::move(keyColumns);
  Value targets = extra.len() >= 3 ? extra.at(3) : Value();
  // Only one level is unwrapped: {{"A","B"}} gives A and B, as {"A","B"} does. A value that is no
  // list leaves the target columns empty.
  if (targets.isArray() && targets.len() > 0 && targets.at(1).isArray()) targets = targets.at(1);
  if (targets.isArray())
    for (const Value& t : *targets.asArray()) c.targetColumns.push_back(t.textOr(""));
  return c;
}

void checkConstraintLists(SR_WORKAREA& wa, const OrderConstraint& c) {
  // A key that analyseKey finds synthetic brings no source columns, so a constraint with target
  // columns is refused here. A shorter target list passes: key columns A, B, C against two targets
  // use A and B.
  if (c.targetColumns.size() <= c.sourceColumns.size()) return;
  wa.RuntimeErr("29", sql::SR_MSG(29) + " Table: " + wa.cFileName + " Index columns list: " +
                          joinedUpper(c.sourceColumns) + " Constraint columns list: " + joinedUpper(c.targetColumns));
}

void createOrderConstraint(SR_WORKAREA& wa, const OrderConstraint& c) {
  std::vector<std::string> source = c.sourceColumns;
  // Relies on checkConstraintLists having passed: with a longer target list, resize would pad the
  // source with empty names.
  source.resize(c.targetColumns.size());
  const int sys = wa.systemId();
  const bool primary = isPrimaryKey(wa, c, source);
  const std::string table = wa.cOwner + sql::SR_DBQUALIFY(upperTrim(wa.cFileName), sys);
  const std::string quotedName = sql::SR_DBQUALIFY(c.name, sys);
  // Where every primary key has one name, one that was there before is
  // another constraint, never taken back.
  const bool mysqlPrimary = primary && wa.dialect().primaryKeysShareOneName();
  // An unknown answer counts as already there, so the undo does not drop a constraint that this
  // call may not have made.
  const bool wasThere = sql::constraintExists(*wa.oSql, table, quotedName, mysqlPrimary).value_or(true);
  // Read before CreateConstraint, which can make primary key columns NOT NULL; afterwards the old
  // state could not be told.
  std::vector<std::pair<std::string, bool>> nullableBefore;
  if (primary)
    for (const std::string& column : c.targetColumns)
      if (const auto n = nullable(wa, column)) nullableBefore.emplace_back(column, *n);

  try {
    wa.CreateConstraint(wa.cFileName, nameArray(source), c.targetTable, nameArray(c.targetColumns), c.name);
  } catch (const platform::Error&) {  // a half-made constraint is taken back; the refusal is raised again
    sql::SR_CONNECTION& db = *wa.oSql;
    if (!wasThere && sql::constraintExists(db, table, quotedName, mysqlPrimary).value_or(false)) {
      const std::string drop = wa.dialect().dropConstraintClause(quotedName, primary);
      db.Exec("ALTER TABLE " + table + drop, false);
      db.Commit();
    }
    // CreateConstraint raises only for a constraint it had not found
    // registered: every row of that name is this call's.
    const std::string tools = sql::SR_GETTOOLSOWNER().textOr("");
    const std::string where = " WHERE SOURCETABLE_ = " + sql::SR_SUBQUOTED("C", Value(upperTrim(wa.cFileName)), sys) +
                              " AND CONSTRNAME_ = " + sql::SR_SUBQUOTED("C", Value(c.name), sys);
    for (const char* catalogue : {"SR_MGMNTCONSTRAINTS", "SR_MGMNTCONSTRSRCCOLS", "SR_MGMNTCONSTRTGTCOLS"}) {
      db.Exec("DELETE FROM " + tools + catalogue + where, false);
      db.Commit();
    }
    // Only a column that allowed nulls before and no longer does is restored. One the area lacks
    // gives no flag, which does not equal false, so it is skipped.
    for (const auto& [column, was] : nullableBefore)
      if (was && nullable(wa, column) == false) wa.DropRuleNotNull(column);
    // Passes the original error on, so that order creation also removes the registry row, the
    // index and any columns it added.
    throw;
  }
}

}  // namespace vorel::sqlarea
