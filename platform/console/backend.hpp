#pragma once
// What a console shows its screen on and reads its keys from. Time is the back
// end's too: key waits, tones and pauses go through it, so the in-memory back
// end of the tests can let a 15-second wait pass at once.

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/console/screen.hpp"

namespace vorel::platform::console {

enum class Present {
  Output,  // something was drawn outside a batch
  Settle,  // the program waits for a key, sounds a tone or ended a batch
  Final,   // the console is closing
};

class Backend {
 public:
  virtual ~Backend() = default;
  // Shows the model; the back end decides how much of it, and when.
  virtual void present(Screen& screen, Present why) = 0;
  // Called before rows top..bottom are blanked, so that a back end that
  // records lines can keep what is about to go.
  virtual void aboutToErase(const Screen&, int /*top*/, int /*bottom*/) {}
  // The next key, waiting at most timeoutMs (-1: for ever); 0 on time-out.
  virtual int readKey(int timeoutMs) = 0;
  // A key already waiting, without waiting; 0 when none.
  virtual int pollKey() { return readKey(0); }
  // Nobody can type any more (standard input has ended).
  virtual bool inputEnded() const { return false; }
  // A tone of the given frequency that lasts ms milliseconds.
  virtual void tone(double frequency, int ms) = 0;
  virtual void sleepMs(int ms) = 0;
  // A clock in milliseconds that never goes back, for output that is drawn
  // at a pace (a running counter) rather than at every change.
  virtual long long clockMs() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }
  // The console bell (character 7).
  virtual void bell() {}
  // A line of its own for whoever reads plain output (the progress of a long
  // run), in the console's code page. A terminal shows the screen itself and
  // has no use for it.
  virtual void textLine(const std::string& /*text*/) {}
  // The line of a copy under way that a signal ending the program should
  // leave for that reader: `head`, in the console's code page, then the
  // counts (platform/os/signal_line.hpp). A terminal has no use for it.
  virtual void lineAtSignal(const std::string& /*head*/, long long /*total*/) {}
  // Gives the terminal to another program (its own modes, its own output)
  // and takes it back afterwards; the console repaints after resume().
  virtual void suspend() {}
  virtual void resume() {}
};

// Back end of the tests: keys come from a script, nothing is shown, and time
// passes only on paper (elapsedMs), so waits cost nothing.
class MemoryBackend : public Backend {
 public:
  // In `keys`: nobody presses a key during the next timed wait (it runs out).
  static constexpr int kTimeOut = -100000;
  std::deque<int> keys;
  long long elapsedMs = 0;
  struct Tone {
    double frequency;
    int ms;
  };
  std::vector<Tone> tones;
  int bells = 0;
  // Called each time the program waits for a key, with the screen as it
  // stands then (a message that is up only during a wait can be read here).
  std::function<void(const Screen&)> onWait;
  // Called each time the screen is shown, with the screen as it stands then
  // (progress texts that the next one overwrites can be read here).
  std::function<void(const Screen&)> onPresent;

  void present(Screen& screen, Present) override {
    screen.clearDirty();
    shown_ = &screen;
    if (onPresent) onPresent(screen);
  }
  int readKey(int timeoutMs) override;
  int pollKey() override;
  void tone(double frequency, int ms) override {
    tones.push_back({frequency, ms});
    elapsedMs += ms;
  }
  void sleepMs(int ms) override { elapsedMs += ms; }
  long long clockMs() const override { return elapsedMs; }
  void bell() override { ++bells; }
  // The lines of textLine, in order.
  std::vector<std::string> textLines;
  void textLine(const std::string& text) override { textLines.push_back(text); }
  // How often the terminal was given away and taken back.
  int suspends = 0;
  int resumes = 0;
  void suspend() override { ++suspends; }
  void resume() override { ++resumes; }
  void type(const std::string& text) {
    for (unsigned char c : text) keys.push_back(c);
  }

 private:
  const Screen* shown_ = nullptr;
};

// Standard output is not a terminal (a scheduled run): keys come from
// standard input and the screen is recorded as text lines on standard output.
std::unique_ptr<Backend> makePlainBackend();
// A real terminal through ncursesw.
std::unique_ptr<Backend> makeTerminalBackend();

}  // namespace vorel::platform::console
