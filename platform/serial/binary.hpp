#pragma once
// The tagged binary form of a Value, and its reader.
//
// Every value type has a tag byte followed by its payload (little-endian
// integers, lengths and counts as unsigned LEB128 varints). Arrays and hashes
// that occur more than once in a value (shared or cyclic references) are
// written once and then referred to by their number, so reading gives back
// the same sharing. A block cannot be written as data: it is stored as its
// tag and reads back as NIL. An object is stored with its class name; it
// reads back through the caller's factory, or as NIL without one.
//
// The reader treats its input as untrusted (it comes from table columns): any
// malformed, truncated or over-long input raises the platform Error
// (gen::Corruption, subsystem "SERIAL") and never reads outside the input.

#include <functional>
#include <string>
#include <string_view>

#include "platform/value/value.hpp"

namespace vorel::platform {

std::string serialize(const Value& v);
void serializeInto(std::string& out, const Value& v);

struct DeserializeOptions {
  // Rebuilds an object from its class name; nullptr / empty: objects read as NIL.
  std::function<Value(const std::string& className)> objectFactory;
  // Deepest nesting of arrays and hashes accepted.
  int maxDepth = 200;
};

Value deserialize(std::string_view bytes, const DeserializeOptions& options = {});

}  // namespace vorel::platform
