// The library of functions that expression text may call: pure functions over
// values, and the state of the work areas read through the installed resolver.

#include <cmath>

#include "platform/error/error.hpp"
#include "platform/expr/field_resolver.hpp"
#include "platform/expr/function_registry.hpp"

namespace vorel::platform {

namespace {

using Args = std::span<const Value>;

int currentArea() {
  const FieldResolver* r = fieldResolver();
  return r ? r->currentArea() : 0;
}

}  // namespace

void registerValueFunctions();  // expr_library_values.cpp

void registerLibraryFunctions() {
  registerValueFunctions();

  // Work-area state of the current area; with no resolver or no table, the
  // answers of an unused area.
  registerFunction("RECNO", 0, 0, [](Args) {
    const FieldResolver* r = fieldResolver();
    int a = currentArea();
    return Value(Number{r && a ? r->recNo(a) : 0.0, -1, 0});
  });
  registerFunction("DELETED", 0, 0, [](Args) {
    const FieldResolver* r = fieldResolver();
    int a = currentArea();
    return Value(r && a ? r->deleted(a) : false);
  });
  registerFunction("EOF", 0, 0, [](Args) {
    const FieldResolver* r = fieldResolver();
    int a = currentArea();
    return Value(r && a ? r->eof(a) : true);
  });
  registerFunction("BOF", 0, 0, [](Args) {
    const FieldResolver* r = fieldResolver();
    int a = currentArea();
    return Value(r && a ? r->bof(a) : true);
  });

  registerFunction("LEN", 1, 1, [](Args a) {
    if (!a[0].isText() && !a[0].isArray() && !a[0].isHash()) argError("LEN", a);
    return Value(Number{static_cast<double>(a[0].len()), -1, 0});
  });
  registerFunction("EMPTY", 1, 1, [](Args a) { return Value(a[0].isEmpty()); });
}

}  // namespace vorel::platform
