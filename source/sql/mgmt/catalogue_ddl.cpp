/*
 * Builds, as lists of steps, the SQL that prepares a session and creates or upgrades the layer's
 * own catalogue tables. Nothing is sent from here: Builder collects actions with their texts, and
 * the caller gets the list to carry out in order. Session steps are translated from what the
 * dialect supplies, while upgrade steps follow from the version text found in the database.
 * clusterText then rewrites a single step so that it can be repeated, or run on several nodes,
 * without failing on what already exists.
 */
#include "source/sql/mgmt/catalogue_ddl.hpp"

#include "platform/value/text.hpp"
#include "source/sql/dialect.hpp"

namespace vorel::sql {

namespace {

// Collects steps in call order; each adding method returns the builder, so that calls can be
// chained. The table and index names are stored beside the SQL, so whoever runs a step can check
// the catalogue without parsing the text.
class Builder {
 public:
  explicit Builder(std::string_view owner) : owner_(owner) {}
  Builder& commit() { return add(SetupAction::Commit, {}); }
  Builder& send(std::string sql) { return add(SetupAction::Send, std::move(sql)); }
  Builder& sendRaising(std::string sql) { return add(SetupAction::SendRaising, std::move(sql)); }
  Builder& createChangeLog() { return add(SetupAction::CreateChangeLog, {}); }
  Builder& dropTable(std::string_view name) {
    add(SetupAction::DropTable, "DROP TABLE " + table(name));
    // add has just appended the step, so back() is the one being completed; nothing may be
    // appended in between.
    steps_.back().table = std::string(name);
    return *this;
  }
  Builder& createTable(std::string_view name, std::string sql) {
    add(SetupAction::CreateTable, std::move(sql));
    steps_.back().table = std::string(name);
    return *this;
  }
  Builder& createIndex(std::string_view name, std::string_view on, std::string sql) {
    add(SetupAction::CreateIndex, std::move(sql));
    steps_.back().table = std::string(on);
    steps_.back().index = std::string(name);
    return *this;
  }
  Builder& sendIfTable(std::string_view name, std::string sql) {
    add(SetupAction::SendIfTable, std::move(sql));
    steps_.back().table = std::string(name);
    return *this;
  }
  Builder& versionRow(std::string sql) {
    add(SetupAction::SendRaising, std::move(sql));
    // The action is the same as for sendRaising. Only this flag lets clusterText tell the insert
    // of the version row from other statements.
    steps_.back().versionRow = true;
    return *this;
  }
  // The blank between "CREATE" and "INDEX" is where a UNIQUE would stand:
  // the first index of each catalogue table is written so.
  std::string firstIndex(std::string_view index, std::string_view table, std::string_view columns) const {
    // The result has three blanks between the words. clusterText searches for " INDEX " and so
    // finds this form as well as the one with a single blank.
    return "CREATE " + std::string(" ") + " INDEX " + std::string(index) + " ON " + owner_ + std::string(table) +
           " ( " + std::string(columns) + " )";
  }
  std::string index(std::string_view index, std::string_view table, std::string_view columns) const {
    return "CREATE INDEX " + std::string(index) + " ON " + owner_ + std::string(table) + " ( " + std::string(columns) +
           " )";
  }
  // The owner is put in front without a separator, so it has to bring its own: "tools." gives
  // "tools.SR_MGMNTLOCKS", and an empty owner gives the bare name.
  std::string table(std::string_view name) const { return owner_ + std::string(name); }
  // Moves the list out, so this has to be the last call on a builder.
  SetupSteps take() { return std::move(steps_); }

