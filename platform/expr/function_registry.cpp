/*
 * Keeps a table from upper-cased name to function entry, filled with the library on first access
 * from either registerFunction() or findFunction().
 */
#include "platform/expr/function_registry.hpp"

#include <deque>
#include <unordered_map>

#include "platform/error/error.hpp"
#include "platform/value/text.hpp"

namespace vorel::platform {

void registerLibraryFunctions();  // expr_library.cpp

namespace {

struct Registry {
  std::deque<FunctionDef> defs;  // compiled calls point into it: never erased
  std::unordered_map<std::string, FunctionDef*> byName;
  bool loaded = false;
};

// The library goes in first, so a layer's function of the same name wins.
Registry& registry() {
  static Registry r;
  if (!r.loaded) {
    // Set before the load because a registerFunction() call from the library re-enters registry(),
    // which would otherwise start the load again without end.
    r.loaded = true;
    registerLibraryFunctions();
  }
  return r;
}

}  // namespace

void registerFunction(std::string_view name, int minArgs, int maxArgs, NativeFunction fn) {
  Registry& r = registry();
  std::string key = upper(name);
  auto it = r.byName.find(key);
  if (it != r.byName.end()) {
    it->second->minArgs = minArgs;
    it->second->maxArgs = maxArgs;
    it->second->fn = std::move(fn);
    return;
  }
  // Adding at the end of a deque leaves references to its other elements valid, so byName and
  // callers may keep entry addresses; a vector could move the entries.
  r.defs.push_back(FunctionDef{key, minArgs, maxArgs, std::move(fn)});
  r.byName.emplace(std::move(key), &r.defs.back());
}

const FunctionDef* findFunction(std::string_view name) {
  Registry& r = registry();
  auto it = r.byName.find(upper(name));
  return it == r.byName.end() ? nullptr : it->second;
}

void argError(const char* fn, std::span<const Value> args) {
  Error e(gen::Arg, 0, "BASE", "Argument error", fn);
  e.args.assign(args.begin(), args.end());
  throw e;
}

}  // namespace vorel::platform
