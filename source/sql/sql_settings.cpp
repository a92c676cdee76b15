/*
 * Keeps the SQL layer's options in one Settings object for the whole process, which every function
 * here reaches through s(). Most setters hand back the value held before the call, so a caller can
 * change an option and later restore it; an argument of the wrong type, or NIL, usually only
 * reads. The owner and tablespace readers take the connection's own value as an argument and fall
 * back to it while the process-wide one is empty.
 */
#include "source/sql/sql_settings.hpp"

#include "source/sql/dialect.hpp"
#include "source/sql/literals.hpp"
#include "source/sql/logs.hpp"
#include "source/sql/text_form.hpp"

namespace vorel::sql {

namespace tf = textform;

namespace {

// The initialisers are the defaults, and resetSqlSettings relies on them: a new option needs its
// default here to be reset with the others.
struct Settings {
  std::string recnoName = "SR_RECNO";
  std::string deletedName = "SR_DELETED";
  Value fetchSize = 10;
  Value maxRowCache = 1000;
  bool fastOpen = true;
  bool checkMgmntInd = true;
  bool syntheticIndex = false;
  int syntheticMinimum = 3;
  std::string svIndex;
  std::string rddTemp = "DBFCDX";
  std::string tblSpaceData;
  std::string tblSpaceIndx;
  std::string tblSpaceLob;
  std::string collation;
  Value evalFilters = false;
  Value errorOnGotoInvalid = false;
  Value useNullsFirst = true;
  Value tblMgmnt = false;
  std::string toolsOwner;
  Value globalOwner = "";
  platform::Date activeDate = tf::today();
  bool createAsHistoric = false;
  // The plain switches.
  bool multiLang = false;
  bool shutdown = false;
  bool goTopOnScope = true;
  bool serializedString = false;
  bool hideRecno = true;
  bool hideHistoric = false;
  bool useDeleteds = true;
  bool serializeArrayAsJson = false;
  bool sql2008NewTypes = false;
  bool pgsOldBehavior = false;
  bool firebirdShortAsNum = false;
};

// Process-wide options of the layers.
Settings& s() {
  // Built on the first call, so activeDate starts as the day of that call.
  static Settings settings;
  return settings;
}

// The old value is copied before the slot is overwritten. No type is checked: any value but NIL is
// stored as it comes, so readers of these slots must allow for other types.
Value setAny(Value& slot, const Value& v) {
  Value previous = slot;
  if (!v.isNil()) slot = v;
  return previous;
}

// Only a logical changes the flag; a number such as 1 leaves it as it was.
Value setFlag(bool& slot, const Value& v) {
  Value previous = slot;
  if (v.isLogical()) slot = v.asLogical();
  return previous;
}

Value setText(std::string& slot, const Value& v) {
  Value previous = slot;
  if (v.isText()) slot = v.asText();
  return previous;
}

std::string upperTrimmed(const Value& v) { return tf::upper(tf::trim(v.isText() ? v.asText() : SR_VAL2CHARQ(v))); }

// Returns the live slot, so assigning through the reference changes the setting. Lob leaves the
// switch for the final return, which gives every path a result.
std::string& tablespaceSlot(Tablespace kind) {
  switch (kind) {
    case Tablespace::Data:
      return s().tblSpaceData;
    case Tablespace::Index:
      return s().tblSpaceIndx;
    case Tablespace::Lob:
      break;
  }
  return s().tblSpaceLob;
}

}  // namespace

Value SR_RECNONAME(const Value& v) {
  Value previous = s().recnoName;
  if (!v.isNil()) s().recnoName = upperTrimmed(v);
  return previous;
}

Value SR_DELETEDNAME(const Value& v) {
  Value previous = s().deletedName;
  if (!v.isNil()) s().deletedName = upperTrimmed(v);
  return previous;
}

// A reference to the setting itself: a later SR_RECNONAME or reset changes the text the caller
// sees.
const std::string& recnoName() { return s().recnoName; }
const std::string& deletedName() { return s().deletedName; }

Value SR_FETCHSIZE(const Value& v) { return setAny(s().fetchSize, v); }
Value SR_MAXROWCACHE(const Value& v) { return setAny(s().maxRowCache, v); }
Value SR_SETFASTOPEN(const Value& v) { return setFlag(s().fastOpen, v); }
Value SR_GETFASTOPEN() { return s().fastOpen; }

// The fast-open flag seen inverted: passing true stores fastOpen as false, and the value returned
// is the negation of the old flag.
Value SR_SETEXCLUSIVEMANAGEMENT(const Value& v) {
  Value previous = !s().fastOpen;
  if (v.isLogical()) s().fastOpen = !v.asLogical();
  return previous;
}

Value SR_CHECKMGMNTIND(const Value& v) { return setFlag(s().checkMgmntInd, v); }
Value SR_SETSYNTHETICINDEX(const Value& v) { return setFlag(s().syntheticIndex, v); }
Value SR_GETSYNTHETICINDEX() { return s().syntheticIndex; }

Value SR_SETSYNTHETICINDEXMINIMUN(const Value& v) {
  Value previous = s().syntheticMinimum;
  // Capped at 10 before narrowing to int: 25 is stored as 10, 4 stays 4.
  if (v.isNumber()) s().syntheticMinimum = static_cast<int>(std::min<long long>(v.asInt(), 10));
  return previous;
}

Value syntheticIndexMinimum(int systemId) {
  if (dialectOf(systemId).usesSyntheticMinimum()) return s().syntheticMinimum;
  return 10;
}

Value SR_SETSVINDEX(const Value& v) {
  Value previous = s().svIndex;
  if (v.isText()) {
    const std::string& code = v.asText();
    // The code must be exactly three characters without blank or dot: "AB" and "A.1" both fail,
    // and so does an empty text.
    if (code.size() != 3 || code.find(' ') != std::string::npos || code.find('.') != std::string::npos)
      SR_RUNTIMEERR("SR_SetSVIndex()", "Invalid parameter: " + code);
    s().svIndex = code;
  }
  return previous;
}

// Reading consumes the code: it is copied, then cleared, so a second call returns an empty text
// until SR_SETSVINDEX stores another.
Value SR_GETSVINDEX() {
  Value code = s().svIndex;
  s().svIndex.clear();
  return code;
}

Value SR_SETRDDTEMP(const Value& v) { return setText(s().rddTemp, v); }
// A text replaces the slot and returns its old content, without the connection's default. Any
// other value only reads; an empty text clears the slot, so the default shows again.
Value setTablespace(Tablespace kind, const Value& v, const std::string& connectionDefault) {
  std::string& slot = tablespaceSlot(kind);
  if (v.isText()) {
    Value previous = slot;
    slot = v.asText();
    return previous;
  }
  if (slot.empty() && !connectionDefault.empty()) return connectionDefault;
  return slot;
}

bool tablespaceSet(Tablespace kind) { return !tablespaceSlot(kind).empty(); }
Value SR_SETCOLLATION(const Value& v) { return setText(s().collation, v); }
Value SR_EVALFILTERS(const Value& v) { return setAny(s().evalFilters, v); }
Value SR_ERRORONGOTOTOINVALIDRECORD(const Value& v) { return setAny(s().errorOnGotoInvalid, v); }
Value SR_USENULLSFIRST(const Value& v) { return setAny(s().useNullsFirst, v); }
Value SR_TBLMGMNT() { return s().tblMgmnt; }

// Unlike setAny, this stores NIL too, so a call without a value is not a plain read.
Value SR_SETTBLMGMNT(const Value& v) {
  Value previous = s().tblMgmnt;
  s().tblMgmnt = v;
  return previous;
}

Value SR_SETTOOLSOWNER(const Value& v) {
  if (v.isNil()) return SR_GETTOOLSOWNER();
  Value previous = s().toolsOwner;
  std::string owner = v.isText() ? v.asText() : SR_VAL2CHARQ(v);
  // A stored owner ends in a dot: "dbo" becomes "dbo.", "dbo." stays. An empty owner gets none, or
  // toolsOwnerSet would report it as set.
  if (!owner.empty() && owner.back() != '.') owner += '.';
  s().toolsOwner = owner;
  return previous;
}

bool toolsOwnerSet() { return !s().toolsOwner.empty(); }

Value toolsOwner(const std::string& connectionOwner) {
  if (s().toolsOwner.empty() && !connectionOwner.empty()) return connectionOwner;
  return s().toolsOwner;
}

Value setGlobalOwner(const Value& v) { return setAny(s().globalOwner, v); }

Value globalOwner(const std::string& connectionOwner) {
  if (s().globalOwner.isEmpty() && !connectionOwner.empty()) return connectionOwner;
  return s().globalOwner;
}

Value SR_GETGLOBALOWNER() { return s().globalOwner; }

Value SR_GETACTIVEDT() { return s().activeDate; }

// Returns the date now in force, not the previous one, and anything but a date sets today.
// SR_SETACTIVEDATE differs on both points.
Value SR_SETACTIVEDT(const Value& date) {
  s().activeDate = date.isDate() ? date.asDate() : tf::today();
  return s().activeDate;
}

Value SR_SETACTIVEDATE(const Value& date) {
  Value previous = s().activeDate;
  if (date.isDate()) s().activeDate = date.asDate();
  return previous;
}

void SR_INIDTATIV() { s().activeDate = tf::today(); }

// Returns the flag after the call, not before it.
Value SR_SETCREATEASHISTORIC(const Value& v) {
  if (v.isLogical()) s().createAsHistoric = v.asLogical();
  return s().createAsHistoric;
}

bool SR_HASHISTORIC() { return true; }

Value SR_SETMULTILANG(const Value& v) { return setFlag(s().multiLang, v); }
Value SR_SETSHUTDOWN(const Value& v) { return setFlag(s().shutdown, v); }
Value SR_SETGOTOPONSCOPE(const Value& v) { return setFlag(s().goTopOnScope, v); }
Value SR_SETSERIALIZEDSTRING(const Value& v) { return setFlag(s().serializedString, v); }
Value SR_SETHIDERECNO(const Value& v) { return setFlag(s().hideRecno, v); }
Value SR_SETHIDEHISTORIC(const Value& v) { return setFlag(s().hideHistoric, v); }
Value SR_USEDELETEDS(const Value& v) { return setFlag(s().useDeleteds, v); }
Value SR_SETSERIALIZEARRAYASJSON(const Value& v) { return setFlag(s().serializeArrayAsJson, v); }
Value SR_SETSQL2008NEWTYPES(const Value& v) { return setFlag(s().sql2008NewTypes, v); }
Value SETPGSOLDBEHAVIOR(const Value& v) { return setFlag(s().pgsOldBehavior, v); }
Value SETFIREBIRDUSESHORTASNUM(const Value& v) { return setFlag(s().firebirdShortAsNum, v); }

bool SR_GETMULTILANG() { return s().multiLang; }
bool SR_GETGOTOPONSCOPE() { return s().goTopOnScope; }
bool SR_GETSERIALIZEDSTRING() { return s().serializedString; }
bool SR_GETHIDERECNO() { return s().hideRecno; }
bool SR_GETHIDEHISTORIC() { return s().hideHistoric; }
bool SR_GETSERIALIZEARRAYASJSON() { return s().serializeArrayAsJson; }
bool SR_GETSQL2008NEWTYPES() { return s().sql2008NewTypes; }
bool GETPGSOLDBEHAVIOR() { return s().pgsOldBehavior; }

// A fresh object also takes today's date again as activeDate.
void resetSqlSettings() { s() = Settings{}; }

}  // namespace vorel::sql
