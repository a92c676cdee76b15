#pragma once
// The statements that set up a session and create or upgrade the layer's
// catalogue tables, as data: each set-up is a list of steps that
// session_env.cpp runs on a connection. Keeping the texts here, built from the
// system number and the tools owner alone, lets their exact form be checked
// without a server.

#include <string>
#include <string_view>
#include <vector>

namespace vorel::sql {

// The catalogue layout this build writes.
inline constexpr std::string_view kMgmntVersion = "MGMNT 1.72";

enum class SetupAction {
  Commit,           // the connection's Commit
  Send,             // Exec without raising: a refusal (table exists, table missing) is skipped
  SendRaising,      // Exec raising the connection's error
  CreateChangeLog,  // create SR_MGMNTLOGCHG (see change_log_table.hpp)
  // Sent without raising, and only while the server's catalogue says there
  // is something to do, so that no statement goes out to be refused:
  DropTable,    // when `table` exists
  CreateTable,  // when `table` is missing
  CreateIndex,  // when `table` has no index `index`
  SendIfTable,  // when `table` exists (a statement on its rows)
};

struct SetupStep {
  SetupAction action;
  std::string sql;         // empty for Commit and CreateChangeLog
  std::string table = {};  // the catalogue table a guarded step is about, without the owner
  std::string index = {};  // the index a CreateIndex makes
  // The INSERT of the version row: on a cluster node it is the statement
  // that decides which of several set-ups at once creates the catalogue.
  bool versionRow = false;
  friend bool operator==(const SetupStep&, const SetupStep&) = default;
};

using SetupSteps = std::vector<SetupStep>;

// Sent to each session on a cluster node: its reads (SELECT, SHOW, the start
// of a transaction) first wait until the node has applied every write set
// the cluster committed before them, so a run sees what other nodes
// committed before it started, and its paging reads what they committed
// since. Writes need no wait: a write based on a stale read conflicts at
// certification and is refused at its commit (1213).
inline constexpr std::string_view kClusterReadWait = "SET SESSION wsrep_sync_wait = 1";

// Sent to each MySQL and MariaDB session after its sql_mode: a value its
// column cannot hold (a number out of range, a text too long, no date) is
// refused, never stored clamped, cut or zeroed. Added to the session's mode,
// so that what the set-up chose stays.
inline constexpr std::string_view kMySqlStrictMode =
    "SET SESSION sql_mode = CONCAT(@@SESSION.sql_mode, ',STRICT_ALL_TABLES')";

// The per-session statements for one session. Other system numbers: none.
// clientEncoding: the client encoding a PostgreSQL session takes (see
// pgClientEncoding).
SetupSteps sessionSteps(int systemId, std::string_view toolsOwner, std::string_view clientEncoding = "LATIN1");

// The client encoding of a PostgreSQL session on a database of the server
// encoding `serverEncoding`. The tables' texts are one byte per character in
// the ERP's code page: a WIN1252 database (the one the tool's own creation
// makes) hands them over as they are; a UTF8 one is read and written in
// UTF-8, which the driver turns into the code page and back itself (so a
// character the code page lacks is named with its column); a LATIN1 or
// SQL_ASCII one converts them to (or takes them as) LATIN1. The server converts between
// LATIN1 and WIN1252 in neither direction, so each must have its own.
std::string pgClientEncoding(std::string_view serverEncoding);
// Query-only connections.
SetupSteps minimalSessionSteps(int systemId);

std::string versionQuery(std::string_view toolsOwner);

// The statements that bring a catalogue whose stored version is `found`
// (trimmed; empty for a new database) to kMgmntVersion. `signature` is the
// creation stamp of a new version row ("YYYYMMDD hh:mm:ss"). Empty when the
// catalogue is current.
SetupSteps upgradeSteps(std::string_view found, int systemId, std::string_view toolsOwner, std::string_view signature);

// The text a guarded step or the version row sends on a cluster node, where
// another node may be setting the same catalogue up at the same moment: the
// DDL says IF [NOT] EXISTS (a refused DDL statement is replayed as an error
// on every node), the version table has a unique key and the version row is
// inserted only when the table has none, so that two set-ups leave one row.
std::string clusterText(const SetupStep& step, int systemId, std::string_view toolsOwner);

// The catalogue tables of the current layout, the change-log table last.
const std::vector<std::string_view>& catalogueTables();

// Whether upgradeSteps(found, ...) changes the catalogue at all.
bool needsUpgrade(std::string_view found);

// The CREATE TABLE of the lock table for a system (its process-id column is
// wide enough for any process id of the servers' hosts).
std::string createLocksTable(int systemId, std::string_view toolsOwner);

}  // namespace vorel::sql
