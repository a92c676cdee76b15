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

namespace {
ErrorHook g_errorHook = nullptr;
}

ErrorHook installErrorHook(ErrorHook hook) {
  ErrorHook prev = g_errorHook;
  g_errorHook = hook;
  return prev;
}

ErrorAction raiseRecoverable(const Error& e) {
  if (g_errorHook) {
    ErrorAction a = g_errorHook(e);
    if (a == ErrorAction::Retry && e.canRetry) return a;
    if (a == ErrorAction::Default && e.canDefault) return a;
  }
  throw e;
}

void raiseArgError(std::string operation, std::string desc) {
  throw Error(gen::Arg, 0, "BASE", std::move(desc), std::move(operation));
}

void raiseBoundError(std::string operation) {
  throw Error(gen::Bound, 0, "BASE", "Bound error: array access", std::move(operation));
}

}  // namespace vorel::platform
