#include "source/sql/mgmt/session_env.hpp"

#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/value/date.hpp"
#include "platform/value/text.hpp"
#include "source/sql/answer_shape.hpp"
#include "source/sql/conflict_retry.hpp"
#include "source/sql/literals.hpp"
#include "source/sql/logs.hpp"
#include "source/sql/mgmt/catalogue_ddl.hpp"
#include "source/sql/mgmt/catalogue_probe.hpp"
#include "source/sql/mgmt/change_log_table.hpp"
#include "source/sql/sql_settings.hpp"
#include "source/sql/statement_kind.hpp"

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

// How often a set-up statement is sent when the server refuses it for a
// conflict with another session (1213: an InnoDB deadlock, or a cluster
// node's certification that another node committed first). The server has
// rolled that statement's transaction back; it is sent again after a short
// pause that grows with each try. A set-up races the other nodes' set-ups,
// whose DDL takes longer to apply than a record's INSERT: six tries with
// pauses doubling from 50 ms, some 1.5 s in all.
constexpr ConflictTries kSetupConflictTries{.tries = 6, .firstPauseMs = 50};
// How long a set-up on a cluster node waits for another node's set-up to
// finish the catalogue before it makes what is still missing itself.
constexpr int kCatalogueWaitSeconds = 60;

using platform::kCrLf;

// The connection notes the server's conflict code as the statement fails;
// the text stands in for a commit whose refusal came back as text only.
bool refusedForConflict(const SR_CONNECTION& c, const std::string& error) {
  return c.refusedForConflict() || c.dialect().conflictText(error);
}

// The catalogue owner of the connection at hand, not of the active one.
std::string toolsOwnerOf(const SR_CONNECTION& c) { return toolsOwner(c.cOwner).textOr(""); }

// Runs set-up steps on one session. A guarded step is sent only when the
// server's catalogue says it has something to do; on a cluster node in the
// form that holds when another node does the same at the same moment.
class SetupRunner {
 public:
  SetupRunner(SR_CONNECTION& c, std::string owner, bool cluster, bool settings = false)
      : c_(c), owner_(std::move(owner)), cluster_(cluster), settings_(settings) {}

  // Rows the last version-row statement changed.
  long long versionRows() const { return versionRows_; }

  // Without `destructive`, nothing is dropped and an existing change-log
  // table is kept.
  void run(const SetupSteps& steps, bool destructive = true) {
    for (std::size_t i = 0; i < steps.size(); ++i) {
      const SetupStep& step = steps[i];
      // A statement and the commit after it are one unit for a retry: a
      // conflict can be reported by either.
      const bool commitAfter = i + 1 < steps.size() && steps[i + 1].action == SetupAction::Commit;
      switch (step.action) {
        case SetupAction::Commit:
          c_.Commit();
          break;
        case SetupAction::CreateChangeLog:
          if (destructive || relationExists(c_, owner_ + "SR_MGMNTLOGCHG") == false) createChangeLogTable(c_);
          break;
        case SetupAction::DropTable:
          if (!destructive) break;
          [[fallthrough]];
        default:
          if (!wanted(step)) break;
          send(step, commitAfter);
          if (commitAfter) ++i;
          break;
      }
    }
  }

  // Sends one statement, and its commit when asked, again while the server
  // refuses it for a conflict; returns the statement's result code.
  int send(const SetupStep& step, bool commit) {
    const bool raising = step.action == SetupAction::SendRaising;
    const std::string sql = cluster_ ? clusterText(step, c_.nSystemID, owner_) : step.sql;
    // A session setting the server refuses goes back to its savepoint: the
    // transaction it would abort holds the next statements of the set-up.
    const bool setting = settings_ && step.action == SetupAction::Send;
    ExecOptions options;
    options.lMsg = false;
    options.underSavepoint = setting;
    int result = 0;
    bool sent = false;
    std::string error;
    runRetryingConflicts(
        [&](int tries) {
          if (tries > 1) c_.RollBack();
          result = c_.Exec(sql, options);
          sent = !isFailure(result, sql);
          if (sent) affected_ = c_.GetAffectedRows();
          if (sent && step.versionRow) versionRows_ = affected_;
          error = sent ? std::string() : c_.cSQLError;
          if (sent && commit && c_.Commit() != rc::Ok) error = c_.LastError();
          return !error.empty() && refusedForConflict(c_, error);
        },
        kSetupConflictTries);
    if (error.empty()) return result;
    if (!sent && raising)
      c_.RuntimeErr(std::string(), "SQLExecDirect Error" + std::string(kCrLf) + error + kCrLf +
                                       "Command sent to database : " + kCrLf + sql);
    if (setting) SR_MSGLOGFILE({Value("Session setting refused"), Value(sql), Value(error)});
    // The commit that follows a statement the server refused still ends
    // its transaction, which on PostgreSQL the refusal has aborted.
    if (!sent && commit) c_.Commit();
    return result;
  }

