#include "platform/expr/function_registry.hpp"

#include <deque>
#include <unordered_map>

namespace vorel::platform {

void registerLibraryFunctions();  // expr_library.cpp

namespace {

std::string upperName(std::string_view s) {
  std::string u(s);
  for (char& c : u)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return u;
}

struct Registry {
  std::deque<FunctionDef> defs;  // compiled calls point into it: never erased
  std::unordered_map<std::string, FunctionDef*> byName;
  bool loaded = false;
};

// The library goes in first, so a layer's function of the same name wins.
Registry& registry() {
  static Registry r;
  if (!r.loaded) {
    r.loaded = true;
    registerLibraryFunctions();
  }
  return r;
}

}  // namespace

void registerFunction(std::string_view name, int minArgs, int maxArgs, NativeFunction fn) {
  Registry& r = registry();
  std::string key = upperName(name);
  auto it = r.byName.find(key);
  if (it != r.byName.end()) {
    it->second->minArgs = minArgs;
    it->second->maxArgs = maxArgs;
    it->second->fn = std::move(fn);
    return;
  }
  r.defs.push_back(FunctionDef{key, minArgs, maxArgs, std::move(fn)});
  r.byName.emplace(std::move(key), &r.defs.back());
}

const FunctionDef* findFunction(std::string_view name) {
  Registry& r = registry();
  auto it = r.byName.find(upperName(name));
  return it == r.byName.end() ? nullptr : it->second;
}

}  // namespace vorel::platform
