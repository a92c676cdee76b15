#pragma once
// Owners of the client library's two handles: the session (MYSQL) and a
// stored result (MYSQL_RES). Only the wrapper functions in mys_session.cpp
// reach the raw pointers; everything above them sees the session record.

#include <mysql.h>

#include "source/sql/client_handle.hpp"

namespace vorel::sql {

using MysqlHandle = ClientHandle<MYSQL, &mysql_close>;
using MysqlResult = ClientHandle<MYSQL_RES, &mysql_free_result>;

}  // namespace vorel::sql