  // Rows the last statement sent changed.
  long long affected() const { return affected_; }

 private:
  bool wanted(const SetupStep& step) {
    // A question the server cannot answer leaves the statement to be sent,
    // as it would be without asking.
    switch (step.action) {
      case SetupAction::DropTable:
      case SetupAction::SendIfTable:
        return relationExists(c_, owner_ + step.table).value_or(true);
      case SetupAction::CreateTable:
        return !relationExists(c_, owner_ + step.table).value_or(false);
      case SetupAction::CreateIndex:
        return relationExists(c_, owner_ + step.table).value_or(true) &&
               !indexExists(c_, owner_ + step.table, step.index).value_or(false);
      default:
        return true;
    }
  }

  SR_CONNECTION& c_;
  std::string owner_;
  bool cluster_;
  bool settings_;  // the steps are a session's settings (sessionSteps)
  long long versionRows_ = 0;
  long long affected_ = 0;
};

// Whether the owner's schema holds every catalogue table (asked in one
// question; a question the server cannot answer counts as yes, as a set-up
// without it would go on).
bool catalogueWhole(SR_CONNECTION& c, const std::string& owner) {
  std::vector<std::string> names;
  for (std::string_view table : catalogueTables()) names.push_back(owner + std::string(table));
  const bool whole = relationsExist(c, names).value_or(true);
  c.Commit();
  return whole;
}

// The steps of a set-up that make tables, indexes and the change log,
// without the version table and its row: what completes a catalogue whose
// version is current.
SetupSteps makingSteps(const SetupSteps& steps) {
  SetupSteps out;
  for (const SetupStep& step : steps) {
    const bool making = step.action == SetupAction::CreateTable || step.action == SetupAction::CreateIndex ||
                        step.action == SetupAction::CreateChangeLog || step.action == SetupAction::Commit;
    if (making && step.table != "SR_MGMNTVERSION") out.push_back(step);
  }
  return out;
}

// The change-log table is made through the table driver: a set-up that
// must make it stops before its first step when the driver is missing.
void requireChangeLogDriver(SR_CONNECTION& c) {
  if (!changeLogDriverRegistered())
    c.RuntimeErr("SR_SetEnvSQLAREA()",
                 "The table driver SQLAREA is not registered: the catalogue tables cannot be set up");
}

