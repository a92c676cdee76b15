#pragma once
// Errors that reach the default handler are shown in a message box on the
// console, with Quit and, when the error allows them, Retry and Default.

#include "platform/error/error_handler.hpp"

namespace vorel::platform::console {

class ConsoleErrorPresenter : public ErrorPresenter {
 public:
  ErrorChoice choose(const Error& e) override;
};

// Makes the default handler show errors on the console (for the whole run).
void presentErrorsOnConsole();

}  // namespace vorel::platform::console
