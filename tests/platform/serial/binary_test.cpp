/*
 * Sends values through serialize and deserialize and compares what comes back, first scalars, then
 * containers, blocks and objects. sameContents is the measure for contents, and sameAs is used
 * where two places must hold the very same array. Damaged bytes must raise one kind of error,
 * whatever the damage. The last test covers the text form, which puts the bytes as hex digits
 * behind a marker and a length.
 */
#include "platform/serial/binary.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/error/error.hpp"
#include "platform/serial/serial_text.hpp"
#include "platform/value/compare.hpp"

using namespace vorel::platform;

namespace {

// Deep structural equality (identity does not survive a round trip, contents do).
bool sameContents(const Value& a, const Value& b, int depth = 0) {
  // Ends the recursion on values that contain themselves; anything deeper than 50 levels counts as
  // equal.
  if (depth > 50) return true;
  if (a.type() != b.type()) return false;
  switch (a.type()) {
    case ValueType::Number: {
      const auto &x = a.asNumberFull(), &y = b.asNumberFull();
      // NaN is not equal to itself, so two of them are accepted as the same here.
      bool bothNan = std::isnan(x.value) && std::isnan(y.value);
      // The sign bit is compared because -0.0 == 0.0 holds, and a lost sign would go unnoticed.
      // Width and decimals must survive too.
      return (bothNan || (x.value == y.value && std::signbit(x.value) == std::signbit(y.value))) &&
             x.width == y.width && x.decimals == y.decimals;
    }
    case ValueType::Array: {
      if (a.len() != b.len()) return false;
      // at() counts from 1, unlike the item list of the hash below.
      for (std::size_t i = 1; i <= a.len(); ++i)
        if (!sameContents(a.at(i), b.at(i), depth + 1)) return false;
      return true;
    }
    case ValueType::Hash: {
      const auto &x = a.asHash()->items(), &y = b.asHash()->items();
      if (x.size() != y.size()) return false;
      // Pairs are compared by position, so a hash that comes back in another order is not the
      // same.
      for (std::size_t i = 0; i < x.size(); ++i)
        if (!exactEquals(x[i].first, y[i].first) || !sameContents(x[i].second, y[i].second, depth + 1)) return false;
      return true;
    }
    default:
      return exactEquals(a, b);
  }
}

class Thing : public Object {
 public:
  std::string className() const override { return "SR_THING"; }
};

}  // namespace

TEST(Serial, EveryScalarTypeRoundTrips) {
  std::string allBytes;
  // All 256 byte values, NUL included, so the text cannot depend on an end mark or an encoding.
  for (int i = 0; i < 256; ++i) allBytes += static_cast<char>(i);
  // Holds edge cases next to plain values: -9007199254740992 is minus 2 to the 53rd, where a
  // double stops holding every whole number, and 86399999 is the last millisecond of a day, 24 *
  // 60 * 60 * 1000 - 1.
  Value values[] = {
      Value(),
      Value(true),
      Value(false),
      Value(0),
      Value(-1),
      Value(Number{123456789012345.0, 15, 0}),
      Value(Number{-9007199254740992.0, -1, 0}),
      Value(Number{3.25, 10, 2}),
      Value(Number{-0.0, 5, 1}),
      Value(Number{1e300, -1, -1}),
      Value(Number{std::numeric_limits<double>::infinity(), -1, -1}),
      Value(Number{std::nan(""), -1, -1}),
      Value(""),
      Value("abc  "),
      Value(allBytes),
      Value(Date{}),
      Value(Date{2451545}),
      Value(Timestamp{}),
      Value(Timestamp{2451545, 86399999}),
  };
  for (const auto& v : values) {
    Value back = deserialize(serialize(v));
    EXPECT_TRUE(sameContents(v, back)) << v.typeLetter();
  }
}

TEST(Serial, ContainersRoundTripWithTheirSharing) {
  // Placed in three spots, twice in the top array and once in the hash. All three must be one
  // array again after the round trip.
  Value shared = Value::array({1, "x"});
  Value h = Value::hash();
  (*h.asHash())[Value("k")] = Value(Date{2451545});
  (*h.asHash())[Value(7)] = shared;
  (*h.asHash())[Value(Date{3})] = Value(true);
  (*h.asHash())[Value(false)] = Value();
  Value top = Value::array({shared, h, Value::array(), shared});
  Value back = deserialize(serialize(top));
  ASSERT_TRUE(sameContents(top, back));
  EXPECT_TRUE(back.at(1).sameAs(back.at(4)));  // the same array, not two copies
  EXPECT_TRUE(back.at(1).sameAs(*back.at(2).asHash()->find(Value(7))));
  EXPECT_EQ(back.at(2).asHash()->items()[0].first.asText(), "k");  // hash order kept

  Value cyclic = Value::array({1});
  // The array now holds itself, so writing it out in full would never end; it has to be written as
  // a reference to an array already begun.
  cyclic.push(cyclic);
  Value c2 = deserialize(serialize(cyclic));
  EXPECT_TRUE(c2.at(2).sameAs(c2));
  cyclic.asArray()->clear();  // break the cycles so the test does not leak
  c2.asArray()->clear();
}

