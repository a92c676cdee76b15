#pragma once
// The run-time value: what fields, memvars, expression results and the
// slots of the layers' fixed arrays hold.
//
// Text is a byte string in the single-byte code page of the tables (never
// UTF-8 inside). Arrays, hashes, blocks and objects have reference semantics:
// copying a Value copies the reference, so two holders see the same array and
// its identity stays stable (the work area hands out arrays and changes them
// in place).

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "platform/value/ordered_map.hpp"

namespace vorel::platform {

class Value;
class Object;

// A date as a Julian day number; 0 is the empty date.
struct Date {
  std::int32_t julian = 0;
  bool empty() const { return julian == 0; }
  friend bool operator==(Date, Date) = default;
  friend auto operator<=>(Date, Date) = default;
};

// A timestamp: Julian day plus milliseconds since midnight; day 0 is empty.
struct Timestamp {
  std::int32_t julian = 0;
  std::int32_t millis = 0;
  bool empty() const { return julian == 0 && millis == 0; }
  friend bool operator==(Timestamp, Timestamp) = default;
  friend auto operator<=>(Timestamp, Timestamp) = default;
};

// A number keeps the width and decimals that STR() uses when it is given no
// width: a field value carries its field's width, a literal its digits, a
// computed value the defaults (width -1 / decimals -1 = "not set").
//
// A number read from a field or a server's text with more significant
// digits than a double keeps (16 to 20: a BIGINT, a wide N field) keeps
// them as well, so that it is written back to the last digit: the value is
// -(negative) (digitsHigh * 10^19 + digits) / 10^scale, and `value` is the
// double nearest to it. Every number computed from others has no digits
// (scale -1): the double is its value. Code that changes `value` must drop
// the digits (setValue), or they would contradict it.
struct Number {
  double value = 0;
  std::int16_t width = -1;
  std::int16_t decimals = -1;
  std::int8_t scale = -1;
  std::uint8_t digitsHigh = 0;
  bool negative = false;
  std::uint64_t digits = 0;

  bool hasDigits() const { return scale >= 0; }
  void setValue(double v) {
    value = v;
    scale = -1;
  }
  // Numbers with digits compare by them: two BIGINTs a double cannot tell
  // apart are still two values.
  friend bool operator==(const Number& a, const Number& b) {
    if (a.hasDigits() && b.hasDigits())
      return a.scale == b.scale && a.digits == b.digits && a.digitsHigh == b.digitsHigh && a.negative == b.negative;
    return a.value == b.value;
  }
};

// Integers up to 2^53 are exact doubles; a larger one keeps its digits.
inline constexpr unsigned long long kExactIntegerLimit = 1ULL << 53;
inline Number integerNumber(bool negative, unsigned long long magnitude) {
  Number r{negative && magnitude ? -static_cast<double>(magnitude) : static_cast<double>(magnitude), -1, 0};
  if (magnitude > kExactIntegerLimit) {
    constexpr unsigned long long kTen19 = 10000000000000000000ULL;
    r.scale = 0;
    r.negative = negative;
    r.digitsHigh = static_cast<std::uint8_t>(magnitude / kTen19);
    r.digits = magnitude % kTen19;
  }
  return r;
}
inline Number integerNumber(long long n) {
  return integerNumber(n < 0, n < 0 ? 0ULL - static_cast<unsigned long long>(n) : static_cast<unsigned long long>(n));
}

using ArrayData = std::vector<Value>;
using ArrayRef = std::shared_ptr<ArrayData>;

// Ordered hash: keys keep the order in which they were first set.
class Hash;
using HashRef = std::shared_ptr<Hash>;

// A callable value (code block). Arguments arrive as a span; the result is a Value.
using BlockFn = std::function<Value(std::span<const Value>)>;
using BlockRef = std::shared_ptr<const BlockFn>;

using ObjectRef = std::shared_ptr<Object>;

enum class ValueType : std::uint8_t { Nil, Logical, Number, Text, Date, Timestamp, Array, Hash, Block, Object };

class Value {
 public:
  Value() = default;
  Value(std::nullptr_t) {}
  Value(bool b) : v_(b) {}
  Value(int n) : v_(Number{static_cast<double>(n), -1, 0}) {}
  Value(long n) : v_(integerNumber(n)) {}
  Value(long long n) : v_(integerNumber(n)) {}
  Value(unsigned n) : v_(Number{static_cast<double>(n), -1, 0}) {}
  Value(unsigned long n) : v_(integerNumber(false, n)) {}
  Value(double d) : v_(Number{d, -1, -1}) {}
  Value(Number n) : v_(n) {}
  Value(const char* s) : v_(std::string(s)) {}
  Value(std::string s) : v_(std::move(s)) {}
  Value(std::string_view s) : v_(std::string(s)) {}
  Value(Date d) : v_(d) {}
  Value(Timestamp t) : v_(t) {}
  Value(ArrayRef a) : v_(std::move(a)) {}
  Value(HashRef h) : v_(std::move(h)) {}
  Value(BlockRef b) : v_(std::move(b)) {}
  Value(ObjectRef o) : v_(std::move(o)) {}

