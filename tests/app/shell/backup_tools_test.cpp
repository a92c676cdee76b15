// The backup workers over stand-in tools that record what they were given:
// the exact arguments, the password's way in, and the faults.
#include "app/shell/backup_tools.hpp"

#include <sys/stat.h>

#include <filesystem>

#include "app/shell/tool_password.hpp"
#include "platform/os/process.hpp"
#include "platform/value/text.hpp"
#include "tests/app/shell/shell_fixture.hpp"
#include "tests/support/temp_folder.hpp"

namespace vorel::app {
namespace {

namespace fs = std::filesystem;
namespace con = platform::console;
using Lines = std::vector<std::string>;

// Writes what it was given next to $VOREL_RECORD: its arguments one a line,
// PGPASSWORD, the option file it was pointed to (text, modes) and, when
// asked, its standard input; prints a dump and ends with $VOREL_STATUS.
constexpr const char* kStandIn = R"sh(#!/bin/sh
rec="$VOREL_RECORD"
: > "$rec"
for a in "$0" "$@"; do printf '%s\n' "$a" >> "$rec"; done
printf '%s' "${PGPASSWORD-<unset>}" > "$rec.env"
case "$1" in --defaults-extra-file=*)
  f="${1#--defaults-extra-file=}"
  cat "$f" > "$rec.cnf"
  stat -c '%a' "$f" "$(dirname "$f")" > "$rec.mode"
  printf '%s' "$f" > "$rec.path";;
esac
[ -n "$VOREL_READ_STDIN" ] && cat > "$rec.stdin"
echo "dump of $VOREL_STATUS"
exit "${VOREL_STATUS:-0}"
)sh";

// Gives each test a current folder for the record and the dump, and a separate folder for the
// PostgreSQL tools. Keeping them apart lets a test list the current folder and find just what the
// workers and the script left there.
struct Tools : testing::ShellTest {
  test::TempCwd cwd{"vorel_tools"};
  test::TempFolder bin{"vorel_tools_bin"};
  std::string record;

  // The environment belongs to the whole process and the tools inherit it, so each switch of the
  // script is set or cleared here. Clearing PGPASSWORD matters most: a value from the developer's
  // shell would otherwise show up as one the worker had passed.
  void SetUp() override {
    ShellTest::SetUp();
    record = cwd.file("record");
    setenv("VOREL_RECORD", record.c_str(), 1);
    unsetenv("VOREL_STATUS");
    unsetenv("VOREL_READ_STDIN");
    unsetenv("PGPASSWORD");
    recordWaits();
  }
  // Some tests leave a switch set, such as VOREL_STATUS=1 in the failure test, so the variables
  // are cleared here and not left to each test.
  void TearDown() override {
    unsetenv("VOREL_RECORD");
    unsetenv("VOREL_STATUS");
    unsetenv("VOREL_READ_STDIN");
    ShellTest::TearDown();
  }
  // The owner's execute permission is needed, because the workers start this file as a program.
  static void standIn(const fs::path& file) {
    test::writeBytes(file, kStandIn);
    fs::permissions(file, fs::perms::owner_all);
  }
  // An absent record gives an empty list, which the tests below read as "no tool was started". The
  // script ends each argument with a newline, so a line is stored when its newline is reached.
  Lines recorded() const {
    Lines lines;
    if (!fs::exists(record)) return lines;
    std::string text = test::readBytes(record), line;
    for (char c : text) {
      if (c != '\n') {
        line += c;
        continue;
      }
      lines.push_back(line);
      line.clear();
    }
    return lines;
  }
  // Takes row 24 of each recorded screen, oldest first, so back() is the latest message on the
  // status row.
  std::vector<std::string> messages() const {
    std::vector<std::string> m;
    for (const auto& w : waits) m.push_back(platform::alltrim(w.rowText(24)));
    return m;
  }
  // The values would do damage if a shell saw them: the database name would create a file "pwned"
  // and the user would run a command. The password mixes outer blanks, both quotes, '#' and a
  // backslash, and the host carries its port after ";PRT=".
  BackupJob postgresJob() const {
    BackupJob j;
    j.origin = "M";
    j.database = "x; touch pwned";
    j.user = "$(id)";
    j.password = "  pw \"' #\\  ";
    j.host = "h'q\";PRT=6543";
    j.file = cwd.file("a b.backup");
    j.type = "P";
    j.folder = bin.path().string();
    return j;
  }
};

