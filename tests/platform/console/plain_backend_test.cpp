// The back end of unattended runs, with standard input and output put on
// pipes for the test.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

#include "platform/console/code_page.hpp"
#include "platform/console/console.hpp"

using namespace vorel::platform::console;

namespace {

// Puts a pipe in place of a standard descriptor for the test's scope.
class Redirect {
 public:
  explicit Redirect(int fd) : fd_(fd) {
    if (fd == STDOUT_FILENO) std::fflush(stdout);
    EXPECT_EQ(::pipe(p_), 0);
    saved_ = ::dup(fd);
    ::dup2(fd == STDIN_FILENO ? p_[0] : p_[1], fd);
  }
  ~Redirect() {
    if (fd_ == STDOUT_FILENO) std::fflush(stdout);
    ::dup2(saved_, fd_);
    ::close(saved_);
    ::close(p_[0]);
    if (p_[1] >= 0) ::close(p_[1]);
  }
  void write(const std::string& s) { EXPECT_EQ(::write(p_[1], s.data(), s.size()), static_cast<ssize_t>(s.size())); }
  void closeWriteEnd() {
    ::close(p_[1]);
    p_[1] = -1;
  }
  std::string read() {
    std::fflush(stdout);
    std::string out;
    char buf[4096];
    ::close(STDOUT_FILENO);  // let read() see the end once the buffer is drained
    ::close(p_[1]);
    p_[1] = -1;
    for (ssize_t n; (n = ::read(p_[0], buf, sizeof buf)) > 0;) out.append(buf, static_cast<std::size_t>(n));
    return out;
  }

 private:
  int fd_;
  int p_[2]{-1, -1};
  int saved_ = -1;
};

}  // namespace

TEST(PlainBackend, WritesEachChangedReadableLineWhenTheProgramComesToRest) {
  std::string text;
  {
    Redirect out(STDOUT_FILENO);
    auto con = std::make_unique<Console>(makePlainBackend());
    con->frame(1, 1, 5, 40, true);  // frames alone are not written
    con->say(3, 5, "Exportando Arquivo..: m001");
    con->say(24, 23, "first message");
    con->say(24, 23, "second message");  // overwritten before any rest: only the last is seen
    con->tone(900, 0);
    con->say(24, 23, "second message");  // unchanged: not written again
    con->dispBegin();
    con->say(10, 0, "in a batch");
    con->dispEnd();
    con->say(12, 0, "about to be cleared");
    con->clear(12, 0, 12, 79);
    con->say(13, 0, std::string("a\xC6o"));
    con.reset();  // the end of the run writes what is still unwritten
    text = out.read();
  }
  EXPECT_EQ(text,
            " \xE2\x95\x91   Exportando Arquivo..: m001         \xE2\x95\x91\n"  // inside its frame
            "                       second message\n"
            "in a batch\n"
            "about to be cleared\n"
            "a\xC3\xA3o\n");
}

TEST(PlainBackend, KeysComeFromStandardInputAndItsEndCountsAsEscape) {
  Redirect in(STDIN_FILENO);
  in.write("s\r\nN\nx");
  in.closeWriteEnd();
  Console con(makePlainBackend());
  EXPECT_EQ(con.inkey(0), 's');
  EXPECT_EQ(con.inkey(0), key::Enter);  // CR LF is one Enter
  EXPECT_EQ(con.inkey(0), 'N');
  EXPECT_EQ(con.inkey(0), key::Enter);
  EXPECT_EQ(con.inkey(0), 'x');
  EXPECT_EQ(con.inkey(0), key::Esc);
  EXPECT_EQ(con.inkeyNow(), 0);
}

TEST(PlainBackend, OnceInputHasEndedATimedWaitEndsAtOnceAsEscape) {
  Redirect in(STDIN_FILENO);
  in.write("S");
  in.closeWriteEnd();
  Console con(makePlainBackend());
  EXPECT_EQ(con.inkey(15), 'S');
  // Nobody can press a key any more: a wait of 15 seconds answers Escape
  // instead of sitting the time out; a look at the keyboard finds nothing.
  EXPECT_EQ(con.inkey(15), key::Esc);
  EXPECT_EQ(con.inkey(0.5), key::Esc);
  EXPECT_EQ(con.inkeyNow(), 0);
}

TEST(PlainBackend, APacedWaitStillTakesItsTimeOnceInputHasEnded) {
  Redirect in(STDIN_FILENO);
  in.closeWriteEnd();
  Console con(makePlainBackend());
  // Lock retries are spaced by such waits: answered at once, every retry
  // would be spent in a moment.
  const auto start = std::chrono::steady_clock::now();
  con.pause(0.3);
  EXPECT_GE(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 0.29);
}
