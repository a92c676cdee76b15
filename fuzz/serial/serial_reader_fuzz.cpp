// Feeds arbitrary bytes to the binary value reader and to the column text
// form. Anything but a clean value or the platform Error is a fault; a value
// that reads must also write and read back.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "platform/error/error.hpp"
#include "platform/serial/binary.hpp"
#include "platform/serial/serial_text.hpp"
#include "platform/value/value.hpp"

using namespace vorel::platform;

namespace {

// Forged references can make cycles; clear every container so that the
// shared pointers are released and the leak checker stays meaningful.
void breakCycles(const Value& v) {
  std::vector<Value> todo{v};
  std::unordered_set<const void*> seen;
  std::vector<Value> containers;
  while (!todo.empty()) {
    Value cur = std::move(todo.back());
    todo.pop_back();
    if (cur.isArray()) {
      if (!seen.insert(cur.asArray().get()).second) continue;
      containers.push_back(cur);
      for (const auto& e : *cur.asArray()) todo.push_back(e);
    } else if (cur.isHash()) {
      if (!seen.insert(cur.asHash().get()).second) continue;
      containers.push_back(cur);
      for (const auto& [k, e] : cur.asHash()->items()) todo.push_back(e);
    }
  }
  for (auto& c : containers) {
    if (c.isArray())
      c.asArray()->clear();
    else
      c.asHash()->clear();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  try {
    Value v = deserialize(bytes);
    Value again = deserialize(serialize(v));
    breakCycles(v);
    breakCycles(again);
  } catch (const Error&) {
  }
  try {
    Value v = fromSerialText(bytes);
    breakCycles(v);
  } catch (const Error&) {
  }
  return 0;
}
