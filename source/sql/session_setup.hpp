#pragma once
// Session set-up after a connection is opened: the per-session statements
// and the layer's catalogue tables.

#include <string>

#include "source/sql/connection.hpp"

namespace vorel::sql {

// The catalogue layout version; empty means the set-up failed.
std::string SR_SETENVSQLAREA(SR_CONNECTION& connection);
// Query-only connections: no catalogue work. Returns "0".
std::string SR_SETENVMINIMAL(SR_CONNECTION& connection);
void SR_RELOADFIELDMODIFIERS(SR_CONNECTION& connection);

}  // namespace vorel::sql
