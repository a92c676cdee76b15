// The module's process-wide settings, their setters and typed readers.

#include "source/sqlarea/core/module_settings.hpp"

#include <regex>

#include "source/sql/literals.hpp"

namespace vorel::sqlarea {

namespace {

// Keeps one block of settings for the whole process, so a change made through a setter is seen by
// every later reader, whichever work area it serves. Setters and readers reach the block through
// one accessor, which creates it with the start-up values below on first use. The setters that
// answer the old value go through a shared swap step or repeat its order: take the old value, test
// the kind, then store. The serialiser and the version parser at the end use none of this state.
struct AreaSettings {
  std::string mysqlMemoType = "MEDIUMBLOB";
  std::string mysqlNumericType = "REAL";
  int minVarchar = 31;
  bool useDbCatalogs = false;
  bool allowRelationsInIndex = false;
  bool syntheticVirtual = true;
  bool useXmlField = false;
  bool useJson = false;
  bool goTopOnFirstInteract = true;
  double lineCountResult = 0;
  bool usedtHistAuto = false;
};

AreaSettings& settings() {
  static AreaSettings s;
  return s;
}

// The old value is taken before the slot is written, so a call with the default NIL argument is a
// plain read. Empty text is still text and replaces the setting.
Value swapText(std::string& slot, const Value& v) {
  Value previous(slot);
  if (v.isText()) slot = v.asText();
  return previous;
}

Value swapLogical(bool& slot, const Value& v) {
  Value previous(slot);
  if (v.isLogical()) slot = v.asLogical();
  return previous;
}

}  // namespace

Value SR_SETMYSQLMEMODATATYPE(const Value& type) { return swapText(settings().mysqlMemoType, type); }
Value SR_SETMYSQLNUMERICDATATYPE(const Value& type) { return swapText(settings().mysqlNumericType, type); }
void SR_SETMININUMVARCHAR2SIZE(int size) { settings().minVarchar = size; }
Value SR_SETLUSEDBCATALOGS(const Value& flag) { return swapLogical(settings().useDbCatalogs, flag); }
Value SR_SETALLOWRELATIONSININDX(const Value& flag) { return swapLogical(settings().allowRelationsInIndex, flag); }
void SR_SETORACLESYNTHETICVIRTUAL(bool flag) { settings().syntheticVirtual = flag; }
bool SR_GETORACLESYNTHETICVIRTUAL() { return settings().syntheticVirtual; }
void SR_SETUSEXMLFIELD(bool flag) { settings().useXmlField = flag; }
bool SR_GETUSEXMLFIELD() { return settings().useXmlField; }
void SR_SETUSEJSON(bool flag) { settings().useJson = flag; }
bool SR_GETUSEJSON() { return settings().useJson; }

Value SR_SETLGOTOPONFIRSTINTERACT(const Value& flag) { return swapLogical(settings().goTopOnFirstInteract, flag); }

// The number is stored without rounding or a range check, so a negative or fractional count comes
// back from fixedLineCount() as given.
Value SR_SETNLINECOUNTRESULT(const Value& count) {
  Value previous(settings().lineCountResult);
  if (count.isNumber()) settings().lineCountResult = count.asNumber();
  return previous;
}

// Any value but NIL sets the switch: a logical as it is, anything else by
// whether it is empty.
Value SR_SETUSEDTHISTAUTO(const Value& flag) {
  Value previous(settings().usedtHistAuto);
  if (!flag.isNil()) settings().usedtHistAuto = flag.isLogical() ? flag.asLogical() : !flag.isEmpty();
  return previous;
}
bool usedtHistAuto() { return settings().usedtHistAuto; }

// The reference points into the shared block: text set later shows through it, so a caller that
// needs the present value must copy it.
const std::string& mysqlMemoDataType() { return settings().mysqlMemoType; }
const std::string& mysqlNumericDataType() { return settings().mysqlNumericType; }
int minVarcharSize() { return settings().minVarchar; }
bool useDbCatalogs() { return settings().useDbCatalogs; }
bool allowRelationsInIndex() { return settings().allowRelationsInIndex; }
bool goTopOnFirstInteract() { return settings().goTopOnFirstInteract; }
double fixedLineCount() { return settings().lineCountResult; }

std::string SR_SERIALIZE1(const Value& value) { return sql::serialForm(value); }

int ORACLEMINVERSION(const std::string& version) {
  static const std::regex dotted(
      "(([2]([0-4][0-9]|[5][0-5])|[0-1]?[0-9]?[0-9])[.]){3}(([2]([0-4][0-9]|[5][0-5])|[0-1]?[0-9]?[0-9]))");
  std::smatch m;
  if (!std::regex_search(version, m, dotted)) return 0;
  const std::string group = m.str(0);
  // A match always holds a dot and at most three digits before it, so the conversion cannot fail
  // or overflow.
  return std::stoi(group.substr(0, group.find('.')));
}

// Assigns over the same object, so references handed out earlier stay valid and show the start-up
// text.
void resetAreaSettings() { settings() = AreaSettings(); }

}  // namespace vorel::sqlarea
