#include "source/sql/session_setup.hpp"

#include "source/sql/mgmt/session_env.hpp"

namespace vorel::sql {

std::string SR_SETENVSQLAREA(SR_CONNECTION& connection) { return mgmt::SR_SETENVSQLAREA(connection); }

std::string SR_SETENVMINIMAL(SR_CONNECTION& connection) { return mgmt::SR_SETENVMINIMAL(connection); }

void SR_RELOADFIELDMODIFIERS(SR_CONNECTION& connection) { mgmt::SR_RELOADFIELDMODIFIERS(connection); }

}  // namespace vorel::sql
