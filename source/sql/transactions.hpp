#pragma once
// Transaction levels on top of the sessions (which never commit by
// themselves): while a connection's level is above 0, neither the work area
// nor the automatic commit commits, and the group ends with one commit or one
// rollback. A connection argument is an object or a number (NIL: active).

#include "platform/value/value.hpp"
#include "source/sql/connection.hpp"

namespace vorel::sql {

void SR_BEGINTRANSACTION(const platform::Value& connection = {});
void SR_COMMITTRANSACTION(const platform::Value& connection = {});
void SR_ROLLBACKTRANSACTION(const platform::Value& connection = {});
void SR_ENDTRANSACTION(const platform::Value& connection = {});
int SR_TRANSACTIONCOUNT(const platform::Value& connection = {});

void SR_BEGINTRANSACTION(SR_CONNECTION& connection);
void SR_COMMITTRANSACTION(SR_CONNECTION& connection);
void SR_ROLLBACKTRANSACTION(SR_CONNECTION& connection);
void SR_ENDTRANSACTION(SR_CONNECTION& connection);

}  // namespace vorel::sql
