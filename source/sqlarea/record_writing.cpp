// Writing the current row back to the table, and the two questions every
// write and unlock asks: may the area commit on its own, and does a re-read
// row replace the current one.

#include <algorithm>

#include "source/sql/messages.hpp"
#include "source/sql/sql_settings.hpp"
#include "source/sqlarea/sr_workarea.hpp"

namespace vorel::sqlarea {

// An area inside a transaction, one holding record locks and an exclusive
// area leave the commit to whoever owns that state.
bool SR_WORKAREA::lCanICommitNow() {
  return oSql != nullptr && oSql->nTransacCount == 0 && aInfo.INFO_SHARED && aLocked.empty();
}

namespace {

// The base-language text of a multi-language value, blank-padded for the
// column kinds that the table engine reads at their full width.
Value baseLanguageText(const Value& hash, const sql::ColumnDescription& column) {
  std::string text;
  if (const Value* found = hash.asHash()->find(Value(sql::SR_GETBASELANG())); found && found->isText())
    text = found->asText();
  if ((column.type == "C" || column.type == "M") && text.size() < static_cast<std::size_t>(column.length))
    text.resize(static_cast<std::size_t>(column.length), ' ');
  return Value(std::move(text));
}

}  // namespace

// A record lock re-reads its row: when it is the current record, the
// fetched values become both the current row and the row as last read.
void SR_WORKAREA::UpdateCache(const Value& aResultSet) {
  if (!aResultSet.isArray() || aResultSet.len() == 0 || shape.hnRecno <= 0) return;
  const Value& first = aResultSet.at(1);
  if (!first.isArray() || shape.recnoOf(*first.asArray()) != aInfo.INFO_RECNO) return;
  const Row& row = *first.asArray();
  const bool multiLang = sql::SR_GETMULTILANG();
  const std::size_t n = std::min(row.size(), shape.aFields.size());
  buffers.sizeTo(n);
  for (std::size_t i = 0; i < n; ++i) {
    const Value value = multiLang && row[i].isHash() ? baseLanguageText(row[i], shape.aFields[i]) : row[i];
    aLocalBuffer[i] = value;
    aOldBuffer[i] = value;
  }
}

}  // namespace vorel::sqlarea
