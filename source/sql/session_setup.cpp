#include "source/sql/session_setup.hpp"

namespace vorel::sql {

// The catalogue tables and their upgrades are built on top of this; until
// then a full set-up does what the minimal one does.
std::string SR_SETENVSQLAREA(SR_CONNECTION& connection) { return SR_SETENVMINIMAL(connection); }

std::string SR_SETENVMINIMAL(SR_CONNECTION&) { return "0"; }

void SR_RELOADFIELDMODIFIERS(SR_CONNECTION&) {}

}  // namespace vorel::sql
