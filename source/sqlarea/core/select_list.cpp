// The column list of row reads, the single-column read of a column that a
// row read left out, the WHERE restrictions that every row read carries, and
// the count of the rows they admit.

#include <algorithm>

#include "platform/compiler/false_positives.hpp"
#include "platform/error/error.hpp"
#include "platform/expr/expr.hpp"
#include "platform/settings/settings.hpp"
#include "platform/value/text.hpp"
#include "source/sql/answer_shape.hpp"
#include "source/sql/literals.hpp"
#include "source/sql/messages.hpp"
#include "source/sql/sql_settings.hpp"
#include "source/sqlarea/core/module_settings.hpp"
#include "source/sqlarea/core/sr_workarea.hpp"

namespace vorel::sqlarea {

namespace {

// Positions are 1-based. One outside the list, including 0 for a column the table lacks, is
// ignored, so callers need not check first.
void mark(SR_WORKAREA& wa, int position) {
  if (position >= 1 && static_cast<std::size_t>(position) <= wa.aSelectList.size())
    wa.aSelectList[static_cast<std::size_t>(position - 1)] = 1;
}

}  // namespace

// Returns the column text and, as a side effect, records in the shape where each column stands in
// the answer. The two must agree, so a row read has to use the text of the latest call.
std::string SR_WORKAREA::GetSelectList() {
  // Where the server reads XML columns through a cast, they are always
  // listed, each read with it.
  const std::string_view xmlCast = dialect().xmlReadCast();
  const bool listEvery = !xmlCast.empty() && SR_GETUSEXMLFIELD();
  const bool everyColumn = lCollectingBehavior || lAllColumnsSelected;
  if (everyColumn && !listEvery) {
    for (std::size_t i = 0; i < shape.aFields().size(); ++i) shape.setSelectPosition(i, static_cast<int>(i) + 1);
    return " A.* ";
  }
  // These columns join whatever is already marked, because row reads need them even if nobody
  // asked for their values. The marks are not cleared here, so the list only grows from call to
  // call.
  if (!everyColumn) {
    if (shape.hnDeleted() > 0) mark(*this, shape.hnDeleted());
    mark(*this, shape.hnRecno());
    if (aInfo.INFO_ORDER >= 1 && static_cast<std::size_t>(aInfo.INFO_ORDER) <= aIndex.size())
      for (const KeyColumn& c : aIndex[static_cast<std::size_t>(aInfo.INFO_ORDER - 1)].keyColumns)
        mark(*this, c.position);
  }
  const int sys = systemId();
  std::string text = " ";
  int count = 0;
  for (std::size_t i = 0; i < shape.aFields().size(); ++i) {
    const sql::ColumnDescription& f = shape.aFields()[i];
    const bool wanted = everyColumn || (i < aSelectList.size() && aSelectList[i] == 1);
    if (!wanted) {
      // Position 0 says that the column is not in the answer. With columns 1 and 3 wanted out of
      // three, the positions become 1, 0, 2.
      shape.setSelectPosition(i, 0);
      continue;
    }
    ++count;
    text += (count == 1 ? "A." : ", A.") + sql::quotedColumn(f.name, sys);
    if (f.sqlType == sql::sqltype::Xml) text += xmlCast;
    shape.setSelectPosition(i, count);
  }
  // With nothing left out, the positions just set run 1 to n, which is also the order of "A.*".
  // The flag lets later calls skip the marking.
  if (count == static_cast<int>(shape.aFields().size()) && !listEvery) {
    lAllColumnsSelected = true;
    return " A.* ";
  }
  return text + " ";
}

// Fetches one column of the current row and keeps it in the row buffers. A position outside the
// table, a refused statement or a row not found gives an empty value.
Value SR_WORKAREA::sqlGetValue(int nField) {
  if (nField < 1 || static_cast<std::size_t>(nField) > shape.aFields().size()) return {};
  const std::size_t at = static_cast<std::size_t>(nField - 1);
  // Six different rows may be served singly. After that, the next call, even for another column of
  // the sixth row, switches the area to whole rows.
  if (aInfo.INFO_LAZY_READS > 5) {
    // Too many rows needed a column of their own: read whole rows from now
    // on. The re-read replaces the current row, so a pending change is
    // written first.
    lAllColumnsSelected = true;
    sqlGoCold();
    sqlGoTo(Value(position.INFO_RECNO()), true);
    return at < aLocalBuffer.size() ? aLocalBuffer[at] : Value();
  }
  const std::string command = "SELECT " + sql::quotedColumn(shape.aFields()[at].name, systemId()) + " FROM " +
                              cQualifiedTableName + WhereEqual();
  Value value;
  sql::Statement column = oSql->ExecuteStatement(command, {.lErrMsg = false});
  if (column.resultCode() != sql::rc::Ok) return value;
  // The description is copied because the column is the only one in this answer, whatever its
  // position in the table's own reads.
  sql::Fields single{shape.aFields()[at]};
  single[0].position = 1;
  if (column.fetch() == sql::rc::Ok) {
    platform::ArrayRef line = column.getline(single, true, std::make_shared<platform::ArrayData>(1));
    value = (*line)[0];
    if (aLocalBuffer.size() <= at) aLocalBuffer.resize(at + 1);
    aLocalBuffer[at] = value;
    // The cached copy of the row gets the value too, provided the cache stands on a slot it holds.
    if (const int p = ring.INFO_CACHE_POS(); p > 0 && p <= ring.rowCount()) {
      Row& row = ring.slot(p);
      if (at < row.size()) row[at] = value;
    }
    // Rows are counted, not columns: three columns read in turn from one row raise the counter
    // once.
    if (aInfo.INFO_LAZY_RECNO != position.INFO_RECNO()) {
      ++aInfo.INFO_LAZY_READS;
      aInfo.INFO_LAZY_RECNO = position.INFO_RECNO();
    }
  }
  return value;
}

// Joins the filters with AND, putting the alias in place of the marker: with "A", "<ALIAS>.X = 1"
// becomes "A.X = 1". An empty alias removes the marker and leaves the bare name.
std::string SR_WORKAREA::SolveSQLFilters(std::string cAliasSQL) {
  if (!cAliasSQL.empty() && cAliasSQL.back() != '.') cAliasSQL += '.';
  const bool evaluate = sql::SR_EVALFILTERS().logicalOr(false);
  std::string out;
  for (const std::string& filter : aFilters) {
    std::string text = platform::strtran(filter, "<ALIAS>.", cAliasSQL);
    if (evaluate) {
      try {
        // Here the filter is an expression whose result is the condition. Text is taken as it
        // stands, and other types are converted to text first.
        const Value v = platform::compileExpr(text).eval();
        text = v.isText() ? v.asText() : sql::SR_VAL2CHAR(v);
      } catch (const platform::Error&) {
        // RuntimeErr rolls back and throws, so a filter that fails to evaluate never reaches the
        // SQL text.
        RuntimeErr("10", sql::SR_MSG(10) + cFileName + " - " + filter);
      }
    }
    if (!out.empty()) out += " AND ";
    out += text;
  }
  return out;
}

// Builds the condition without the WHERE word, empty when nothing restricts. The order's FOR
// condition applies even while filters are disabled.
std::string SR_WORKAREA::SolveRestrictors() {
  std::string out;
  auto add = [&out](const std::string& part, const char* close = ")") {
    if (part.empty()) return;
    if (!out.empty()) out += " AND ";
    out += "(" + part + close;
  };
  add(cFor);
  if (!lDisableFlts) {
    add(cFilter);
    add(cScope);
    add(cFltUsr);
    if (aInfo.INFO_ORDER >= 1 && static_cast<std::size_t>(aInfo.INFO_ORDER) <= aIndex.size())
      add(aIndex[static_cast<std::size_t>(aInfo.INFO_ORDER - 1)].scopeRestriction, ") ");
    if (lHistoric && lHistEnable) {
      const std::string hist = HistExpression();
      if (!hist.empty()) out += (out.empty() ? "" : " AND ") + hist;
    }
    // AND binds tighter than OR, so the listed records are admitted even when they fail the
    // conditions before them. A caller that adds a further AND must put the whole text in
    // parentheses.
    if (!aRecnoFilter.empty()) out += out.empty() ? RecnoExpr() : " OR  " + RecnoExpr();
  }
  return out;
}

// Records 3 and 7 give "IN ( 3,7 )". The list must not be empty, which SolveRestrictors checks
// before calling.
std::string SR_WORKAREA::RecnoExpr() {
  std::string list;
  VOREL_GCC12_STRING_COPY_RESTRICT_OFF
  for (RecNo r : aRecnoFilter) list += (list.empty() ? "" : ",") + std::to_string(r);
  VOREL_GCC12_WARNING_ON
  return "( " + cRecnoName + " IN ( " + list + " ) ) ";
}

// Takes the record number at the time of the call, so build the text before the position moves.
std::string SR_WORKAREA::WhereEqual() {
  return " WHERE " + quotedRecnoName() + " = " + Quoted(Value(position.INFO_RECNO()));
}

// The mark compared with depends on the table layout: '*' for the compatibility layout, 'T'
// otherwise.
std::string SR_WORKAREA::notDeletedCondition() const {
  if (shape.hnDeleted() <= 0 || !platform::setDeleted()) return {};
  return sql::SR_DBQUALIFY(cDeletedName, systemId()) + " != " + (nTCCompat > 0 ? "'*'" : "'T'");
}

// A query area answers with the rows its ring holds, whatever lFilters says. A table area asks the
// server.
RecNo SR_WORKAREA::sqlKeyCount(bool lFilters) {
  if (!lISAM) return static_cast<RecNo>(ring.rowCount());
  const std::string notDeleted = notDeletedCondition();
  const bool hideDeleted = !notDeleted.empty();
  std::string command = "SELECT COUNT(" + quotedRecnoName() + ") FROM " + cQualifiedTableName + " A ";
  if (hideDeleted) command += " WHERE " + notDeleted;
  if (lFilters) {
    std::string r = SolveRestrictors();
    // The record-number list is joined by OR: keep it inside the
    // restriction, or deleted rows would be counted.
    if (!r.empty() && hideDeleted && !aRecnoFilter.empty()) r = "( " + r + " )";
    if (!r.empty()) command += hideDeleted ? " AND " + r : " WHERE" + r;
  }
  command += comment(" /* dbCount() */");
  Value rows = Value::array();
  oSql->Exec(command, true, true, &rows);
  const sql::answer::Part count = sql::answer::firstValue(rows);
  // An answer without a value counts as 0 rows.
  return count ? static_cast<RecNo>(count->numberOr(0)) : 0;
}

// Sums the described column lengths, so lengths 10 and 8 give 18.
long long SR_WORKAREA::sqlRecSize() {
  long long size = 0;
  for (const auto& f : shape.aFields()) size += f.length;
  return size;
}

}  // namespace vorel::sqlarea
