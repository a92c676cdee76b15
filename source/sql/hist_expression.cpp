// The SELECT texts and conditions of historic (date-versioned) tables: the
// row of each key whose DT__HIST is the latest on or before a date (kind 0),
// the latest of all, or the first (kind 3). Each text takes fresh table
// aliases W002, W003, ... from a counter that starts over before W995.

#include <cstdio>

#include "platform/value/value.hpp"
#include "source/sql/literals.hpp"
#include "source/sql/sql_settings.hpp"

namespace vorel::sql {

using platform::Value;

namespace {
int& histCounter() {
  static int counter = 1;
  return counter;
}

std::string nextHistAlias() {
  char buf[16];  // room for any int, though the counter stays below 1000
  std::snprintf(buf, sizeof buf, "W%03d", ++histCounter());
  return buf;
}

void settleHistCounter() {
  if (histCounter() >= 995) histCounter() = 1;
}

std::string histCondition(int kind, const std::string& table, const std::string& key, platform::Date date, int sys,
                          const std::string& a, const std::string& b) {
  std::string s = "(" + a + ".DT__HIST = (SELECT" + (kind == 3 ? " MIN(" : " MAX(") + b + ".DT__HIST) FROM " + table +
                  " " + b + " WHERE " + a + "." + key + "=" + b + "." + key;
  if (kind == 0) s += " AND " + b + ".DT__HIST <= " + SR_CDBVALUE(Value(date), sys);
  return s + "))";
}
}  // namespace

void resetHistAliasCounter() { histCounter() = 1; }

std::string SR_HISTEXPRESSION(int kind, const std::string& table, const std::string& key,
                              std::optional<platform::Date> date, int sys) {
  platform::Date d = date ? *date : SR_GETACTIVEDT().asDate();
  std::string a = nextHistAlias();
  std::string b = nextHistAlias();
  nextHistAlias();
  settleHistCounter();
  return "SELECT " + a + ".* FROM " + table + " " + a + " WHERE \r\n" + histCondition(kind, table, key, d, sys, a, b);
}

std::string SR_HISTEXPRESSIONWHERE(int kind, const std::string& table, const std::string& key,
                                   std::optional<platform::Date> date, int sys, const std::string& alias) {
  platform::Date d = date ? *date : SR_GETACTIVEDT().asDate();
  std::string b = nextHistAlias();
  nextHistAlias();
  settleHistCounter();
  return histCondition(kind, table, key, d, sys, alias, b);
}

}  // namespace vorel::sql
