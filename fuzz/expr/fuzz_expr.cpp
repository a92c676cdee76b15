// Compiles arbitrary text as an expression and, when it compiles, evaluates
// it over a small work area and a few memvars. The platform Error is the
// only acceptable way to fail.

#include <cstddef>
#include <cstdint>
#include <string_view>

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fields().selectArea(1);
  std::string_view text(reinterpret_cast<const char*>(data), size);
  resetMemvars();
  declarePublic("WARRAY") = Value::array({Value::array({Value(1), Value("a")}), Value(2)});
  declarePublic("W_FI_") = Value(1);
  declarePublic("D") = Value(Date{2460000});
  try {
    CompiledExpr e = compileExpr(text);
    Value v = e.eval();
    if (v.isBlock()) v.call();
  } catch (const Error&) {
  }
  return 0;
}
