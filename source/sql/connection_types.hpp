#pragma once
// The connection types SR_ADDCONNECTION takes: a driver's number, and that
// number plus an offset for the sessions it opens.

namespace vorel::sql::conntype {

// The drivers.
inline constexpr int Odbc = 1;
inline constexpr int MySql = 3;
inline constexpr int PostgreSql = 4;
inline constexpr int Oracle = 5;
inline constexpr int Firebird = 6;
inline constexpr int Maria = 7;
inline constexpr int Oracle2 = 8;

// Added to a driver's number: one session without the transaction session
// (51..58), or a query-only session (101..108) that sets up no catalogue.
inline constexpr int WithoutTransactSession = 50;
inline constexpr int QueryOnly = 100;

}  // namespace vorel::sql::conntype
