#include "source/sql/mgmt/session_env.hpp"

#include <algorithm>

#include "platform/value/date.hpp"
#include "platform/value/text.hpp"
#include "source/sql/literals.hpp"
#include "source/sql/mgmt/catalogue_ddl.hpp"
#include "source/sql/mgmt/change_log_table.hpp"
#include "source/sql/sql_settings.hpp"

namespace vorel::sql {

using platform::Value;

namespace {

platform::HashRef& mlHash() {
  static platform::HashRef hash = std::make_shared<platform::Hash>();
  return hash;
}

std::string mlKey(const Value& table, const Value& column) {
  return platform::padr(table.textOr(""), 50) + platform::padr(column.textOr(""), 50);
}

void run(SR_CONNECTION& c, const SetupSteps& steps) {
  for (const SetupStep& step : steps) {
    switch (step.action) {
      case SetupAction::Commit:
        c.Commit();
        break;
      case SetupAction::Send:
        c.Exec(step.sql, false);
        break;
      case SetupAction::SendRaising:
        c.Exec(step.sql, true);
        break;
      case SetupAction::CreateChangeLog:
        createChangeLogTable(c);
        break;
    }
  }
}

// The catalogue owner of the connection at hand, not of the active one.
std::string toolsOwnerOf(const SR_CONNECTION& c) { return toolsOwner(c.cOwner).textOr(""); }

// After a refused version read: whether the version table is missing (a new
// database) rather than unreadable. Asked of the server's catalogue, so the
// answer does not hang on the wording of an error text.
bool versionTableMissing(SR_CONNECTION& c, const std::string& owner) {
  const int sys = c.nSystemID;
  std::string probe;
  if (sys == sysid::PostgreSql) {
    probe = "SELECT CASE WHEN to_regclass(" + SR_SUBQUOTED("C", Value(owner + "SR_MGMNTVERSION"), sys) +
            ") IS NULL THEN 'N' ELSE 'Y' END";
  } else if (isMySqlFamily(sys)) {
    std::string schema = owner;
    if (!schema.empty() && schema.back() == '.') schema.pop_back();
    probe = "SELECT CASE WHEN EXISTS (SELECT 1 FROM information_schema.TABLES WHERE TABLE_SCHEMA = " +
            (schema.empty() ? std::string("DATABASE()") : SR_SUBQUOTED("C", Value(schema), sys)) +
            " AND UPPER(TABLE_NAME) = 'SR_MGMNTVERSION') THEN 'Y' ELSE 'N' END";
  } else {
    return true;
  }
  Value rows;
  const int result = c.Exec(probe, false, true, &rows);
  if (result != rc::Ok && result != rc::OkWithInfo) return false;
  return rows.isArray() && rows.len() > 0 && rows.at(1).isArray() && rows.at(1).len() > 0 &&
         platform::alltrim(rows.at(1).at(1).textOr("")) == "N";
}

}  // namespace

namespace mgmt {

std::string SR_SETENVSQLAREA(SR_CONNECTION& c) {
  const std::string owner = toolsOwnerOf(c);
  run(c, sessionSteps(c.nSystemID, owner));
  if (c.oSqlTransact) run(*c.oSqlTransact, sessionSteps(c.oSqlTransact->nSystemID, owner));

  Value rows;
  const int read = c.Exec(versionQuery(owner), false, true, &rows);
  std::string found;
  std::string asRead;
  if (read == rc::Ok || read == rc::OkWithInfo) {
    if (rows.isArray() && rows.len() > 0 && rows.at(1).isArray() && rows.at(1).len() > 0) {
      asRead = rows.at(1).at(1).textOr("");
      found = platform::alltrim(asRead);
    }
  } else {
    const std::string why = c.cSQLError;
    c.Commit();
    if (!versionTableMissing(c, owner)) {
      c.RuntimeErr("SR_SetEnvSQLAREA()", "Could not read the catalogue version (" + owner + "SR_MGMNTVERSION): " + why);
    }
  }

  std::string result = asRead;
  if (needsUpgrade(found)) {
    const std::string signature = platform::dtos(platform::today()) + " " + platform::timeText();
    const SetupSteps steps = upgradeSteps(found, c.nSystemID, owner, signature);
    // The first steps already write the new version: a set-up that could not
    // finish with the change-log table must not start, or the catalogue would
    // claim a layout it does not have.
    const bool needsDriver = std::any_of(steps.begin(), steps.end(),
                                         [](const SetupStep& s) { return s.action == SetupAction::CreateChangeLog; });
    if (needsDriver && !changeLogDriverRegistered())
      c.RuntimeErr("SR_SetEnvSQLAREA()",
                   "The table driver SQLAREA is not registered: the catalogue tables cannot be set up");
    run(c, steps);
    result = std::string(kMgmntVersion);
  }
  c.cMgmntVers = result;
  SR_RELOADMLHASH(c);
  return result;
}

std::string SR_SETENVMINIMAL(SR_CONNECTION& c) {
  run(c, minimalSessionSteps(c.nSystemID));
  return "0";
}

void SR_RELOADFIELDMODIFIERS(SR_CONNECTION& c) {
  Value rows;
  const int result = c.Exec(
      "SELECT FIELD_TABLE, FIELD_NAME, FIELD_TYPE, FIELD_PREC, FIELD_DEC FROM TOP_FIELD WHERE FIELD_TYPE != 'X' "
      "ORDER BY FIELD_TABLE, FIELD_NAME",
      false, true, &rows);
  if (result != rc::Ok) {
    c.Commit();
    return;
  }
  auto modifiers = std::make_shared<platform::Hash>();
  std::string currentTable;
  bool haveGroup = false;
  Value group;
  auto keyOf = [](const std::string& fieldTable) {
    const std::size_t dot = fieldTable.find('.');
    std::string key = dot == std::string::npos ? fieldTable : platform::upper(fieldTable.substr(dot + 1));
    return platform::alltrim(key);
  };
  for (const Value& row : *rows.asArray()) {
    if (!row.isArray() || row.len() < 5) continue;
    const std::string fieldTable = row.at(1).textOr("");
    if (!haveGroup || fieldTable != currentTable) {
      currentTable = fieldTable;
      haveGroup = true;
      group = Value::array();
      (*modifiers)[Value(keyOf(fieldTable))] = group;
    }
    group.push(Value::array({row.at(2), row.at(3), row.at(4), row.at(5)}));
  }
  c.aFieldModifier = modifiers;
  c.nTCCompat = 2;
}

}  // namespace mgmt

void SR_RELOADMLHASH(SR_CONNECTION& c) {
  Value rows;
  c.Exec("SELECT TABLE_ , COLUMN_, TYPE_, LEN_, DEC_ FROM " + toolsOwnerOf(c) + "SR_MGMNTLANG", false, true, &rows);
  c.Commit();
  auto hash = std::make_shared<platform::Hash>();
  if (rows.isArray()) {
    for (const Value& row : *rows.asArray()) {
      if (!row.isArray() || row.len() < 5) continue;
      // Padded here too: a server that strips CHAR padding would otherwise
      // store keys that no lookup finds.
      (*hash)[Value(mlKey(row.at(1), row.at(2)))] = row;
    }
  }
  mlHash() = hash;
}

void ADDTOMLHASH(const Value& row) {
  if (!row.isArray() || row.len() < 2) return;
  (*mlHash())[Value(mlKey(row.at(1), row.at(2)))] = row;
}

Value GETMLHASH(const Value& table, const Value& column) {
  const Value* row =
      mlHash()->find(Value(mlKey(Value(platform::upper(table.textOr(""))), Value(platform::upper(column.textOr(""))))));
  return row ? *row : Value();
}

}  // namespace vorel::sql
