#pragma once
// The layer's reports: the text logs ("sqlerror.log", "sqltrace.log" and the
// drivers' logs), the statement tables "sqllog.dbf" and "long_qry.dbf", the
// trace switches of a connection and the layer's own runtime error.

#include <initializer_list>
#include <string>
#include <vector>

#include "platform/error/error.hpp"
#include "platform/value/value.hpp"

namespace vorel::sql {

// Appends one line: "dd/mm/yyyy hh:mm:ss: " when stamped, then the text form
// of each item up to the first NIL, each followed by a TAB, then CR LF. A
// file that cannot be opened is silently not written.
void SR_LOGFILE(const std::string& file, const std::vector<platform::Value>& items, bool timeStamp = true);
// SR_LOGFILE("sqlerror.log", values) with up to nine values.
void SR_MSGLOGFILE(std::initializer_list<platform::Value> values);

// Statement table and screen trace of a connection and its transaction
// connection (number: default the active one; message 7 when invalid).
bool SR_STARTLOG(const platform::Value& connection = {});
void SR_STOPLOG(const platform::Value& connection = {});
bool SR_STARTTRACE(const platform::Value& connection = {});
void SR_STOPTRACE(const platform::Value& connection = {});
// Returns the previous minimum; sets it when a number is given.
platform::Value SR_SETTIMETRACE(const platform::Value& connection = {}, const platform::Value& minimum = {});

// Append a record to "sqllog.dbf" / "long_qry.dbf" (cost in hundredths of a
// second). Errors are swallowed: a log must not break the statement it logs.
void SR_WRITEDBLOG(const std::string& statement = {});
void SR_WRITETIMELOG(const std::string& statement, double cost);

// Logs the trimmed description and raises error 99 of subsystem "SQLAREA"
// (retry allowed). No connection is rolled back.
[[noreturn]] void SR_RUNTIMEERR(const std::string& operation = "SQLAREA",
                                const std::string& description = "RunTimeError");

// The error object both runtime errors raise: general code 99, severity 2,
// retry allowed, description text + " - RollBack executed.".
platform::Error makeRuntimeError(const std::string& text, const std::string& subSystem, const std::string& operation);
}  // namespace vorel::sql
