#pragma once
// Named locks: rows of SR_MGMNTLOCKS whose unique LOCK_ column makes the
// insert of a name an atomic taking of the lock across processes and
// machines. Written and deleted through the connection's transaction
// session, each followed by its commit, so the main session's pending work
// stays uncommitted. Rows of ended server sessions are cleaned up, which
// frees the locks of a program that ended without releasing them.
//
// Only PostgreSQL connections take named locks; on MySQL and MariaDB taking
// one always fails (after the retries' waits) and releasing does nothing.

#include <string>

#include "platform/value/value.hpp"

namespace vorel::sql {

// locks: a name, an array of names, or any value taken by its text form.
// connection: a number, NIL for the active one. True when every name was
// taken; otherwise none of them is held. The retries (half a second each,
// cut short by a key) are shared by all names of the call.
bool SR_SETLOCKS(const platform::Value& locks, const platform::Value& connection = {}, int retries = 0);
// True; false when the connection has no transaction session. A refused
// delete raises that session's error.
bool SR_RELEASELOCKS(const platform::Value& locks, const platform::Value& connection = {});
// Rows {LOCK_, WSID_, SPID_}; empty without a transaction session.
platform::Value SR_LISTLOCKS(const platform::Value& connection = {}, bool onlyThisProcess = false);
// This process's id in the lock rows: pid__########__######## (random parts).
const std::string& SR_GETINTERNALID();

}  // namespace vorel::sql
