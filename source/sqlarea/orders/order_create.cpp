// Order creation on a SQL table: the order condition, the real index over
// the key's columns and the record number or the synthetic key column with
// its index, the registry row, and the order's removal (destroy).

#include <algorithm>

#include "platform/compiler/false_positives.hpp"
#include "platform/error/call_levels.hpp"
#include "platform/error/error.hpp"
#include "platform/value/date.hpp"
#include "platform/value/text.hpp"
#include "source/sql/answer_shape.hpp"
#include "source/sql/literals.hpp"
#include "source/sql/messages.hpp"
#include "source/sql/mgmt/catalogue_ops.hpp"
#include "source/sql/mgmt/catalogue_probe.hpp"
#include "source/sql/mgmt/file_names.hpp"
#include "source/sql/mgmt/naming_blocks.hpp"
#include "source/sql/sql_settings.hpp"
#include "source/sql/system_ids.hpp"
#include "source/sqlarea/core/area_support.hpp"
#include "source/sqlarea/core/module_settings.hpp"
#include "source/sqlarea/core/sr_workarea.hpp"
#include "source/sqlarea/filters/area_filters.hpp"
#include "source/sqlarea/orders/key_analysis.hpp"
#include "source/sqlarea/orders/order_columns.hpp"
#include "source/sqlarea/orders/order_constraint.hpp"
#include "source/sqlarea/orders/order_list.hpp"

