// The back end of unattended runs: standard output is a file or a pipe. It
// keeps no terminal; it writes the screen's lines as text whenever the
// program comes to rest (waits for a key, sounds a tone, ends a batch of
// output, blanks or overwrites a part of the screen), each line that changed
// since it was last written and that holds something to read. Keys come from
// standard input, one byte each, so that `echo S | sqlvorel` answers a
// question.

#include <poll.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <thread>

#include "platform/console/backend.hpp"
#include "platform/console/code_page.hpp"
#include "platform/console/keys.hpp"

namespace vorel::platform::console {
namespace {

class PlainBackend : public Backend {
 public:
  void present(Screen& screen, Present why) override {
    screen.clearDirty();
    if (why != Present::Output) writeRows(screen, 0, kRows - 1);
  }
  void aboutToErase(const Screen& screen, int top, int bottom) override { writeRows(screen, top, bottom); }
  int readKey(int timeoutMs) override;
  int pollKey() override { return eof_ ? 0 : readKey(0); }
  bool inputEnded() const override { return eof_; }
  void tone(double, int ms) override { sleepMs(ms); }
  void sleepMs(int ms) override {
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  }
  void textLine(const std::string& text) override {
    const std::string line = toUtf8(text) + '\n';
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
  }

 private:
  void writeRows(const Screen& screen, int top, int bottom);
  int translate(unsigned char c);

  std::array<std::string, kRows> written_;
  bool eof_ = false;
  bool afterCr_ = false;
};

void PlainBackend::writeRows(const Screen& screen, int top, int bottom) {
  if (top < 0) top = 0;
  if (bottom >= kRows) bottom = kRows - 1;
  bool any = false;
  for (int r = top; r <= bottom; ++r) {
    std::string text = screen.rowText(r);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.pop_back();
    if (text == written_[r]) continue;
    written_[r] = text;
    // Frames, rules and bars alone tell a reader nothing.
    bool letters = false;
    for (unsigned char c : text) letters = letters || std::isalnum(c);
    if (!letters) continue;
    std::string line = toUtf8(text);
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stdout);
    any = true;
  }
  if (any) std::fflush(stdout);
}

int PlainBackend::translate(unsigned char c) {
  bool wasCr = afterCr_;
  afterCr_ = c == '\r';
  if (c == '\n') return wasCr ? -1 : key::Enter;
  if (c == '\r') return key::Enter;
  return c;
}

int PlainBackend::readKey(int timeoutMs) {
  auto start = std::chrono::steady_clock::now();
  for (;;) {
    if (eof_) {
      // Nobody will type any more: every wait for a key ends at once as
      // Escape does, a timed one too (an unattended run would otherwise sit
      // out each of them in full). A mere look at the keyboard finds none.
      return timeoutMs == 0 ? 0 : key::Esc;
    }
    int left = timeoutMs;
    if (timeoutMs > 0) {
      auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
      left = timeoutMs - static_cast<int>(spent.count());
      if (left < 0) left = 0;
    }
    pollfd p{STDIN_FILENO, POLLIN, 0};
    int ready = poll(&p, 1, left);
    if (ready == 0) return 0;
    if (ready < 0) {
      if (errno == EINTR) continue;
      eof_ = true;
      continue;
    }
    unsigned char c = 0;
    ssize_t n = ::read(STDIN_FILENO, &c, 1);
    if (n <= 0) {
      if (n < 0 && errno == EINTR) continue;
      eof_ = true;
      timeoutMs = left;
      continue;
    }
    int k = translate(c);
    if (k >= 0) return k;
    if (timeoutMs == 0) return 0;
  }
}

}  // namespace

std::unique_ptr<Backend> makePlainBackend() { return std::make_unique<PlainBackend>(); }

}  // namespace vorel::platform::console
