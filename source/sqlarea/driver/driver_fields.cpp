// The driver's field read and write: the engine's field numbers mapped to
// the columns of the area's current row.

#include "platform/table/table_error.hpp"
#include "platform/value/number_field.hpp"
#include "source/sql/messages.hpp"
#include "source/sql/sql_settings.hpp"
#include "source/sqlarea/core/area_support.hpp"
#include "source/sqlarea/core/cache_walk.hpp"
#include "source/sqlarea/driver/sqlarea_driver.hpp"

namespace vorel::sqlarea {

// The column of the field in the current row, once the row stands where
// the object reads it (a pending relation moved, a first read gone to top).
int SqlWorkAreaRecord::columnForRead(std::size_t field) {
  relationOrGoTop();
  return mappedColumn(field);
}

int SqlWorkAreaRecord::mappedColumn(std::size_t field) {
  if (field == 0 || field > fieldMap_.size() || fieldMap_[field - 1] == 0) platform::raiseBoundError("getValue");
  selected_[field - 1] = true;
  return fieldMap_[field - 1];
}

// The current row's value of the field's column, read as the object reads
// it (a column left out of the last row read is read on its own).
platform::Value SqlWorkAreaRecord::getValue(std::size_t field) { return getFieldValue(*object_, columnForRead(field)); }

void SqlWorkAreaRecord::getValueInto(std::size_t field, platform::Value& into) {
  getFieldValueInto(*object_, columnForRead(field), into);
}

// The row stands once for all its fields: a copy reads every field of every
// row.
void SqlWorkAreaRecord::getValues(std::vector<platform::Value>& row) {
  const std::size_t n = fieldCount();
  row.resize(n);
  relationOrGoTop();
  for (std::size_t field = 1; field <= n; ++field) getFieldValueInto(*object_, mappedColumn(field), row[field - 1]);
}

namespace {

// Numbers that stay the same whatever order the value kinds are declared
// in: they appear in the data-type error's text.
int typeCode(const Value& v) {
  switch (v.type()) {
    case platform::ValueType::Nil:
      return 0;
    case platform::ValueType::Logical:
      return 1;
    case platform::ValueType::Number:
      return 2;
    case platform::ValueType::Text:
      return 3;
    case platform::ValueType::Date:
      return 4;
    case platform::ValueType::Timestamp:
      return 5;
    case platform::ValueType::Array:
      return 6;
    case platform::ValueType::Hash:
      return 7;
    case platform::ValueType::Block:
      return 8;
    case platform::ValueType::Object:
      return 9;
  }
  return 0;
}

bool sameKind(const Value& a, const Value& b) {
  if (a.isNumber() || a.isText() || a.isLogical()) return a.type() == b.type();
  if (a.isDate() || a.isTimestamp()) return b.isDate() || b.isTimestamp();
  return false;
}

}  // namespace

// Assignments stay in the current row; the row is written when the area
// goes cold. A number that does not fit its field is refused here, as the
// DBF driver refuses it, before a server could clip it.
bool SqlWorkAreaRecord::putValue(std::size_t field, const platform::Value& value) {
  runPendingGoTop();
  forcePendingRelation();
  if (field == 0 || field > fieldMap_.size()) platform::raiseBoundError("putValue");
  SR_WORKAREA& wa = *object_;
  const int column = fieldMap_[field - 1];
  const std::size_t at = static_cast<std::size_t>(column - 1);
  if (wa.aLocalBuffer.size() <= at) wa.buffers.sizeTo(at + 1);
  if (wa.aLocalBuffer[at].isNil()) wa.sqlGetValue(column);
  if (!selected_[field - 1]) {
    selected_[field - 1] = true;
    wa.aSelectList[at] = 1;
  }
  Value& current = wa.aLocalBuffer[at];
  const platform::FieldInfo& f = fields()[field - 1];
  if (!sameKind(value, current)) {
    const bool multiLang =
        value.isText() && sql::SR_GETMULTILANG() && at < wa.shape.aFields().size() && wa.shape.aFields()[at].multiLang;
    if (value.isText() && current.isHash() && sql::SR_GETMULTILANG())
      (*current.asHash())[Value(sql::SR_GETBASELANG())] = value;
    else if (multiLang) {
      // A new record's multi-language column starts without texts (the blank
      // row holds an empty array): the first text begins its hash.
      Value texts = Value::hash();
      (*texts.asHash())[Value(sql::SR_GETBASELANG())] = value;
      current = texts;
    } else if (f.type == 'M')
      current = value;
    else
      driverError("data type origin: " + std::to_string(typeCode(value)) + " - data type target " +
                  std::to_string(typeCode(current)));
  } else if (f.type == 'C') {
    // Area and table share the single-byte code page: the text is only
    // brought to the field's width.
    std::string text = value.asText();
    text.resize(f.length, ' ');
    current.setText(text);
  } else if (f.type == 'N') {
    // The column's precision bounds the digits before the point, where the
    // field's width would leave room for more (a MariaDB DECIMAL(17,6) is
    // 19 wide, its sign's place and point counted): a server would clamp or
    // refuse what it cannot hold.
    const int held = at < wa.shape.aFields().size() ? wa.shape.aFields()[at].integerDigits : -1;
    if (!platform::fieldHolds(platform::numberFieldFit(value.asNumberFull(), f.length, f.decimals)) ||
        (held >= 0 && platform::integerDigits(value.asNumberFull(), f.decimals) > held))
      platform::raiseTableError(platform::gen::DataWidth, 1021, kDriverName, "Data width error: " + f.name, "PUTVALUE",
                                fileName_);
    // The number keeps the digits it came with: a double would round a
    // field of more than 15 of them.
    platform::Number kept = value.asNumberFull();
    kept.width = static_cast<std::int16_t>(f.length);
    kept.decimals = static_cast<std::int16_t>(f.decimals);
    current = Value(kept);
  } else {
    current = value;
  }
  wa.aInfo.INFO_HOT = true;
  return true;
}

}  // namespace vorel::sqlarea