// Waits, bounded, until every catalogue table is there; past the wait the
// other set-up is taken to have ended half-way, and what is missing is made
// here without dropping anything.
void awaitCatalogue(SR_CONNECTION& c, const std::string& owner, const SetupSteps& steps) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(kCatalogueWaitSeconds);
  while (!catalogueWhole(c, owner)) {
    if (std::chrono::steady_clock::now() >= until) {
      SetupRunner(c, owner, true).run(steps, false);
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
}

// On a cluster node a set-up cannot hold off the set-ups of other nodes: the
// server's named lock holds on its own node only. Of several set-ups at once
// the one whose version-row statement changed the row makes the catalogue;
// the others wait until every table is there, and make what is still missing
// themselves (dropping nothing) when it does not come.
void setUpOnCluster(SR_CONNECTION& c, const std::string& owner, const std::string& found, const SetupSteps& steps) {
  SetupRunner runner(c, owner, true);
  bool builder = false;
  if (found.empty()) {
    // A version table without a row may be one another node has just made:
    // it stays, and its row decides.
    for (const SetupStep& step : steps)
      if (step.action == SetupAction::CreateTable && step.table == "SR_MGMNTVERSION")
        runner.run({step});
      else if (step.versionRow)
        runner.send(step, true);
    builder = runner.versionRows() > 0;
  } else {
    // An older layout: the row changes from the version read to the current
    // one for one set-up only.
    const SetupStep update{SetupAction::SendRaising,
                           "UPDATE " + owner + "SR_MGMNTVERSION SET VERSION_ = '" + std::string(kMgmntVersion) +
                               "' WHERE VERSION_ = " + SR_SUBQUOTED("C", Value(found), c.nSystemID)};
    runner.send(update, true);
    builder = runner.affected() > 0;
  }
  if (builder) {
    SetupSteps rest;
    for (const SetupStep& step : steps) {
      const bool versionTable = step.table == "SR_MGMNTVERSION" &&
                                (step.action == SetupAction::DropTable || step.action == SetupAction::CreateTable);
      if (!versionTable && !step.versionRow) rest.push_back(step);
    }
    runner.run(rest);
    return;
  }
  awaitCatalogue(c, owner, steps);
}

// The session statements of one session; on a cluster node its reads then
// wait until the node has applied what the cluster committed before them.
void setUpSession(SR_CONNECTION& session, const std::string& owner, const SetupSteps& steps, bool cluster) {
  SetupRunner(session, owner, false, true).run(steps);
  if (cluster) session.Exec(std::string(kClusterReadWait), true);
}

}  // namespace

namespace mgmt {

std::string SR_SETENVSQLAREA(SR_CONNECTION& c) {
  const std::string owner = toolsOwnerOf(c);
  const bool cluster = onClusterNode(c);
  const std::string encoding = c.dialect().clientEncoding(c.serverEncoding());
  setUpSession(c, owner, sessionSteps(c.nSystemID, owner, encoding), cluster);
  if (c.oSqlTransact)
    setUpSession(*c.oSqlTransact, owner, sessionSteps(c.oSqlTransact->nSystemID, owner, encoding), cluster);

  // A new database has no version table: asked first, so that no read of a
  // missing table goes out. A whole catalogue has it, and answers that in
  // the same question.
  const bool whole = catalogueWhole(c, owner);
  std::string found;
  std::string asRead;
  if (whole || relationExists(c, owner + "SR_MGMNTVERSION") != false) {
    Value rows;
    const int read = c.Exec(versionQuery(owner), false, true, &rows);
    if (!succeeded(read)) {
      // There but not readable: re-creating the catalogue over it would lose
      // every registration it holds.
      const std::string why = c.cSQLError;
      c.Commit();
      c.RuntimeErr("SR_SetEnvSQLAREA()", "Could not read the catalogue version (" + owner + "SR_MGMNTVERSION): " + why);
    }
    if (const answer::Part version = answer::firstValue(rows)) {
      asRead = version->textOr("");
      found = platform::alltrim(asRead);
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
    if (needsDriver) requireChangeLogDriver(c);
    if (cluster)
      setUpOnCluster(c, owner, found, steps);
    else
      SetupRunner(c, owner, false).run(steps);
    result = std::string(kMgmntVersion);
  } else if (!whole) {
    const SetupSteps steps =
        upgradeSteps("", c.nSystemID, owner, platform::dtos(platform::today()) + " " + platform::timeText());
    if (cluster) {
      // Another node's set-up wrote the version row and is still making the
      // tables: this run must not start on a catalogue without them.
      awaitCatalogue(c, owner, steps);
    } else {
      // Under the set-up lock no other set-up is at work: one that ended
      // half-way (its program killed after the version row) left the rest
      // to make. It is made here, and nothing that is there is touched.
      if (relationExists(c, owner + "SR_MGMNTLOGCHG") == false) requireChangeLogDriver(c);
      SetupRunner(c, owner, false).run(makingSteps(steps), false);
    }
  }
  c.cMgmntVers = result;
  SR_RELOADMLHASH(c);
  return result;
}

std::string SR_SETENVMINIMAL(SR_CONNECTION& c) {
  setUpSession(c, "", minimalSessionSteps(c.nSystemID), onClusterNode(c));
  return "0";
}

void SR_RELOADFIELDMODIFIERS(SR_CONNECTION& c) {
  // Only databases of the compatibility layout have the table.
  if (relationExists(c, "TOP_FIELD") == false) {
    c.Commit();
    return;
  }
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
