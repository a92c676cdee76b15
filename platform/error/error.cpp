#include "platform/error/error.hpp"

namespace vorel::platform {

std::string Error::summary() const {
  std::string s = (subSystem.empty() ? std::string("BASE") : subSystem) + "/" + std::to_string(genCode);
  if (subCode != 0) s += "/" + std::to_string(subCode);
  s += "  " + description;
  if (!operation.empty()) s += ": " + operation;
  if (!fileName.empty()) s += " (" + fileName + ")";
  if (osCode != 0) s += " [OS " + std::to_string(osCode) + "]";
  return s;
}

void raiseArgError(std::string operation, std::string desc) {
  throw Error(gen::Arg, 0, "BASE", std::move(desc), std::move(operation));
}

void raiseBoundError(std::string operation) {
  throw Error(gen::Bound, 0, "BASE", "Bound error: array access", std::move(operation));
}

}  // namespace vorel::platform
