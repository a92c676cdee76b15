// Compiles arbitrary text as an expression and, when it compiles, evaluates
// it over a small work area and a few memvars. The platform Error is the
// only acceptable way to fail.

#include <cstddef>
#include <cstdint>
#include <set>
#include <string_view>
#include <vector>

#include "platform/error/error.hpp"
#include "platform/expr/expr.hpp"
#include "platform/memvar/memvar.hpp"
#include "platform/settings/settings.hpp"
#include "tests/platform/expr/memory_fields.hpp"

using namespace vorel::platform;

namespace {

testing::MemoryFields& fields() {
  static testing::MemoryFields f;
  static bool opened = false;
  if (!opened) {
    opened = true;
    f.open("VD", {"C801", "C014", "C112", "C113", "C231"},
           {{Value("01"), Value("PRODUCT 00001"), Value(Date{2460000}), Value("12345"), Value::number(12.5, 12, 2)}});
    f.open("CL", {"C036", "C001"}, {{Value("cli"), Value("client")}});
    installFieldResolver(&f);
  }
  return f;
}

// Arrays are references, so "warray[1] := warray" makes a cycle that no
// count ever frees; empty every array reachable from the fixture's one so
// the leak checker sees only real leaks.
void breakCycles(const ArrayRef& root) {
  std::vector<ArrayRef> todo{root};
  std::set<const ArrayData*> seen;
  while (!todo.empty()) {
    ArrayRef a = std::move(todo.back());
    todo.pop_back();
    if (!a || !seen.insert(a.get()).second) continue;
    for (const Value& v : *a)
      if (v.isArray()) todo.push_back(v.asArray());
    a->clear();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fields().selectArea(1);
  std::string_view text(reinterpret_cast<const char*>(data), size);
  resetMemvars();
  Value warray = Value::array({Value::array({Value(1), Value("a")}), Value(2)});
  declarePublic("WARRAY") = warray;
  declarePublic("W_FI_") = Value(1);
  declarePublic("D") = Value(Date{2460000});
  try {
    CompiledExpr e = compileExpr(text);
    Value v = e.eval();
    if (v.isBlock()) v.call();
  } catch (const Error&) {
  }
  resetMemvars();
  breakCycles(warray.asArray());
  return 0;
}
