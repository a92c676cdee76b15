#pragma once
// What the daily routines share for reaching their tables and writing their
// rows and logs.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/value/value.hpp"

namespace vorel::app::daily {

// A table a routine opened through G_ABRE, handed back to A1_CLOS_ with
// whether this routine opened it.
struct RoutineTable {
  std::string alias;
  bool opened = false;
};
// G_ABRE, then the alias's area made current (G_ABRE leaves the areas as
// they are when the table was open already).
RoutineTable openTable(std::string_view alias);
void closeTable(const RoutineTable& table);

// Makes the alias's area current; an alias that no area has raises the
// engine's error.
void selectAlias(std::string_view alias);

// Waits while another station holds the current record (G_EM_USO true).
void waitForRecord();
// Frees the current record after its change.
void releaseRecord();

using FieldValues = std::vector<std::pair<std::string_view, platform::Value>>;
// Appends a row to the alias's table, waiting until the new record is free,
// with these values and C001, C262 and C263 (who wrote it, the date and the
// time "hh:mm"); then frees it. The alias's area is left current.
void appendRow(std::string_view alias, const FieldValues& values);

// The current area's field, and a text field without its trailing blanks.
platform::Value field(std::string_view name);
std::string text(std::string_view name);
void put(std::string_view name, const platform::Value& value);
// The same field of another area, which stays current as it was.
platform::Value fieldOf(std::string_view alias, std::string_view name);

// A log line: the text and V_ENTER.
void addLine(std::string& log, std::string_view text);
// The clock as "hh:mm".
std::string hourMinute();
// A shared variable's text ("" when it holds no text).
std::string sharedText(std::string_view name);

}  // namespace vorel::app::daily
