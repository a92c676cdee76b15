#pragma once
// The generator's error object and the handler a caller may give for it.

#include <functional>
#include <optional>
#include <string>

#include "platform/error/error.hpp"
#include "platform/value/value.hpp"

namespace vorel::sql {

// A caller's handler for a generation error: it gets the error object and its
// answer is what SR_SQLPARSEERROR returns. Without a handler the error object
// is thrown.
using CodegenErrorHandler = std::function<platform::Value(const platform::Error&)>;

// The generator's error numbers (general code 20000 + the number).
namespace codegen_error {
inline constexpr int OuterJoinOperands = 400;  // an outer join without alias-qualified columns, or an unknown alias
inline constexpr int OrWithoutLeft = 401;      // OR where the left side wrote nothing
inline constexpr int TableNameNotPlain = 402;  // a table name from a value, unmapped, that is no plain name
}  // namespace codegen_error

// Builds the error (arguments: the two values when both are given;
// description "SQLPARSER Error" when none is given; subsystem
// "SQLCodGen"; severity 2; retry allowed) and hands it to the handler.
platform::Value SR_SQLPARSEERROR(const platform::Value& arg1, const platform::Value& arg2,
                                 const std::optional<std::string>& description, int errorNumber,
                                 const std::string& operation, const CodegenErrorHandler& handler);

// The same error object, for the generator to throw.
platform::Error codegenError(const platform::Value& arg1, const platform::Value& arg2,
                             const std::optional<std::string>& description, int errorNumber,
                             const std::string& operation);

}  // namespace vorel::sql
