#pragma once
// The default error handler's screen in a test: it answers every error with
// Quit, as the only choice a fatal error offers, and keeps what it was shown.

#include <string>

#include "platform/error/error_handler.hpp"

namespace vorel::test {

struct QuitPresenter : platform::ErrorPresenter {
  int shown = 0;
  std::string description;  // the last error's
  platform::ErrorChoice choose(const platform::Error& e) override {
    ++shown;
    description = e.description;
    return platform::ErrorChoice::Quit;
  }
};

}  // namespace vorel::test
