#pragma once
// Session set-up of a newly registered connection: the per-session
// statements on both sessions of the connection, then the layer's catalogue
// tables in the current layout (created on a new database, upgraded step by
// step from an older one), and the column overrides of the compatibility
// layout.
//
// The connection registry calls these right after it registered a
// connection (see session_setup.cpp).

#include <string>

#include "platform/value/value.hpp"
#include "source/sql/connection.hpp"

namespace vorel::sql {
namespace mgmt {

// The catalogue version: kMgmntVersion after creating or upgrading, else the
// stored version as read. A refused session statement, version insert or
// version update raises the connection's error; so does a version table that
// exists but cannot be read (its catalogue is never re-created over it).
std::string SR_SETENVSQLAREA(SR_CONNECTION& connection);
// Query-only connections: session statements only. Returns "0".
std::string SR_SETENVMINIMAL(SR_CONNECTION& connection);
// Reads TOP_FIELD into aFieldModifier and sets nTCCompat 2 when that table
// can be read; otherwise both keep their values.
void SR_RELOADFIELDMODIFIERS(SR_CONNECTION& connection);

}  // namespace mgmt

// The process's table of multi-language memo columns (rows of SR_MGMNTLANG
// under the table name and the column name, each padded to 50).
void SR_RELOADMLHASH(SR_CONNECTION& connection);
void ADDTOMLHASH(const platform::Value& row);
// The row for the two names (upper-cased and padded), or NIL.
platform::Value GETMLHASH(const platform::Value& table, const platform::Value& column);

}  // namespace vorel::sql
