#pragma once
// Plain records that travel between the table engine and its drivers: open
// and create requests, field descriptions, order, filter, locate, scope,
// relation and lock requests, and the numbered info codes.

#include <cstdint>
#include <string>

#include "platform/value/value.hpp"

namespace vorel::platform {

class WorkArea;

using RecordNo = std::int64_t;

// One field as the engine sees it. `offset` is driver-private (the DBF
// driver keeps the field's position inside the record there).
struct FieldInfo {
  std::string name;  // upper case, at most what the driver allows
  char type = 'C';   // C N D L M T (V: any type, SQL side only)
  std::uint32_t length = 0;
  std::uint16_t decimals = 0;
  std::uint32_t offset = 0;
};

// Open and create requests (dbUseArea / dbCreate).
struct OpenInfo {
  int area = 0;          // the area number the engine gave the table
  std::string fileName;  // as the caller wrote it
  std::string alias;     // empty: derived from the file name
  bool shared = false;
  bool readOnly = false;
  std::string codePage;  // empty: the default code page
  int connection = 0;    // SQL drivers only
};

// dbFieldInfo / FieldInfo request codes.
namespace dbs {
inline constexpr int Name = 1;
inline constexpr int Type = 2;
inline constexpr int Len = 3;
inline constexpr int Dec = 4;
}  // namespace dbs

// Area information requests (info operation).
namespace dbi {
inline constexpr int IsDbf = 1;
inline constexpr int CanPutRec = 2;
inline constexpr int GetHeaderSize = 3;
inline constexpr int LastUpdate = 4;
inline constexpr int GetRecSize = 7;
inline constexpr int GetLockArray = 8;
inline constexpr int TableExt = 9;
inline constexpr int FullPath = 10;
inline constexpr int IsFLock = 20;
inline constexpr int ChildCount = 22;
inline constexpr int FileHandle = 23;
inline constexpr int Bof = 26;
inline constexpr int Eof = 27;
inline constexpr int DbFilter = 28;
inline constexpr int Found = 29;
inline constexpr int FCount = 30;
inline constexpr int LockCount = 31;
inline constexpr int Alias = 33;
inline constexpr int Shared = 36;
inline constexpr int MemoExt = 37;
inline constexpr int MemoHandle = 38;
inline constexpr int MemoBlockSize = 39;
inline constexpr int DbVersion = 101;
inline constexpr int RddVersion = 102;
inline constexpr int IsReadOnly = 129;
}  // namespace dbi

// Driver information requests (rddInfo).
namespace rddi {
inline constexpr int IsDbf = 1;
inline constexpr int CanPutRec = 2;
inline constexpr int Delimiter = 3;
inline constexpr int TableExt = 5;
inline constexpr int MemoExt = 6;
inline constexpr int OrderBagExt = 7;
inline constexpr int OrderExt = 8;
inline constexpr int OrderStructExt = 9;
inline constexpr int Local = 10;
inline constexpr int Remote = 11;
inline constexpr int Connection = 12;
inline constexpr int Table = 13;
inline constexpr int Lockscheme = 19;
}  // namespace rddi

// Order information codes (orderInfo).
namespace dboi {
inline constexpr int Condition = 1;
inline constexpr int Expression = 2;
inline constexpr int Position = 3;
inline constexpr int RecNo = 4;
inline constexpr int Name = 5;
inline constexpr int Number = 6;
inline constexpr int BagName = 7;
inline constexpr int BagExt = 8;
inline constexpr int OrderCount = 9;
inline constexpr int FileHandle = 10;
inline constexpr int IsCond = 11;
inline constexpr int IsDesc = 12;
inline constexpr int Unique = 13;
inline constexpr int FullPath = 20;
inline constexpr int KeyType = 24;
inline constexpr int KeySize = 25;
inline constexpr int KeyCount = 26;
inline constexpr int KeyDec = 32;
inline constexpr int KeyAdd = 36;
inline constexpr int KeyDelete = 37;
inline constexpr int KeyVal = 38;
inline constexpr int ScopeTop = 39;
inline constexpr int ScopeBottom = 40;
inline constexpr int ScopeTopClear = 41;
inline constexpr int ScopeBottomClear = 42;
inline constexpr int Custom = 45;
inline constexpr int RawPosition = 51;
inline constexpr int KeyNoRaw = 52;
inline constexpr int ScopeSet = 109;
}  // namespace dboi

// Names an order in a request: `order` is a tag name or a 1-based number
// (NIL: the current order), `bagName` the index file or bag. `result`
// receives the answer; `newValue`, when not NIL, is what to set.
struct OrderInfo {
  Value bagName;
  Value order;
  Value result;
  Value newValue;
  bool allTags = false;
};

// The pending condition for the next orderCreate (ordCondSet).
struct OrderCondition {
  std::string forText;
  Value forBlock;
  Value whileBlock;
  Value evalBlock;
  long step = 0;
  RecordNo startRecord = 0;  // 0: from the top
  long nextCount = 0;        // 0: no limit
  RecordNo record = 0;       // only this record
  bool rest = false;         // from the current record on
  bool descending = false;
  bool scoped = false;
  bool all = false;
  bool additive = false;
  bool useCurrent = false;
  bool custom = false;
  bool noOptimize = false;
};

struct OrderCreateInfo {
  std::string bagName;
  std::string tagName;
  std::string keyText;
  Value keyBlock;  // NIL: compiled from keyText
  bool unique = false;
  // A key constraint made together with the order (empty name: none).
  std::string constraintName;
  std::string targetTable;
  Value targetColumns;  // array of column names
  bool enable = true;
};

// A client-side filter: the block decides, the text is what dbFilter() shows.
struct FilterInfo {
  Value block;
  std::string text;
  bool optimized = false;
};

// The scope of a locate, eval, copy or sort.
struct ScopeInfo {
  Value forBlock;
  std::string forText;
  Value whileBlock;
  std::string whileText;
  long next = 0;        // 0: no limit
  RecordNo record = 0;  // 0: none
  bool rest = false;
  bool ignoreFilter = false;
  bool includeDeleted = false;
  bool last = false;
  bool ignoreDuplicates = false;
  bool backward = false;
  bool optimized = false;
};

struct EvalInfo {
  Value block;
  ScopeInfo scope;
};

// A scope value of the current order: type 0 top, 1 bottom (2 both, SQL).
struct ScopeValue {
  int type = 0;
  Value value;  // NIL clears
};

// A relation from a parent area to a child area: the child follows the
// parent's key (a seek on the child's order, or a goto without one).
struct RelationInfo {
  WorkArea* parent = nullptr;
  WorkArea* child = nullptr;
  Value keyBlock;
  std::string keyText;
  bool scoped = false;
  bool optimized = false;
};

// Record and file locks (lock operation).
enum class LockMethod {
  Exclusive,  // this record only: releases the area's other record locks
  Multiple,   // this record in addition to the ones held
  File,       // the whole table
};

struct LockInfo {
  Value recId;  // NIL: the current record
  LockMethod method = LockMethod::Exclusive;
  bool result = false;
};

// Raw lock actions (rawLock).
enum class RawLock {
  FileLock,
  FileUnlock,
  RecordLock,
  RecordUnlock,
  HeaderLock,
  HeaderUnlock,
  AppendLock,
  AppendUnlock
};

}  // namespace vorel::platform
