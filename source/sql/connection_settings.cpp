// The SR_* entry points that act on a registered connection (the active one
// when they are given none), declared with their concerns in connection.hpp,
// literals.hpp, logs.hpp, sql_settings.hpp and utilities.hpp. They alone ask
// the registry; the functions under them take the connection, its system or
// its value as an argument, so none of those units includes registry.hpp.

#include "source/sql/codegen/active_system.hpp"
#include "source/sql/connection.hpp"
#include "source/sql/literals.hpp"
#include "source/sql/logs.hpp"
#include "source/sql/registry.hpp"
#include "source/sql/sql_settings.hpp"
#include "source/sql/utilities.hpp"

namespace vorel::sql {

using platform::Value;

namespace {

// A connection argument: a connection object, or a number as SR_GETCONNECTION
// takes it (NIL: the active one).
SR_CONNECTION* connectionArg(const Value& connection) {
  // An object of another class casts to null, so callers need only the one null test for a wrong
  // object and for a number with no connection behind it.
  if (connection.isObject()) return dynamic_cast<SR_CONNECTION*>(connection.asObject().get());
  return SR_GETCONNECTION(connection);
}

// Returns the member's value from before the change, copied before `set` runs, or NIL without a
// connection. A NIL `v` never reaches `set`, so such a call only reads. `set` gets the whole
// connection and decides itself which types it accepts and how it converts them.
template <typename T, typename Set>
Value swapMember(const Value& connection, T SR_CONNECTION::*member, const Value& v, Set&& set) {
  SR_CONNECTION* c = connectionArg(connection);
  if (!c) return {};
  Value previous = c->*member;
  if (!v.isNil()) set(*c, v);
  return previous;
}

// Applies `f` to the connection and then to its `oSqlTransact` session if it has one, so that a
// trace switch covers statements sent on either. Without a connection nothing is called.
template <typename F>
void bothSessions(const Value& connection, F&& f) {
  SR_CONNECTION* c = SR_CHECKCONNECTION(connection);
  if (!c) return;
  f(*c);
  if (c->oSqlTransact) f(*c->oSqlTransact);
}

// A text value, or a tablespace already set for this kind, settles the matter without asking the
// registry. Otherwise the active connection's own `member` is handed over as the fallback, or an
// empty string when there is no connection.
Value tablespace(Tablespace kind, const Value& v, std::string SR_CONNECTION::*member) {
  if (v.isText() || tablespaceSet(kind)) return setTablespace(kind, v, {});
  SR_CONNECTION* c = SR_GETCONNECTION();
  return setTablespace(kind, v, c ? c->*member : std::string());
}

}  // namespace

// --- the connection's own switches ---------------------------------------

Value SR_AUTOCOMMIT(const Value& n) {
  // The number is the threshold autoCommitAfter compares with its running count of change
  // statements; zero or less turns the automatic commit off. Changing it leaves the count alone:
  // lowered from 10 to 3 after five counted changes, the next change makes six and commits at
  // once, provided no transaction is open.
  SR_CONNECTION* c = SR_GETCONNECTION();
  if (!c) return {};
  Value previous = c->nAutoCommit;
  if (n.isNumber()) c->nAutoCommit = static_cast<int>(n.asInt());
  return previous;
}

Value SR_ALLINCACHE(const Value& l) {
  SR_CONNECTION* c = SR_GETCONNECTION();
  if (!c) return {};
  Value previous = c->opts.lAllInCache;
  if (l.isLogical()) c->opts.lAllInCache = l.asLogical();
  return previous;
}

Value SR_SETTRACELOG(const Value& file) {
  SR_CONNECTION* c = SR_GETCONNECTION();
  if (!c) return {};
  Value previous = c->cLowLevLogFile;
  if (file.isText()) c->cLowLevLogFile = file.asText();
  return previous;
}

// --- literals in the active connection's system ----------------------------

std::string SR_CDBVALUE(const Value& value) { return SR_CDBVALUE(value, activeConnectionSystem()); }

std::string SR_HISTEXPRESSION(int kind, const std::string& table, const std::string& key,
                              std::optional<platform::Date> date) {
  return SR_HISTEXPRESSION(kind, table, key, date, activeConnectionSystem());
}

std::string SR_HISTEXPRESSIONWHERE(int kind, const std::string& table, const std::string& key,
                                   std::optional<platform::Date> date, std::optional<int> systemId,
                                   const std::string& alias) {
  // The optional is tested for presence, not for its value, so an explicit system id of 0 is used
  // and does not fall back on the active connection.
  return SR_HISTEXPRESSIONWHERE(kind, table, key, date, systemId ? *systemId : activeConnectionSystem(), alias);
}

// --- traces and logs -------------------------------------------------------

bool SR_STARTLOG(const Value& connection) {
  bothSessions(connection, [](SR_CONNECTION& c) { c.opts.lTraceToDBF = true; });
  // The answer is true also when no connection was found and nothing was switched on.
  return true;
}

void SR_STOPLOG(const Value& connection) {
  bothSessions(connection, [](SR_CONNECTION& c) { c.opts.lTraceToDBF = false; });
}

bool SR_STARTTRACE(const Value& connection) {
  bothSessions(connection, [](SR_CONNECTION& c) { c.opts.lTraceToScreen = true; });
  return true;
}

void SR_STOPTRACE(const Value& connection) {
  bothSessions(connection, [](SR_CONNECTION& c) { c.opts.lTraceToScreen = false; });
}

Value SR_SETTIMETRACE(const Value& connection, const Value& minimum) {
  SR_CONNECTION* c = SR_CHECKCONNECTION(connection);
  if (!c) return {};
  Value previous = c->nTimeTraceMin;
  // The run logs a statement only when its elapsed time is strictly greater than this, in the
  // units of hundredthsSinceMidnight: with 100, a statement that took 100 is not logged and one
  // that took 101 is.
  if (minimum.isNumber()) c->nTimeTraceMin = static_cast<int>(minimum.asInt());
  return previous;
}

// --- settings that fall back on the connection ------------------------------

Value SR_SETTBLSPACEDATA(const Value& v) { return tablespace(Tablespace::Data, v, &SR_CONNECTION::cDsnTblData); }
Value SR_SETTBLSPACEINDX(const Value& v) { return tablespace(Tablespace::Index, v, &SR_CONNECTION::cDsnTblIndx); }
Value SR_SETTBLSPACELOB(const Value& v) { return tablespace(Tablespace::Lob, v, &SR_CONNECTION::cDsnTblLob); }

Value SR_GETSYNTHETICINDEXMINIMUN() {
  SR_CONNECTION* c = SR_GETCNN();
  return syntheticIndexMinimum(c ? c->nSystemID : sysid::Unknown);
}

Value SR_GETTOOLSOWNER() {
  // An owner that was set explicitly wins over the connection's `cOwner`, which is looked up only
  // when none was set.
  if (toolsOwnerSet()) return toolsOwner({});
  SR_CONNECTION* c = SR_GETCONNECTION();
  return toolsOwner(c ? c->cOwner : std::string());
}

Value SR_SETGLOBALOWNER(const Value& v) {
  // Any value other than NIL goes to the setter as it is; NIL only reads, with the active
  // connection's `cOwner` as the fallback.
  if (!v.isNil()) return setGlobalOwner(v);
  SR_CONNECTION* c = SR_GETCNN();
  return globalOwner(c ? c->cOwner : std::string());
}

Value SR_USESEQUENCES(const Value& connection) {
  SR_CONNECTION* c = SR_GETCONNECTION(connection);
  // Without a connection the answer is true, the same as the default of `lUseSequences`.
  return c ? c->opts.lUseSequences : true;
}

Value SR_SETUSESEQUENCES(const Value& v, const Value& connection) {
  SR_CONNECTION* c = SR_GETCONNECTION(connection);
  if (!c) return true;
  Value previous = c->opts.lUseSequences;
  // Anything but a logical leaves the switch unchanged, which makes the call a plain read.
  if (v.isLogical()) c->opts.lUseSequences = v.asLogical();
  return previous;
}

// --- application user, site, change-log mode, lock wait ----------------------

Value SR_SETAPPUSER(const Value& connection, const Value& user) {
  // Text is stored unchanged; other types are converted by SR_VAL2CHARQ first.
  return swapMember(connection, &SR_CONNECTION::cAppUser, user,
                    [](SR_CONNECTION& c, const Value& v) { c.cAppUser = v.isText() ? v.asText() : SR_VAL2CHARQ(v); });
}

Value SR_SETAPPSITE(const Value& connection, const Value& site) {
  return swapMember(connection, &SR_CONNECTION::cSite, site,
                    [](SR_CONNECTION& c, const Value& v) { c.cSite = v.isText() ? v.asText() : SR_VAL2CHARQ(v); });
}

Value SR_SETCONNECTIONLOGCHANGES(const Value& connection, const Value& mode) {
  // This is the default mode for statements whose options carry no `nLogMode` of their own. Any
  // value other than 0 also makes openPipeline return null. A value that is neither NIL nor a
  // number gets past swapMember but is ignored here.
  return swapMember(connection, &SR_CONNECTION::nLogMode, mode, [](SR_CONNECTION& c, const Value& v) {
    if (v.isNumber()) c.nLogMode = static_cast<int>(v.asInt());
  });
}

// Does not go through swapMember because `seconds` is stored whatever it is, NIL included: a call
// without a value replaces the setting instead of only reading it.
Value SR_SETALOCKWAIT(const Value& connection, const Value& seconds) {
  SR_CONNECTION* c = connectionArg(connection);
  if (!c) return {};
  Value previous = c->nLockWaitTime;
  c->nLockWaitTime = seconds;
  return previous;
}

}  // namespace vorel::sql
