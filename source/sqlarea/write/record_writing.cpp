// Writing the current row back to the table: the INSERT of a new record and
// the UPDATE of the changed columns, the number a new record gets, the
// flush, and the two questions every write and unlock asks: may the area
// commit on its own, and does a re-read row replace the current one.

#include <algorithm>

#include "platform/compiler/false_positives.hpp"
#include "platform/error/call_levels.hpp"
#include "platform/table/work_areas.hpp"
#include "platform/value/date.hpp"
#include "platform/value/number_text.hpp"
#include "platform/value/text.hpp"
#include "source/sql/literals.hpp"
#include "source/sql/logs.hpp"
#include "source/sql/messages.hpp"
#include "source/sql/mgmt/naming_blocks.hpp"
#include "source/sql/registry.hpp"
#include "source/sql/sql_settings.hpp"
#include "source/sqlarea/core/module_settings.hpp"
#include "source/sqlarea/core/sr_workarea.hpp"
#include "source/sqlarea/write/xml_arrays.hpp"

namespace vorel::sqlarea {

// An area inside a transaction, one holding record locks and an exclusive
// area leave the commit to whoever owns that state.
bool SR_WORKAREA::lCanICommitNow() {
  return oSql != nullptr && oSql->nTransacCount == 0 && aInfo.INFO_SHARED && aLocked.empty();
}

namespace {

constexpr std::size_t kMaxInsertLocks = 100;

bool isSynthetic(const std::string& name) { return name.starts_with("INDKEY_") || name.starts_with("INDFOR_"); }

// An XML column holds its array, not memo text.
bool isMemo(const sql::ColumnDescription& c) {
  return c.fieldType() == sql::FieldType::Memo && c.sqlType != sql::sqltype::Xml;
}

// The base-language text of a multi-language value, blank-padded for the
// column kinds that the table engine reads at their full width.
Value baseLanguageText(const Value& hash, const sql::ColumnDescription& column) {
  std::string text;
  if (const Value* found = hash.asHash()->find(Value(sql::SR_GETBASELANG())); found && found->isText())
    text = found->asText();
  if ((column.fieldType() == sql::FieldType::Character || column.fieldType() == sql::FieldType::Memo) &&
      text.size() < static_cast<std::size_t>(column.length))
    text.resize(static_cast<std::size_t>(column.length), ' ');
  return Value(std::move(text));
}

// A text written to a multi-language column is its base-language version.
Value languageHash(const Value& v) {
  if (!v.isText()) return v;
  Value hash = Value::hash();
  (*hash.asHash())[Value(sql::SR_GETBASELANG())] = v;
  return hash;
}

// The SQL text of one column's value; `bound`, when given, is set to what
// the text stands for.
std::string valueText(SR_WORKAREA& wa, const sql::ColumnDescription& c, const Value& v,
                      sql::StatementValue* bound = nullptr) {
  if (c.sqlType == sql::sqltype::DateText) {
    const std::string text = v.isDate() ? platform::dtos(v.asDate()) : v.textOr("        ");
    // A text that is no date goes as it is only where the escaping keeps it:
    // a quote or backslash in it would end or change the literal.
    if (!v.isDate()) {
      const sql::Dialect& dialect = wa.dialect();
      if (!dialect.escapeKeepsText(text)) {
        if (bound) *bound = sql::textValue(text, wa.systemId());
        return dialect.escapedTextLiteral(text) + " ";
      }
    }
    if (bound)
      *bound = v.isDate() ? sql::StatementValue{sql::StatementValue::Kind::Date, text} : sql::unescapedTextValue(text);
    VOREL_GCC12_STRING_COPY_RESTRICT_OFF
    return "'" + text + "' ";
    VOREL_GCC12_WARNING_ON
  }
  if (c.sqlType == sql::sqltype::NumText) {
    const std::string text =
        v.isNumber() ? platform::str(v.asNumberFull(), c.length, c.decimals) : platform::str(0.0, c.length, c.decimals);
    if (bound) *bound = sql::numberValue(text);
    return text + " ";
  }
  if (c.sqlType == sql::sqltype::Xml) {
    const std::string xml = v.isArray() ? SR_ARRAYTOXML(v).write() : v.textOr("");
    return wa.QuotedNull(Value(xml), true, static_cast<int>(xml.size()), c.decimals, wa.systemId(), c.nullable, false,
                         bound);
  }
  const bool memo = isMemo(c);
  if ((memo || c.multiLang) && !v.isText())
    return wa.Quoted(Value(SR_SERIALIZE1(v)), false, std::nullopt, std::nullopt, std::nullopt, false, bound);
  // A memo's trailing blanks are its own: only fixed-width texts lose theirs.
  return wa.QuotedNull(v, !memo, memo ? std::nullopt : std::optional<int>(c.length), c.decimals, wa.systemId(),
                       c.nullable, memo, bound);
}

// The engine's current area is the writer's while its key blocks run.
class AreaSelected {
 public:
  explicit AreaSelected(int area) : previous_(area > 0 ? platform::selectArea(area) : 0) {}
  ~AreaSelected() {
    if (previous_ > 0) platform::selectArea(previous_);
  }
  AreaSelected(const AreaSelected&) = delete;
  AreaSelected& operator=(const AreaSelected&) = delete;

