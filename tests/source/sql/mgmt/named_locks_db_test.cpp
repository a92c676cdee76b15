// Named locks between two processes on the real servers.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "source/sql/answer_shape.hpp"
#include "source/sql/mgmt/named_locks.hpp"
#include "tests/support/mgmt_db_fixture.hpp"

namespace vorel::sql::testing {
namespace {

// The lock holder program with a pipe each way.
class Holder {
 public:
  Holder(int type, const std::string& connect) {
    int toChild[2], fromChild[2];
    if (pipe(toChild) != 0 || pipe(fromChild) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(toChild[0], 0);
      dup2(fromChild[1], 1);
      close(toChild[1]);
      close(fromChild[0]);
      execl(MGMT_LOCK_HOLDER, MGMT_LOCK_HOLDER, std::to_string(type).c_str(), connect.c_str(), nullptr);
      // Reached only when execl fails. _exit ends the forked copy at once, without running the
      // test program's exit handlers or flushing its buffers a second time.
      _exit(127);
    }
    // The parent gives up the child's ends. If it kept the write end of fromChild, fgets would
    // never see the end of the stream after the child died and line() would hang.
    close(toChild[0]);
    close(fromChild[1]);
    in_ = fdopen(toChild[1], "w");
    out_ = fdopen(fromChild[0], "r");
  }
  ~Holder() {
    if (in_) fclose(in_);
    if (out_) fclose(out_);
    // The test on pid_ matters: kill with -1 would signal every process this user may signal.
    // waitpid then collects the child so that no zombie stays behind.
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  Holder(const Holder&) = delete;
  Holder& operator=(const Holder&) = delete;

  std::string line() {
    char buf[256];
    if (!out_ || !fgets(buf, sizeof buf, out_)) return "<none>";
    std::string s(buf);
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    return s;
  }
  std::string ask(const std::string& command) {
    std::fputs((command + "\n").c_str(), in_);
    // A stream on a pipe is fully buffered. Without the flush the command would stay here while
    // line() waits for its answer.
    std::fflush(in_);
    return line();
  }
  void quit() {
    std::fputs("quit\n", in_);
    std::fflush(in_);
    waitpid(pid_, nullptr, 0);
    // The process is already collected, so the destructor must not signal or wait for this id
    // again.
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  FILE* in_ = nullptr;
  FILE* out_ = nullptr;
};

class NamedLocks : public MgmtDb {};

double secondsOf(const std::function<void()>& fn) {
  const auto start = std::chrono::steady_clock::now();
  fn();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

TEST_P(NamedLocks, BetweenTwoProcesses) {
  connect();
  Holder other(pg() ? 4 : 3, connectText());
  // The holder prints "ready" only after it has connected, so no command is sent too early.
  ASSERT_EQ(other.line(), "ready");
  const std::string otherId = other.ask("id");
  EXPECT_NE(otherId, SR_GETINTERNALID());
  EXPECT_EQ(SR_GETINTERNALID(), SR_GETINTERNALID());

  if (!pg()) {
    // No named locks on these servers: taking fails, releasing succeeds.
    EXPECT_EQ(other.ask("take L1"), "0");
    EXPECT_FALSE(SR_SETLOCKS(Value("L1")));
    EXPECT_TRUE(SR_RELEASELOCKS(Value("L1")));
    EXPECT_EQ(SR_LISTLOCKS().len(), 0u);
    return;
  }

  ASSERT_EQ(other.ask("take L1"), "1");
  bool taken = true;
  const double waited = secondsOf([&] { taken = SR_SETLOCKS(Value("L1"), Value(), 4); });
  EXPECT_FALSE(taken);
  // Four waits of 0.5 s make 2 s; the bound of 1.9 leaves room for timer error.
  EXPECT_GE(waited, 1.9) << "four retries wait half a second each";
  Value all = SR_LISTLOCKS();
  ASSERT_EQ(all.len(), 1u);
  EXPECT_EQ(platform::alltrim(all.at(1).at(1).asText()), "L1");
  EXPECT_EQ(platform::alltrim(all.at(1).at(2).asText()), otherId);
  // Each row holds the lock name, the holder's internal id and its server session. The session
  // number is kept to watch for its end below.
  const long long otherSession = all.at(1).at(3).asInt();

  ASSERT_EQ(other.ask("release L1"), "1");
  EXPECT_TRUE(SR_SETLOCKS(Value("L1")));
  EXPECT_FALSE(SR_SETLOCKS(Value("L1"))) << "a name this process holds cannot be taken twice";
  EXPECT_EQ(other.ask("take L1"), "0");
  EXPECT_TRUE(SR_RELEASELOCKS(Value("L1")));

  // All or none: the second name is held elsewhere, so the first is given back.
  ASSERT_EQ(other.ask("take B"), "1");
  EXPECT_FALSE(SR_SETLOCKS(Value::array({Value("A"), Value("B"), Value("C")})));
  // With true as second argument only this process's locks are listed, so B, held by the other
  // one, does not count.
  EXPECT_EQ(SR_LISTLOCKS(Value(), true).len(), 0u);
  EXPECT_EQ(other.ask("take A"), "1");
  EXPECT_EQ(other.ask("release A"), "1");

  // The holder ends without releasing: its row is stale and the next attempt
  // takes the lock without waiting.
  other.quit();
  // The process has ended; its server session ends a moment later.
  for (int i = 0; i < 100; ++i) {
    Value rows;
    SR_GETCONNECTION()->Exec("SELECT COUNT(*) FROM pg_stat_activity WHERE pid = " + std::to_string(otherSession), false,
                             true, &rows);
    const sql::answer::Part count = sql::answer::firstValue(rows);
    if (count && count->asInt() == 0) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  bool afterEnd = false;
  secondsOf([&] { afterEnd = SR_SETLOCKS(Value("B"), Value(), 0); });
  EXPECT_TRUE(afterEnd);
  Value mine = SR_LISTLOCKS(Value(), true);
  ASSERT_EQ(mine.len(), 1u);
  EXPECT_EQ(platform::alltrim(mine.at(1).at(1).asText()), "B");
  EXPECT_EQ(mine.at(1).at(3).asInt(), SR_GETCONNECTION()->oSqlTransact->uSid);
  EXPECT_TRUE(SR_RELEASELOCKS(Value("B")));
}

TEST_P(NamedLocks, LocksOfAnEndedSessionAreClearedAtConnect) {
  SR_CONNECTION& c = connect();
  if (!pg()) GTEST_SKIP() << "no named locks on this server";
  // The session number is the largest 32-bit integer, which stands for a session that is not
  // running. The commit keeps the row for the next connect to find.
  c.Exec("INSERT INTO SR_MGMNTLOCKS (LOCK_, WSID_, SPID_) VALUES ('GONE', 'W', 2147483647)", true);
  c.Commit();
  connect();
  EXPECT_EQ(count(c, "SR_MGMNTLOCKS"), 0u);
}

INSTANTIATE_TEST_SUITE_P(Servers, NamedLocks, ::testing::Values(test::DbKind::PostgreSQL, test::DbKind::MariaDB),
                         paramName);

}  // namespace
}  // namespace vorel::sql::testing
