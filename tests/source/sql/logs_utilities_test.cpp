/*
 * Checks the log files, error raising, trace switches and message boxes by their visible effects:
 * file contents, thrown errors, connection fields and screen rows. Keys are queued on a console
 * backend before a box opens, since the box takes its answer from that queue. Several settings,
 * such as the call stack provider and the switch against boxes, outlive a single call, so the
 * tests that change them put them back at the end.
 */
#include <gtest/gtest.h>

#include <regex>

#include "fake_driver.hpp"
#include "platform/console/console.hpp"
#include "platform/console/keys.hpp"
#include "platform/os/process.hpp"
#include "platform/value/date.hpp"
#include "platform/value/text.hpp"
#include "source/sql/logs.hpp"
#include "source/sql/message_box.hpp"
#include "source/sql/utilities.hpp"

namespace vorel::sql::test {
namespace {

namespace console = platform::console;

class LogsTest : public SqlTest {};

TEST_F(LogsTest, LineFormat) {
  // The empty value ends the line: "c" comes after it and is not written, so the pattern below
  // stops after "a" and its tab.
  SR_MSGLOGFILE({Value("a"), Value(), Value("c")});
  std::string line = readFile("sqlerror.log");
  EXPECT_TRUE(std::regex_match(line, std::regex(R"(\d\d/\d\d/\d{4} \d\d:\d\d:\d\d: a\t\r\n)"))) << line;

  // With false as the last argument the line has no date and time in front. Texts are trimmed, and
  // the date is written day first, so 6 May 2024 becomes 06/05/2024.
  SR_LOGFILE("new.log", {Value("  x  "), Value(12), Value(true), Value::array(), Value(platform::makeDate(2024, 5, 6))},
             false);
  SR_LOGFILE("new.log", {Value("second")}, false);
  EXPECT_EQ(readFile("new.log"), "x\t12\t.T.\t{Array}\t06/05/2024\t\r\nsecond\t\r\n");
  SR_LOGFILE("unwritable/dir/x.log", {Value("y")});  // silently not written
}

TEST_F(LogsTest, RuntimeError) {
  try {
    // The raised description gets the trimmed text plus the rollback note, while the log line
    // holds the text without that note.
    SR_RUNTIMEERR("OP()", "  something failed  ");
    FAIL();
  } catch (const platform::Error& e) {
    EXPECT_EQ(e.genCode, 99);
    EXPECT_EQ(e.severity, 2);
    EXPECT_TRUE(e.canRetry);
    EXPECT_FALSE(e.canDefault);
    EXPECT_FALSE(e.canSubstitute);
    EXPECT_EQ(e.subSystem, "SQLAREA");
    EXPECT_EQ(e.operation, "OP()");
    EXPECT_EQ(e.description, "something failed - RollBack executed.");
  }
  EXPECT_NE(readFile("sqlerror.log").find(": something failed\t\r\n"), std::string::npos);
  EXPECT_TRUE(events().empty());  // nothing rolled back
}

TEST_F(LogsTest, TraceSwitchesCoverTheTransactionConnection) {
  SR_CONNECTION& c = connect();
  EXPECT_TRUE(SR_STARTLOG());
  EXPECT_TRUE(c.opts.lTraceToDBF);
  EXPECT_TRUE(c.oSqlTransact->opts.lTraceToDBF);
  // Connection 1 is the active one that SR_STARTLOG() switched on without a number; its
  // transaction connection follows in both directions.
  SR_STOPLOG(1);
  EXPECT_FALSE(c.oSqlTransact->opts.lTraceToDBF);
  EXPECT_TRUE(SR_STARTTRACE());
  EXPECT_TRUE(c.oSqlTransact->opts.lTraceToScreen);
  SR_STOPTRACE();
  EXPECT_FALSE(c.opts.lTraceToScreen);
  EXPECT_EQ(SR_SETTIMETRACE(1), Value(1000));
  // Returns the value that held before, still 1000 because the call above gave no new one. Unlike
  // the trace switches, the new 50 does not reach the transaction connection.
  EXPECT_EQ(SR_SETTIMETRACE(1, 50), Value(1000));
  EXPECT_EQ(c.nTimeTraceMin, 50);
  EXPECT_EQ(c.oSqlTransact->nTimeTraceMin, 1000);
  EXPECT_THROW(SR_STARTLOG(7), platform::Error);

  int n = SR_ADDCONNECTION(53, "HST=h");
  // Switches the log on for the added connection alone. The check on `c` works because
  // SR_STOPLOG(1) has already turned its log off.
  SR_STARTLOG(n);
  EXPECT_TRUE(SR_GETCONNECTION(n)->opts.lTraceToDBF);
  EXPECT_FALSE(c.opts.lTraceToDBF);
}

TEST_F(LogsTest, ScreenTraceShowsEachStatement) {
  console::ConsoleScope scope;
  std::vector<std::string> shown;
  // The screen is read at the moment the console waits for a key, while the trace is still showing
  // the statement.
  scope.backend().onWait = [&](const console::Screen& s) {
    for (int r = 0; r < 25; ++r)
      if (s.rowText(r).find("SELECT") != std::string::npos) shown.push_back(platform::alltrim(s.rowText(r)));
  };
  // The keys have to be queued before Exec, because the trace waits for one during the call.
  scope.backend().keys = {console::key::Enter, console::key::Enter};
  SR_CONNECTION& c = connect();
  SR_STARTTRACE();
  c.Exec("SELECT 42");
  ASSERT_FALSE(shown.empty());
  EXPECT_NE(shown[0].find("SELECT 42"), std::string::npos);
}

class UtilitiesTest : public SqlTest {};

TEST_F(UtilitiesTest, ShowVector) {
  platform::Date d = platform::makeDate(2024, 1, 31);
  Value v = Value::array({Value(1), Value::array({Value(" a "), Value("b")}), Value(d)});
  // A line break follows a nested array, after the comma if another item comes; texts inside are
  // trimmed.
  EXPECT_EQ(SR_SHOWVECTOR(v), "{1,{a,b},\r\n31/01/2024}");
  EXPECT_EQ(SR_SHOWVECTOR(Value(" t ")), "t");
  EXPECT_EQ(SR_SHOWVECTOR(Value::array({Value::array()})), "{{}\r\n}");
}

TEST_F(UtilitiesTest, Stack) {
  EXPECT_EQ(SR_GETSTACK(), "");
  // The level with an empty name is left out of the result, and the blanks around INNER are cut.
  setCallStackProvider([] { return std::vector<CallLevel>{{" INNER ", 7}, {"", 0}, {"OUTER", 120}}; });
  EXPECT_EQ(SR_GETSTACK(), "\r\nINNER     Linha : 7\r\nOUTER     Linha : 120");
  // The provider is not tied to the fixture, so it is taken out again before another test asks for
  // the stack.
  setCallStackProvider(nullptr);
}

TEST_F(UtilitiesTest, IdsAndVersion) {
  std::string a = SR_GETUNIQUESYSTEMID(), b = SR_GETUNIQUESYSTEMID();
  EXPECT_NE(a, b);
  EXPECT_TRUE(std::regex_match(a, std::regex(std::to_string(SR_GETCURRINSTANCEID()) + R"(__\d{8}__\d{8})"))) << a;
  EXPECT_EQ(SR_VERSION(), "SQLAREA(EX) 9.0, Build 0015, MGMNT 1.72");
}

TEST_F(UtilitiesTest, ConnectionSetters) {
  SR_CONNECTION& c = connect();
  // An empty first argument means the active connection, which is number 1. The setter returns the
  // previous user, and without a new value, as in the next call, it just reads.
  EXPECT_EQ(SR_SETAPPUSER(Value(), Value("u1")), Value(""));
  EXPECT_EQ(SR_SETAPPUSER(1), Value("u1"));
  // The wait time is stored as given, so a text stays a text.
  EXPECT_EQ(SR_SETALOCKWAIT(1, Value("any")), Value(1));
  EXPECT_EQ(c.nLockWaitTime, Value("any"));
  EXPECT_THROW(SR_SETAPPSITE(3, Value("x")), platform::Error);
}

TEST_F(UtilitiesTest, Colours) {
  // Colours come as numbers in text: 11 is 3 (BG) plus 8 for bright, hence the plus sign. 16, past
  // the range 0 to 15, gives W+, a plus after a number is dropped, and a value that is not text
  // gives N.
  EXPECT_EQ(COLORLETTER(Value("11")), "BG+");
  EXPECT_EQ(COLORLETTER(Value("16")), "W+");
  EXPECT_EQ(COLORLETTER(Value(" 1+")), "B");
  EXPECT_EQ(COLORLETTER(Value(3)), "N");
  EXPECT_TRUE(COLORVALID(Value("w+")));
  EXPECT_TRUE(COLORVALID(Value("15")));
  EXPECT_FALSE(COLORVALID(Value("X")));
  EXPECT_FALSE(COLORVALID(Value(1)));

  EXPECT_EQ(boxColours(Value()), std::make_pair(std::string("W+/R"), std::string("W+/B")));
  // With one pair given, the second is the first turned round: B on W, then W on B.
  EXPECT_EQ(boxColours(Value("1/7")), std::make_pair(std::string("B/W"), std::string("W/B")));
  // A plus on a background colour is dropped. In the next case the invalid pair falls back to the
  // default, while the lone 1 serves as both foreground and background.
  EXPECT_EQ(boxColours(Value("GR+/B, W+/RB+")), std::make_pair(std::string("GR+/B"), std::string("W+/RB")));
  EXPECT_EQ(boxColours(Value("Q/Z,1")), std::make_pair(std::string("W+/R"), std::string("B/B")));
}

TEST_F(UtilitiesTest, MessageLines) {
  // A line holds at most 58 characters, so 70 are split into 58 and 12.
  EXPECT_EQ(messageLines(Value(std::string(70, 'x'))),
            (std::vector<std::string>{std::string(58, 'x'), std::string(12, 'x')}));
  EXPECT_EQ(messageLines(Value("one;two")), (std::vector<std::string>{"one", "two"}));
  std::string words = std::string(50, 'a') + " " + std::string(20, 'b');
  // 71 characters do not fit, so the line breaks at the blank, which stays at the start of the
  // next line.
  EXPECT_EQ(messageLines(Value(words)), (std::vector<std::string>{std::string(50, 'a'), " " + std::string(20, 'b')}));
  // Items of an array that are not text are skipped, though a single such value is shown in its
  // text form.
  EXPECT_EQ(messageLines(Value::array({Value("a"), Value(1), Value("b")})), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(messageLines(Value(true)), std::vector<std::string>{".T."});
  EXPECT_EQ(messageLines(Value()), std::vector<std::string>{"NIL"});
}

TEST_F(UtilitiesTest, MessageBoxChoices) {
  console::ConsoleScope scope;
  Value options = Value::array({Value("Yes"), Value("No"), Value("")});
  // Right moves from the first option to the second, so Enter returns 2. Esc returns 0, and a
  // letter picks the option that starts with it in either case.
  scope.backend().keys = {console::key::Right, console::key::Enter};
  EXPECT_EQ(SQLBINDBYVAL(Value("Continue?"), options), Value(2));
  scope.backend().keys = {console::key::Esc};
  EXPECT_EQ(SQLBINDBYVAL(Value("Continue?"), options), Value(0));
  scope.backend().keys = {'n'};
  EXPECT_EQ(SQLBINDBYVAL(Value("Continue?"), options), Value(2));
  // No key is queued for this box; the fourth argument lets it end by itself with the first
  // choice.
  EXPECT_EQ(SQLBINDBYVAL(Value("Timed"), Value(), Value(), Value(3)), Value(1));
  EXPECT_EQ(SQLBINDBYVAL(), Value());
  setNoAlert(true);
  // A suppressed box returns an empty value, which a caller can tell from the 0 of Esc.
  EXPECT_EQ(SQLBINDBYVAL(Value("x")), Value());
  setNoAlert(false);
}

// //NOALERT on the command line keeps every box of the run from showing: the
// first box asks the start switches, and their answer holds for the run.
TEST_F(UtilitiesTest, TheNoAlertStartSwitchKeepsTheBoxesFromShowing) {
  console::ConsoleScope scope;
  const char* withSwitch[] = {"sqlvorel", "EXP", "//noalert"};
  const char* without[] = {"sqlvorel", "EXP"};
  platform::recordStartSwitches(3, withSwitch);
  // Drops any answer kept from an earlier box, so the next one asks the switches recorded just
  // above; the order of these two calls matters for that.
  forgetNoAlert();
  scope.backend().keys = {console::key::Enter};
  EXPECT_EQ(SQLBINDBYVAL(Value("Continue?")), Value());
  EXPECT_EQ(scope.backend().keys.size(), 1u) << "no key was read";
  platform::recordStartSwitches(2, without);
  EXPECT_EQ(SQLBINDBYVAL(Value("Continue?")), Value()) << "the first answer holds";

  forgetNoAlert();
  EXPECT_EQ(SQLBINDBYVAL(Value("Continue?")), Value(1)) << "without the switch the box waits for its key";
  // Leaves no remembered answer behind for the tests that follow.
  forgetNoAlert();
}

}  // namespace
}  // namespace vorel::sql::test
