#include "platform/error/error_handler.hpp"

#include <cstdlib>
#include <iostream>
#include <string>

#include "platform/os/file.hpp"
#include "platform/os/process.hpp"
#include "platform/value/date.hpp"
#include "platform/value/number_text.hpp"

namespace vorel::platform {
namespace {

// Handler state: which screen shows errors and how Quit ends the process.
ErrorPresenter* gPresenter = nullptr;
ExitHook gExitHook;

ErrorPresenter& presenter() {
  static LinePresenter line(std::cin, std::cout);
  return gPresenter ? *gPresenter : line;
}

std::string argText(const Value& v) {
  switch (v.type()) {
    case ValueType::Nil:
      return "NIL";
    case ValueType::Text:
      return "\"" + v.asText() + "\"";
    case ValueType::Number:
      return numberText(v.asNumberFull());
    case ValueType::Logical:
      return v.asLogical() ? ".T." : ".F.";
    case ValueType::Date:
      return dtoc(v.asDate());
    case ValueType::Timestamp:
      return timestampText(v.asTimestamp());
    case ValueType::Array:
      return "{Array}";
    case ValueType::Hash:
      return "{Hash}";
    case ValueType::Block:
      return "{||Block}";
    case ValueType::Object:
      return v.asObject() ? v.asObject()->className() + " Object" : "NIL";
  }
  return {};
}

bool offered(const Error& e, ErrorChoice c) {
  return c == ErrorChoice::Quit || (c == ErrorChoice::Retry && e.canRetry) ||
         (c == ErrorChoice::Default && e.canDefault);
}

}  // namespace

ErrorChoice LinePresenter::choose(const Error& e) {
  out_ << "Error " << e.summary() << "\n";
  for (;;) {
    out_ << "Quit";
    if (e.canRetry) out_ << ", Retry";
    if (e.canDefault) out_ << ", Default";
    out_ << "? " << std::flush;
    std::string line;
    if (!std::getline(in_, line)) return ErrorChoice::Quit;
    std::size_t i = line.find_first_not_of(" \t");
    if (i == std::string::npos) continue;
    char c = static_cast<char>(line[i] & ~0x20);
    if (c == 'Q') return ErrorChoice::Quit;
    if (c == 'R' && e.canRetry) return ErrorChoice::Retry;
    if (c == 'D' && e.canDefault) return ErrorChoice::Default;
  }
}

ErrorPresenter* setErrorPresenter(ErrorPresenter* p) {
  ErrorPresenter* previous = gPresenter;
  gPresenter = p;
  return previous;
}

ExitHook setExitHook(ExitHook hook) {
  ExitHook previous = std::move(gExitHook);
  gExitHook = std::move(hook);
  return previous;
}

std::string errorReport(const Error& e) {
  std::string r;
  auto line = [&r](std::string_view label, std::string_view value) {
    r.append(label);
    r.append(value);
    r += "\r\n";
  };
  line("Date and time: ", dtoc(today()) + " " + timeText());
  line("Error: ", e.summary());
  line("Subsystem: ", e.subSystem);
  line("General code: ", std::to_string(e.genCode));
  line("Sub-code: ", std::to_string(e.subCode));
  line("Severity: ", std::to_string(e.severity));
  line("Description: ", e.description);
  line("Operation: ", e.operation);
  line("File name: ", e.fileName);
  line("OS code: ", std::to_string(e.osCode));
  line("Retry / Default / Substitute: ", std::string(e.canRetry ? ".T." : ".F.") + " / " +
                                             (e.canDefault ? ".T." : ".F.") + " / " +
                                             (e.canSubstitute ? ".T." : ".F."));
  for (std::size_t i = 0; i < e.args.size(); ++i) line("Argument " + std::to_string(i + 1) + ": ", argText(e.args[i]));
  r += "\r\n";
  return r;
}

void exitProgram(int code) {
  setErrorLevel(code);
  if (gExitHook)
    gExitHook(code);
  else
    std::exit(code);
}

ErrorChoice handleError(const Error& e) {
  ErrorChoice c = ErrorChoice::Quit;
  try {
    c = presenter().choose(e);
  } catch (...) {
    // A screen that fails while showing an error cannot ask again: the
    // report still goes to error.log and the program still ends.
    c = ErrorChoice::Quit;
  }
  if (!offered(e, c)) c = ErrorChoice::Quit;
  if (c != ErrorChoice::Quit) return c;
  try {
    appendFile("error.log", errorReport(e));
  } catch (const Error&) {
    // The program ends either way; a log that cannot be written must not
    // turn the exit into a second error.
  }
  setErrorLevel(1);
  if (gExitHook)
    gExitHook(1);
  else
    std::exit(1);
  return ErrorChoice::Quit;
}

void handleFatalError(const Error& e) {
  // Retry here would repeat nothing: the operation that failed is gone with
  // the frames the error left. Default would go on as if it had worked.
  Error final = e;
  final.canRetry = false;
  final.canDefault = false;
  handleError(final);
}

}  // namespace vorel::platform
