/*
 * Builds the generator's error object in one place; SR_SQLPARSEERROR then throws it or returns the
 * handler's answer to it.
 */
#include "source/sql/codegen/codegen_error.hpp"

namespace vorel::sql {

using platform::Value;

platform::Error codegenError(const Value& arg1, const Value& arg2, const std::optional<std::string>& description,
                             int errorNumber, const std::string& operation) {
  // Number 400 becomes code 20400. An empty description counts as given; only an absent one gets
  // the default text.
  platform::Error e(20000 + errorNumber, 0, "SQLCodGen", description.value_or("SQLPARSER Error"), operation);
  // One nil argument drops both.
  if (!arg1.isNil() && !arg2.isNil()) e.args = {arg1, arg2};
  e.severity = 2;
  e.canRetry = true;
  e.canDefault = false;
  e.canSubstitute = false;
  e.fileName = "";
  e.osCode = 0;
  return e;
}

Value SR_SQLPARSEERROR(const Value& arg1, const Value& arg2, const std::optional<std::string>& description,
                       int errorNumber, const std::string& operation, const CodegenErrorHandler& handler) {
  platform::Error e = codegenError(arg1, arg2, description, errorNumber, operation);
  if (!handler) throw e;
  return handler(e);
}

}  // namespace vorel::sql
