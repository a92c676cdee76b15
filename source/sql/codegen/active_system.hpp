#pragma once
// The system number of the active connection, for entry points called
// without one.

#include "source/sql/connection.hpp"
#include "source/sql/registry.hpp"

namespace vorel::sql {

// Raises the registry's error when no connection is registered; an ended
// connection counts as no system.
inline int activeConnectionSystem() {
  SR_CONNECTION* c = SR_GETCONNECTION();
  return c ? c->nSystemID : sysid::Unknown;
}

}  // namespace vorel::sql
