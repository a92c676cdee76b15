// The back end of a real terminal, over ncursesw. Cells of the screen model
// are shown as the Unicode forms of their code-page bytes, in the terminal's
// colours; keys come back as the console's key codes.

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <clocale>
#include <cstdio>
#include <map>

#include "platform/console/backend.hpp"
#include "platform/console/code_page.hpp"
#include "platform/console/keys.hpp"
#include "platform/console/stdin_keys.hpp"

// Last: curses defines macros (scroll, box, clear) that would rename our members.
#include <curses.h>

namespace vorel::platform::console {
namespace {

// The console numbers colours blue=1, green=2, red=4; curses red=1, blue=4.
constexpr short kCursesColour[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                    COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

class TerminalBackend : public Backend {
 public:
  explicit TerminalBackend(SCREEN* term) : term_(term) {
    set_term(term_);
    cbreak();
    noecho();
    nonl();
    intrflush(stdscr, FALSE);
    keypad(stdscr, TRUE);
    set_escdelay(25);
    if (has_colors()) {
      start_color();
      colours16_ = COLORS >= 16 && COLOR_PAIRS > 256;
    }
  }
  ~TerminalBackend() override {
    endwin();
    delscreen(term_);
  }

  void present(Screen& screen, Present why) override;
  int readKey(int timeoutMs) override;
  int pollKey() override { return readKey(0); }
  bool inputEnded() const override { return stdinKeys_ && stdinKeys_->ended(); }
  void tone(double, int ms) override {
    beep();
    sleepMs(ms);
  }
  void sleepMs(int ms) override {
    if (ms > 0) napms(ms);
  }
  void bell() override { beep(); }
  void suspend() override {
    // The program's modes are kept for resume(); endwin gives the tool a
    // terminal as the shell left it (echo on, line input).
    def_prog_mode();
    endwin();
  }
  void resume() override {
    reset_prog_mode();
    // Whatever the tool wrote is on the terminal now: curses must not trust
    // its picture of the screen.
    clearok(curscr, TRUE);
  }

 private:
  int pairOf(const Colour& c, attr_t& attr);
  int mapKey(wint_t ch, int status);

  SCREEN* term_;
  bool colours16_ = false;
  std::map<int, short> pairs_;
  Screen* shown_ = nullptr;
  // The screen on a terminal, the keys from a file or a pipe (`sqlvorel
  // </dev/null`): curses would answer every wait at the input's end with
  // nothing at once, and a wait for a key would never end.
  std::unique_ptr<StdinKeys> stdinKeys_ = isatty(STDIN_FILENO) ? nullptr : std::make_unique<StdinKeys>();
};

int TerminalBackend::pairOf(const Colour& c, attr_t& attr) {
  attr = c.blink ? A_BLINK : A_NORMAL;
  if (!has_colors()) {
    if (c.bg != 0 && (c.bg & 7) != 0) attr |= A_REVERSE;
    if (c.fg & 8) attr |= A_BOLD;
    return 0;
  }
  short fg = kCursesColour[c.fg & 7], bg = kCursesColour[c.bg & 7];
  if (colours16_) {
    if (c.fg & 8) fg = static_cast<short>(fg + 8);
    if (c.bg & 8) bg = static_cast<short>(bg + 8);
  } else if (c.fg & 8) {
    attr |= A_BOLD;
  }
  int keyOf = fg * 16 + bg;
  auto it = pairs_.find(keyOf);
  if (it != pairs_.end()) return it->second;
  short n = static_cast<short>(pairs_.size() + 1);
  if (n >= COLOR_PAIRS) return 0;
  init_pair(n, fg, bg);
  pairs_.emplace(keyOf, n);
  return n;
}

void TerminalBackend::present(Screen& screen, Present why) {
  shown_ = &screen;
  for (int r = 0; r < kRows; ++r) {
    if (!screen.rowDirty(r)) continue;
    for (int c = 0; c < kCols; ++c) {
      const Cell& cell = screen.at(r, c);
      attr_t attr;
      int pair = pairOf(cell.colour, attr);
      wchar_t wch[2] = {static_cast<wchar_t>(toUnicode(cell.ch)), 0};
      cchar_t cc;
      setcchar(&cc, wch, attr, static_cast<short>(pair), nullptr);
      mvadd_wch(r, c, &cc);
    }
  }
  screen.clearDirty();
  if (why == Present::Final) return;
  curs_set(screen.cursorShape() == CursorShape::None ? 0 : 1);
  int row = screen.cursorRow(), col = screen.cursorCol();
  if (Screen::inside(row, col)) move(row, col);
  refresh();
}

int TerminalBackend::mapKey(wint_t ch, int status) {
  if (status == KEY_CODE_YES) {
    switch (ch) {
      case KEY_UP:
        return key::Up;
      case KEY_DOWN:
        return key::Down;
      case KEY_LEFT:
        return key::Left;
      case KEY_RIGHT:
        return key::Right;
      case KEY_HOME:
        return key::Home;
      case KEY_END:
        return key::End;
      case KEY_PPAGE:
        return key::PgUp;
      case KEY_NPAGE:
        return key::PgDn;
      case KEY_IC:
        return key::Ins;
      case KEY_DC:
        return key::Del;
      case KEY_BACKSPACE:
        return key::Backspace;
      case KEY_ENTER:
        return key::Enter;
      case KEY_BTAB:
        return key::ShiftTab;
      default:
        break;
    }
    if (ch == KEY_F(1)) return key::F1;
    for (int f = 2; f <= 10; ++f)
      if (ch == static_cast<wint_t>(KEY_F(f))) return 1 - f;
    return 0;
  }
  if (ch == '\r' || ch == '\n') return key::Enter;
  if (ch == 127) return key::Backspace;
  if (ch < 0x20) return static_cast<int>(ch);
  if (ch < 0x7F) return static_cast<int>(ch);
  return fromUnicode(static_cast<char32_t>(ch));
}

int TerminalBackend::readKey(int timeoutMs) {
  if (stdinKeys_) return stdinKeys_->read(timeoutMs);
  auto start = std::chrono::steady_clock::now();
  for (;;) {
    int left = timeoutMs;
    if (timeoutMs > 0) {
      auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
      left = timeoutMs - static_cast<int>(spent.count());
      if (left <= 0) return 0;
    }
    timeout(left);
    wint_t ch = 0;
    int status = get_wch(&ch);
    if (status == ERR) return 0;
    if (status == KEY_CODE_YES && ch == KEY_RESIZE) {
      if (shown_) {
        shown_->markAllDirty();
        present(*shown_, Present::Output);
      }
      continue;
    }
    if (status == OK && ch == 27) {
      // Alt with a letter arrives as Escape followed by the letter.
      timeout(0);
      wint_t next = 0;
      int s2 = get_wch(&next);
      if (s2 == OK && next < 0x80 && ((next >= 'a' && next <= 'z') || (next >= 'A' && next <= 'Z')))
        return key::alt(static_cast<char>(next));
      if (s2 != ERR) unget_wch(next);
      return key::Esc;
    }
    int k = mapKey(ch, status);
    if (k != 0) return k;
    if (timeoutMs == 0) return 0;
  }
}

// A program stopped by a signal must not leave the terminal in its raw
// screen mode: give it back, then die of the signal as usual.
void restoreTerminalAndDie(int sig) {
  endwin();
  signal(sig, SIG_DFL);
  raise(sig);
}

}  // namespace

std::unique_ptr<Backend> makeTerminalBackend() {
  std::setlocale(LC_ALL, "");
  SCREEN* term = newterm(nullptr, stdout, stdin);
  if (!term) return makePlainBackend();
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT})
    if (signal(sig, restoreTerminalAndDie) == SIG_IGN) signal(sig, SIG_IGN);  // an ignored signal stays ignored
  return std::make_unique<TerminalBackend>(term);
}

}  // namespace vorel::platform::console