TEST_F(Tools, PostgresToolsGetTheArgumentsWholeAndThePasswordInTheirEnvironment) {
  for (const char* t : {"pg_dump", "pg_restore", "createdb"}) standIn(bin.path() / t);
  const std::string folder = bin.path().string();
  const BackupJob job = postgresJob();

  EXPECT_TRUE(IMP_DATABASE_BD(job).isNil());
  // The first entry is the script's own $0, so the tool was started by its full path. The host
  // entry is split into "h'q\"" and port 6543, and the database name stays one argument despite
  // its blanks and semicolon.
  EXPECT_EQ(recorded(), (Lines{folder + "/pg_dump", "-h", "h'q\"", "-p", "6543", "-U", "$(id)", "--format", "custom",
                               "--blobs", "--encoding", "WIN1252", "x; touch pwned"}));
  // The outer blanks are trimmed and the inner one stays. Nothing is escaped, since an environment
  // variable needs no quoting.
  EXPECT_EQ(test::readBytes(record + ".env"), "pw \"' #\\");
  // VOREL_STATUS is unset here, so the script prints "dump of " and a newline. Finding that text
  // in the job's file shows that the tool's standard output became the backup.
  EXPECT_EQ(cwd.read("a b.backup"), "dump of \n");
  EXPECT_EQ(platform::currentDir(), cwd.dir().string()) << "back in the folder it started in";

  // Makes the script copy its standard input, so the check below can compare what the restore fed
  // to the tool with the dump written above.
  setenv("VOREL_READ_STDIN", "1", 1);
  EXPECT_TRUE(VOLTA_DATABASE_BD(job).isNil());
  EXPECT_EQ(recorded(),
            (Lines{folder + "/pg_restore", "-h", "h'q\"", "-p", "6543", "-U", "$(id)", "-d", "x; touch pwned", "-v"}));
  EXPECT_EQ(test::readBytes(record + ".stdin"), "dump of \n");
  // Cleared before the creation, whose script would otherwise run cat on whatever standard input
  // it was given.
  unsetenv("VOREL_READ_STDIN");

  // Without a port the creation keeps the usual one; a blank password
  // leaves the tool to ask.
  BackupJob plain = job;
  plain.host = "db.example";
  plain.password = "   ";
  EXPECT_TRUE(CRIA__DATABASE_BD(plain).isNil());
  EXPECT_EQ(recorded(), (Lines{folder + "/createdb", "-D", "pg_default", "-l", "C", "-T", "template0", "-p", "5432",
                               "-h", "db.example", "-U", "$(id)", "-E", "WIN1252", "-e", "x; touch pwned"}));
  // The script writes "<unset>" when the variable does not exist, not when it is empty, so a
  // password of blanks must leave PGPASSWORD out altogether.
  EXPECT_EQ(test::readBytes(record + ".env"), "<unset>");
  EXPECT_EQ(backend().suspends, 3);
  EXPECT_EQ(backend().resumes, 3);

  // A shell that expanded the database name would have run touch. Both folders are checked because
  // the worker may be in either one when it starts the tool.
  EXPECT_FALSE(fs::exists(cwd.file("pwned")));
  EXPECT_FALSE(fs::exists(bin.file("pwned")));
  // Looks for the start of the trimmed password on each row of each recorded screen.
  for (const auto& w : waits)
    for (int r = 0; r < con::kRows; ++r) EXPECT_EQ(w.rowText(r).find("pw \""), std::string::npos);
}

