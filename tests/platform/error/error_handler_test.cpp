/*
 * Checks what becomes of an error once it reaches the handler: a presenter picks Quit, Retry or
 * Default, and the outcome shows in the exit code, the error level and error.log. The exit hook
 * throws ExitCalled, so a test can catch the end of the program and look at what was left behind.
 * Presenter, hook and error level outlive a single call, so the fixture puts them back after each
 * test. It also runs in a temporary folder, because the log is read by a relative name.
 */
#include "platform/error/error_handler.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "platform/os/file.hpp"
#include "platform/os/process.hpp"
#include "tests/support/temp_folder.hpp"

using namespace vorel::platform;

namespace {

// Carries the exit code out of the hook. It does not derive from Error, so a catch of Error lets
// it pass.
struct ExitCalled {
  int code;
};

class ScriptedPresenter : public ErrorPresenter {
 public:
  explicit ScriptedPresenter(std::vector<ErrorChoice> script) : script_(std::move(script)) {}
  ErrorChoice choose(const Error& e) override {
    shown.push_back(e.description);
    // The position carries on from one error to the next; asking more often than the script has
    // answers makes at() throw std::out_of_range.
    ErrorChoice c = script_.at(next_++);
    return c;
  }
  std::vector<std::string> shown;

 private:
  std::vector<ErrorChoice> script_;
  std::size_t next_ = 0;
};

class Handler : public ::testing::Test {
 protected:
  void SetUp() override {
    setExitHook([](int code) { throw ExitCalled{code}; });
    setErrorLevel(0);
  }
  void TearDown() override {
    // The presenters are locals of the test bodies and gone by now, so the pointer must not
    // outlive the test.
    setErrorPresenter(nullptr);
    setExitHook(nullptr);
    setErrorLevel(0);
  }
  static Error retryable() {
    Error e(99, 5, "SR_PGS", "boom - RollBack executed.", "EXEC");
    e.canRetry = true;
    e.fileName = "m001_dbf";
    e.args = {Value("x"), Value(3), Value()};
    return e;
  }
  vorel::test::TempCwd cwd_{"vorel_err"};  // error.log is written to the current folder
};

}  // namespace

TEST_F(Handler, QuitWritesErrorLogAndExitsWithOne) {
  ScriptedPresenter p({ErrorChoice::Quit, ErrorChoice::Quit});
  setErrorPresenter(&p);
  try {
    handleError(retryable());
    FAIL() << "exit hook not called";
  } catch (const ExitCalled& x) {
    EXPECT_EQ(x.code, 1);
  }
  EXPECT_EQ(errorLevel(), 1);
  std::string log = readFile("error.log");
  EXPECT_NE(log.find("Error: SR_PGS/99/5  boom - RollBack executed.: EXEC (m001_dbf)\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("Argument 1: \"x\"\r\nArgument 2: 3\r\nArgument 3: NIL\r\n"), std::string::npos) << log;
  // A second error appends.
  EXPECT_THROW(handleError(retryable()), ExitCalled);
  std::string twice = readFile("error.log");
  // Exact doubling counts on the date and time line having the same width in both entries.
  EXPECT_EQ(twice.size(), 2 * log.size());
  auto body = [](const std::string& s) { return s.substr(s.find("\r\n")); };  // past the date and time line
  EXPECT_EQ(body(twice.substr(log.size())), body(log));
}

TEST_F(Handler, ChoicesTheErrorDoesNotAllowCountAsQuit) {
  ScriptedPresenter p({ErrorChoice::Default});
  setErrorPresenter(&p);
  EXPECT_THROW(handleError(retryable()), ExitCalled);  // canDefault is false
  EXPECT_TRUE(fileExists("error.log"));
}

TEST_F(Handler, APresenterThatFailsCountsAsQuit) {
  struct Broken : ErrorPresenter {
    ErrorChoice choose(const Error&) override { throw Error(gen::Write, 0, "BASE", "screen gone"); }
  } broken;
  setErrorPresenter(&broken);
  EXPECT_THROW(handleError(retryable()), ExitCalled);
  EXPECT_NE(readFile("error.log").find("boom"), std::string::npos);
}

TEST_F(Handler, RetryLoopRepeatsThenDefaults) {
  ScriptedPresenter p({ErrorChoice::Retry, ErrorChoice::Retry});
  setErrorPresenter(&p);
  int calls = 0;
  int r = retryLoop(
      [&] {
        // Calls 1 and 2 throw and use up the two Retry answers; call 3 returns 42, so two errors
        // were shown.
        if (++calls < 3) throw retryable();
        return 42;
      },
      -1);
  EXPECT_EQ(r, 42);
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(p.shown.size(), 2u);

  Error e = retryable();
  e.canDefault = true;
  ScriptedPresenter q({ErrorChoice::Default});
  setErrorPresenter(&q);
  // Default yields the fallback given as second argument and, unlike Quit, leaves no log and no
  // error level.
  EXPECT_EQ(retryLoop([&]() -> int { throw e; }, -1), -1);
  EXPECT_FALSE(fileExists("error.log"));
  EXPECT_EQ(errorLevel(), 0);
}

TEST_F(Handler, LinePresenterOffersOnlyAllowedChoices) {
  Error e = retryable();
  // One answer takes three lines: "d" is refused, the empty line chooses nothing, and "  r" counts
  // as Retry despite its leading blanks.
  std::istringstream in("d\n\n  r\n");
  std::ostringstream out;
  LinePresenter lp(in, out);
  EXPECT_EQ(lp.choose(e), ErrorChoice::Retry);  // "d" is not offered: asked again
  EXPECT_NE(out.str().find("SR_PGS/99/5"), std::string::npos);
  EXPECT_NE(out.str().find("Quit, Retry? "), std::string::npos);
  EXPECT_EQ(out.str().find("Default"), std::string::npos);
  std::istringstream eof("");
  LinePresenter lp2(eof, out);
  EXPECT_EQ(lp2.choose(e), ErrorChoice::Quit);
}

TEST_F(Handler, AtTheTopNothingCanBeRetriedSoTheRunAlwaysEndsWithTheLogAndOne) {
  // The presenter is offered Quit alone; a presenter answering Retry or
  // Default anyway still ends the program.
  struct Offered : ErrorPresenter {
    // Both start as true, so a false afterwards proves that the presenter was asked and saw the
    // flags cleared, although the error passed in allows both.
    bool retry = true, deflt = true;
    ErrorChoice answer;
    explicit Offered(ErrorChoice a) : answer(a) {}
    ErrorChoice choose(const Error& e) override {
      retry = e.canRetry;
      deflt = e.canDefault;
      return answer;
    }
  };
  for (ErrorChoice answer : {ErrorChoice::Retry, ErrorChoice::Default, ErrorChoice::Quit}) {
    // A log left by the previous round would satisfy the check at the end of this one.
    std::filesystem::remove("error.log");
    setErrorLevel(0);
    Offered p(answer);
    setErrorPresenter(&p);
    Error e = retryable();
    e.canDefault = true;
    EXPECT_THROW(handleFatalError(e), ExitCalled);
    EXPECT_FALSE(p.retry);
    EXPECT_FALSE(p.deflt);
    EXPECT_EQ(errorLevel(), 1);
    EXPECT_NE(readFile("error.log").find("boom"), std::string::npos);
  }
}
