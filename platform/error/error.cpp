/*
 * Turns an Error into one line of text for logs and prompts, and throws the platform's own
 * argument and bound errors with sub-code 0.
 */
#include "platform/error/error.hpp"

namespace vorel::platform {

std::string Error::summary() const {
  // Built by appending: GCC 12 warns falsely (-Wrestrict) on "literal" + string.
  std::string s = subSystem.empty() ? std::string("BASE") : subSystem;
  s += '/';
  s += std::to_string(genCode);
  // Zero or empty fields leave no trace: raiseBoundError("X") reads "BASE/2  Bound error: array
  // access: X".
  if (subCode != 0) {
    s += '/';
    s += std::to_string(subCode);
  }
  s += "  ";
  s += description;
  if (!operation.empty()) {
    s += ": ";
    s += operation;
  }
  if (!fileName.empty()) {
    s += " (";
    s += fileName;
    s += ')';
  }
  if (osCode != 0) {
    s += " [OS ";
    s += std::to_string(osCode);
    s += ']';
  }
  return s;
}

void raiseArgError(std::string operation, std::string desc) {
  // raisedAt defaults to this line, not the place that called raiseArgError.
  throw Error(gen::Arg, 0, "BASE", std::move(desc), std::move(operation));
}

void raiseBoundError(std::string operation) {
  throw Error(gen::Bound, 0, "BASE", "Bound error: array access", std::move(operation));
}

}  // namespace vorel::platform