TEST_F(Tools, MariaDbToolsReadThePasswordFromAPrivateOptionFileThatIsRemovedAfter) {
  // These tools are placed in the current folder, while job.folder still points to the other one,
  // so the paths expected below show where the MariaDB workers look.
  for (const char* t : {"mariadb-dump", "mariadb"}) standIn(cwd.dir() / t);
  const std::string here = cwd.dir().string();
  BackupJob job = postgresJob();
  job.type = "M";
  job.database = "a`b; DROP";
  job.host = "127.0.0.1;PRT=3307";  // the MySQL tools work on the local server

  IMP_DATABASE_BD(job);
  Lines args = recorded();
  ASSERT_FALSE(args.empty());
  // The name of the option file cannot be known beforehand, so the expected argument is built from
  // the path the script noted. The script looks at its first argument alone, which is also where
  // the MySQL clients require this option.
  const std::string optionFile = test::readBytes(record + ".path");
  EXPECT_EQ(args, (Lines{here + "/mariadb-dump", "--defaults-extra-file=" + optionFile, "-u$(id)", "a`b; DROP"}));
  // Inside the quoted value the double quote and the backslash each gain a backslash, while the
  // single quote and '#' stay as they are.
  EXPECT_EQ(test::readBytes(record + ".cnf"), "[client]\npassword=\"pw \\\"' #\\\\\"\n");
  // The file can be read and written by its owner alone, and the folder around it is closed to
  // others too. Both must be gone once the tool has ended.
  EXPECT_EQ(test::readBytes(record + ".mode"), "600\n700\n");
  EXPECT_FALSE(fs::exists(optionFile));
  EXPECT_FALSE(fs::exists(fs::path(optionFile).parent_path()));
  EXPECT_EQ(cwd.read("a b.backup"), "dump of \n");

  VOLTA_DATABASE_BD(job);
  args = recorded();
  // The guard keeps args[1] valid. That entry is compared with itself because the option file's
  // name is not known here; the other arguments are checked in full.
  ASSERT_GE(args.size(), 2u);
  EXPECT_EQ(args, (Lines{here + "/mariadb", args[1], "-u$(id)", "-h", "localhost", "a`b; DROP"}));
  CRIA__DATABASE_BD(job);
  args = recorded();
  ASSERT_GE(args.size(), 2u);
  // The backtick in "a`b; DROP" is doubled, so the whole text stays one quoted name and the
  // semicolon does not start a second statement.
  EXPECT_EQ(args,
            (Lines{here + "/mariadb", args[1], "-u$(id)", "-h", "localhost", "-e", "CREATE DATABASE `a``b; DROP`"}));

  // With an empty password no option file is passed, and a bare -p makes the client ask for it.
  job.password = "";
  IMP_DATABASE_BD(job);
  EXPECT_EQ(recorded(), (Lines{here + "/mariadb-dump", "-u$(id)", "-p", "a`b; DROP"}));
}

TEST_F(Tools, AFailedToolIsReportedAndKeepsTheLastBackup) {
  standIn(bin.path() / "pg_dump");
  cwd.write("a b.backup", "last good backup");
  // The script still prints "dump of 1" before it ends with 1, so there is output that must not
  // replace the last good backup.
  setenv("VOREL_STATUS", "1", 1);
  IMP_DATABASE_BD(postgresJob());
  EXPECT_EQ(messages().back(), "Erro ao executar pg_dump, codigo 1");
  EXPECT_EQ(cwd.read("a b.backup"), "last good backup");
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(cwd.dir())) left.push_back(e.path().filename().string());
  // A directory iterator gives no fixed order, so the names are sorted before the comparison.
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (Lines{"a b.backup", "record", "record.env"})) << "no partial dump left";

  // A restore from a file that is not there runs nothing and says so.
  standIn(bin.path() / "pg_restore");
  BackupJob job = postgresJob();
  // VOREL_STATUS is still 1, so the -1 reported below cannot be the tool's own status: it tells
  // that pg_restore was not run.
  job.file = cwd.file("missing.backup");
  VOLTA_DATABASE_BD(job);
  EXPECT_EQ(messages().back(), "Erro ao executar pg_restore, codigo -1");
}

TEST_F(Tools, FoldersAndToolsThatAreNotThere) {
  BackupJob job = postgresJob();
  const std::string missing = "no such";
  struct Case {
    std::string folder;
    const char* why;
  } cases[] = {{missing, "missing"}, {cwd.dir().string(), "already there"}};
  for (const auto& c : cases) {
    job.folder = c.folder;
    // A folder that cannot be used gives false, while a tool that is not found in a good folder
    // gives Nil further down. The current folder itself is refused like one that does not exist.
    EXPECT_EQ(IMP_DATABASE_BD(job), Value(false)) << c.why;
    EXPECT_EQ(messages().back(), "Nao Possui o Diretorio do Postgres \"" + c.folder + "\"") << c.why;
    EXPECT_EQ(VOLTA_DATABASE_BD(job), Value(false)) << c.why;
    EXPECT_EQ(messages().back(), "Nao Conseguiu ir para o Diretorio do Postgres \"" + c.folder + "\"") << c.why;
  }
  // The worker that could not start leaves its screen up.
  EXPECT_EQ(platform::alltrim(screen().rowText(24)), "Espere, Enviando o Backup");

  job.folder = bin.path().string();
  EXPECT_TRUE(IMP_DATABASE_BD(job).isNil());
  EXPECT_EQ(messages().back(), "Falta Arquivo \"pg_dump\" na pasta \"" + job.folder + "\"");
  // The creation checks the program it runs.
  standIn(bin.path() / "psql");
  CRIA__DATABASE_BD(job);
  EXPECT_EQ(messages().back(), "Falta Arquivo \"createdb\" na pasta \"" + job.folder + "\"");
  // The record file is made by the script when it starts, so an empty list covers all the calls
  // above.
  EXPECT_TRUE(recorded().empty());

  const std::string path = platform::getEnv("PATH");
  // Narrows the search to a folder without mariadb-dump, so a client installed on the machine
  // cannot be found. The old PATH is put back right after the call, before the checks.
  setenv("PATH", bin.path().c_str(), 1);
  job.type = "M";
  IMP_DATABASE_BD(job);
  setenv("PATH", path.c_str(), 1);
  const auto m = messages();
  // Without two messages, m.size() - 2 would wrap around to a huge index.
  ASSERT_GE(m.size(), 2u);
  EXPECT_EQ(m[m.size() - 2], "Falta Arquivo \"mariadb-dump\" nesta pasta, copie ele para esta pasta");
  EXPECT_EQ(m.back(), "Arquivo Provavelmente em \"/usr/bin\"");
}

