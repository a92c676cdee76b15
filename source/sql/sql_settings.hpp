#pragma once
// The layers' process-wide options. Each setter returns the value before the
// call and changes the setting only when given a value of the kind it takes
// (an absent argument is NIL). SR_SETCREATEASHISTORIC and SR_SETACTIVEDT
// return the new value instead.

#include <string>

#include "platform/value/value.hpp"

namespace vorel::sql {

using platform::Value;

Value SR_RECNONAME(const Value& v = {});
Value SR_DELETEDNAME(const Value& v = {});
Value SR_FETCHSIZE(const Value& v = {});
Value SR_MAXROWCACHE(const Value& v = {});
Value SR_SETFASTOPEN(const Value& v = {});
Value SR_GETFASTOPEN();
Value SR_SETEXCLUSIVEMANAGEMENT(const Value& v = {});
Value SR_CHECKMGMNTIND(const Value& v = {});
Value SR_SETSYNTHETICINDEX(const Value& v = {});
Value SR_GETSYNTHETICINDEX();
Value SR_SETSYNTHETICINDEXMINIMUN(const Value& v = {});
Value SR_GETSYNTHETICINDEXMINIMUN();
Value SR_SETSVINDEX(const Value& v = {});
Value SR_GETSVINDEX();
Value SR_SETRDDTEMP(const Value& v = {});
Value SR_SETTBLSPACEDATA(const Value& v = {});
Value SR_SETTBLSPACEINDX(const Value& v = {});
Value SR_SETTBLSPACELOB(const Value& v = {});
Value SR_SETCOLLATION(const Value& v = {});
Value SR_EVALFILTERS(const Value& v = {});
Value SR_ERRORONGOTOTOINVALIDRECORD(const Value& v = {});
Value SR_USENULLSFIRST(const Value& v = {});
Value SR_TBLMGMNT();
Value SR_SETTBLMGMNT(const Value& v = {});
Value SR_SETTOOLSOWNER(const Value& v = {});
Value SR_GETTOOLSOWNER();
Value SR_SETGLOBALOWNER(const Value& v = {});
Value SR_GETGLOBALOWNER();
Value SR_USESEQUENCES(const Value& connection = {});
Value SR_SETUSESEQUENCES(const Value& v = {}, const Value& connection = {});
Value SR_GETACTIVEDT();
Value SR_SETACTIVEDT(const Value& date = {});
Value SR_SETACTIVEDATE(const Value& date = {});
void SR_INIDTATIV();
Value SR_SETCREATEASHISTORIC(const Value& v = {});
bool SR_HASHISTORIC();

// Switches held as plain flags; each setter takes a logical only.
Value SR_SETMULTILANG(const Value& v = {});
Value SR_SETSHUTDOWN(const Value& v = {});
Value SR_SETGOTOPONSCOPE(const Value& v = {});
Value SR_SETSERIALIZEDSTRING(const Value& v = {});
Value SR_SETHIDERECNO(const Value& v = {});
Value SR_SETHIDEHISTORIC(const Value& v = {});
Value SR_USEDELETEDS(const Value& v = {});
Value SR_SETSERIALIZEARRAYASJSON(const Value& v = {});
Value SR_SETSQL2008NEWTYPES(const Value& v = {});
Value SETPGSOLDBEHAVIOR(const Value& v = {});
Value SETFIREBIRDUSESHORTASNUM(const Value& v = {});

bool SR_GETMULTILANG();
bool SR_GETGOTOPONSCOPE();
bool SR_GETSERIALIZEDSTRING();
bool SR_GETHIDERECNO();
bool SR_GETHIDEHISTORIC();
bool SR_GETSERIALIZEARRAYASJSON();
bool SR_GETSQL2008NEWTYPES();
bool GETPGSOLDBEHAVIOR();

// The forms of the settings above whose answer falls back on a connection's
// own value: the SR_* entry points hand in the active connection's (its
// tablespace key, its owner, its system).
enum class Tablespace { Data, Index, Lob };
Value setTablespace(Tablespace kind, const Value& v, const std::string& connectionDefault);
bool tablespaceSet(Tablespace kind);
Value syntheticIndexMinimum(int systemId);
bool toolsOwnerSet();
Value toolsOwner(const std::string& connectionOwner);
Value setGlobalOwner(const Value& v);
Value globalOwner(const std::string& connectionOwner);

// Typed readers for the hot paths.
const std::string& recnoName();
const std::string& deletedName();

// Back to the start-up defaults (tests).
void resetSqlSettings();

}  // namespace vorel::sql
