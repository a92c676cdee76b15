// The real program as schedulers, service managers and scripts start it:
// with a standard stream closed, and against a server that takes the
// connection and never answers.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/app/shell/import_db.hpp"
#include "tests/app/shell/ini_fixture.hpp"
#include "tests/support/db_settings.hpp"
#include "tests/support/temp_database.hpp"
#include "tests/support/temp_folder.hpp"
#include "tests/support/terminal.hpp"

namespace fs = std::filesystem;

namespace {

using vorel::test::DbKind;
using vorel::test::DbServer;
using vorel::test::readBytes;

struct Ended {
  bool inTime = false;  // false: killed at the limit
  int status = -1;      // the exit code; -1 when ended by a signal
  double seconds = 0;
};

// Runs the program in `folder` with `args`, `input` on its standard input
// (a pipe), standard output and error into `output`, and the standard
// stream `closed` closed before the program starts (-1: none). Killed when
// it has not ended after `limitSeconds`.
Ended runProgram(const fs::path& folder, const std::vector<std::string>& args, int closed, const std::string& input,
                 const fs::path& output, int limitSeconds) {
  const std::string program = vorel::test::programPath();
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  int in[2];
  if (::pipe(in) != 0) return {};
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(in[0], 0);
    ::close(in[0]);
    ::close(in[1]);
    const int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(out, 1);
    ::dup2(out, 2);
    ::close(out);
    if (closed >= 0) ::close(closed);
    if (::chdir(folder.c_str()) != 0) ::_exit(126);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  ::close(in[0]);
  (void)!::write(in[1], input.data(), input.size());
  ::close(in[1]);
  Ended ended;
  int st = 0;
  for (;;) {
    if (::waitpid(pid, &st, WNOHANG) == pid) {
      ended.inTime = true;
      break;
    }
    if (std::chrono::steady_clock::now() - start > std::chrono::seconds(limitSeconds)) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &st, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ended.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  ended.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return ended;
}

// vorel.ini for `server`; the password rides in the host text, as the
// test servers' passwords are longer than its 20 columns.
void writeIni(DbKind kind, const DbServer& server, const std::string& moreKeys = {}) {
  const std::string host = server.host + ";PRT=" + std::to_string(server.port) + moreKeys + ";PWD=" + server.password;
  vorel::test::writeVorelIni("-VOREL=" + vorel::test::iniRecord(kind == DbKind::PostgreSQL ? "P" : "M", server.user, "",
                                                                server.database, host));
}

class ClosedStream : public ::testing::TestWithParam<DbKind> {
 protected:
  void SetUp() override {
    VOREL_REQUIRE_OWN_DB(db_, GetParam());
    ASSERT_EQ(vorel::test::importScript("setup", GetParam(), db_.server()), "ok");
    writeIni(GetParam(), db_.server());
  }
  vorel::test::TempDatabase db_;
  vorel::test::TempCwd cwd_{"sqlvorel_e2e_closed"};
};

// A closed stream is the number the first file or socket would take: the
// console would read the database session as its keyboard, or write the
// screen into it. Opened on /dev/null instead, the run reads its input at
// its end and throws its output away.
TEST_P(ClosedStream, EachStandardStreamClosedRunsAsWithInputEndedOrOutputThrownAway) {
  const struct {
    int closed;
    const char* name;
  } cases[] = {{0, "standard input"}, {1, "standard output"}, {2, "standard error"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(cwd_.dir() / "ecf");
    fs::remove(cwd_.dir() / "sqlerror.log");
    const fs::path output = cwd_.dir() / "output.txt";
    const Ended ended = runProgram(cwd_.dir(), {}, c.closed, "S", output, 120);
    ASSERT_TRUE(ended.inTime) << "the run did not end in 120 seconds: " << readBytes(output);
    EXPECT_EQ(ended.status, 0) << readBytes(output);
    EXPECT_FALSE(fs::exists(cwd_.dir() / "sqlerror.log")) << readBytes(cwd_.dir() / "sqlerror.log");
    EXPECT_FALSE(fs::exists(cwd_.dir() / "error.log")) << readBytes(cwd_.dir() / "error.log");
    if (c.closed == 0) {
      // Nobody can answer the question: it is answered as at the input's
      // end, and nothing is copied.
      EXPECT_NE(readBytes(output).find("confirma os dados acima ? (S/N)"), std::string::npos) << readBytes(output);
      EXPECT_FALSE(fs::exists(cwd_.dir() / "ecf" / "m206.dbf"));
    } else {
      EXPECT_EQ(vorel::test::importScript("compare", GetParam(), db_.server(), "ecf m206_dbf m223_dbf m216_dbf"), "ok");
      if (c.closed == 1) {
        EXPECT_EQ(readBytes(output), "") << "the screen went nowhere but /dev/null";
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(BothServers, ClosedStream, ::testing::Values(DbKind::PostgreSQL, DbKind::MariaDB),
                         vorel::test::paramName);

// A socket that takes connections (the kernel completes them in its
// backlog) and never says a word, as a hung server or a wrong port behind a
// proxy.
class SilentListener {
 public:
  SilentListener() {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof a;
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd_, 16) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &length) != 0)
      return;
    port_ = ntohs(a.sin_port);
  }
  ~SilentListener() {
    if (fd_ >= 0) ::close(fd_);
  }
  SilentListener(const SilentListener&) = delete;
  SilentListener& operator=(const SilentListener&) = delete;
  int port() const { return port_; }

 private:
  int fd_ = -1;
  int port_ = 0;
};

// Connecting is bounded by CONNTIMEOUT on both drivers: the run ends with 1
// once it has passed, the server named as one that did not answer, on the
// screen and in sqlerror.log. The other kind of server on the port (a MySQL
// handshake with PostgreSQL, which waits for the client to speak first) is
// silent in the same way.
TEST(SilentServer, TheConnectionIsGivenUpAfterItsTimeOutOnBothDrivers) {
  VOREL_REQUIRE_PG(pg);
  SilentListener listener;
  ASSERT_GT(listener.port(), 0);
  const struct {
    const char* type;
    int port;
  } cases[] = {{"P", listener.port()}, {"M", listener.port()}, {"M", pg.port}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " on port " + std::to_string(c.port));
    vorel::test::TempCwd cwd("sqlvorel_e2e_silent");
    vorel::test::writeVorelIni("-VOREL=" +
                               vorel::test::iniRecord(c.type, "vorel", "secret", "vorel",
                                                      "127.0.0.1;PRT=" + std::to_string(c.port) + ";CONNTIMEOUT=2"));
    const fs::path output = cwd.dir() / "output.txt";
    const Ended ended = runProgram(cwd.dir(), {"EXP"}, -1, "", output, 60);
    ASSERT_TRUE(ended.inTime) << readBytes(output);
    EXPECT_EQ(ended.status, 1);
    EXPECT_GE(ended.seconds, 2.0);
    EXPECT_LT(ended.seconds, 2.0 + 10.0) << "bounded by the setting, not by a driver's default";
    const std::string words = "o servidor 127.0.0.1:" + std::to_string(c.port) + " nao respondeu em 2 segundos";
    EXPECT_NE(readBytes(output).find("Erro de Conexao: " + words), std::string::npos) << readBytes(output);
    const std::string log = readBytes(cwd.dir() / "sqlerror.log");
    EXPECT_NE(log.find("Connection Error: " + words), std::string::npos) << log;
    EXPECT_EQ(log.find("secret"), std::string::npos) << log;
  }
}

}  // namespace