TEST_F(Tools, NamesThatATool_WouldReadAsOptionsAreRefused) {
  for (const char* t : {"pg_dump", "mariadb-dump"}) standIn(bin.path() / t);
  // The folder goes in front and the rest of PATH stays, since the script needs cat and stat. With
  // both tools in reach, an empty record means the name was refused, not that a program was
  // lacking.
  setenv("PATH", (bin.path().string() + ":" + platform::getEnv("PATH")).c_str(), 1);
  const struct {
    const char* field;
    const char* label;
  } cases[] = {{"host", "Host"}, {"database", "Base de Dados"}, {"user", "Usuario"}};
  for (const char* type : {"P", "M"}) {
    for (const auto& c : cases) {
      BackupJob job = postgresJob();
      job.type = type;
      // Picks the field by its first letter: 'h' for the host, 'd' for the database, otherwise the
      // user. The reference lets one assignment below change the chosen field of the job.
      std::string& value = c.field[0] == 'h' ? job.host : c.field[0] == 'd' ? job.database : job.user;
      value = "-oProxyCommand=x";
      IMP_DATABASE_BD(job);
      EXPECT_EQ(messages().back(), std::string("O campo ") + c.label + " nao pode comecar com \"-\"") << type;
      EXPECT_TRUE(recorded().empty()) << type << " " << c.field;
    }
  }
}

TEST(ToolPassword, TheOptionFileQuotesEveryCharacterAndTheHostEntrySplits) {
  // In the third case the password is a backslash and a double quote; each gains a backslash, so
  // two characters become four between the quotes. Blanks, '#', ';' and '=' need the quotes but no
  // escape.
  const struct {
    const char* password;
    const char* text;
  } cases[] = {{"plain", "password=\"plain\""},
               {"a b#c", "password=\"a b#c\""},
               {"\\\"", "password=\"\\\\\\\"\""},
               {"it's;=", "password=\"it's;=\""}};
  for (const auto& c : cases)
    EXPECT_EQ(ClientOptionFile::text(c.password), std::string("[client]\n") + c.text + "\n") << c.password;
  // An empty password gives no entry at all, not "PGPASSWORD=", so the variable stays unset for
  // the tool.
  EXPECT_EQ(postgresPasswordEnvironment(""), std::vector<std::string>{});
  EXPECT_EQ(postgresPasswordEnvironment("a b"), std::vector<std::string>{"PGPASSWORD=a b"});

  // A null port means that none is expected. "prt = 6000" is found in lower case, with blanks
  // around the '=' and after another key, while PRTX must not pass for PRT.
  const struct {
    const char* entry;
    const char* host;
    const char* port;
  } hosts[] = {{"127.0.0.1", "127.0.0.1", nullptr},
               {"127.0.0.1;PRT=55432", "127.0.0.1", "55432"},
               {"db;PWD=x;prt = 6000", "db", "6000"},
               {"db;PRTX=1", "db", nullptr}};
  for (const auto& h : hosts) {
    const HostEntry e = splitHostEntry(h.entry);
    EXPECT_EQ(e.host, h.host) << h.entry;
    EXPECT_EQ(e.port.has_value(), h.port != nullptr) << h.entry;
    // The line above has already reported a difference in presence; this guard keeps the test from
    // reading a port that is not there.
    if (h.port && e.port) {
      EXPECT_EQ(*e.port, h.port) << h.entry;
    }
  }
}

}  // namespace
}  // namespace vorel::app
