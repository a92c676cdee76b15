/*
 * Keeps one process-wide set of replaceable blocks, a record counter and the join keyword table.
 * SR_STARTSQL installs the defaults, and the setters then swap single blocks. Readers go through
 * evalTableInfo and evalIndexInfo, which call the installed block, fall back to SR_TABLEATTR or
 * SR_INDEXATTR when there is no block or no array comes back, and pad the answer to the slots
 * asked for. The defaults get their names from mapFileName and their owner from the global owner
 * setting.
 */
#include "source/sql/mgmt/naming_blocks.hpp"

#include "platform/value/text.hpp"
#include "source/sql/literals.hpp"
#include "source/sql/mgmt/file_names.hpp"
#include "source/sql/parser/opcodes.hpp"
#include "source/sql/sql_settings.hpp"

namespace vorel::sql {

using platform::Value;

namespace {

constexpr int kJoinSystems = 17;

struct NamingState {
  Value tableInfoBlock;
  Value indexInfoBlock;
  Value nextRecordBlock;
  long long nextRecord = 0;
  // One row for each system number, starting at 1 for row 0; the five columns follow the kind
  // numbers of joinKeyword.
  std::vector<std::array<std::string, 5>> joins;
};

// Built at the first call, so use during static initialisation elsewhere does not depend on the
// order of the files.
NamingState& state() {
  static NamingState s;
  return s;
}

bool setBlock(Value& slot, const Value& block) {
  if (!block.isBlock()) return false;
  slot = block;
  return true;
}

std::string textOf(const Value& v) { return v.isText() ? v.asText() : std::string(); }

// Slots 2 to 14 as both default blocks fill them.
void fillDefaults(platform::ArrayData& info, const std::string& owner) {
  // The slot constants are 1-based and the array is 0-based, hence the - 1. The array must have at
  // least 11 slots, as Historic is the highest one written. Filters gets a new array on each call,
  // so no two answers share one.
  info[tableinfo::Filters - 1] = Value::array();
  info[tableinfo::KeyColumn - 1] = "";
  info[tableinfo::RelationType - 1] = 2;
  info[tableinfo::Owner - 1] = owner;
  info[tableinfo::CustomSql - 1] = "";
  info[tableinfo::CanInsert - 1] = true;
  info[tableinfo::CanUpdate - 1] = true;
  info[tableinfo::CanDelete - 1] = true;
  info[tableinfo::Historic - 1] = false;
}

// Only lengthens: a default table answer of 15 slots read with 16 gains an empty UseTransact,
// while a longer answer keeps its extra slots. The value must already be an array.
Value padded(Value info, std::size_t slots) {
  auto& data = *info.asArray();
  if (data.size() < slots) data.resize(slots);
  return info;
}

// The block's arguments are passed apart from the fallback's, so a block evaluated by file name
// alone receives one argument and not a second NIL.
Value evalBlock(const Value& block, std::initializer_list<Value> args, Value (*fallback)(const Value&, const Value&),
                const Value& name, const Value& systemId, std::size_t slots) {
  Value info;
  if (block.isBlock()) {
    std::vector<Value> a(args);
    info = block.call(a);
  }
  if (!info.isArray()) info = fallback(name, systemId);
  return padded(info, slots);
}

}  // namespace

std::string ownerPrefix(std::string_view owner) {
  std::string o(owner);
  if (!o.empty() && o.back() != '.') o += '.';
  return o;
}

bool SR_SETTABLEINFOBLOCK(const Value& block) { return setBlock(state().tableInfoBlock, block); }
Value SR_GETTABLEINFOBLOCK() { return state().tableInfoBlock; }
bool SR_SETINDEXINFOBLOCK(const Value& block) { return setBlock(state().indexInfoBlock, block); }
Value SR_GETINDEXINFOBLOCK() { return state().indexInfoBlock; }
bool SR_SETNEXTRECORDBLOCK(const Value& block) { return setBlock(state().nextRecordBlock, block); }
Value SR_GETNEXTRECORDBLOCK() { return state().nextRecordBlock; }

Value SR_TABLEATTR(const Value& fileName, const Value& systemId) {
  const std::string mapped = mapFileName(textOf(fileName));
  const Value owner = SR_SETGLOBALOWNER();
  const std::string ownerText = textOf(owner);
  Value info = Value::array(tableinfo::DefaultSlots);
  auto& data = *info.asArray();
  // For "M001.DBF" this slot holds "M001_DBF", while QualifiedName below is built from the
  // lower-case "m001_dbf".
  data[tableinfo::TableName - 1] = platform::upper(mapped);
  fillDefaults(data, ownerText);
  // Replaces the text fillDefaults wrote, so that an owner that is not text is handed on as it was
  // set.
  data[tableinfo::Owner - 1] = owner;
  // Without a system number the name is quoted in double quotes, case kept.
  const int system = systemId.isNumber() ? static_cast<int>(systemId.asInt()) : 0;
  data[tableinfo::QualifiedName - 1] = ownerPrefix(ownerText) + SR_DBQUALIFY(mapped, system);
  return info;
}

Value SR_INDEXATTR(const Value& fileName, const Value&) {
  const std::string mapped = mapFileName(textOf(fileName));
  const Value owner = SR_SETGLOBALOWNER();
  Value info = Value::array(tableinfo::IndexSlots);
  auto& data = *info.asArray();
  data[tableinfo::TableName - 1] = platform::upper(mapped);
  fillDefaults(data, textOf(owner));
  data[tableinfo::Owner - 1] = owner;
  data[tableinfo::AllInCache - 1] = false;
  return info;
}

// Blocks set earlier are replaced, so a program's own blocks have to be set after this call.
void SR_STARTSQL() {
  NamingState& s = state();
  s.tableInfoBlock = Value::block([](std::span<const Value> a) {
    return SR_TABLEATTR(a.size() > 0 ? a[0] : Value(), a.size() > 1 ? a[1] : Value());
  });
  s.indexInfoBlock = Value::block([](std::span<const Value> a) {
    return SR_INDEXATTR(a.size() > 0 ? a[0] : Value(), a.size() > 1 ? a[1] : Value());
  });
  // Counts before answering, so the first number is 1. The counter is reached through state() at
  // each call and starts again after resetNamingBlocks.
  s.nextRecordBlock = Value::block([](std::span<const Value>) { return Value(++state().nextRecord); });
  s.joins.assign(kJoinSystems, {" LEFT OUTER JOIN ", " RIGHT OUTER JOIN ", " LEFT JOIN ", " RIGHT JOIN ", " JOIN "});
}

int SR_PARSERVERSION() { return 1; }

Value SR_PCODEDESCR(const Value& opcode) {
  // The stored table pads the later half of the names to one width; callers
  // that line names up in a listing rely on it, so the padding is kept.
  constexpr std::size_t kPaddedWidth = 34;
  if (!opcode.isNumber()) return opcode;
  const double n = opcode.asNumber();
  for (const OpcodeName& entry : kOpcodeNames) {
    // Compared as floating-point numbers, so an opcode such as 1.5 matches no entry and is not cut
    // to 1.
    if (entry.number != n) continue;
    std::string name(entry.name);
    if (entry.number >= SQL_PCODE_FUNC_POWER && name.size() < kPaddedWidth) name.resize(kPaddedWidth, ' ');
    return name;
  }
  return opcode;
}

// System 3 with kind 2 reads row 2, column 1: " RIGHT OUTER JOIN ". The result refers into the
// table itself, so it must not be kept across resetNamingBlocks, which frees the rows.
const std::string& joinKeyword(int systemId, int kind) {
  static const std::string none;
  const auto& joins = state().joins;
  if (systemId < 1 || systemId > static_cast<int>(joins.size()) || kind < 1 || kind > 5) return none;
  return joins[static_cast<std::size_t>(systemId - 1)][static_cast<std::size_t>(kind - 1)];
}

Value evalTableInfo(const Value& fileName, std::size_t slots) {
  return evalBlock(state().tableInfoBlock, {fileName}, SR_TABLEATTR, fileName, Value(), slots);
}

Value evalTableInfo(const Value& name, int systemId, std::size_t slots) {
  return evalBlock(state().tableInfoBlock, {name, Value(systemId)}, SR_TABLEATTR, name, Value(systemId), slots);
}

Value evalIndexInfo(const Value& fileName, std::size_t slots) {
  return evalBlock(state().indexInfoBlock, {fileName}, SR_INDEXATTR, fileName, Value(), slots);
}

// The block's first slot is cut again to its base name, so a folder or extension from a
// replacement block does not reach the caller: "C:\IDX\M001.CDX" gives "M001".
std::string mappedBagName(const std::string& bag) {
  const Value info = evalIndexInfo(Value(bag));
  const std::string first = info.isArray() && info.len() >= 1 ? info.at(1).textOr("") : std::string();
  return SR_PARSEFILENAME(first);
}

void resetNamingBlocks() { state() = NamingState{}; }

}  // namespace vorel::sql
