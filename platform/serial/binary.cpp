/*
 * Turns a Value into tagged bytes and back. Writer walks the value depth first and appends to the
 * caller's string; Reader takes the same bytes in the same order through one cursor. Both sides
 * number arrays and hashes in the order they first meet them, in one shared sequence, and a later
 * occurrence is just that number. A change to the order of fields, or to the moment a container
 * gets its number, has to be made in both classes at once.
 */
#include "platform/serial/binary.hpp"

#include <bit>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "platform/error/error.hpp"

namespace vorel::platform {
namespace {

// Tags. Letters keep a hex dump readable.
enum Tag : unsigned char {
  // These values are part of the stored form: changing one makes data already written unreadable.
  kNil = 'U',
  kFalse = 'F',
  kTrue = 'L',
  kInteger = 'I',    // zigzag varint, width, decimals
  kDouble = 'N',     // 8 bytes IEEE, width, decimals
  kText = 'C',       // varint length, bytes
  kDate = 'D',       // int32
  kTimestamp = 'T',  // int32 julian, int32 millis
  kArray = 'A',      // varint count, elements
  kHash = 'H',       // varint count, key and value pairs
  kRef = 'R',        // varint number of an array or hash written before
  kBlock = 'B',
  kObject = 'O',  // varint length, class name
};

// Being noreturn lets read() and varint() end in a call to it without returning a value.
[[noreturn]] void corrupt(const char* why) {
  throw Error(gen::Corruption, 0, "SERIAL", std::string("Corrupt serialised value: ") + why, "deserialize");
}

// Seven bits go out per byte, lowest group first, with the high bit set while more follow. 300
// becomes AC 02: its low seven bits are 2C, marked with 80, and 300 >> 7 leaves 2. Zero still
// takes one byte.
void putVarint(std::string& out, std::uint64_t v) {
  while (v >= 0x80) {
    out += static_cast<char>((v & 0x7F) | 0x80);
    v >>= 7;
  }
  out += static_cast<char>(v);
}

// The size of T is the size on disk, so callers name T explicitly, and Reader::fixed must be
// called with the same type. An int16 of 10 is stored as 0A 00.
template <typename T>
void putFixed(std::string& out, T v) {
  unsigned char b[sizeof(T)];
  std::memcpy(b, &v, sizeof(T));
  // Stored little-endian whatever the host.
  if constexpr (std::endian::native == std::endian::big)
    for (std::size_t i = 0; i < sizeof(T) / 2; ++i) std::swap(b[i], b[sizeof(T) - 1 - i]);
  out.append(reinterpret_cast<const char*>(b), sizeof(T));
}

// Serves one top-level value: reference numbers start at 0 with the Writer, not with the string,
// which may already hold other bytes.
class Writer {
 public:
  explicit Writer(std::string& out) : out_(out) {}

  void write(const Value& v) {
    switch (v.type()) {
      case ValueType::Nil:
        out_ += static_cast<char>(kNil);
        break;
      case ValueType::Logical:
        out_ += static_cast<char>(v.asLogical() ? kTrue : kFalse);
        break;
      case ValueType::Number:
        writeNumber(v.asNumberFull());
        break;
      case ValueType::Text: {
        const auto& s = v.asText();
        out_ += static_cast<char>(kText);
        putVarint(out_, s.size());
        out_ += s;
        break;
      }
      case ValueType::Date:
        out_ += static_cast<char>(kDate);
        putFixed<std::int32_t>(out_, v.asDate().julian);
        break;
      case ValueType::Timestamp:
        out_ += static_cast<char>(kTimestamp);
        putFixed<std::int32_t>(out_, v.asTimestamp().julian);
        putFixed<std::int32_t>(out_, v.asTimestamp().millis);
        break;
      case ValueType::Array: {
        const auto& a = v.asArray();
        // The array gets its number before its elements are written, so one that contains itself
        // meets its own number and the recursion ends. An array whose single element is itself is
        // written as A, 1, R, 0.
        if (seen(a.get())) break;
        out_ += static_cast<char>(kArray);
        putVarint(out_, a->size());
        // Index loop: an element write may not grow this array, but keep it
        // safe against reallocation anyway.
        for (std::size_t i = 0; i < a->size(); ++i) write((*a)[i]);
        break;
      }
      case ValueType::Hash: {
        const auto& h = v.asHash();
        if (seen(h.get())) break;
        out_ += static_cast<char>(kHash);
        putVarint(out_, h->size());
        for (std::size_t i = 0; i < h->items().size(); ++i) {
          write(h->items()[i].first);
          write(h->items()[i].second);
        }
        break;
      }
      case ValueType::Block:
        out_ += static_cast<char>(kBlock);
        break;
      case ValueType::Object: {
        out_ += static_cast<char>(kObject);
        // An empty object pointer is written with a name of length 0.
        std::string name = v.asObject() ? v.asObject()->className() : std::string();
        putVarint(out_, name.size());
        out_ += name;
        break;
      }
    }
  }

