/*
 * Implements the operations of the run-time value and the key encoding of its hash. Most methods
 * switch on the type, which is the index of the variant's active member, so the order of ValueType
 * and of the variant's alternatives must match. The checked accessors raise an argument error on a
 * wrong type, and the array and block helpers go through them. Arrays, hashes, blocks and objects
 * are held by shared pointer, so a change made through one holder is seen by the others.
 */
#include "platform/value/value.hpp"

#include <cmath>
#include <cstring>

#include "platform/error/error.hpp"

namespace vorel::platform {

Value Value::array(std::size_t n) { return Value(std::make_shared<ArrayData>(n)); }

Value Value::array(std::initializer_list<Value> items) { return Value(std::make_shared<ArrayData>(items)); }

Value Value::hash() { return Value(std::make_shared<Hash>()); }

// The callable is stored once as const, and copies of the value share it together with its
// captured state.
Value Value::block(BlockFn fn) { return Value(std::make_shared<const BlockFn>(std::move(fn))); }

// Hash::keyOf also puts this letter in front of its keys, so the types accepted as keys must keep
// distinct letters.
char Value::typeLetter() const {
  switch (type()) {
    case ValueType::Nil:
      return 'U';
    case ValueType::Logical:
      return 'L';
    case ValueType::Number:
      return 'N';
    case ValueType::Text:
      return 'C';
    case ValueType::Date:
      return 'D';
    case ValueType::Timestamp:
      return 'T';
    case ValueType::Array:
      return 'A';
    case ValueType::Hash:
      return 'H';
    case ValueType::Block:
      return 'B';
    case ValueType::Object:
      return 'O';
  }
  return 'U';
}

// Text counts as empty when it holds nothing but blanks, tabs, carriage returns and line feeds, so
// "" and " \r\n" are both empty. A block is never empty, and an object is empty only when its
// reference is null.
bool Value::isEmpty() const {
  switch (type()) {
    case ValueType::Nil:
      return true;
    case ValueType::Logical:
      return !std::get<bool>(v_);
    case ValueType::Number:
      return std::get<Number>(v_).value == 0;
    case ValueType::Text: {
      for (char c : std::get<std::string>(v_))
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return false;
      return true;
    }
    case ValueType::Date:
      return std::get<Date>(v_).empty();
    case ValueType::Timestamp:
      return std::get<Timestamp>(v_).empty();
    case ValueType::Array:
      return std::get<ArrayRef>(v_)->empty();
    case ValueType::Hash:
      return std::get<HashRef>(v_)->size() == 0;
    case ValueType::Block:
      return false;
    case ValueType::Object:
      return !std::get<ObjectRef>(v_);
  }
  return true;
}

namespace {
// Being noreturn, it lets each accessor go straight on to std::get after its check.
[[noreturn]] void wrongType(const char* want) {
  raiseArgError(want, "Argument error: value is not of the expected type");
}
}  // namespace

bool Value::asLogical() const {
  if (!isLogical()) wrongType("logical");
  return std::get<bool>(v_);
}
double Value::asNumber() const {
  if (!isNumber()) wrongType("number");
  return std::get<Number>(v_).value;
}
// Gives the width, decimals and exact digits that asNumber() leaves out. The reference lasts only
// until the value is replaced.
const Number& Value::asNumberFull() const {
  if (!isNumber()) wrongType("number");
  return std::get<Number>(v_);
}
// Works from the double, so an integer above 2^53 can lose its last digit: 9007199254740993 comes
// back as 9007199254740992. The exact digits are in asNumberFull(). The value must fit in a long
// long.
long long Value::asInt() const { return static_cast<long long>(std::trunc(asNumber())); }
const std::string& Value::asText() const {
  if (!isText()) wrongType("text");
  return std::get<std::string>(v_);
}
// Edits through this reference change the text in place. It must not be used once the value has
// been given another type.
std::string& Value::textRef() {
  if (!isText()) wrongType("text");
  return std::get<std::string>(v_);
}
Date Value::asDate() const {
  if (!isDate()) wrongType("date");
  return std::get<Date>(v_);
}
Timestamp Value::asTimestamp() const {
  if (!isTimestamp()) wrongType("timestamp");
  return std::get<Timestamp>(v_);
}
const ArrayRef& Value::asArray() const {
  if (!isArray()) wrongType("array");
  return std::get<ArrayRef>(v_);
}
const HashRef& Value::asHash() const {
  if (!isHash()) wrongType("hash");
  return std::get<HashRef>(v_);
}
const BlockRef& Value::asBlock() const {
  if (!isBlock()) wrongType("block");
  return std::get<BlockRef>(v_);
}
const ObjectRef& Value::asObject() const {
  if (!isObject()) wrongType("object");
  return std::get<ObjectRef>(v_);
}

// A type without a length, NIL and numbers included, gives 0 and raises no error.
std::size_t Value::len() const {
  switch (type()) {
    case ValueType::Text:
      return std::get<std::string>(v_).size();
    case ValueType::Array:
      return std::get<ArrayRef>(v_)->size();
    case ValueType::Hash:
      return std::get<HashRef>(v_)->size();
    default:
      return 0;
  }
}

// With three elements, 1 to 3 are valid while 0 and 4 raise the bound error. The test for 0 must
// precede the subtraction, which would wrap around. A later push() may move the elements and leave
// the returned reference dangling.
Value& Value::at(std::size_t oneBased) {
  auto& a = *asArray();
  if (oneBased < 1 || oneBased > a.size()) raiseBoundError("array access");
  return a[oneBased - 1];
}

const Value& Value::at(std::size_t oneBased) const {
  const auto& a = *asArray();
  if (oneBased < 1 || oneBased > a.size()) raiseBoundError("array access");
  return a[oneBased - 1];
}

// The element is taken by value, so pushing an element of the same array stays valid even when the
// storage grows.
void Value::push(Value v) { asArray()->push_back(std::move(v)); }

Value Value::call(std::span<const Value> args) const {
  const auto& b = asBlock();
  return (*b)(args);
}

// Different types are never equal, so 0 is not the same as .F. and no conversion takes place. Text
// must match to the last blank: "A" and "A " differ. Two arrays with equal contents are still
// different, because only the pointers are compared.
bool Value::sameAs(const Value& other) const {
  if (type() != other.type()) return false;
  switch (type()) {
    case ValueType::Nil:
      return true;
    case ValueType::Logical:
      return std::get<bool>(v_) == std::get<bool>(other.v_);
    case ValueType::Number:
      return std::get<Number>(v_) == std::get<Number>(other.v_);
    case ValueType::Text:
      return std::get<std::string>(v_) == std::get<std::string>(other.v_);
    case ValueType::Date:
      return std::get<Date>(v_) == std::get<Date>(other.v_);
    case ValueType::Timestamp:
      return std::get<Timestamp>(v_) == std::get<Timestamp>(other.v_);
    case ValueType::Array:
      return std::get<ArrayRef>(v_) == std::get<ArrayRef>(other.v_);
    case ValueType::Hash:
      return std::get<HashRef>(v_) == std::get<HashRef>(other.v_);
    case ValueType::Block:
      return std::get<BlockRef>(v_) == std::get<BlockRef>(other.v_);
    case ValueType::Object:
      return std::get<ObjectRef>(v_) == std::get<ObjectRef>(other.v_);
  }
  return false;
}

// --- Hash -----------------------------------------------------------------

std::string Hash::keyOf(const Value& key) {
  // The type letter keeps equal-looking keys apart: the text "1" becomes "C1", while the number 1
  // becomes "N" and the bytes of its double.
  std::string k(1, key.typeLetter());
  switch (key.type()) {
    case ValueType::Text:
      k += key.asText();
      break;
    case ValueType::Number: {
      double d = key.asNumber();
      char buf[sizeof d];
      // The raw bytes avoid any rounding through printed text. Width and decimals stay out of the
      // key, so 5 with width 3 and 5 with width 10 find the same entry.
      std::memcpy(buf, &d, sizeof d);
      k.append(buf, sizeof d);
      break;
    }
    case ValueType::Date:
      k += std::to_string(key.asDate().julian);
      break;
    case ValueType::Logical:
      k += key.asLogical() ? 'T' : 'F';
      break;
    default:
      // Lookups and erasing encode the key here too, so has() with a NIL or array key raises this
      // error and does not answer false.
      raiseArgError("hash key", "Argument error: invalid hash key type");
  }
  return k;
}

bool Hash::has(const Value& key) const { return map_.contains(keyOf(key)); }

const Value* Hash::find(const Value& key) const { return map_.find(keyOf(key)); }

Value* Hash::find(const Value& key) { return map_.find(keyOf(key)); }

// The map gets the encoded key for matching and the original for items(). Reading through this
// operator adds a missing key, so use find() or has() for a plain test.
Value& Hash::operator[](const Value& key) { return map_.slot(keyOf(key), key); }

bool Hash::erase(const Value& key) { return map_.erase(keyOf(key)); }

}  // namespace vorel::platform
