#pragma once
// The console: the screen model, the current colours, the cursor, held output
// and the keyboard (type-ahead buffer, last key), over one back end.
//
// The process has one screen, so there is one current console (console());
// tests install their own over a MemoryBackend with ConsoleScope.

#include <deque>
#include <memory>
#include <string>
#include <string_view>

#include "platform/console/backend.hpp"
#include "platform/console/colour.hpp"
#include "platform/console/keys.hpp"
#include "platform/console/screen.hpp"

namespace vorel::platform::console {

// Tone durations are given in ticks of the PC clock.
inline constexpr double kTicksPerSecond = 18.2;

class Console {
 public:
  explicit Console(std::unique_ptr<Backend> backend);
  ~Console();
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  Screen& screen() { return screen_; }
  const Screen& screen() const { return screen_; }
  Backend& backend() { return *backend_; }

  // Colours. setColour takes a colour text (empty: the platform default) and
  // returns the previous text.
  std::string setColour(std::string_view text);
  const std::string& colourText() const { return colourText_; }
  const ColourSet& colours() const { return colours_; }
  Colour standard() const { return colours_[Pair::Standard]; }
  Colour enhanced() const { return colours_[Pair::Enhanced]; }
  // The standard pair of a colour text, read over the current colours.
  Colour colourOf(std::string_view text) const;

  // Output. Text is code-page bytes; what falls off the screen is dropped.
  void say(int row, int col, std::string_view text);
  void say(int row, int col, std::string_view text, const Colour& colour);
  void say(int row, int col, std::string_view text, std::string_view colourText) {
    say(row, col, text, colourOf(colourText));
  }
  // Writes at the cursor.
  void out(std::string_view text);
  // Blanks the whole screen in the standard colour; cursor to 0, 0.
  void clearScreen();
  // Blanks a rectangle in the standard colour; cursor to its top-left.
  void clear(int top, int left, int bottom, int right);
  // Scrolls a rectangle by n rows (0: blanks it), in the standard colour.
  void scroll(int top, int left, int bottom, int right, int n);
  // A box of eight frame characters, plus a ninth to fill the inside.
  void box(int top, int left, int bottom, int right, std::string_view frame);
  void box(int top, int left, int bottom, int right, std::string_view frame, const Colour& colour);
  // A single or double frame without touching the inside; with top == bottom
  // a horizontal rule, with left == right a vertical one.
  void frame(int top, int left, int bottom, int right, bool doubleLine);
  SavedRect save(int top = 0, int left = 0, int bottom = kRows - 1, int right = kCols - 1) const {
    return screen_.save(top, left, bottom, right);
  }
  void restore(const SavedRect& saved);

  // Cursor.
  void setPos(int row, int col) { screen_.setCursor(row, col); }
  int row() const { return screen_.cursorRow(); }
  int col() const { return screen_.cursorCol(); }
  // Returns the previous shape; CursorShape::None hides the cursor.
  CursorShape setCursor(CursorShape shape);
  CursorShape cursor() const { return screen_.cursorShape(); }

  // Held output: nothing reaches the back end until the outermost end.
  void dispBegin() { ++held_; }
  void dispEnd();
  int dispCount() const { return held_; }
  // Makes the back end show the model now (unless output is held).
  void refresh(Present why = Present::Output);

  // Keys. inkey waits up to `seconds` (0: for ever) and returns 0 on
  // time-out; the last key changes only when a key is returned.
  int inkey(double seconds);
  // A key already typed, or 0; never waits.
  int inkeyNow();
  // A paced wait of `seconds` (retries use it): a key typed ends it early
  // and is returned, but once nobody can type any more it still takes its
  // time, where inkey would answer at once.
  int pause(double seconds);
  int lastKey() const { return lastKey_; }
  void setLastKey(int k) { lastKey_ = k; }
  // Puts keys after those already waiting.
  void pushKey(int k) { typeAhead_.push_back(k); }
  // Replaces what is waiting by the bytes of a text.
  void keyboard(std::string_view keys);
  // Discards typed-ahead keys (of the buffer and of the back end).
  void clearTypeahead();
  bool keysWaiting() const { return !typeAhead_.empty(); }

  // A tone of a frequency (Hz) for a duration in ticks; the program waits as
  // long as the tone lasts.
  void tone(double frequency, double ticks);
  void bell();
  void sleep(double seconds);

  // Hands the terminal to a program run in the foreground, and takes it back
  // showing the whole screen again (see TerminalHandover).
  void suspend();
  void resume();

 private:
  int takeKey(int timeoutMs);

  std::unique_ptr<Backend> backend_;
  Screen screen_;
  std::string colourText_;
  ColourSet colours_;
  int held_ = 0;
  int lastKey_ = 0;
  std::deque<int> typeAhead_;
};

// The current console. Made on first use: a terminal back end when standard
// output is a terminal, the plain back end otherwise.
Console& console();
// Replaces the current console; returns the previous one.
std::unique_ptr<Console> installConsole(std::unique_ptr<Console> c);
// Closes the current console (the terminal is given back).
void closeConsole();

// The terminal belongs to another program for the life of this object: a
// tool that asks for a password or prints its progress does so on a sane
// terminal, and the screen comes back whole however the run ends.
class TerminalHandover {
 public:
  TerminalHandover() { console().suspend(); }
  ~TerminalHandover() { console().resume(); }
  TerminalHandover(const TerminalHandover&) = delete;
  TerminalHandover& operator=(const TerminalHandover&) = delete;
};

// Installs a console over a MemoryBackend for the scope of a test.
class ConsoleScope {
 public:
  ConsoleScope();
  ~ConsoleScope();
  ConsoleScope(const ConsoleScope&) = delete;
  ConsoleScope& operator=(const ConsoleScope&) = delete;
  Console& console() { return *current_; }
  MemoryBackend& backend() { return *backend_; }
  Screen& screen() { return current_->screen(); }

 private:
  MemoryBackend* backend_;
  Console* current_;
  std::unique_ptr<Console> previous_;
};

}  // namespace vorel::platform::console
