// The back end of unattended runs: standard output is a file or a pipe. It
// keeps no terminal; it writes the screen's lines as text whenever the
// program comes to rest (waits for a key, sounds a tone, ends a batch of
// output, blanks or overwrites a part of the screen), each line that changed
// since it was last written and that holds something to read. Keys come from
// standard input, one byte each, so that `echo S | sqlvorel` answers a
// question.

#include <array>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <thread>

#include "platform/console/backend.hpp"
#include "platform/console/code_page.hpp"
#include "platform/console/stdin_keys.hpp"
#include "platform/os/signal_line.hpp"

namespace vorel::platform::console {
namespace {

class PlainBackend : public Backend {
 public:
  void present(Screen& screen, Present why) override {
    screen.clearDirty();
    if (why != Present::Output) writeRows(screen, 0, kRows - 1);
  }
  void aboutToErase(const Screen& screen, int top, int bottom) override { writeRows(screen, top, bottom); }
  int readKey(int timeoutMs) override { return keys_.read(timeoutMs); }
  int pollKey() override { return keys_.read(0); }
  bool inputEnded() const override { return keys_.ended(); }
  void tone(double, int ms) override { sleepMs(ms); }
  void sleepMs(int ms) override {
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  }
  void textLine(const std::string& text) override {
    const std::string line = toUtf8(text) + '\n';
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
  }
  void lineAtSignal(const std::string& head, long long total) override { armSignalLine(toUtf8(head), total); }

 private:
  void writeRows(const Screen& screen, int top, int bottom);

  std::array<std::string, kRows> written_;
  StdinKeys keys_;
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

}  // namespace

std::unique_ptr<Backend> makePlainBackend() { return std::make_unique<PlainBackend>(); }

}  // namespace vorel::platform::console