 private:
  int previous_;
};

struct SyntheticValue {
  std::string column;         // quoted name
  std::string literal;        // the quoted key or "T"/"F"
  sql::StatementValue value;  // what the literal stands for, where asked
};

// The key and FOR values of the registered indexes that keep them in
// columns of their own (withValues: with what their literals stand for);
// the current row gets them too.
std::vector<SyntheticValue> syntheticValues(SR_WORKAREA& wa, bool withValues) {
  std::vector<SyntheticValue> out;
  const int sys = wa.systemId();
  const sql::Dialect& dialect = wa.dialect();
  AreaSelected selected(wa.nThisArea);
  for (IndexRegistryRow& r : wa.aIndexMgmnt) {
    if (r.column.empty()) continue;
    const Value keyValue = r.keyBlock.isBlock() ? r.keyBlock.call() : Value();
    const std::string key = keyValue.textOr("");
    out.push_back({sql::SR_DBQUALIFY("INDKEY_" + r.column, sys), dialect.escapedTextLiteral(key),
                   withValues ? sql::textValue(key, sys) : sql::StatementValue{}});
    // The row holds the key as the server stores it, as a re-read would
    // give it, not its escaped form.
    if (r.keyColumnPosition > 0 && static_cast<std::size_t>(r.keyColumnPosition) <= wa.aLocalBuffer.size())
      wa.aLocalBuffer[static_cast<std::size_t>(r.keyColumnPosition - 1)] = Value(key);
    if (!r.forBlock.isBlock()) continue;
    const Value result = r.forBlock.call();
    // A text the FOR expression returns is escaped as the key is.
    const std::string flag = result.isLogical() ? (result.asLogical() ? "T" : "F") : result.textOr("F");
    out.push_back({sql::SR_DBQUALIFY("INDFOR_" + r.forText.substr(std::min<std::size_t>(1, r.forText.size()), 3), sys),
                   dialect.escapedTextLiteral(flag), withValues ? sql::textValue(flag, sys) : sql::StatementValue{}});
    if (r.forColumnPosition > 0 && static_cast<std::size_t>(r.forColumnPosition) <= wa.aLocalBuffer.size())
      wa.aLocalBuffer[static_cast<std::size_t>(r.forColumnPosition - 1)] = Value(flag);
  }
  return out;
}

// The number the database gave the row just inserted, as the INSERT left
// it: the client library's insert id, or the value of PostgreSQL's RETURNING
// clause. No statement of its own, so nothing can fail or abort here.
std::optional<RecNo> insertedNumber(const sql::Statement& insert) {
  const std::optional<long long> n = insert.insertedNumber();
  if (n && *n > 0) return static_cast<RecNo>(*n);
  return std::nullopt;
}

// The cache holds the written row at the current position.
void storeInCache(SR_WORKAREA& wa, bool onlyRow) {
  wa.ring.storeWritten(wa.aLocalBuffer, static_cast<std::size_t>(wa.nFields), onlyRow, wa.buffers.storedNull);
}

}  // namespace

// A re-read of the current record (a record lock) replaces both buffers.
void SR_WORKAREA::UpdateCache(const Value& aResultSet) {
  if (!aResultSet.isArray() || aResultSet.len() == 0 || shape.hnRecno() <= 0) return;
  const Value& first = aResultSet.at(1);
  if (!first.isArray() || shape.recnoOf(*first.asArray()) != position.INFO_RECNO()) return;
  const Row& row = *first.asArray();
  const bool multiLang = sql::SR_GETMULTILANG();
  const std::size_t n = std::min(row.size(), shape.aFields().size());
  buffers.sizeTo(n);
  for (std::size_t i = 0; i < n; ++i) {
    const Value value = multiLang && row[i].isHash() ? baseLanguageText(row[i], shape.aFields()[i]) : row[i];
    // The re-read row tells no NULLs: a value unchanged keeps its mark, a
    // changed one is taken as this area writes it.
    if (!(aLocalBuffer[i] == value))
      buffers.noteWritten(i, shape.aFields()[i].nullable && !value.isLogical() && value.isEmpty());
    aLocalBuffer[i] = value;
    aOldBuffer[i] = value;
  }
  // The ring's copy of the row is the one a later go-to takes.
  const int at = ring.INFO_CACHE_POS();
  if (ring.holdsRow(at) && shape.recnoOf(ring.slot(at)) == position.INFO_RECNO())
    ring.refreshRow(at, row, n, buffers.storedNull);
}

RecNo SR_WORKAREA::GetNextRecordNumber() {
  if (lQuickAppend || (oSql && oSql->opts.lUseSequences && lUseSequences)) return aInfo.INFO_LAST_RECNO + 1;
  const Value block = sql::SR_GETNEXTRECORDBLOCK();
  if (!block.isBlock()) return aInfo.INFO_LAST_RECNO + 1;
  // The block is handed the area itself; it does not own it.
  const Value self(platform::ObjectRef(platform::ObjectRef(), this));
  return static_cast<RecNo>(block(self).numberOr(0));
}

bool SR_WORKAREA::WriteBuffer() { return WriteBuffer(aInfo.INFO_APPENDING, aLocalBuffer); }

bool SR_WORKAREA::WriteBuffer(bool lInsert, Row& aBuffer) {
  const platform::CallLevel callLevel("SR_WORKAREA:WRITEBUFFER");
  aLocalBuffer.resize(static_cast<std::size_t>(std::max(nFields, 0)));
  if (!lInsert && position.INFO_BOF() && position.INFO_EOF()) RuntimeErr("1");
  const std::size_t recnoAt = static_cast<std::size_t>(shape.hnRecno() - 1);
  if (!lInsert && shape.hnRecno() > 0 && (recnoAt >= aBuffer.size() || aBuffer[recnoAt].isEmpty())) return false;

  aInfo.INFO_HOT = false;
  ring.forgetEnds();
  if (lHistoric && lHistEnable) lInsert = historicWriteIsInsert(lInsert, aBuffer);

  const int sys = systemId();
  const sql::Dialect& dialect = this->dialect();
  const bool sequences = oSql->opts.lUseSequences && lUseSequences;
  const std::size_t width = std::min(aBuffer.size(), shape.aFields().size());

  if (!lInsert) {
    aInfo.INFO_APPENDING = false;
    if (!lCanUpd) RuntimeErr("5", sql::SR_MSG(5) + cFileName);
    std::string assignments;
    std::vector<std::size_t> written;
    std::vector<bool> writtenNull;
    for (std::size_t i = 0; i < width; ++i) {
      const sql::ColumnDescription& c = shape.aFields()[i];
      if (isSynthetic(c.name) || !buffers.updateWrites(i, c, shape.hnRecno())) continue;
      const Value value = c.multiLang ? languageHash(aBuffer[i]) : aBuffer[i];
      const std::string text = valueText(*this, c, value);
      assignments += (written.empty() ? "" : ", ") + sql::quotedColumn(c.name, sys) + " = " + text + " ";
      written.push_back(i);
      writtenNull.push_back(text == "NULL");
    }
    if (!written.empty()) {
      for (const SyntheticValue& s : syntheticValues(*this, false))
        assignments += ", " + s.column + " = " + s.literal + " ";
      const int result = oSql->ExecuteStatement(cUpd + assignments + WhereEqual(), {.nLogMode = nLogMode}).resultCode();
      if (result != sql::rc::Ok) {
        dNextDt = {};
        RuntimeErr("16", sql::SR_MSG(16) + oSql->LastError() + "\r\n\r\n" + sql::SR_MSG(14) + "\r\n" + oSql->cLastComm);
      }
      for (std::size_t k = 0; k < written.size(); ++k) {
        RowBuffers::assign(aOldBuffer[written[k]], aBuffer[written[k]]);
        buffers.noteWritten(written[k], writtenNull[k]);
      }
    }
    storeInCache(*this, false);
    tellOtherAreas();
  } else {
    if (!lCanIns) {
      sql::SR_MSGLOGFILE({Value(sql::SR_MSG(3) + cFileName)});
      dNextDt = {};
      RuntimeErr("3", sql::SR_MSG(3) + cFileName);
    }
    RecNo number = position.INFO_RECNO();
    // Until the INSERT is through, a quick-append area cannot trust last + 1:
    // a refused INSERT may have used a sequence value up.
    const bool readBack = sequences && (!lQuickAppend || lNumberUnsure);
    lNumberUnsure = sequences && lQuickAppend;
    NullMarks insertedNull;
    const std::string command = insertStatement(aBuffer, number, readBack, insertedNull, false).text;
    sql::Statement insert = oSql->ExecuteStatement(command, {.nLogMode = nLogMode});
    const int result = insert.resultCode();
    // MySQL's insert id comes with the INSERT's own result: a quick-append
    // area takes it too, for last + 1 is wrong wherever the server's numbers
    // step by more than one (each node of a cluster numbers by the node
    // count).
    const bool numberComesFree = sequences && dialect.insertIdComesWithResult();
    const std::optional<RecNo> inserted =
        result == sql::rc::Ok && (readBack || numberComesFree) ? insertedNumber(insert) : std::nullopt;
    if (result != sql::rc::Ok) {
      dNextDt = {};
      return false;
    }
    aInfo.INFO_APPENDING = false;
    if (inserted) {
      number = *inserted;
    } else if (readBack && !dialect.insertReturnsRecno()) {
      dNextDt = {};
      RuntimeErr("11", sql::SR_MSG(11) + cFileName);
    }
    lNumberUnsure = false;
    insertDone(aBuffer, number, std::move(insertedNull));
  }
  writeDone(aBuffer);
  return true;
}

sql::PipelinedInsert SR_WORKAREA::insertStatement(Row& aBuffer, RecNo& number, bool numberWanted,
                                                  NullMarks& insertedNull, bool withValues) {
  const int sys = systemId();
  const bool returning = numberWanted && dialect().insertReturnsRecno();
  const bool sequences = oSql->opts.lUseSequences && lUseSequences;
  const std::size_t width = std::min(aBuffer.size(), shape.aFields().size());
  std::vector<std::string> names;
  sql::PipelinedInsert insert;
  insert.values.reserve(width);
  if (withValues) insert.bound.reserve(width);
  insertedNull.assign(width, false);
  for (std::size_t i = 0; i < width; ++i) {
    const sql::ColumnDescription& c = shape.aFields()[i];
    if (isSynthetic(c.name)) continue;
    if (aBuffer[i].isNil() && i < shape.aEmptyBuffer().size()) aBuffer[i] = shape.aEmptyBuffer()[i];
    if (static_cast<int>(i) + 1 == shape.hnRecno()) {
      if (sequences) continue;
      if (number <= 0) {
        number = GetNextRecordNumber();
        position.renumber(number);
      }
      aBuffer[i] = Value(static_cast<long long>(number));
    }
    const Value value = c.multiLang ? languageHash(aBuffer[i]) : aBuffer[i];
    if (cIns.empty()) names.push_back(sql::quotedColumn(c.name, sys));
    insert.values.push_back(valueText(*this, c, value, withValues ? &insert.bound.emplace_back() : nullptr));
    insertedNull[i] = insert.values.back() == "NULL";
  }
  for (SyntheticValue& s : syntheticValues(*this, withValues)) {
    if (cIns.empty()) names.push_back(s.column);
    insert.values.push_back(std::move(s.literal));
    if (withValues) insert.bound.push_back(std::move(s.value));
  }
  if (cIns.empty()) {
    std::string list;
    for (const std::string& n : names) list += (list.empty() ? "( " : ", ") + n;
    cIns = "INSERT INTO " + cQualifiedTableName + " " + list + " ) VALUES ";
  }
  const std::size_t recnoAt = static_cast<std::size_t>(shape.hnRecno() - 1);
  if (returning && shape.hnRecno() > 0 && recnoAt < shape.aFields().size())
    insert.tail = "RETURNING " + sql::quotedColumn(shape.aFields()[recnoAt].name, sys);
  insert.head = cIns;
  insert.text = insert.head;
  for (std::size_t k = 0; k < insert.values.size(); ++k) insert.text += (k == 0 ? "( " : ", ") + insert.values[k];
  insert.text += " ) " + insert.tail;
  return insert;
}

void SR_WORKAREA::insertDone(Row& aBuffer, RecNo number, NullMarks insertedNull) {
  const std::size_t recnoAt = static_cast<std::size_t>(shape.hnRecno() - 1);
  if (shape.hnRecno() > 0 && recnoAt < aBuffer.size()) aBuffer[recnoAt] = Value(static_cast<long long>(number));
  buffers.sizeTo(aBuffer.size());
  RowBuffers::copyInto(aOldBuffer, aBuffer, aBuffer.size());
  buffers.storedNull = std::move(insertedNull);
  if (aInfo.INFO_SHARED && aLocked.size() < kMaxInsertLocks) aLocked.push_back(number);
  lEmptyTable = false;
  aInfo.INFO_LAST_RECNO = std::max(aInfo.INFO_LAST_RECNO, number);
  nLastRecordAded = number;
  position.renumber(number);
  storeInCache(*this, true);
  tellOtherAreas();
}

void SR_WORKAREA::writeDone(const Row& aBuffer) {
  const std::size_t recnoAt = static_cast<std::size_t>(shape.hnRecno() - 1);
  if (shape.hnRecno() > 0 && recnoAt < aBuffer.size()) position.renumber(shape.recnoOf(aBuffer));
  position.leaveEnds();
  lNoData = false;
  dNextDt = {};
  if (lCollectingBehavior && std::any_of(aSelectList.begin(), aSelectList.end(), [](int v) { return v == 1; }))
    lCollectingBehavior = false;
}

bool SR_WORKAREA::insertsHandedOver() const {
  return oSql && oSql->opts.lUseSequences && lUseSequences && lCanIns && !(lHistoric && lHistEnable) && nLogMode == 0 &&
         shape.hnRecno() > 0;
}

sql::PipelinedInsert SR_WORKAREA::handOverInsert(bool withValues) {
  const platform::CallLevel callLevel("SR_WORKAREA:WRITEBUFFER");
  aLocalBuffer.resize(static_cast<std::size_t>(std::max(nFields, 0)));
  // Cold and no longer appending before anything can fail, as a write
  // leaves it: a failure here does not leave the row to be written again.
  aInfo.INFO_HOT = false;
  aInfo.INFO_APPENDING = false;
  ring.forgetEnds();
  // The database numbers the row; last + 1 stands for it until its answer
  // comes (insertNumbered), and a later write here reads its number back.
  lNumberUnsure = lQuickAppend;
  RecNo number = position.INFO_RECNO();
  NullMarks insertedNull;
  sql::PipelinedInsert insert = insertStatement(aLocalBuffer, number, true, insertedNull, withValues);
  insertDone(aLocalBuffer, number, std::move(insertedNull));
  writeDone(aLocalBuffer);
  return insert;
}

void SR_WORKAREA::insertRefused(const std::string& command, const std::string& lastError) {
  const platform::CallLevel callLevel("SR_WORKAREA:WRITEBUFFER");
  oSql->raiseExecuteFailure(command, lastError);
}

void SR_WORKAREA::insertNumbered(RecNo number) {
  if (number <= 0) return;
  aInfo.INFO_LAST_RECNO = std::max(aInfo.INFO_LAST_RECNO, number);
  nLastRecordAded = std::max(nLastRecordAded, number);
}

void SR_WORKAREA::sqlFlush() {
  sqlGoCold();
  if (lCanICommitNow()) oSql->Commit();
}

std::string SR_WORKAREA::SetColPK(const std::string& cColName) {
  if (const int at = shape.columnIndexOf(cColName); at >= 0) {
    shape.setKeyColumn(at + 1);
    cColPK = platform::upper(cColName);
  }
  return cColPK;
}

}  // namespace vorel::sqlarea
