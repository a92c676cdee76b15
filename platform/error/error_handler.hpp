#pragma once
// The default error handler: what happens to an Error that no caller catches.
//
// It shows the error on the screen layer that is installed (an
// ErrorPresenter; the console installs its own, until then a line-mode prompt
// on standard input and output stands in) and offers Quit, plus Retry and
// Default when the error allows them. Quit appends a report to "error.log" in
// the current folder and ends the program with exit code 1.

#include <functional>
#include <iosfwd>
#include <string>

#include "platform/error/error.hpp"

namespace vorel::platform {

enum class ErrorChoice { Quit, Retry, Default };

// The screen side of the handler.
class ErrorPresenter {
 public:
  virtual ~ErrorPresenter() = default;
  // Shows the error and returns the user's choice among Quit and the choices
  // the error allows (e.canRetry, e.canDefault). Returning a choice that was
  // not offered counts as Quit.
  virtual ErrorChoice choose(const Error& e) = 0;
};

// The stand-in presenter: prints the error and a prompt, reads a line.
// "Q"/"R"/"D" (any case, first letter counts); end of input means Quit.
class LinePresenter : public ErrorPresenter {
 public:
  LinePresenter(std::istream& in, std::ostream& out) : in_(in), out_(out) {}
  ErrorChoice choose(const Error& e) override;

 private:
  std::istream& in_;
  std::ostream& out_;
};

// Installs a presenter (nullptr restores the line-mode one on stdin/stdout);
// returns the previous one. The handler does not own it.
ErrorPresenter* setErrorPresenter(ErrorPresenter* p);

// How Quit ends the program; std::exit by default. Tests install a hook that
// throws or records instead. Returns the previous hook.
using ExitHook = std::function<void(int)>;
ExitHook setExitHook(ExitHook hook);

// Ends the program with `code` through the exit hook (std::exit without
// one), after setting the error level to it.
void exitProgram(int code);

// The report Quit appends to error.log (one block per error, CRLF lines).
std::string errorReport(const Error& e);

// Runs the default handler for e: presents it; on Quit writes error.log,
// sets the error level to 1 and calls the exit hook (which normally does not
// return; if it does, Quit is returned). Retry and Default are returned to
// the caller, which repeats the operation or goes on with its default.
ErrorChoice handleError(const Error& e);

// The handler where nothing can be repeated (the program's top level, a run
// that cannot go on): e is offered with Quit alone, whatever it allows, so
// the program always ends with error.log written and exit code 1.
void handleFatalError(const Error& e);

// The loop callers use around an operation that may fail: runs op; on an
// Error asks the handler; Retry runs op again, Default returns fallback.
template <typename F, typename R = std::invoke_result_t<F>>
R retryLoop(F&& op, R fallback) {
  for (;;) {
    try {
      return op();
    } catch (const Error& e) {
      if (handleError(e) != ErrorChoice::Retry) return fallback;
    }
  }
}

// The same for operations without a result: Default skips the operation.
template <typename F>
void retryLoop(F&& op) {
  for (;;) {
    try {
      op();
      return;
    } catch (const Error& e) {
      if (handleError(e) != ErrorChoice::Retry) return;
    }
  }
}

}  // namespace vorel::platform