  // Builders.
  static Value array(std::size_t n = 0);  // n NIL elements
  static Value array(std::initializer_list<Value> items);
  static Value hash();
  static Value block(BlockFn fn);
  static Value number(double d, int width, int decimals) {
    return Value(Number{d, static_cast<std::int16_t>(width), static_cast<std::int16_t>(decimals)});
  }

  ValueType type() const { return static_cast<ValueType>(v_.index()); }
  bool isNil() const { return type() == ValueType::Nil; }
  bool isLogical() const { return type() == ValueType::Logical; }
  bool isNumber() const { return type() == ValueType::Number; }
  bool isText() const { return type() == ValueType::Text; }
  bool isDate() const { return type() == ValueType::Date; }
  bool isTimestamp() const { return type() == ValueType::Timestamp; }
  bool isArray() const { return type() == ValueType::Array; }
  bool isHash() const { return type() == ValueType::Hash; }
  bool isBlock() const { return type() == ValueType::Block; }
  bool isObject() const { return type() == ValueType::Object; }

  // The xBase type letter: "U" NIL, "L", "N", "C", "D", "T", "A", "H", "B", "O".
  // (A memo field's value is text, "C"; "M" is a field type, not a value type.)
  char typeLetter() const;

  // EMPTY(): NIL, .F., 0, blank-only text, empty date/timestamp, empty array/hash.
  bool isEmpty() const;

  // Accessors; each raises the platform's argument error when the type is wrong.
  bool asLogical() const;
  double asNumber() const;
  const Number& asNumberFull() const;
  long long asInt() const;  // truncates toward zero
  const std::string& asText() const;
  std::string& textRef();
  Date asDate() const;
  Timestamp asTimestamp() const;
  const ArrayRef& asArray() const;
  const HashRef& asHash() const;
  const BlockRef& asBlock() const;
  const ObjectRef& asObject() const;

  // Lenient accessors with a fallback for callers that accept "anything".
  bool logicalOr(bool fallback) const { return isLogical() ? std::get<bool>(v_) : fallback; }
  double numberOr(double fallback) const { return isNumber() ? std::get<Number>(v_).value : fallback; }
  std::string textOr(std::string_view fallback) const {
    return isText() ? std::get<std::string>(v_) : std::string(fallback);
  }

  // Array helpers (1-based, as the expression language counts). Out-of-range reads raise the
  // platform's bound error; at() on a non-array raises the argument error.
  std::size_t len() const;  // LEN(): text bytes, array/hash elements, else 0
  Value& at(std::size_t oneBased);
  const Value& at(std::size_t oneBased) const;
  void push(Value v);  // AADD

  // Evaluates a block with the arguments given.
  Value call(std::span<const Value> args = {}) const;
  template <typename... A>
  Value operator()(A&&... a) const {
    Value args[] = {Value(std::forward<A>(a))..., Value()};
    return call(std::span<const Value>(args, sizeof...(A)));
  }

  // Identity of reference types; equality of the same value for the rest
  // (strict: "==" semantics with exact text comparison).
  bool sameAs(const Value& other) const;
  friend bool operator==(const Value& a, const Value& b) { return a.sameAs(b); }

  const auto& variant() const { return v_; }

  // Replace the value in place. A value that already holds the same kind is
  // overwritten without freeing anything, and text keeps its storage: a row
  // of slots reused record after record allocates nothing once it has grown.
  void setLogical(bool b) { v_ = b; }
  void setNumber(Number n) { v_ = n; }
  void setDate(Date d) { v_ = d; }
  void setTimestamp(Timestamp t) { v_ = t; }
  void setText(std::string_view s) {
    if (auto* t = std::get_if<std::string>(&v_)) {
      // A fixed-width field gives the same length every time: overwrite.
      if (t->size() == s.size())
        std::memcpy(t->data(), s.data(), s.size());
      else
        t->assign(s.data(), s.size());
    } else
      v_.emplace<std::string>(s);
  }

 private:
  std::variant<std::monostate, bool, Number, std::string, Date, Timestamp, ArrayRef, HashRef, BlockRef, ObjectRef> v_;
};

class Hash {
 public:
  // Lookups ignore nothing: keys are compared as the exact value (text keys
  // byte for byte). Only text, number, date and logical keys are accepted.
  bool has(const Value& key) const;
  const Value* find(const Value& key) const;
  Value* find(const Value& key);
  Value& operator[](const Value& key);  // inserts NIL at the end when missing
  bool erase(const Value& key);
  std::size_t size() const { return map_.size(); }
  const std::vector<std::pair<Value, Value>>& items() const { return map_.items(); }
  std::vector<std::pair<Value, Value>>& items() { return map_.items(); }
  void clear() { map_.clear(); }

 private:
  static std::string keyOf(const Value& key);
  OrderedMap<Value, Value> map_;
};

// The common base class of the layers' objects (connections, work areas).
// Class name is what an error's subSystem and the serialisation report.
class Object {
 public:
  virtual ~Object() = default;
  virtual std::string className() const = 0;
};

// Makes an array Value from a list of values.
inline Value makeArray(std::initializer_list<Value> items) { return Value::array(items); }

}  // namespace vorel::platform
