// The table's rows of the index registry SR_MGMNTINDEXES, as the area keeps
// them (aIndexMgmnt).

#include <algorithm>

#include "platform/error/error.hpp"
#include "platform/expr/expr.hpp"
#include "platform/value/text.hpp"
#include "source/sql/literals.hpp"
#include "source/sql/sql_settings.hpp"
#include "source/sqlarea/order_list.hpp"
#include "source/sqlarea/sr_workarea.hpp"

namespace vorel::sqlarea {

namespace {

std::string cellText(const Value& row, std::size_t column) {
  return row.isArray() && row.len() >= column ? row.at(column).textOr("") : std::string();
}

// A registered text is compiled through the registered functions only; one
// that does not compile leaves the block empty, and the order's uses fail,
// not the open of the table.
Value guardedBlock(const std::string& text) {
  try {
    return platform::compileBlock(text);
  } catch (const platform::Error&) {  // kept empty: the order's key column stays as written
    return Value();
  }
}

}  // namespace

void SR_WORKAREA::LoadRegisteredTags() {
  aIndexMgmnt.clear();
  if (!oSql) return;
  const int sys = systemId();
  Value rows = Value::array();
  sql::ExecOptions o;
  o.lMsg = false;
  o.lFetch = true;
  o.aArray = &rows;
  // A database without the catalogue tables refuses the read; the open goes
  // on, and the pending work of the session must survive the refusal.
  o.underSavepoint = true;
  const int result =
      oSql->Exec("SELECT TABLE_, SIGNATURE_, IDXNAME_, IDXKEY_, IDXFOR_, IDXCOL_, TAG_, TAGNUM_ FROM " +
                     sql::SR_GETTOOLSOWNER().textOr("") + "SR_MGMNTINDEXES WHERE TABLE_ = " +
                     sql::SR_SUBQUOTED("C", Value(platform::upper(cFileName)), sys) + " ORDER BY IDXNAME_, TAGNUM_",
                 o);
  if ((result != sql::rc::Ok && result != sql::rc::OkWithInfo && result != sql::rc::NoMoreRows) || !rows.isArray())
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
      r.keyBlock = guardedBlock("{|| SR_Val2Char(" + platform::trim(r.key) + ") + str(Recno(),15) }");
      r.keyColumnPosition = namePosition(*this, "INDKEY_" + r.column);
    }
    if (!r.forText.empty() && r.forText.front() == '#') {
      r.forBlock = guardedBlock(
          "{|| if(" + platform::trim(r.forText.substr(std::min<std::size_t>(4, r.forText.size()))) + ",'T','F') }");
      r.forColumnPosition = namePosition(*this, "INDFOR_" + r.forText.substr(1, 3));
    }
    if (!aIndexMgmnt.empty() && aIndexMgmnt.back().indexName == r.indexName) sharedNames = true;
    aIndexMgmnt.push_back(std::move(r));
  }
  if (!sharedNames)
    std::stable_sort(aIndexMgmnt.begin(), aIndexMgmnt.end(),
                     [](const IndexRegistryRow& a, const IndexRegistryRow& b) { return a.tagNumber < b.tagNumber; });
}

}  // namespace vorel::sqlarea