TEST(Serial, BlocksAndObjects) {
  // A block has no stored form and comes back as NIL, with or without a factory.
  Value block = Value::block([](std::span<const Value>) { return Value(1); });
  EXPECT_TRUE(deserialize(serialize(block)).isNil());
  Value obj(ObjectRef(std::make_shared<Thing>()));
  EXPECT_TRUE(deserialize(serialize(obj)).isNil());
  DeserializeOptions opt;
  std::string seenName;
  // Called with the stored class name to make the object. Without a factory an object comes back
  // as NIL, as the lines above check.
  opt.objectFactory = [&](const std::string& name) {
    seenName = name;
    return Value(ObjectRef(std::make_shared<Thing>()));
  };
  Value back = deserialize(serialize(Value::array({obj, block})), opt);
  EXPECT_EQ(seenName, "SR_THING");
  EXPECT_TRUE(back.at(1).isObject());
  EXPECT_TRUE(back.at(2).isNil());
}

TEST(Serial, CorruptInputRaisesTheError) {
  std::string good = serialize(Value::array({Value("hello"), Value(3.5), Value(Timestamp{1, 2}), Value::hash()}));
  // Every truncation of a valid form is refused.
  for (std::size_t n = 0; n < good.size(); ++n) EXPECT_THROW(deserialize(good.substr(0, n)), Error) << n;
  // Inputs holding a NUL or built from raw bytes state their length, as a C string would end at
  // the NUL. Some literals are split because a hex escape takes in all hex digits that follow:
  // "\x01" directly before an A would be read as \x01A.
  struct Case {
    std::string bytes;
    const char* why;
  } cases[] = {
      {"?", "unknown tag"},
      {"UU", "trailing byte"},
      {std::string("C\xff\xff\xff\xff\x0f", 6), "text longer than the input"},
      {std::string("A\xff\xff\xff\xff\xff\xff\xff\xff\x7f", 10), "forged element count"},
      {std::string("C\x80\x80\x80\x80\x80\x80\x80\x80\x80\x80\x01", 12), "over-long varint"},
      {std::string("R\x00", 2), "reference before any array"},
      {"A\x01R\x01", "reference past the known arrays"},
      {std::string("H\x01"
                   "A\x00"
                   "U",
                   5),
       "array as hash key"},
      {std::string(300, 'A').append(1, '\0'), "nesting beyond the limit"},
      {"D\x01\x02", "short date"},
      {std::string("H\x01"
                   "C\x01k"
                   "A\x01R\x00"
                   "(",
                   10),
       "cycle, then a trailing byte"},
  };
  // In the nesting row the 300 letters are read in pairs, a tag and a count of 65, which opens 150
  // arrays one inside the other.
  for (const auto& c : cases) {
    try {
      deserialize(c.bytes);
      ADD_FAILURE() << c.why;
    } catch (const Error& e) {
      // Only Error is caught, so running out of memory over a forged length or count would fail
      // the test. Such sizes have to be refused before anything is reserved for them.
      EXPECT_EQ(e.genCode, gen::Corruption) << c.why;
      EXPECT_EQ(e.subSystem, "SERIAL");
    }
  }
}

TEST(Serial, TextFormInColumns) {
  Value a = Value::array({1, "a", Value::array({true, Value(Date{2451545})})});
  std::string s = toSerialText(a);
  ASSERT_TRUE(isSerialText(s));
  EXPECT_EQ(s.substr(0, 10), "!#SERIAL#!");
  std::string hex = s.substr(20);
  // The length is the count of hex digits, right-aligned in ten columns: 40 digits would be
  // written as eight blanks and "40". With the marker's ten characters, the digits begin at offset
  // 20.
  EXPECT_EQ(s.substr(10, 10), std::string(10 - std::to_string(hex.size()).size(), ' ') + std::to_string(hex.size()));
  EXPECT_EQ(hex.find_first_not_of("0123456789ABCDEF"), std::string::npos);
  EXPECT_TRUE(sameContents(fromSerialText(s), a));
  // Extra text after the stated length is not read.
  EXPECT_TRUE(sameContents(fromSerialText(s + "FFFF"), a));
  EXPECT_FALSE(isSerialText("!#SERIAL#!"));
  EXPECT_THROW(fromSerialText("!#SERIAL#!"), Error);               // no content at all
  // Two hex digits are one byte, so the text is now shorter than its stated length.
  EXPECT_THROW(fromSerialText(s.substr(0, s.size() - 2)), Error);  // cut short
  EXPECT_THROW(fromSerialText("!#SERIAL#!    -5" + hex), Error);   // negative length: nothing read
}
