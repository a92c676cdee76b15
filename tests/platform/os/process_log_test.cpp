/*
 * Exercises log lines, child processes, environment variables and start switches in a scratch
 * folder. Log lines are built by logLine and appended by appendLogLine, and the stamp is checked
 * by pattern because it holds the current time. Child programs write their output to a file that
 * the test reads back. The tests change environment variables and settings of the whole process,
 * so they undo those themselves.
 */
#include <gtest/gtest.h>

#include <regex>

#include "fixture.hpp"
#include "platform/os/file.hpp"
#include "platform/os/log_writer.hpp"
#include "platform/os/process.hpp"
#include "platform/settings/settings.hpp"

using namespace vorel::platform;

using Logs = ScratchDir;

TEST_F(Logs, LineLayoutAndAppend) {
  resetSettings();
  setSetting(Set::DateFormat, "dd/mm/yyyy");
  std::string line = logLine({"SR_MYSQL", "", "boom"});
  // A tab follows each item, the empty and the last one too, hence two tabs after SR_MYSQL and one
  // before the line end.
  EXPECT_TRUE(std::regex_match(line, std::regex(R"(\d\d/\d\d/\d{4} \d\d:\d\d:\d\d: SR_MYSQL\t\tboom\t\r\n)"))) << line;
  EXPECT_TRUE(appendLogLine("sqlerror.log", {"one"}));
  std::vector<std::string> items{"two", "three"};
  EXPECT_TRUE(appendLogLine("SQLERROR.LOG", items));
  std::string text = readFile("sqlerror.log");
  EXPECT_TRUE(std::regex_match(text, std::regex(R"([^\r]*: one\t\r\n[^\r]*: two\tthree\t\r\n)"))) << text;
  // A log that cannot be written gives false and does not throw.
  EXPECT_FALSE(appendLogLine("no/such/dir/x.log", {"lost"}));
  // The stamp is 19 characters long: ten for the date, a blank and eight for the time. With no
  // items only the colon, a blank and the line end follow.
  EXPECT_EQ(logLine(std::initializer_list<std::string_view>{}).substr(19), ": \r\n");
  // With false the line has no stamp.
  EXPECT_EQ(logLine({"COMMIT"}, false), "COMMIT\t\r\n");
  resetSettings();
}

TEST_F(Logs, ProcessServices) {
  EXPECT_GT(processId(), 0);
  setenv("VOREL_TEST_VAR", "x y", 1);
  EXPECT_EQ(getEnv("VOREL_TEST_VAR"), "x y");
  EXPECT_TRUE(hasEnv("VOREL_TEST_VAR"));
  unsetenv("VOREL_TEST_VAR");
  EXPECT_EQ(getEnv("VOREL_TEST_VAR"), "");
  EXPECT_FALSE(hasEnv("VOREL_TEST_VAR"));
  EXPECT_EQ(currentDir(), dir_);
  touch("Sub/x");
  EXPECT_TRUE(changeDir("sub"));
  // The folder is reported as spelled on disk, and relative names from here on lie inside it.
  EXPECT_EQ(currentDir(), dir_ + "/Sub");
  EXPECT_FALSE(changeDir("missing"));
  // The child's own exit code is returned; -1 stands for a program that could not be started, an
  // empty command or a missing input file.
  EXPECT_EQ(runProgram({"sh", "-c", "exit 3"}), 3);
  EXPECT_EQ(runProgram({"true", "; exit 5"}), 0);  // arguments reach no shell
  EXPECT_EQ(runProgram({"/no/such/program"}), -1);
  EXPECT_EQ(runProgram({}), -1);
  writeFile("in.txt", "line\n");
  // The second argument names the child's input and output files. The input is found whatever its
  // case, and the output name is used literally, with its blanks and semicolon.
  EXPECT_EQ(runProgram({"cat"}, {"IN.TXT", "out file; rm -rf x"}), 0);
  EXPECT_EQ(readFile("out file; rm -rf x"), "line\n");
  EXPECT_EQ(runProgram({"cat"}, {"missing.txt", ""}), -1);
  // setErrorLevel returns the former level, so restoring it two lines below must give the 7 back.
  int before = setErrorLevel(7);
  EXPECT_EQ(errorLevel(), 7);
  EXPECT_EQ(setErrorLevel(before), 7);
  sleepSeconds(0.01);
  sleepSeconds(-1);
}

TEST_F(Logs, ExtraEnvironmentReachesTheChildOnly) {
  setenv("VOREL_TEST_A", "inherited", 1);
  setenv("VOREL_TEST_KEEP", "kept", 1);
  // The variables are quoted inside the script, so a value with a blank or a semicolon is printed
  // as it is.
  const std::string script = "printf '%s|%s|%s' \"$VOREL_TEST_A\" \"$VOREL_TEST_B\" \"$VOREL_TEST_KEEP\"";
  EXPECT_EQ(runProgram({"sh", "-c", script}, {"", "env.txt"}, {"VOREL_TEST_A=x; y=z", "VOREL_TEST_B="}), 0);
  // Replaced, added (also when empty), and the rest inherited; the parent's own is untouched.
  EXPECT_EQ(readFile("env.txt"), "x; y=z||kept");
  EXPECT_EQ(getEnv("VOREL_TEST_A"), "inherited");
  EXPECT_FALSE(hasEnv("VOREL_TEST_B"));
  // A name that only begins like an inherited one replaces nothing.
  EXPECT_EQ(runProgram({"sh", "-c", script}, {"", "env.txt"}, {"VOREL_TEST=1"}), 0);
  EXPECT_EQ(readFile("env.txt"), "inherited||kept");
  unsetenv("VOREL_TEST_A");
  unsetenv("VOREL_TEST_KEEP");
}

TEST_F(Logs, StartSwitchesAreTheDoubleSlashArguments) {
  // A switch is the name after two slashes up to a colon, so "//F:50" records F. One slash or none
  // makes no switch, and "//" and "//:x" have no name to record.
  const char* argv[] = {"sqlvorel", "EXP", "//noAlert", "//F:50", "/INFO", "NOALERT", "//", "//:x"};
  recordStartSwitches(8, argv);
  struct Case {
    const char* name;
    bool on;
  } cases[] = {{"NOALERT", true}, {"noalert", true}, {"F", true}, {"F:50", false},
               {"INFO", false},   {"EXP", false},    {"", false}};
  for (const Case& c : cases) EXPECT_EQ(startSwitch(c.name), c.on) << c.name;
  // A count of 1 leaves only the program name, so no switch may remain.
  recordStartSwitches(1, argv);
  EXPECT_FALSE(startSwitch("NOALERT")) << "a new record replaces the old one";
}
