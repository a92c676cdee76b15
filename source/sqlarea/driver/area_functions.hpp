#pragma once
// Small functions of the driver that callers of the layer use: the loose
// equality of record identifiers, a setter of the current area's FOUND, and
// the functions that reach the SR_WORKAREA object behind the current area.

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/value/value.hpp"

namespace vorel::sqlarea {

// Two texts: equal under the text comparison of the exact-comparison setting
// in force. Numbers, dates and one-character texts (the code of their
// character) in any mix: equal numeric values. NIL or anything else: false.
bool valuesEqual(const platform::Value& a, const platform::Value& b);

// Sets FOUND of the current area, in the engine and in the SQL area's state
// flags; a value that is not a logical changes nothing. Without a current
// area it raises the engine's missing-area error.
void SR_SETCURRENTFOUND(const platform::Value& found);

// --- the current area's SR_WORKAREA object ---------------------------------
// Each works on the current area only. The area counts as a SQL area when
// one is selected and its driver is "SQLAREA" or "SQLAREAX"; on any other
// area, or none, each answers the value its comment gives as "else" and
// changes nothing. Errors of the object's methods pass to the caller.

// Writes a pending change and stands on the phantom record, FOUND false.
void SR_GOPHANTOM();
// The table's file name; else "" (also for an area without alias).
std::string SR_WORKAREAFILENAME();
// Every column of the table, the reserved ones too, as column rows; else {}
// (also for an area without alias).
platform::Value SR_DBSTRUCT();
// Sets the area's current date; answers it, or SR_GETACTIVEDT() without a
// date. Else the argument.
platform::Value SR_SETCURRDATE(const platform::Value& date = {});
// Answers the previous quick-append flag and sets a logical given. Else the argument.
platform::Value SR_QUICKAPPEND(const platform::Value& flag = {});
// Makes a column of the table the area's key column; answers the argument,
// or the key column without one. Else the argument.
platform::Value SR_SETCOLPK(const platform::Value& column = {});
// The table keeps versions of its rows; else false.
bool SR_ISWAHIST();
// The descending flag of order n (1 to the order count), set to a logical
// given without touching the current order's flag; else NIL.
platform::Value SR_SETREVERSEINDEX(const platform::Value& order, const platform::Value& flag = {});
// The version date of the next rows written.
void SR_SETNEXTDT(const platform::Value& date);
// Historic reads off / on; the area then re-reads its row.
void SR_DISABLEHISTORIC();
void SR_ENABLEHISTORIC();
// Whether writes of a historic table make new versions.
void SR_SETNEXTSVVERS(const platform::Value& flag);
// An order's FOR clause as SQL and as its expression text.
void SR_ORDCONDSET(const platform::Value& condition, const platform::Value& expressionText = {});
// The connection's last error text; else "".
std::string SR_LASTSQLERROR();
// Fetch size, skip count and last move back to their start.
void SR_RESETSTATISTICS();
// The number of the area's connection; else 0.
int SR_GETNCONNECTION();
// Whether the area has filters of its own; else false.
bool SR_HASFILTERS();
// Drops the area's cached rows and reads the current row again; at EOF it
// stays on the phantom record.
void SR_DBREFRESH();
// The rows within the area's restrictions; else 0.
long long DBCOUNT();

// True when the current area's driver is one of the SQL drivers
// ("SQLAREA", "ODBCAREA", "SQLAREAX"); false without a table there.
bool ISSQLWORKAREA();
// Raises the layer's runtime error always: joins are gone from the layer.
[[noreturn]] void SR_SETJOIN(const platform::Value& = {}, const platform::Value& = {}, const platform::Value& = {},
                             const platform::Value& = {});

}  // namespace vorel::sqlarea
