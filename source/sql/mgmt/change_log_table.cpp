#include "source/sql/mgmt/change_log_table.hpp"

#include "platform/table/db_functions.hpp"
#include "platform/table/driver.hpp"
#include "platform/value/date.hpp"
#include "platform/value/text.hpp"
#include "source/sql/literals.hpp"
#include "source/sql/mgmt/file_names.hpp"
#include "source/sql/mgmt/naming_blocks.hpp"
#include "source/sql/sql_settings.hpp"

namespace vorel::sql {

using platform::Value;

namespace {

constexpr const char* kChangeLog = "SR_MGMNTLOGCHG";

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

std::string columnDefinition(const Column& c, bool mysql) {
  const std::string len = std::to_string(c.length);
  switch (c.type) {
    case 'N':
      return mysql ? "REAL (" + len + ",0) " : "NUMERIC (" + len + ",0)  default 0 ";
    case 'M':
      return mysql ? "MEDIUMBLOB" : "TEXT";
    default: {
      const bool varchar = mysql ? c.length > 255 : c.length > 30;
      return (varchar ? "VARCHAR (" : "CHAR (") + len + ") ";
    }
  }
}

}  // namespace

Value changeLogStructure() {
  Value structure = Value::array();
  for (const Column& c : kColumns)
    structure.push(Value::array({Value(c.name), Value(std::string(1, c.type)), Value(c.length), Value(0)}));
  return structure;
}

void createChangeLogTable(SR_CONNECTION& connection) {
  DeletedFlagsOff off;
  // The work-area driver cannot create tables yet, so the table is made
  // directly with the layout the driver gives its tables (same columns, the
  // record-number column last, no deleted flag, its row in SR_MGMNTTABLES).
  // Once the driver creates tables this goes through dbCreate with "SQLAREA".
  createChangeLogTableDirect(connection);
}

void createChangeLogTableDirect(SR_CONNECTION& c) {
  const int sys = c.nSystemID;
  const bool mysql = isMySqlFamily(sys);
  if (!mysql && sys != sysid::PostgreSql) return;

  Value info = evalTableInfo(Value(kChangeLog));
  const std::string name = SR_PARSEFILENAME(platform::trim(info.at(tableinfo::TableName).textOr("")));
  const std::string upperName = SR_SUBQUOTED("C", Value(platform::upper(name)), sys);
  std::string owner = platform::alltrim(SR_GETGLOBALOWNER().textOr(""));
  if (owner.empty()) owner = platform::alltrim(c.cOwner);
  if (owner.empty()) owner = info.at(tableinfo::Owner).textOr("");
  owner = ownerPrefix(owner);
  const std::string table = owner + SR_DBQUALIFY(name, sys);
  const std::string tools = SR_GETTOOLSOWNER().textOr("");
  const std::string recno = recnoName();
  const std::string seqBase = name.size() > 27 ? name.substr(0, 27) : name;

  c.Commit();
  c.Exec("DROP TABLE " + table + (mysql ? "" : " CASCADE"), false);
  c.Commit();
  for (const char* catalogue : {"SR_MGMNTINDEXES", "SR_MGMNTTABLES", "SR_MGMNTLANG"}) {
    c.Exec("DELETE FROM " + tools + catalogue + " WHERE TABLE_ = " + upperName, false);
    c.Commit();
  }
  if (!mysql) {
    c.Exec("DROP SEQUENCE " + owner + seqBase + "_SQ", false);
    c.Commit();
    c.Exec("CREATE SEQUENCE " + owner + seqBase + "_SQ START 1", true);
    c.Commit();
  }

  std::string sql = "CREATE TABLE " + table + " ( ";
  for (const Column& col : kColumns)
    sql += "   " + SR_DBQUALIFY(col.name, sys) + " " + columnDefinition(col, mysql) + ", \r\n";
  sql += "   " + SR_DBQUALIFY(recno, sys) + " " +
         (mysql ? std::string("BIGINT (15) NOT NULL UNIQUE AUTO_INCREMENT ")
                : "NUMERIC (15,0) default (nextval('" + owner + seqBase + "_SQ')) NOT NULL UNIQUE") +
         "\r\n )" + (mysql ? " Engine=InnoDb " : "");
  c.Exec(sql, true);
  c.Commit();
  if (!mysql) {
    c.Exec("CREATE INDEX " + seqBase + "_SR ON " + table + "(" + SR_DBQUALIFY(recno, sys) + ") ", true);
    c.Commit();
  }
  c.Exec("DELETE FROM " + tools + "SR_MGMNTTABLES WHERE TABLE_ = " + upperName, false);
  c.Commit();
  c.Exec("INSERT INTO " + tools + "SR_MGMNTTABLES ( TABLE_ , SIGNATURE_, CREATED_, TYPE_, REGINFO_ ) VALUES ( " +
             upperName + ",'MGMNT 1.72', '" + platform::dtos(platform::today()) + platform::timeText() +
             "','TABLE',' ' )",
         true);
  c.Commit();
}

}  // namespace vorel::sql
