#pragma once
// The ResultCode of a statement and the one test of its success that every
// caller uses.

namespace vorel::sql {

// ResultCode values. Any other positive value is a server error number and
// counts as an error.
namespace rc {
inline constexpr int Ok = 0;
inline constexpr int OkWithInfo = 1;
inline constexpr int EmptyCommand = 2;
inline constexpr int NoMoreRows = 100;
inline constexpr int Error = -1;
inline constexpr int NoResult = -2;
}  // namespace rc

// The statement did what it was sent for; the server's remarks beside it
// (OkWithInfo) do not make it fail.
constexpr bool succeeded(int code) { return code == rc::Ok || code == rc::OkWithInfo; }

// For a statement whose work may be none at all (a DELETE, an UPDATE or a
// read that met no row): no row to act on is no failure either.
constexpr bool succeededOrNoRows(int code) { return succeeded(code) || code == rc::NoMoreRows; }

}  // namespace vorel::sql
