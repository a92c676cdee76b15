// The table's rows of the index registry SR_MGMNTINDEXES, as the area keeps
// them (aIndexMgmnt).

#include <algorithm>
#include <span>

#include "platform/error/error.hpp"
#include "platform/expr/expr.hpp"
#include "platform/value/text.hpp"
#include "source/sql/answer_shape.hpp"
#include "source/sql/literals.hpp"
#include "source/sql/logs.hpp"
#include "source/sql/sql_settings.hpp"
#include "source/sqlarea/core/module_settings.hpp"
#include "source/sqlarea/core/sr_workarea.hpp"
#include "source/sqlarea/orders/db_index_catalogue.hpp"
#include "source/sqlarea/orders/order_list.hpp"

namespace vorel::sqlarea {

namespace {

using sql::answer::cellText;

// A registered text is data: it compiles through the registered functions
// only. One that does not compile fails no open: its block raises, naming
// the table and the tag, at each use (each write of a row recomputes it).
Value guardedBlock(const std::string& block, const std::string& text, const std::string& table,
                   const IndexRegistryRow& r, const char* what) {
  try {
    return platform::compileBlock(block);
  } catch (const platform::Error&) {  // raised again by every use of the order
    const std::string message = badRegisteredText(what, text, table, r.tag);
    return Value::block([message](std::span<const Value>) -> Value { sql::SR_RUNTIMEERR("SQLAREA", message); });
  }
}

}  // namespace

void SR_WORKAREA::LoadRegisteredTags() {
  aIndexMgmnt.clear();
  if (!oSql) return;
  const int sys = systemId();
  Value rows;
  // A database without the catalogue tables refuses the read; the open goes
  // on, and the pending work of the session must survive the refusal.
  if (!quietSelect(*oSql,
                   "SELECT TABLE_, SIGNATURE_, IDXNAME_, IDXKEY_, IDXFOR_, IDXCOL_, TAG_, TAGNUM_ FROM " +
                       sql::SR_GETTOOLSOWNER().textOr("") + "SR_MGMNTINDEXES WHERE TABLE_ = " +
                       sql::SR_SUBQUOTED("C", Value(platform::upper(cFileName)), sys) + " ORDER BY IDXNAME_, TAGNUM_",
                   rows))
    return;

  bool sharedNames = false;
  for (const Value& row : *rows.asArray()) {
    IndexRegistryRow r;
    r.table = cellText(row, 1);
    r.signature = cellText(row, 2);
    r.indexName = platform::alltrim(cellText(row, 3));
    r.key = cellText(row, 4);
    if (r.key.size() > 4 && r.key[3] == '@') r.key.erase(0, 4);
    r.forText = cellText(row, 5);
    r.column = platform::alltrim(cellText(row, 6));
    r.tag = platform::alltrim(cellText(row, 7));
    r.tagNumber = cellText(row, 8);
    if (!r.column.empty()) {
      r.keyBlock = guardedBlock("{|| SR_Val2Char(" + platform::trim(r.key) + ") + str(Recno(),15) }", r.key, cFileName,
                                r, "Index key");
      r.keyColumnPosition = namePosition(*this, "INDKEY_" + r.column);
    }
    if (!r.forText.empty() && r.forText.front() == '#') {
      const std::string condition = platform::trim(r.forText.substr(std::min<std::size_t>(4, r.forText.size())));
      r.forBlock = guardedBlock("{|| if(" + condition + ",'T','F') }", condition, cFileName, r, "Index condition");
      r.forColumnPosition = namePosition(*this, "INDFOR_" + r.forText.substr(1, 3));
    }
    if (!aIndexMgmnt.empty() && aIndexMgmnt.back().indexName == r.indexName) sharedNames = true;
    aIndexMgmnt.push_back(std::move(r));
  }
  if (useDbCatalogs())
    for (IndexRegistryRow& r : databaseCatalogueRows(*this, registeredPhysicalNames(*this)))
      aIndexMgmnt.push_back(std::move(r));
  if (!sharedNames)
    std::stable_sort(aIndexMgmnt.begin(), aIndexMgmnt.end(),
                     [](const IndexRegistryRow& a, const IndexRegistryRow& b) { return a.tagNumber < b.tagNumber; });
}

}  // namespace vorel::sqlarea