 private:
  void writeNumber(const Number& n) {
    // Negative zero goes as a double because integer 0 would lose its sign. NaN and the infinities
    // fail the range test and also go as doubles, so the cast to long long meets just values it
    // can hold.
    double d = n.value;
    // Whole numbers in the 53-bit exact range go as varints: record numbers
    // and counters are the common case and shrink to a few bytes.
    if (d >= -9007199254740992.0 && d <= 9007199254740992.0 && d == std::trunc(d) && !(d == 0 && std::signbit(d))) {
      auto i = static_cast<long long>(d);
      out_ += static_cast<char>(kInteger);
      // Zigzag moves the sign to the lowest bit so that small negative numbers stay short: 0, -1,
      // 1, -2 become 0, 1, 2, 3. The shift by 63 gives all ones for a negative number and zero
      // otherwise.
      putVarint(out_, (static_cast<std::uint64_t>(i) << 1) ^ static_cast<std::uint64_t>(i >> 63));
    } else {
      out_ += static_cast<char>(kDouble);
      putFixed<double>(out_, d);
    }
    putFixed<std::int16_t>(out_, n.width);
    putFixed<std::int16_t>(out_, n.decimals);
  }

  // Writes a reference when the container was written before; else numbers it.
  bool seen(const void* p) {
    // The size is taken before the insert, so the first container gets 0 and the next 1. For a
    // known address emplace changes nothing and the iterator leads to the old number.
    auto [it, inserted] = numbers_.emplace(p, numbers_.size());
    if (inserted) return false;
    out_ += static_cast<char>(kRef);
    putVarint(out_, it->second);
    return true;
  }

  std::string& out_;
  // Keyed by address, not by contents: two equal but separate arrays are both written in full.
  std::unordered_map<const void*, std::size_t> numbers_;
};

// Keeps a view of the input and a reference to the options, so both must outlive it.
class Reader {
 public:
  Reader(std::string_view in, const DeserializeOptions& opt) : in_(in), opt_(opt) {}

  Value readTop() {
    try {
      Value v = read(0);
      // The value must use up the input exactly; serialised values placed end to end are not
      // accepted here.
      if (pos_ != in_.size()) corrupt("trailing bytes");
      return v;
    } catch (...) {
      // Forged references may have tied the half-built containers into
      // cycles; nobody else holds them, so empty them to free the memory.
      for (auto& c : containers_) {
        if (c.isArray())
          c.asArray()->clear();
        else
          c.asHash()->clear();
      }
      throw;
    }
  }

