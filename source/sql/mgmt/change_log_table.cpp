#include "source/sql/mgmt/change_log_table.hpp"

#include "platform/table/db_functions.hpp"
#include "platform/table/driver.hpp"
#include "platform/table/work_areas.hpp"
#include "platform/value/text.hpp"
#include "source/sql/sql_settings.hpp"

namespace vorel::sql {

using platform::Value;

namespace {

constexpr const char* kChangeLog = "SR_MGMNTLOGCHG";
constexpr const char* kDriver = "SQLAREA";

struct Column {
  const char* name;
  char type;
  int length;
};

constexpr Column kColumns[] = {
    {"SPID_", 'N', 12},  {"WPID_", 'N', 12},        {"TYPE_", 'C', 2},  {"APPUSER_", 'C', 50}, {"TIME_", 'C', 25},
    {"QUERY_", 'M', 10}, {"CALLSTACK_", 'C', 1000}, {"SITE_", 'C', 20}, {"CONTROL_", 'C', 50}, {"COST_", 'N', 12},
};

// Restores the deleted-flag switch however the creation ends.
class DeletedFlagsOff {
 public:
  DeletedFlagsOff() : previous_(SR_USEDELETEDS(false)) {}
  ~DeletedFlagsOff() { SR_USEDELETEDS(previous_); }
  DeletedFlagsOff(const DeletedFlagsOff&) = delete;
  DeletedFlagsOff& operator=(const DeletedFlagsOff&) = delete;

 private:
  Value previous_;
};

}  // namespace

Value changeLogStructure() {
  Value structure = Value::array();
  // Every column may hold NULL, numbers too, as other writers of the log
  // have always found it.
  for (const Column& c : kColumns)
    structure.push(
        Value::array({Value(c.name), Value(std::string(1, c.type)), Value(c.length), Value(0), Value(true)}));
  return structure;
}

bool changeLogDriverRegistered() { return platform::lookupDriver(kDriver) != nullptr; }

bool isChangeLogTable(const std::string& table) { return platform::upper(platform::alltrim(table)) == kChangeLog; }

void createChangeLogTable(SR_CONNECTION& connection) {
  DeletedFlagsOff off;
  // On the connection being set up, which need not be the active one; the
  // table's naming block may still name another.
  platform::dbCreate(kChangeLog, changeLogStructure(), kDriver, false, {}, {}, connection.nID);
  const int previous = platform::currentAreaNumber();
  if (platform::dbUseArea(true, kDriver, kChangeLog, {}, false, false, {}, connection.nID)) platform::dbCloseArea();
  platform::dbSelectArea(previous);
  // The change log writes with plain INSERTs and never opens the table: its
  // description is not kept among the session's tables.
  connection.aTableInfo->erase(Value(kChangeLog));
}

}  // namespace vorel::sql
