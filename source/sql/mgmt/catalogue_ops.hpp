#pragma once
// Tables and indexes by the file names the table engine and the application
// use: existence, drop, rename and lists, with the layer's catalogue rows
// kept in step. Table names are mapped through the naming blocks and always
// written quoted; names compared with catalogue columns always as literals.
//
// Each works on the active connection (message 7 without one); SR_EXISTTABLE
// also takes a connection number. An owner argument of NIL means "not given".

#include <functional>
#include <string>
#include <vector>

#include "platform/value/value.hpp"
#include "source/sql/connection.hpp"

namespace vorel::sql {

// True when the table can be queried; any refusal of the probe is false.
bool SR_EXISTTABLE(const platform::Value& file, const platform::Value& owner = {},
                   const platform::Value& connection = {});

// The same probe, telling the server's answer that the table does not exist
// from any other refusal (a lost session, missing rights, a broken view),
// which says nothing of the table.
struct TableProbe {
  enum class Answer { Present, Missing, Failed };
  Answer answer = Answer::Failed;
  std::string reason;                       // Failed: the server's text (no connection: said so)
  FailureKind failure = FailureKind::None;  // Failed: what the refusal says of itself
};
TableProbe probeTable(const platform::Value& file, const platform::Value& owner = {},
                      const platform::Value& connection = {});
bool SR_EXISTINDEX(const platform::Value& name, const platform::Value& ignored = {});
// A table or an index, by the extension in the name.
bool SR_FILE(const platform::Value& name);
// True when the DROP returned 0; a missing table raises the connection's error.
bool SR_DROPTABLE(const platform::Value& file, const platform::Value& owner = {});
// True when a registered index was found and dropped. Only the indexes of the
// table the first matching registry row names are touched; onlyTable (upper
// case) restricts the search to that table's rows.
bool SR_DROPINDEX(const platform::Value& name, const platform::Value& owner = {},
                  const platform::Value& onlyTable = {});
// Rows {IDXNAME_, PHIS_NAME_, IDXKEY_, IDXFOR_, IDXCOL_, TAG_, TAGNUM_}.
platform::Value SR_LISTINDEX(const platform::Value& file);
bool SR_RENAMETABLE(const platform::Value& oldFile, const platform::Value& newFile, const platform::Value& owner = {});
std::vector<std::string> SR_LISTTABLES(const platform::Value& owner = {});
std::vector<std::string> SR_LISTCREATEDTABLES();

// Dropping an index built on a synthetic key or condition column drops that
// column too. The work area installs the dropper that also keeps its own
// structure records; the default alters the table directly.
// Arguments: file name of the table, column name ("INDKEY_001", "INDFOR_002").
using SyntheticColumnDropper = std::function<void(const std::string& tableFile, const std::string& column)>;
void setSyntheticColumnDropper(SyntheticColumnDropper dropper);

// A PostgreSQL table's record-number sequence (lower case, to be quoted): the
// table name cut to 27 characters and "_sq". Creation, rename, read-back and
// zap all name it here, so a table made by one finds its sequence in the others.
std::string sequenceName(const std::string& table);

// The owner prefix of a table statement: the owner argument, else the global
// owner, else the connection's owner, else the naming block's (slot 5); a
// final "." ensured.
std::string tableOwnerPrefix(const platform::Value& owner, const SR_CONNECTION& connection,
                             const platform::Value& info);

}  // namespace vorel::sql