 private:
  Value read(int depth) {
    // The top value has depth 0, and scalars are checked too. With maxDepth 1 a nested empty array
    // passes, but a number inside that inner array has depth 2 and is refused.
    if (depth > opt_.maxDepth) corrupt("nesting too deep");
    switch (byte()) {
      case kNil:
        return Value();
      case kFalse:
        return Value(false);
      case kTrue:
        return Value(true);
      case kInteger: {
        std::uint64_t z = varint();
        // Undoes the zigzag: the right-hand term is 0 for an even z and all ones for an odd one,
        // so 3 gives 1 with its bits inverted, which is -2.
        auto i = static_cast<long long>((z >> 1) ^ (~(z & 1) + 1));
        Number n{static_cast<double>(i), fixed<std::int16_t>(), 0};
        n.decimals = fixed<std::int16_t>();
        return Value(n);
      }
      case kDouble: {
        Number n{fixed<double>(), 0, 0};
        n.width = fixed<std::int16_t>();
        n.decimals = fixed<std::int16_t>();
        return Value(n);
      }
      case kText:
        return Value(std::string(bytes(varint())));
      case kDate:
        return Value(Date{fixed<std::int32_t>()});
      case kTimestamp: {
        Timestamp t;
        t.julian = fixed<std::int32_t>();
        t.millis = fixed<std::int32_t>();
        return Value(t);
      }
      case kArray: {
        std::uint64_t n = count();
        Value a = Value::array();
        // Registered before its elements are read, as Writer::seen does, so that an element can
        // refer back to this array and later numbers match. The copy in the list has to share its
        // elements with a.
        containers_.push_back(a);
        auto& data = *a.asArray();
        data.reserve(static_cast<std::size_t>(n));
        for (std::uint64_t i = 0; i < n; ++i) data.push_back(read(depth + 1));
        return a;
      }
      case kHash: {
        std::uint64_t n = count();
        Value h = Value::hash();
        containers_.push_back(h);
        auto& hash = *h.asHash();
        for (std::uint64_t i = 0; i < n; ++i) {
          Value key = read(depth + 1);
          // Checked before the value is read; an array, a hash or NIL as a key raises the error.
          if (!key.isText() && !key.isNumber() && !key.isDate() && !key.isLogical()) corrupt("invalid hash key");
          Value val = read(depth + 1);
          hash[key] = std::move(val);
        }
        return h;
      }
      case kRef: {
        std::uint64_t i = varint();
        // A reference can reach a container already finished or one still being filled, but not
        // one that comes later.
        if (i >= containers_.size()) corrupt("reference to an unknown array");
        return containers_[static_cast<std::size_t>(i)];
      }
      case kBlock:
        return Value();
      case kObject: {
        std::string name(bytes(varint()));
        if (opt_.objectFactory) return opt_.objectFactory(name);
        return Value();
      }
      default:
        corrupt("unknown tag");
    }
  }

  unsigned char byte() {
    if (pos_ >= in_.size()) corrupt("truncated");
    return static_cast<unsigned char>(in_[pos_++]);
  }

  // Reads at most ten bytes; if the tenth still announces another, the input is refused. AC 02
  // gives 44 + (2 << 7) = 300.
  std::uint64_t varint() {
    std::uint64_t v = 0;
    for (int shift = 0; shift < 64; shift += 7) {
      unsigned char b = byte();
      v |= static_cast<std::uint64_t>(b & 0x7F) << shift;
      if (!(b & 0x80)) return v;
    }
    corrupt("bad length");
  }

  // An element takes at least one byte, so a count above the bytes left is a
  // lie: refusing it keeps a forged count from reserving gigabytes.
  std::uint64_t count() {
    std::uint64_t n = varint();
    if (n > in_.size() - pos_) corrupt("count beyond the data");
    return n;
  }

  std::string_view bytes(std::uint64_t n) {
    // Compared in 64 bits before the cast to size_t, so a huge length cannot be shortened into one
    // that fits.
    if (n > in_.size() - pos_) corrupt("truncated");
    auto s = in_.substr(pos_, static_cast<std::size_t>(n));
    pos_ += static_cast<std::size_t>(n);
    return s;
  }

  // Copies through a byte array because the cursor may stand at an address not aligned for T.
  template <typename T>
  T fixed() {
    auto s = bytes(sizeof(T));
    unsigned char b[sizeof(T)];
    std::memcpy(b, s.data(), sizeof(T));
    if constexpr (std::endian::native == std::endian::big)
      for (std::size_t i = 0; i < sizeof(T) / 2; ++i) std::swap(b[i], b[sizeof(T) - 1 - i]);
    T v;
    std::memcpy(&v, b, sizeof(T));
    return v;
  }

  std::string_view in_;
  // Stays at or below in_.size(), since byte() and bytes() check before they advance. The unsigned
  // subtractions in count() and bytes() depend on this.
  std::size_t pos_ = 0;
  const DeserializeOptions& opt_;
  // The position in this list is the reference number, so nothing may be removed or reordered
  // while reading.
  std::vector<Value> containers_;
};

}  // namespace

void serializeInto(std::string& out, const Value& v) { Writer(out).write(v); }

std::string serialize(const Value& v) {
  std::string out;
  serializeInto(out, v);
  return out;
}

Value deserialize(std::string_view bytes, const DeserializeOptions& options) {
  return Reader(bytes, options).readTop();
}

}  // namespace vorel::platform
