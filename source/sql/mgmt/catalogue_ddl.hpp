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
};

struct SetupStep {
  SetupAction action;
  std::string sql;  // empty for Commit and CreateChangeLog
  friend bool operator==(const SetupStep&, const SetupStep&) = default;
};

using SetupSteps = std::vector<SetupStep>;

// The per-session statements for one session. Other system numbers: none.
SetupSteps sessionSteps(int systemId, std::string_view toolsOwner);
// Query-only connections.
SetupSteps minimalSessionSteps(int systemId);

std::string versionQuery(std::string_view toolsOwner);

// The statements that bring a catalogue whose stored version is `found`
// (trimmed; empty for a new database) to kMgmntVersion. `signature` is the
// creation stamp of a new version row ("YYYYMMDD hh:mm:ss"). Empty when the
// catalogue is current.
SetupSteps upgradeSteps(std::string_view found, int systemId, std::string_view toolsOwner, std::string_view signature);

// Whether upgradeSteps(found, ...) changes the catalogue at all.
bool needsUpgrade(std::string_view found);

// The CREATE TABLE of the lock table for a system (its process-id column is
// wide enough for any process id of the servers' hosts).
std::string createLocksTable(int systemId, std::string_view toolsOwner);

}  // namespace vorel::sql
