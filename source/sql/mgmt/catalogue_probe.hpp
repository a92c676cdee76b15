#pragma once
// Questions to the server's own catalogue (information_schema, pg_catalog)
// about what exists, asked before a statement that would be refused on a
// missing or an existing object, so that no such statement is sent: a
// cluster node replays every DDL statement on the other nodes, which log a
// refused one as a replication error, and PostgreSQL logs every refusal.
// The conditions asked are the dialect's (Dialect::relationExistsCondition
// and its kin); a server without them is not asked.

#include <optional>
#include <string>
#include <vector>

#include "source/sql/connection.hpp"

namespace vorel::sql {

// Whether a table (on PostgreSQL any relation: a view, a sequence) of that
// name exists. `qualified` is written as in a statement: an optional owner
// ("erp.") and a name, each plain or quoted as the system quotes. Nothing
// when the question itself was refused.
std::optional<bool> relationExists(SR_CONNECTION& c, const std::string& qualified);
// Whether every one of those tables exists, asked in one question.
std::optional<bool> relationsExist(SR_CONNECTION& c, const std::vector<std::string>& qualified);
// Whether the table (written as for relationExists) has an index of that
// name (plain or quoted).
std::optional<bool> indexExists(SR_CONNECTION& c, const std::string& qualifiedTable, const std::string& index);
// Whether the table (written as for relationExists) has a column of that
// name (plain or quoted).
std::optional<bool> columnExists(SR_CONNECTION& c, const std::string& qualifiedTable, const std::string& column);
// Whether the table has the key constraint of that name (plain or quoted);
// with `primaryKey` on MySQL, whether it has a primary key at all, since
// MySQL names every primary key PRIMARY whatever it was created as.
std::optional<bool> constraintExists(SR_CONNECTION& c, const std::string& qualifiedTable, const std::string& name,
                                     bool primaryKey = false);
// Whether the session runs on a node of a multi-master cluster (wsrep_on).
bool onClusterNode(SR_CONNECTION& c);

}  // namespace vorel::sql
