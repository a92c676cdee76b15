/*
 * Gives the daily routines a small layer over the table engine, whose reads and writes act on
 * whichever area is current. Opening or appending moves the current area and leaves it moved,
 * while reading another table's field puts it back. Appending relies on the alias being open
 * already, and fills the new record only once it is free.
 */
#include "app/catalogue/daily_records.hpp"

#include "app/catalogue/opening_wrappers.hpp"
#include "app/erp/erp_placeholders.hpp"
#include "platform/memvar/memvar.hpp"
#include "platform/table/db_functions.hpp"
#include "platform/table/table_error.hpp"
#include "platform/value/date.hpp"
#include "platform/value/text.hpp"

namespace vorel::app::daily {

using platform::Value;

RoutineTable openTable(std::string_view alias) {
  RoutineTable table{std::string(alias), G_ABRE(alias)};
  selectAlias(alias);
  return table;
}

void closeTable(const RoutineTable& table) { A1_CLOS_(table.alias, table.opened); }

void selectAlias(std::string_view alias) {
  if (!platform::dbSelectArea(alias)) platform::raiseNoAlias(alias);
}

void waitForRecord() {
  // No limit: the other station's change is short, and the ERP's users
  // would rather wait than lose the run's rows.
  while (G_EM_USO().logicalOr(false)) {
  }
}

void releaseRecord() { G_DESTRAVA(); }

void appendRow(std::string_view alias, const FieldValues& values) {
  selectAlias(alias);
  platform::dbAppend();
  waitForRecord();
  for (const auto& [name, value] : values) put(name, value);
  // These three are put after the caller's values, so they win over any C001, C262 or C263 in the
  // list.
  put("C001", platform::memvarGet("VUSU"));
  put("C262", Value(platform::today()));
  put("C263", Value(hourMinute()));
  releaseRecord();
}

Value field(std::string_view name) { return platform::FieldGetByName(name); }

std::string text(std::string_view name) { return platform::rtrim(field(name).textOr("")); }

void put(std::string_view name, const Value& value) { platform::FieldPutByName(name, value); }

Value fieldOf(std::string_view alias, std::string_view name) {
  const int previous = platform::Select();
  selectAlias(alias);
  // Read before the area is put back, because field() looks only at the current area.
  Value v = field(name);
  platform::dbSelectArea(previous);
  return v;
}

void addLine(std::string& log, std::string_view text) {
  log += text;
  log += "\r\n";
}

// Drops the seconds: "14:05:33" gives "14:05".
std::string hourMinute() { return platform::timeText().substr(0, 5); }

std::string sharedText(std::string_view name) { return platform::memvarGet(name).textOr(""); }

}  // namespace vorel::app::daily
