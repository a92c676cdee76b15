/*
 * Converts between Values and JSON text by way of an nlohmann tree. Going out, toJ builds the tree
 * and dump() prints it; coming in, the parser builds it under a depth guard and fromJ turns it
 * into Values. Text and hash keys pass through toUtf8 and fromUtf8 on the way. The ordered tree
 * type keeps object members in insertion order, so a hash is written in the order of its items.
 */
#include "platform/serial/json.hpp"

#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/error/error.hpp"
#include "platform/value/date.hpp"
#include "platform/value/number_text.hpp"

namespace vorel::platform {
namespace {

using json = nlohmann::ordered_json;

constexpr int kMaxDepth = 200;

// Single-byte text as UTF-8: byte b is code point b.
std::string toUtf8(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (unsigned char c : s) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      // Two bytes reach up to code point 7FF, enough for any byte value: E9 becomes C3 A9.
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// The reverse; code points above 255 cannot be one byte and become "?".
// nlohmann has validated the UTF-8 already.
std::string fromUtf8(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      out += static_cast<char>(c);
      ++i;
    } else if ((c & 0xE0) == 0xC0 && i + 1 < s.size()) {
      // C3 A9 gives (3 << 6) | 29 hex, which is E9 again; C4 80 gives 256 and turns into "?".
      unsigned cp = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(s[i + 1]) & 0x3Fu);
      out += cp < 256 ? static_cast<char>(cp) : '?';
      i += 2;
    } else {
      // A longer sequence is skipped whole and leaves a single "?". The fallback length of 1 keeps
      // the loop moving.
      std::size_t len = (c & 0xF0) == 0xE0 ? 3 : ((c & 0xF8) == 0xF0 ? 4 : 1);
      out += '?';
      i += len;
    }
  }
  return out;
}

// Keys of different types can give the same text, such as logical true and the text "T". In toJ
// they then share one member, which ends with the later value.
std::string keyText(const Value& k) {
  switch (k.type()) {
    case ValueType::Text:
      return k.asText();
    case ValueType::Number:
      return numberText(k.asNumberFull());
    case ValueType::Date:
      return dtos(k.asDate());
    case ValueType::Logical:
      return k.asLogical() ? "T" : "F";
    default:
      return {};
  }
}

json toJ(const Value& v, int depth) {
  if (depth > kMaxDepth)
    throw Error(gen::DataType, 0, "JSON", "Value nested too deeply for JSON (cyclic array?)", "toJson");
  switch (v.type()) {
    case ValueType::Nil:
      return nullptr;
    case ValueType::Logical:
      return v.asLogical();
    case ValueType::Number: {
      const Number& n = v.asNumberFull();
      // JSON has no notation for NaN or infinity.
      if (!std::isfinite(n.value)) return nullptr;
      // A whole number without decimals is written as an integer, while 5 with two decimals goes
      // out as 5.0. The limit lies just below 2^53, where a double still holds whole numbers
      // exactly.
      if (n.decimals <= 0 && n.value == std::trunc(n.value) && std::fabs(n.value) < 9.0e15)
        return static_cast<long long>(n.value);
      return n.value;
    }
    case ValueType::Text:
      // dump() throws on invalid UTF-8, so raw single-byte text must not reach the tree.
      return toUtf8(v.asText());
    case ValueType::Date:
      return dtos(v.asDate());
    case ValueType::Timestamp:
      return timestampIsoText(v.asTimestamp(), true);
    case ValueType::Array: {
      json a = json::array();
      for (const auto& e : *v.asArray()) a.push_back(toJ(e, depth + 1));
      return a;
    }
    case ValueType::Hash: {
      json o = json::object();
      for (const auto& [k, e] : v.asHash()->items()) o[toUtf8(keyText(k))] = toJ(e, depth + 1);
      return o;
    }
    case ValueType::Block:
    case ValueType::Object:
      return nullptr;
  }
  return nullptr;
}

// Recurses without a depth check of its own and relies on fromJson having refused deep input.
Value fromJ(const json& j) {
  switch (j.type()) {
    case json::value_t::null:
      return Value();
    case json::value_t::boolean:
      return Value(j.get<bool>());
    case json::value_t::number_integer:
      return Value(static_cast<long long>(j.get<std::int64_t>()));
    case json::value_t::number_unsigned:
      // The parser gives non-negative integers this type. They go through double because the upper
      // half of the range does not fit a long long; above 2^53 they may be rounded.
      return Value(static_cast<double>(j.get<std::uint64_t>()));
    case json::value_t::number_float:
      return Value(j.get<double>());
    case json::value_t::string:
      return Value(fromUtf8(j.get_ref<const std::string&>()));
    case json::value_t::array: {
      Value a = Value::array();
      for (const auto& e : j) a.push(fromJ(e));
      return a;
    }
    case json::value_t::object: {
      Value h = Value::hash();
      auto& hash = *h.asHash();
      for (const auto& [k, e] : j.items()) hash[Value(fromUtf8(k))] = fromJ(e);
      return h;
    }
    default:
      return Value();
  }
}

}  // namespace

std::string toJson(const Value& v) { return toJ(v, 0).dump(); }

Value fromJson(std::string_view text) {
  // The parser's own depth is bounded by a callback, so deeply nested input
  // cannot exhaust the stack when the tree is converted.
  bool tooDeep = false;
  json::parser_callback_t cb = [&tooDeep](int d, json::parse_event_t ev, json&) {
    if ((ev == json::parse_event_t::object_start || ev == json::parse_event_t::array_start) && d > kMaxDepth)
      tooDeep = true;
    // Returning false makes nlohmann drop the element and parse on, so the flag has to be tested
    // before the tree is used.
    return !tooDeep;
  };
  json j;
  try {
    j = json::parse(text.begin(), text.end(), cb);
  } catch (const json::exception& e) {
    throw Error(gen::Corruption, 0, "JSON", std::string("Malformed JSON: ") + e.what(), "fromJson");
  }
  if (tooDeep) throw Error(gen::Corruption, 0, "JSON", "Malformed JSON: nested too deeply", "fromJson");
  return fromJ(j);
}

}  // namespace vorel::platform
