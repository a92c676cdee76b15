#pragma once
// The table commands in the xBase style, acting on the current work area
// (or on the area they select). These are what the application and the SQL
// layers call; each is a thin step onto the current area's operations.
//
// Queries on an area without a table answer empty (false, 0, ""); commands
// that need a table raise the engine's error (general code 35, sub-code
// 2001). A blocked open does not raise: dbUseArea answers false and NetErr()
// answers true.

#include <string>
#include <string_view>

#include "platform/table/table_types.hpp"
#include "platform/table/work_area.hpp"
#include "platform/value/value.hpp"

namespace vorel::platform {

// --- areas ---
bool dbUseArea(bool newArea, std::string_view driver, std::string_view fileName, std::string_view alias = {},
               bool shared = false, bool readOnly = false, std::string_view codePage = {}, int connection = 0);
// Creates a table; with keepOpen it stays open in the current (or, with
// newArea, the next free) area under alias.
void dbCreate(std::string_view fileName, const Value& structure, std::string_view driver = {}, bool keepOpen = false,
              std::string_view alias = {}, std::string_view codePage = {}, int connection = 0, bool newArea = false);
int dbSelectArea(int area);                 // 0: next free area; returns the previous area
bool dbSelectArea(std::string_view alias);  // false when the alias is not in use
int Select(std::string_view alias = {});    // area number of alias (0 if unused), or the current area
bool Used();
std::string Alias(int area = 0);
void dbCloseArea();
void dbCloseAll();
bool NetErr();
bool NetErr(bool newValue);  // sets the flag, returns the previous one

// --- positioning ---
bool dbGoTop();
bool dbGoBottom();
bool dbGoto(RecordNo recNo);
bool dbGotoId(const Value& id);
bool dbSkip(long long count = 1);
bool Bof();
bool Eof();
bool Found();
RecordNo RecNo();
RecordNo RecCount();
inline RecordNo LastRec() { return RecCount(); }
bool Deleted();

// --- records and fields ---
bool dbAppend(bool releaseLocks = true);
std::size_t FCount();
std::string FieldName(std::size_t field);
std::size_t FieldPos(std::string_view name);
Value FieldGet(std::size_t field);
// FIELDGET into an existing value, overwritten in place (a text value keeps
// its storage): for loops that read the same fields of many records.
void FieldGetInto(std::size_t field, Value& into);
Value FieldPut(std::size_t field, const Value& value);
// By name; an unknown name raises the engine's argument error.
Value FieldGetByName(std::string_view name);
Value FieldPutByName(std::string_view name, const Value& value);
Value dbStruct();
void dbCommit();
void dbCommitAll();
void dbDelete();
void dbRecall();
void dbZap();
void dbPack();
void dbEval(const Value& block, const ScopeInfo& scope = {});

// --- orders ---
void OrdCondSet(const OrderCondition& cond);
void OrdCreate(std::string_view bagName, std::string_view tagName, std::string_view keyText,
               const Value& keyBlock = Value(), bool unique = false);
bool OrdListAdd(std::string_view bagName, const Value& order = Value());
void OrdListClear();
// Answers the name of the order that was current; a non-NIL order selects a
// new one (tag name or number, 0 natural order).
std::string OrdSetFocus(const Value& order = Value(), std::string_view bagName = {});
bool OrdDestroy(const Value& order, std::string_view bagName = {});
// The generic order information request (the table_types.hpp dboi codes).
Value OrdInfo(int request, const Value& order = Value(), std::string_view bagName = {},
              const Value& newValue = Value());
std::string OrdKey(const Value& order = Value());
std::string OrdFor(const Value& order = Value());
std::string OrdName(const Value& order = Value());
int OrdNumber(const Value& order = Value());
int OrdCount();
std::string OrdBagName(const Value& order = Value());
Value OrdKeyVal();
RecordNo OrdKeyCount(const Value& order = Value());
bool OrdDescend(const Value& order = Value(), const Value& newValue = Value());
// Top (0) or bottom (1) scope: answers the previous value and sets the new
// one; a NIL value clears (pass clear = true to clear explicitly).
Value OrdScope(int type, const Value& value = Value(), bool clear = false);
// softSeek NIL: the SoftSeek setting.
bool dbSeek(const Value& key, const Value& softSeek = Value(), bool findLast = false);

// --- filters, locate, relations ---
void dbSetFilter(const Value& block, std::string_view text = {});
void dbClearFilter();
std::string dbFilter();
bool dbLocate(const ScopeInfo& scope);
bool dbContinue();
void dbSetRelation(std::string_view childAlias, const Value& keyBlock, std::string_view keyText = {},
                   bool scoped = false);
void dbClearRelation();

// --- locks ---
bool dbRLock(const Value& recId = Value());  // NIL: the current record, adding to the held ones
bool RLock();                                // the current record only
bool FLock();
void dbRUnlock(const Value& recId = Value());
void dbUnlock();
void dbUnlockAll();

// --- information ---
Value dbInfo(int request, const Value& newValue = Value());
Value rddInfo(int request, const Value& newValue = Value(), std::string_view driver = {}, int connection = 0);

}  // namespace vorel::platform