namespace vorel::sqlarea {

namespace {

constexpr std::size_t kRegisteredTextWidth = 254;  // IDXKEY_, IDXFOR_

std::string tools() { return sql::SR_GETTOOLSOWNER().textOr(""); }

std::string literal(const std::string& text, int sys) { return sql::SR_SUBQUOTED("C", Value(text), sys); }

using sql::answer::cellText;

char columnTypeIn(const SR_WORKAREA& wa, const std::string& name) {
  const int at = namePosition(wa, name);
  if (at == 0) return 0;
  const std::string& type = wa.shape.aFields()[static_cast<std::size_t>(at - 1)].type;
  return type.empty() ? 0 : type[0];
}

// The bag name as the index-info block maps it; the table's own name when
// the block gives none.
std::string mappedBag(const SR_WORKAREA& wa, const std::string& bag) {
  const std::string parsed = sql::mappedBagName(bag);
  return parsed.empty() ? wa.cFileName : parsed;
}

// Bag name and suffix ("_" + tag or tag number) in at most 30 characters;
// the suffix is kept whole.
std::string physicalName(const std::string& bag, const std::string& suffix) {
  std::string head = bag;
  const std::string tail = "_" + suffix;
  if (head.size() + tail.size() > 30) head.resize(30 > tail.size() ? 30 - tail.size() : 0);
  std::string name = head + tail;
  if (!name.empty() && name.front() == '_') name.front() = 'I';
  return name;
}

std::string sixDigits(long long n) {
  std::string s = std::to_string(n);
  return s.size() >= 6 ? s : std::string(6 - s.size(), '0') + s;
}

// The registry's column list: each name in double quotes, joined by ",".
std::string quotedList(const std::vector<std::string>& names) {
  std::string out;
  for (const std::string& name : names) out += (out.empty() ? "\"" : ",\"") + name + "\"";
  return out;
}

int columnNumber(const std::string& idxCol) {
  return static_cast<int>(std::strtol(platform::alltrim(idxCol).substr(0, 3).c_str(), nullptr, 10));
}

// Whether a creation of this bag (and tag, when given) replaces the row.
bool replacedBy(const IndexRegistryRow& r, const std::string& bag, const std::string& tag) {
  return platform::equalsNoCase(r.indexName, bag) && (tag.empty() || platform::equalsNoCase(r.tag, tag));
}

std::string dropIndexText(const SR_WORKAREA& wa, const std::string& physical) {
  const int sys = wa.systemId();
  return wa.dialect().dropIndexText(sql::SR_DBQUALIFY(physical, sys), wa.cQualifiedTableName);
}

}  // namespace

void SR_WORKAREA::sqlOrderCondition(std::vector<Value> values) { aLastOrdCond = std::move(values); }

int SR_WORKAREA::sqlOrderCreate(const std::string& cIndexName, const std::string& cColumns, const std::string& cTag,
                                const Value& extra) {
  const platform::CallLevel callLevel("SR_WORKAREA:SQLORDERCREATE");
  const int sys = systemId();
  sqlGoCold();
  if (oSql->nTransacCount > 0) {
    oSql->Commit();
    oSql->nTransacCount = 0;
  }

  std::string key = cColumns;
  const bool pendingCode = !sql::SR_GETSVINDEX().textOr("").empty();
  if (!pendingCode && key.size() > 4 && key[3] == '@') key.erase(0, 4);

  KeyAnalysisRules rules;
  rules.allSynthetic = sql::SR_GETSYNTHETICINDEX().logicalOr(false);
  rules.relationsInIndexes = SR_SETALLOWRELATIONSININDX().logicalOr(false);
  if (shape.hnDeleted() > 0) rules.deletedName = cDeletedName;
  rules.columnType = [this](const std::string& name) { return columnTypeIn(*this, name); };
  const int minimum = static_cast<int>(sql::syntheticIndexMinimum(sys).numberOr(10));
  KeyAnalysis keyColumns = analyseKey(key, rules);
  // A constraint's source columns are the key's own, before the historic and
  // record-number columns join them.
  const std::optional<OrderConstraint> constraint = orderConstraint(extra, keyColumns.columns);
  const KeyAnalysis analysed = indexColumns(std::move(keyColumns), lHistoric, cRecnoName, minimum);
  const bool synthetic = analysed.synthetic;
  if (synthetic && key.size() > 4 && key[3] == '@') key.erase(0, 4);

  const std::string forText = aLastOrdCond.size() > 1 ? platform::trim(aLastOrdCond[0].textOr("")) : std::string();
  const bool descending = aLastOrdCond.size() >= 7 && aLastOrdCond[6].logicalOr(false);

  // Everything that can refuse the order is checked before anything of the
  // old order is dropped.
  if (constraint) checkConstraintLists(*this, *constraint);
  if (!synthetic) {
    for (const std::string& name : analysed.columns)
      if (columnTypeIn(*this, name) == 0) RuntimeErr("18", sql::SR_MSG(18) + name + " Table : " + cFileName);
    if (quotedList(analysed.columns).size() > kRegisteredTextWidth)
      RuntimeErr("18", "Index key too long for the index registry: " + key + " Table : " + cFileName);
  }
  // A FOR condition the database evaluates is kept as SQL; any other is kept
  // in a condition column.
  std::string forCondition = forText.empty() ? std::string() : ParseForClause(forText);
  if (!forCondition.empty() && (forCondition.size() > kRegisteredTextWidth || !conditionAccepted(*this, forCondition)))
    forCondition.clear();
  const OrderColumnsPlan plan =
      planOrderColumns(*this, synthetic ? key : std::string(), forCondition.empty() ? forText : std::string());

  const std::string bag = platform::upper(platform::alltrim(mappedBag(*this, cIndexName)));
  const std::string givenTag = platform::alltrim(cTag);
  const std::string tag = givenTag.empty() && !synthetic ? bag : givenTag;
  const std::string table = platform::upper(cFileName);
  const std::string registry = tools() + "SR_MGMNTINDEXES";
  const std::string thisBag = " WHERE TABLE_ = " + literal(table, sys) + " AND IDXNAME_ = " + literal(bag, sys) +
                              (givenTag.empty() ? std::string() : " AND TAG_ = " + literal(givenTag, sys));
  if (synthetic) {
    std::vector<int> taken;
    for (const IndexRegistryRow& r : aIndexMgmnt)
      if (!replacedBy(r, bag, givenTag) && !r.column.empty()) taken.push_back(columnNumber(r.column));
    if (freeColumnNumber(taken) == 0) RuntimeErr("ORDCREATE", "No synthetic index column left in " + cFileName);
  }

  // The indexes that this bag and tag had before.
  std::vector<std::string> oldIndexes;
  {
    Value rows = Value::array();
    oSql->Exec("SELECT TABLE_, SIGNATURE_, IDXNAME_, IDXKEY_, IDXFOR_, IDXCOL_, TAG_, TAGNUM_, PHIS_NAME_ FROM " +
                   registry + thisBag + " ORDER BY IDXNAME_, TAGNUM_",
               true, true, &rows);
    if (rows.isArray())
      for (const Value& row : *rows.asArray()) {
        oldIndexes.push_back(platform::alltrim(cellText(row, 9)));
        if (!platform::alltrim(cellText(row, 6)).empty())
          dropOrderColumn(*this, "INDKEY_" + platform::alltrim(cellText(row, 6)));
        const std::string oldFor = cellText(row, 5);
        if (!oldFor.empty() && oldFor.front() == '#') dropOrderColumn(*this, "INDFOR_" + oldFor.substr(1, 3));
      }
  }

  // From here on a failure takes back the columns this creation added.
  std::vector<std::string> added;
  auto takeBack = [&] {
    for (const std::string& name : added) dropOrderColumn(*this, name);
    added.clear();
  };
  std::string condition = forCondition;
  std::string forColumn;
  if (!plan.forText.empty()) {
    const int number = freeColumnNumber(columnNumbersInUse(*this, "INDFOR_"));
    if (number == 0) RuntimeErr("ORDCREATE", "No index condition column left in " + cFileName);
    forColumn = "INDFOR_" + threeDigits(number);
    VOREL_GCC12_STRING_COPY_RESTRICT_OFF
    condition = "#" + threeDigits(number) + plan.forText;
    VOREL_GCC12_WARNING_ON
    if (!addOrderColumn(*this, forColumn, 1))
      RuntimeErr("ORDCREATE", "Index condition column not added to " + cFileName + " : " + oSql->cSQLError);
    added.push_back(forColumn);
  }

  std::string tagNumber, physical, keyNumber;
  std::vector<std::string> indexColumnNames = analysed.columns;
  try {
    oSql->Exec("DELETE FROM " + registry + thisBag + comment(" /* Wipe index info 01 */"), false);
    oSql->Commit();
    long long highest = 0;
    std::vector<int> taken;
    {
      Value rows = Value::array();
      oSql->Exec("SELECT TABLE_, SIGNATURE_, IDXNAME_, IDXKEY_, IDXFOR_, IDXCOL_, TAG_, TAGNUM_ FROM " + registry +
                     " WHERE TABLE_ = " + literal(table, sys) + " ORDER BY IDXNAME_, TAGNUM_",
                 false, true, &rows);
      oSql->Commit();
      // The highest number, not the last row's: rows of several bags are
      // ordered by name first.
      if (rows.isArray())
        for (const Value& row : *rows.asArray()) {
          highest = std::max(highest, std::strtoll(platform::alltrim(cellText(row, 8)).c_str(), nullptr, 10));
          if (!platform::alltrim(cellText(row, 6)).empty()) taken.push_back(columnNumber(cellText(row, 6)));
        }
    }
    tagNumber = sixDigits(highest + 1);
    physical = physicalName(bag, givenTag.empty() ? tagNumber : givenTag);

    if (synthetic) {
      const int number = freeColumnNumber(taken);
      if (number == 0) RuntimeErr("ORDCREATE", "No synthetic index column left in " + cFileName);
      keyNumber = threeDigits(number);
      const std::string keyColumn = "INDKEY_" + keyNumber;
      if (!addOrderColumn(*this, keyColumn, plan.keyWidth))
        RuntimeErr("ORDCREATE", "Synthetic index column not added to " + cFileName + " : " + oSql->cSQLError);
      added.push_back(keyColumn);
      fillOrderColumns(*this, plan, keyColumn, forColumn);
      indexColumnNames = {keyColumn};
      if (!forColumn.empty()) indexColumnNames.push_back(forColumn);
      if (lHistoric) indexColumnNames.push_back("DT__HIST");
    } else if (!forColumn.empty()) {
      fillOrderColumns(*this, plan, std::string(), forColumn);
    }

    std::string indexList;
    const bool pg8 = oSql->lPostgresql8;
    VOREL_GCC12_STRING_COPY_RESTRICT_OFF
    for (const std::string& name : indexColumnNames)
      indexList += (indexList.empty() ? "" : ",") + sql::quotedColumn(name, sys) + (pg8 ? " NULLS FIRST" : "");
    VOREL_GCC12_WARNING_ON

    // MySQL keeps a foreign key on the index it was made with: the old
    // constraint goes first, or the index could not be dropped.
    if (constraint && dialect().constraintHoldsItsIndex()) DropConstraint(cFileName, constraint->name);
    if (std::find(oldIndexes.begin(), oldIndexes.end(), physical) == oldIndexes.end()) oldIndexes.push_back(physical);
    for (const std::string& name : oldIndexes) {
      // Only an index that is there is dropped: a refused DROP is replayed as
      // an error on every other node of a cluster, and PostgreSQL logs it.
      if (name.empty() || !sql::indexExists(*oSql, cQualifiedTableName, sql::SR_DBQUALIFY(name, sys)).value_or(true))
        continue;
      oSql->Exec(dropIndexText(*this, name) + comment(" /* Create Index */"), false);
      oSql->Commit();
    }
    oSql->Commit();
    const int created = oSql->Exec(
        "CREATE INDEX " + sql::SR_DBQUALIFY(physical, sys) + " ON " + cQualifiedTableName + " (" + indexList + ")" +
            comment(synthetic ? " /* Create synthetic Index */" : " /* Create regular Index */"),
        true);
    if (!sql::succeeded(created) && oSql->nRetCode != sql::rc::OkWithInfo)
      RuntimeErr("ORDCREATE", "Index not created: " + physical + " Table : " + cFileName + " : " + oSql->cSQLError);
    oSql->Commit();
  } catch (const platform::Error&) {  // nothing of the new order may stay behind: raised again
    takeBack();
    throw;
  }

  const std::string signature =
      platform::dtos(platform::today()) + " " + platform::timeText() + (descending ? " D" : " A");
  const std::string registeredKey = synthetic ? plan.key : quotedList(analysed.columns);
  const std::string insert = "INSERT INTO " + registry +
                             " (TABLE_, SIGNATURE_, IDXNAME_, PHIS_NAME_, IDXKEY_, IDXFOR_, IDXCOL_, TAG_, TAGNUM_)"
                             " VALUES ( " +
                             literal(table, sys) + ", " + literal(signature, sys) + ", " + literal(bag, sys) + ", " +
                             literal(physical, sys) + ", " + literal(registeredKey, sys) + ", " +
                             literal(condition, sys) + ", " +
                             (synthetic ? literal(keyNumber, sys) : std::string("NULL")) + ", " + literal(tag, sys) +
                             ", " + literal(tagNumber, sys) + " )";
  try {
    oSql->Exec(insert, true);
  } catch (const platform::Error&) {  // the index without its row would be an order nobody finds: take it back
    oSql->Exec(dropIndexText(*this, physical), false);
    oSql->Commit();
    takeBack();
    throw;
  }
  oSql->Commit();

  if (constraint) {
    try {
      createOrderConstraint(*this, *constraint);
    } catch (const platform::Error&) {  // the order goes with its refused constraint, raised again
      oSql->Exec("DELETE FROM " + registry + " WHERE TABLE_ = " + literal(table, sys) +
                     " AND TAGNUM_ = " + literal(tagNumber, sys),
                 false);
      oSql->Commit();
      oSql->Exec(dropIndexText(*this, physical), false);
      oSql->Commit();
      takeBack();
      LoadRegisteredTags();
      keepRegistryInCache(*this);
      throw;
    }
  }

  LoadRegisteredTags();
  keepRegistryInCache(*this);
  aLastOrdCond.clear();

  // A re-created order takes the place of its old entry in the list.
  for (std::size_t i = 0; i < aIndex.size(); ++i) {
    if (!platform::equalsNoCase(aIndex[i].registryName, bag) || !platform::equalsNoCase(aIndex[i].tagName, tag))
      continue;
    aIndex.erase(aIndex.begin() + static_cast<std::ptrdiff_t>(i));
    const int removed = static_cast<int>(i) + 1;
    if (aInfo.INFO_ORDER == removed) {
      aInfo.INFO_ORDER = 0;
      cFor.clear();
    } else if (aInfo.INFO_ORDER > removed) {
      --aInfo.INFO_ORDER;
    }
    break;
  }
  return sqlOrderListAdd(bag, Value(tag));
}

int SR_WORKAREA::sqlOrderDestroy(const Value& uOrder, const Value&) {
  const platform::CallLevel callLevel("SR_WORKAREA:SQLORDERDESTROY");
  if (!uOrder.isText() && !uOrder.isNumber()) return aInfo.INFO_ORDER;
  int n = 0;
  if (uOrder.isText()) {
    for (std::size_t i = 0; i < aIndex.size() && n == 0; ++i)
      if (platform::equalsNoCase(platform::alltrim(aIndex[i].tagName), platform::alltrim(uOrder.asText())))
        n = static_cast<int>(i) + 1;
  } else {
    n = static_cast<int>(uOrder.asInt());
  }
  if (n < 1 || static_cast<std::size_t>(n) > aIndex.size()) {
    cFor.clear();
    aInfo.INFO_ORDER = 0;
    RuntimeErr("19", sql::SR_MSG(19) + (uOrder.isText() ? uOrder.asText() : std::to_string(uOrder.asInt())));
  }
  const std::size_t at = static_cast<std::size_t>(n - 1);
  sql::SR_DROPINDEX(Value(aIndex[at].tagName), Value(), Value(platform::upper(cFileName)));
  aIndex.erase(aIndex.begin() + static_cast<std::ptrdiff_t>(at));
  if (aInfo.INFO_ORDER == n) {
    aInfo.INFO_ORDER = 0;
    cFor.clear();
    ring.invalidate();
  } else if (aInfo.INFO_ORDER > n) {
    --aInfo.INFO_ORDER;
  }
  // Writes recompute the synthetic columns of the registry rows: the dropped
  // order's must be gone from them.
  LoadRegisteredTags();
  keepRegistryInCache(*this);
  return aInfo.INFO_ORDER;
}

}  // namespace vorel::sqlarea
