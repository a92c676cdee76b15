#pragma once
// The functions that expression text may call.
//
// The registry starts with the platform's library (text, date and number
// functions, RECNO() and the like) and grows only by what the layers register
// at start-up, so an expression read from a database cannot reach files,
// processes or the network. A compiled call keeps a pointer to its entry;
// registering a name again replaces the function in place, which compiled
// expressions then call.
//
//   registerFunction("M2921DD", 1, 1, [](std::span<const Value> a) { ... });
//
// Arguments arrive evaluated, left to right, as many as the call wrote (the
// count is checked against min/max at compile time). IF()/IIF() are not
// functions: the compiler evaluates only the branch chosen.

#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "platform/value/value.hpp"

namespace vorel::platform {

using NativeFunction = std::function<Value(std::span<const Value> args)>;

struct FunctionDef {
  std::string name;  // upper case
  int minArgs = 0;
  int maxArgs = -1;  // -1: any number
  NativeFunction fn;
};

// Registers (or replaces) a function under a name of any letter case.
void registerFunction(std::string_view name, int minArgs, int maxArgs, NativeFunction fn);
// nullptr when no function has that name.
const FunctionDef* findFunction(std::string_view name);

// What a function raises for arguments it cannot take (a text where it
// wants a number): the function's name and the arguments as they came.
[[noreturn]] void argError(const char* fn, std::span<const Value> args);

}  // namespace vorel::platform