 private:
  Builder& add(SetupAction a, std::string sql) {
    steps_.push_back({a, std::move(sql)});
    return *this;
  }
  std::string owner_;
  SetupSteps steps_;
};

// The text has to end in ")", because clusterText replaces that last character to add a key to the
// table.
std::string createVersion(const Builder& b) {
  return "CREATE TABLE " + b.table("SR_MGMNTVERSION") + " (VERSION_ CHAR(20), SIGNATURE_ CHAR(20))";
}

std::string createIndexes(const Builder& b) {
  return "CREATE TABLE " + b.table("SR_MGMNTINDEXES") +
         " (TABLE_ CHAR(50), SIGNATURE_ CHAR(20), IDXNAME_ CHAR(64), PHIS_NAME_ CHAR(64), IDXKEY_ VARCHAR(254), "
         "IDXFOR_ VARCHAR(254), IDXCOL_ CHAR(3), TAG_ CHAR(30), TAGNUM_ CHAR(6) )";
}

std::string createTables(const Builder& b) {
  return "CREATE TABLE " + b.table("SR_MGMNTTABLES") +
         " (TABLE_ CHAR(50), SIGNATURE_ CHAR(20), CREATED_ CHAR(20), TYPE_ CHAR(30), REGINFO_ CHAR(15))";
}

std::string createConstraints(const Builder& b) {
  return "CREATE TABLE " + b.table("SR_MGMNTCONSTRAINTS") +
         " ( SOURCETABLE_ CHAR(50), TARGETTABLE_ CHAR(50), CONSTRNAME_ CHAR(50), CONSTRTYPE_ CHAR(2) )";
}

std::string createSrcCols(const Builder& b) {
  return "CREATE TABLE " + b.table("SR_MGMNTCONSTRSRCCOLS") +
         " ( SOURCETABLE_ CHAR(50), CONSTRNAME_ CHAR(50), ORDER_ CHAR(02), SOURCECOLUMN_ CHAR(50) )";
}

std::string createTgtCols(const Builder& b) {
  return "CREATE TABLE " + b.table("SR_MGMNTCONSTRTGTCOLS") +
         " ( SOURCETABLE_ CHAR(50), CONSTRNAME_ CHAR(50), ORDER_ CHAR(02), TARGETCOLUMN_ CHAR(50) )";
}

// There is no WHERE: the table is meant to hold a single row, and every row in it gets the current
// version.
std::string updateVersion(const Builder& b) {
  return "UPDATE " + b.table("SR_MGMNTVERSION") + " SET VERSION_ = '" + std::string(kMgmntVersion) + "'";
}

// The column lists are shared by the 1.02 and 1.60 steps, which must build the same indexes.
constexpr std::string_view kConstraintsIndexCols = "SOURCETABLE_, CONSTRNAME_";
constexpr std::string_view kColsIndexCols = "SOURCETABLE_, CONSTRNAME_, ORDER_";

}  // namespace

// Case does not matter and the result is in upper case: "utf8" gives "UTF8". Any other spelling or
// encoding, "UTF-8" included, gives "LATIN1".
std::string pgClientEncoding(std::string_view serverEncoding) {
  const std::string e = platform::upper(serverEncoding);
  if (e == "WIN1252" || e == "UTF8") return e;
  return "LATIN1";
}

namespace {

// Maps the dialect's session steps one to one onto setup steps, except that stale locks may add
// none. The owner is needed only for the name of the locks table.
SetupSteps stepsOf(const std::vector<Dialect::SessionStep>& texts, const Dialect& dialect,
                   std::string_view toolsOwner) {
  Builder b(toolsOwner);
  for (const Dialect::SessionStep& step : texts) {
    switch (step.kind) {
      case Dialect::SessionStep::Kind::Raising:
        b.sendRaising(step.sql);
        break;
      case Dialect::SessionStep::Kind::Send:
        b.send(step.sql);
        break;
      case Dialect::SessionStep::Kind::Commit:
        b.commit();
        break;
      case Dialect::SessionStep::Kind::StaleLocks:
        // Removes the lock rows under this session's own id and those whose id is not among the
        // live sessions. A dialect without these texts adds no step, and the step names its table
        // because a new database does not have it yet.
        if (const auto rows = dialect.lockRowTexts())
          b.sendIfTable("SR_MGMNTLOCKS", "DELETE FROM " + b.table("SR_MGMNTLOCKS") + " WHERE SPID_ = " +
                                             rows->ownSession + " OR SPID_ NOT IN " + rows->liveSessions);
        break;
    }
  }
  return b.take();
}

}  // namespace

SetupSteps sessionSteps(int systemId, std::string_view toolsOwner, std::string_view clientEncoding) {
  const Dialect& dialect = dialectOf(systemId);
  return stepsOf(dialect.sessionSteps(clientEncoding), dialect, toolsOwner);
}

SetupSteps minimalSessionSteps(int systemId) {
  const Dialect& dialect = dialectOf(systemId);
  // With an empty owner a locks table would be addressed by its bare name.
  return stepsOf(dialect.minimalSessionSteps(), dialect, "");
}

std::string versionQuery(std::string_view toolsOwner) {
  return "SELECT VERSION_, SIGNATURE_ FROM " + std::string(toolsOwner) + "SR_MGMNTVERSION";
}

// LOCK_ is UNIQUE, so the server itself refuses a second row for the same lock. The type of SPID_
// comes from the dialect because session ids differ between servers.
std::string createLocksTable(int systemId, std::string_view toolsOwner) {
  // A PostgreSQL backend id is a 32-bit process id: ten digits.
  const std::string_view spid = dialectOf(systemId).lockSessionColumnType();
  return "CREATE TABLE " + std::string(toolsOwner) +
         "SR_MGMNTLOCKS (LOCK_ CHAR(250) NOT NULL UNIQUE, WSID_ CHAR(250) NOT NULL, SPID_ " + std::string(spid) +
         ", LOGIN_TIME_ TIMESTAMP )";
}

// Versions are compared as text, which orders them correctly only while they keep the form "MGMNT
// n.nn": "MGMNT 1.100" would sort before "MGMNT 1.72". An empty text sorts before every version
// and so counts as a new database.
bool needsUpgrade(std::string_view found) { return found < kMgmntVersion; }

// Runs through the version limits and adds the steps of each one that lies above the version
// found. "MGMNT 1.55", for example, gets the new locks table, the constraint tables and the change
// log, but neither the first layout nor the language table.
SetupSteps upgradeSteps(std::string_view found, int systemId, std::string_view toolsOwner, std::string_view signature) {
  Builder b(toolsOwner);
  // Each step tests the version as read, and every step leaves the current
  // version behind: an old layout reaches the current one in one pass.
  auto first = [&](std::string_view index, std::string_view table, std::string_view columns) -> Builder& {
    // Index and table names go into the step and into its SQL from the same arguments, so the two
    // cannot differ.
    return b.createIndex(index, table, b.firstIndex(index, table, columns));
  };
  auto other = [&](std::string_view index, std::string_view table, std::string_view columns) -> Builder& {
    return b.createIndex(index, table, b.index(index, table, columns));
  };
  // The first layout drops the version, index and table catalogues and builds them anew, so their
  // rows are lost. The 1.03 step is an alternative to it, since SR_MGMNTTABLES has already been
  // rebuilt here.
  if (found < "MGMNT 1.02") {
    b.commit().dropTable("SR_MGMNTVERSION").commit();
    b.createTable("SR_MGMNTVERSION", createVersion(b)).commit();
    // Sent as a version row and not by sendRaising, so that clusterText can turn it into an insert
    // that happens once.
    b.versionRow("INSERT INTO " + b.table("SR_MGMNTVERSION") + " (VERSION_, SIGNATURE_) VALUES ('" +
                 std::string(kMgmntVersion) + "', '" + std::string(signature) + "')")
        .commit();
    b.dropTable("SR_MGMNTINDEXES").commit();
    b.createTable("SR_MGMNTINDEXES", createIndexes(b)).commit();
    first("SR_MGMNTINDEX01", "SR_MGMNTINDEXES", "TABLE_").commit();
    other("SR_MGMNTINDEX02", "SR_MGMNTINDEXES", "IDXNAME_").commit();
    b.dropTable("SR_MGMNTTABLES").commit();
    b.createTable("SR_MGMNTTABLES", createTables(b)).commit();
    first("SR_MGMNTTABLES01", "SR_MGMNTTABLES", "TABLE_").commit();
    b.createTable("SR_MGMNTCONSTRAINTS", createConstraints(b)).commit();
    first("SR_MGMNTCONSTRAINTS01", "SR_MGMNTCONSTRAINTS", kConstraintsIndexCols).commit();
    b.createTable("SR_MGMNTCONSTRSRCCOLS", createSrcCols(b)).commit();
    first("SR_MGMNTCONSTRSRCCOLS01", "SR_MGMNTCONSTRSRCCOLS", kColsIndexCols).commit();
    b.createTable("SR_MGMNTCONSTRTGTCOLS", createTgtCols(b)).commit();
    // No commit follows here: a version below 1.02 is also below 1.65, and the steps of that limit
    // open with one.
    first("SR_MGMNTCONSTRTGTCOLS01", "SR_MGMNTCONSTRTGTCOLS", kColsIndexCols);
  } else if (found < "MGMNT 1.03") {
    b.commit().dropTable("SR_MGMNTTABLES").commit();
    b.createTable("SR_MGMNTTABLES", createTables(b)).commit();
    other("SR_MGMNTTABLES01", "SR_MGMNTTABLES", "TABLE_").commit();
    b.sendRaising(updateVersion(b)).commit();
  }
  if (found < "MGMNT 1.65") {
    // SR_MGMNTLTABLES is dropped and not created again. The locks table gets an index in both
    // column orders, which serves searches by lock as well as by WSID_.
    b.commit().dropTable("SR_MGMNTLOCKS").commit();
    b.dropTable("SR_MGMNTLTABLES").commit();
    b.createTable("SR_MGMNTLOCKS", createLocksTable(systemId, toolsOwner)).commit();
    first("SR_MGMNTLOCKS01", "SR_MGMNTLOCKS", "LOCK_, WSID_").commit();
    other("SR_MGMNTLOCKS02", "SR_MGMNTLOCKS", "WSID_, LOCK_").commit();
    other("SR_MGMNTLOCKS03", "SR_MGMNTLOCKS", "SPID_").commit();
    b.sendRaising(updateVersion(b)).commit();
  }
  // This limit is lower than the one tested before it. The order does no harm, because the two
  // blocks work on different tables and both test the version found at the start.
  if (found < "MGMNT 1.50") {
    b.commit().createTable("SR_MGMNTLANG", "CREATE TABLE " + b.table("SR_MGMNTLANG") +
                                               " ( TABLE_ CHAR(50), COLUMN_ CHAR(50), TYPE_ CHAR(1), LEN_ CHAR(8), "
                                               "DEC_ CHAR(8) )");
    b.commit();
    first("SR_MGMNTLANG01", "SR_MGMNTLANG", "TABLE_, COLUMN_").commit();
    b.sendRaising(updateVersion(b)).commit();
  }
  if (found < "MGMNT 1.60") {
    // On a new database these tables came with the first step: the
    // catalogue shows them, and their creates are not sent.
    b.commit().createTable("SR_MGMNTCONSTRAINTS", createConstraints(b)).commit();
    other("SR_MGMNTCONSTRAINTS01", "SR_MGMNTCONSTRAINTS", kConstraintsIndexCols).commit();
    b.createTable("SR_MGMNTCONSTRSRCCOLS", createSrcCols(b)).commit();
    other("SR_MGMNTCONSTRSRCCOLS01", "SR_MGMNTCONSTRSRCCOLS", kColsIndexCols).commit();
    b.createTable("SR_MGMNTCONSTRTGTCOLS", createTgtCols(b)).commit();
    other("SR_MGMNTCONSTRTGTCOLS01", "SR_MGMNTCONSTRTGTCOLS", kColsIndexCols).commit();
    b.sendRaising(updateVersion(b)).commit();
  }
  if (found < "MGMNT 1.72") {
    // The change log step carries no SQL of its own; whoever runs the steps has to supply the
    // statement for that action.
    b.createChangeLog().sendRaising(updateVersion(b)).commit();
  }
  return b.take();
}

namespace {

// "CREATE TABLE x" -> "CREATE TABLE IF NOT EXISTS x"; "CREATE [ ] INDEX i"
// -> the same with IF NOT EXISTS after INDEX; "DROP TABLE x" -> "DROP
// TABLE IF EXISTS x".
std::string withExistenceClause(const std::string& sql, std::string_view after, std::string_view clause) {
  // The clause goes in right after the first match, whose trailing blank is part of the searched
  // text. A statement without the match is returned unchanged.
  const std::size_t at = sql.find(after);
  if (at == std::string::npos) return sql;
  return sql.substr(0, at + after.size()) + std::string(clause) + sql.substr(at + after.size());
}

}  // namespace

// Returns the text to send for one step and leaves the step itself as it was. The existence
// clauses are added for every system id; the key and the single insert of the version row need a
// dialect with a cluster node query. Other actions keep their own text.
std::string clusterText(const SetupStep& step, int systemId, std::string_view toolsOwner) {
  const Builder b(toolsOwner);
  // The version row's key and its insert once are for a server that can be
  // a cluster node.
  const bool cluster = !dialectOf(systemId).clusterNodeQuery().empty();
  switch (step.action) {
    case SetupAction::DropTable:
      return withExistenceClause(step.sql, "DROP TABLE ", "IF EXISTS ");
    case SetupAction::CreateTable: {
      // Works on a copy, whose closing bracket is cut off and written again after the key:
      // "SIGNATURE_ CHAR(20))" becomes "SIGNATURE_ CHAR(20), UNIQUE KEY SR_MGMNTVERSION01
      // (VERSION_))".
      std::string sql = step.sql;
      // The version row's key: two nodes inserting it at once conflict, and
      // one of them is refused at its commit instead of leaving a second row.
      if (step.table == "SR_MGMNTVERSION" && cluster && !sql.empty() && sql.back() == ')')
        sql = sql.substr(0, sql.size() - 1) + ", UNIQUE KEY SR_MGMNTVERSION01 (VERSION_))";
      return withExistenceClause(sql, "CREATE TABLE ", "IF NOT EXISTS ");
    }
    case SetupAction::CreateIndex:
      // The blanks around the word keep the search from matching inside a name such as
      // SR_MGMNTINDEX01.
      return withExistenceClause(step.sql, " INDEX ", "IF NOT EXISTS ");
    default:
      break;
  }
  if (step.versionRow && cluster) {
    // The same values, inserted only into a table without a row. The read
    // of the table does not see a row another node has committed but this
    // node not yet applied; the insert then meets the key of that row, and
    // IGNORE makes that "no row inserted" rather than a refusal.
    const std::size_t values = step.sql.find(" VALUES (");
    // The cuts below rely on fixed positions, so an insert written in any other form is sent as it
    // stands.
    if (values == std::string::npos || step.sql.back() != ')' || step.sql.rfind("INSERT INTO ", 0) != 0)
      return step.sql;
    // " VALUES (" has 9 characters, and the tenth taken off the length is the closing bracket:
    // from "VALUES ('a', 'b')" this leaves "'a', 'b'".
    const std::string list = step.sql.substr(values + 9, step.sql.size() - values - 10);
    // "INSERT INTO " has 12 characters, so the middle part is the table with its column list. The
    // values become a SELECT because a VALUES list cannot carry the NOT EXISTS condition.
    return "INSERT IGNORE INTO " + step.sql.substr(12, values - 12) + " SELECT " + list +
           " FROM DUAL WHERE NOT EXISTS (SELECT 1 FROM " + b.table("SR_MGMNTVERSION") + ")";
  }
  return step.sql;
}

// Includes the change log table, whose SQL is not built here, but not SR_MGMNTLTABLES, which the
// upgrade only drops. The list is built once, so the reference stays valid for the run.
const std::vector<std::string_view>& catalogueTables() {
  static const std::vector<std::string_view> names = {
      "SR_MGMNTVERSION",       "SR_MGMNTINDEXES", "SR_MGMNTTABLES", "SR_MGMNTCONSTRAINTS", "SR_MGMNTCONSTRSRCCOLS",
      "SR_MGMNTCONSTRTGTCOLS", "SR_MGMNTLOCKS",   "SR_MGMNTLANG",   "SR_MGMNTLOGCHG"};
  return names;
}

}  // namespace vorel::sql
