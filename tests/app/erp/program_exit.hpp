#pragma once
// For tests of routines that end the program through the default error
// handler: a scratch current folder (for error.log), scripted answers to the
// handler, and an exit hook that throws ProgramExit instead of ending the
// test program.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/error/error_handler.hpp"
#include "platform/os/file.hpp"
#include "platform/os/process.hpp"
#include "tests/support/temp_folder.hpp"

namespace vorel::app::testing {

struct ProgramExit {
  int code;
};

// Answers the handler from a script; Quit once the script has run out.
class ScriptedChoices : public platform::ErrorPresenter {
 public:
  std::vector<platform::ErrorChoice> script;
  std::vector<platform::Error> shown;
  platform::ErrorChoice choose(const platform::Error& e) override {
    shown.push_back(e);
    if (next_ < script.size()) return script[next_++];
    return platform::ErrorChoice::Quit;
  }

 private:
  std::size_t next_ = 0;
};

class ProgramExitScope {
 public:
  ProgramExitScope() {
    platform::setErrorPresenter(&choices);
    platform::setExitHook([](int code) { throw ProgramExit{code}; });
    platform::setErrorLevel(0);
  }
  ~ProgramExitScope() {
    platform::setErrorPresenter(nullptr);
    platform::setExitHook(nullptr);
    platform::setErrorLevel(0);
  }
  ProgramExitScope(const ProgramExitScope&) = delete;
  ProgramExitScope& operator=(const ProgramExitScope&) = delete;

  const std::filesystem::path& folder() const { return cwd_.dir(); }
  std::string errorLog() const { return platform::tryReadFile("error.log").value_or(""); }

  ScriptedChoices choices;

 private:
  vorel::test::TempCwd cwd_{"vorel_exit"};
};

}  // namespace vorel::app::testing
