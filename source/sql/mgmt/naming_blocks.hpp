#pragma once
// The replaceable blocks that turn file names into SQL table and index names
// with the attributes a table is opened with, their defaults, and the join
// keywords of the code generator.
//
// TableInfo is handed to callers (and to replacement blocks) as a Value
// array; the slot numbers below are 1-based as Value::at() takes them.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "platform/value/value.hpp"

namespace vorel::sql {

namespace tableinfo {
inline constexpr std::size_t TableName = 1;
inline constexpr std::size_t Filters = 2;
inline constexpr std::size_t KeyColumn = 3;
inline constexpr std::size_t RelationType = 4;
inline constexpr std::size_t Owner = 5;
inline constexpr std::size_t AllInCache = 6;
inline constexpr std::size_t CustomSql = 7;
inline constexpr std::size_t CanInsert = 8;
inline constexpr std::size_t CanUpdate = 9;
inline constexpr std::size_t CanDelete = 10;
inline constexpr std::size_t Historic = 11;
inline constexpr std::size_t RecnoName = 12;
inline constexpr std::size_t DeletedName = 13;
inline constexpr std::size_t Connection = 14;
inline constexpr std::size_t QualifiedName = 15;
inline constexpr std::size_t UseTransact = 16;
inline constexpr std::size_t DefaultSlots = 15;
inline constexpr std::size_t ReadSlots = 16;
inline constexpr std::size_t IndexSlots = 13;
}  // namespace tableinfo

// Each setter takes a block only: anything else answers false and keeps the
// block in place.
bool SR_SETTABLEINFOBLOCK(const platform::Value& block);
platform::Value SR_GETTABLEINFOBLOCK();
bool SR_SETINDEXINFOBLOCK(const platform::Value& block);
platform::Value SR_GETINDEXINFOBLOCK();
bool SR_SETNEXTRECORDBLOCK(const platform::Value& block);
platform::Value SR_GETNEXTRECORDBLOCK();

// The default blocks' work. A new array on every call.
platform::Value SR_TABLEATTR(const platform::Value& fileName, const platform::Value& systemId = {});
platform::Value SR_INDEXATTR(const platform::Value& fileName, const platform::Value& systemId = {});

// Installs the three default blocks and rebuilds the join keyword table; the
// next-record counter keeps counting.
void SR_STARTSQL();

// The version of the statement opcode format.
int SR_PARSERVERSION();
// The name of an opcode of that format, as the name table keeps it: from
// SQL_PCODE_FUNC_POWER on padded with blanks to 34 characters. Anything that
// names no opcode (not a number, or no such number) comes back unchanged.
platform::Value SR_PCODEDESCR(const platform::Value& opcode);

// Join keyword of a system (1..17) and kind (1 LEFT OUTER, 2 RIGHT OUTER,
// 3 LEFT, 4 RIGHT, 5 plain JOIN); empty outside the table or before SR_STARTSQL.
const std::string& joinKeyword(int systemId, int kind);

// Evaluations of the installed blocks for the layer's readers. Before
// SR_STARTSQL the default work is done, so a reader never calls an empty
// block. The result has at least `slots` slots (extra ones NIL); a block
// that answers no array is taken as the default answer.
platform::Value evalTableInfo(const platform::Value& fileName, std::size_t slots = tableinfo::ReadSlots);
platform::Value evalTableInfo(const platform::Value& name, int systemId, std::size_t slots);
platform::Value evalIndexInfo(const platform::Value& fileName, std::size_t slots = tableinfo::ReadSlots);
// The bag name as the index-info block maps it (empty when it maps to none).
std::string mappedBagName(const std::string& bag);

// The owner prefix of an owner text: "" stays "", else a final "." is ensured.
std::string ownerPrefix(std::string_view owner);

// Back to the start-up state: no blocks, counter 0 (tests).
void resetNamingBlocks();

}  // namespace vorel::sql
