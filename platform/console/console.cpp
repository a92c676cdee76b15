/*
 * Keeps the screen model, the colours and the type-ahead keys together and passes them to and from
 * a back end. Drawing methods change the model first and then call refresh(), which shows it
 * unless a batch is open. Methods that blank or cover rows call aboutToErase() before touching the
 * model, while the old lines are still there. Keys come through takeKey(), from the type-ahead
 * buffer first and then from the back end. The current console lives in slot(), where console()
 * makes it on demand and installConsole() swaps it.
 */
#include "platform/console/console.hpp"

#include <unistd.h>

#include <chrono>
#include <cmath>

#include "platform/console/code_page.hpp"
#include "platform/settings/settings.hpp"

namespace vorel::platform::console {

Console::Console(std::unique_ptr<Backend> backend) : backend_(std::move(backend)) {
  setColour("");
  screen_.fill(0, 0, kRows - 1, kCols - 1, ' ', standard());
}

Console::~Console() {
  // Goes to the back end directly, so output still held by an open batch is shown at the close.
  if (backend_) backend_->present(screen_, Present::Final);
}

std::string Console::setColour(std::string_view text) {
  std::string previous = colourText_;
  colourText_ = text.empty() ? std::string(kDefaultColour) : std::string(text);
  // An empty text starts from the default set, any other from the colours in force. colourText_
  // keeps the text as given, so after "W/B" the other four pairs are found in colours_ alone.
  colours_ = parseColours(colourText_, text.empty() ? ColourSet{} : colours_);
  setSetting(Set::Color, Value(colourText_));
  return previous;
}

Colour Console::colourOf(std::string_view text) const {
  Colour c = standard();
  // parsePair leaves c alone when it fails, so an unreadable text gives the standard pair.
  parsePair(text.substr(0, text.find(',')), c);
  return c;
}

void Console::say(int row, int col, std::string_view text) { say(row, col, text, standard()); }

void Console::say(int row, int col, std::string_view text, const Colour& colour) {
  screen_.write(row, col, text, colour);
  refresh();
}

void Console::out(std::string_view text) { say(row(), col(), text); }

void Console::clearScreen() {
  backend_->aboutToErase(screen_, 0, kRows - 1);
  screen_.fill(0, 0, kRows - 1, kCols - 1, ' ', standard());
  screen_.setCursor(0, 0);
  refresh();
}

void Console::clear(int top, int left, int bottom, int right) {
  backend_->aboutToErase(screen_, top, bottom);
  screen_.fill(top, left, bottom, right, ' ', standard());
  screen_.setCursor(top, left);
  refresh();
}

void Console::scroll(int top, int left, int bottom, int right, int n) {
  backend_->aboutToErase(screen_, top, bottom);
  screen_.scroll(top, left, bottom, right, n, standard());
  refresh();
}

void Console::box(int top, int left, int bottom, int right, std::string_view frame) {
  box(top, left, bottom, right, frame, standard());
}

void Console::box(int top, int left, int bottom, int right, std::string_view frame, const Colour& colour) {
  // Only a ninth frame character overwrites the inside, so only then are those rows announced as
  // erased.
  if (frame.size() >= 9) backend_->aboutToErase(screen_, top + 1, bottom - 1);
  screen_.box(top, left, bottom, right, frame, colour);
  screen_.setCursor(top + 1, left + 1);
  refresh();
}

void Console::frame(int top, int left, int bottom, int right, bool doubleLine) {
  box(top, left, bottom, right, doubleLine ? kFrameDouble : kFrameSingle);
}

void Console::restore(const SavedRect& saved) {
  backend_->aboutToErase(screen_, saved.top, saved.bottom);
  screen_.restore(saved);
  refresh();
}

CursorShape Console::setCursor(CursorShape shape) {
  CursorShape previous = screen_.cursorShape();
  screen_.setCursorShape(shape);
  setSetting(Set::Cursor, Value(static_cast<int>(shape)));
  refresh();
  return previous;
}

void Console::dispEnd() {
  // An end without a begin is ignored. After two begins the first end takes held_ from 2 to 1 and
  // shows nothing; the second shows the screen.
  if (held_ > 0 && --held_ == 0) refresh(Present::Settle);
}

void Console::suspend() { backend_->suspend(); }

void Console::resume() {
  backend_->resume();
  // The other program may have written anywhere on the terminal, so the model counts as changed
  // throughout.
  screen_.markAllDirty();
  refresh();
}

void Console::refresh(Present why) {
  if (held_ == 0) backend_->present(screen_, why);
}

int Console::takeKey(int timeoutMs) {
  if (!typeAhead_.empty()) {
    int k = typeAhead_.front();
    typeAhead_.pop_front();
    return k;
  }
  // A poll does not show the screen, unlike the wait below.
  if (timeoutMs == 0) return backend_->pollKey();
  // A wait shows everything, even inside a batch: the user must see what
  // the program waits about.
  backend_->present(screen_, Present::Settle);
  return backend_->readKey(timeoutMs);
}

int Console::inkey(double seconds) {
  int ms = seconds <= 0 ? -1 : static_cast<int>(std::lround(seconds * 1000));
  // A timeout of 0 would mean a poll, so a tiny wait such as 0.0004 seconds, which rounds to 0 ms,
  // becomes 1 ms.
  int k = takeKey(ms == 0 ? 1 : ms);
  if (k != 0) lastKey_ = k;
  return k;
}

int Console::inkeyNow() {
  int k = takeKey(0);
  if (k != 0) lastKey_ = k;
  return k;
}

int Console::pause(double seconds) {
  const auto start = std::chrono::steady_clock::now();
  const int k = inkey(seconds);
  if (backend_->inputEnded()) {
    const double spent = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // If a 2-second wait comes back after 0.1 seconds because input has ended, the remaining 1900
    // ms are slept.
    if (spent < seconds) backend_->sleepMs(static_cast<int>(std::lround((seconds - spent) * 1000)));
  }
  return k;
}

void Console::keyboard(std::string_view keys) {
  typeAhead_.clear();
  // Going through unsigned char keeps bytes above 127 as keys 128 to 255 instead of negative
  // numbers.
  for (unsigned char c : keys) typeAhead_.push_back(c);
}

void Console::clearTypeahead() {
  typeAhead_.clear();
  while (backend_->pollKey() != 0) {
  }
}

void Console::tone(double frequency, double ticks) {
  backend_->present(screen_, Present::Settle);
  // 9.1 ticks at 18.2 per second make 500 ms.
  backend_->tone(frequency, static_cast<int>(std::lround(ticks * 1000.0 / kTicksPerSecond)));
}

void Console::bell() { backend_->bell(); }

void Console::sleep(double seconds) {
  backend_->present(screen_, Present::Settle);
  backend_->sleepMs(static_cast<int>(std::lround(seconds * 1000)));
}

namespace {
std::unique_ptr<Console>& slot() {
  static std::unique_ptr<Console> current;
  return current;
}
}  // namespace

Console& console() {
  auto& c = slot();
  // The reference returned stays valid until installConsole() or closeConsole() replaces or
  // destroys the console.
  if (!c) c = std::make_unique<Console>(isatty(STDOUT_FILENO) ? makeTerminalBackend() : makePlainBackend());
  return *c;
}

std::unique_ptr<Console> installConsole(std::unique_ptr<Console> c) {
  auto previous = std::move(slot());
  slot() = std::move(c);
  return previous;
}

// Destroying the console presents the screen a last time; a later console() call makes a new one.
void closeConsole() { slot().reset(); }

ConsoleScope::ConsoleScope() {
  auto backend = std::make_unique<MemoryBackend>();
  // The raw pointers are taken before ownership moves on: the console owns the back end, and
  // slot() owns the console.
  backend_ = backend.get();
  auto c = std::make_unique<Console>(std::move(backend));
  current_ = c.get();
  previous_ = installConsole(std::move(c));
}

// The test console comes back as the return value and is destroyed here. If there was none before,
// the slot is empty again.
ConsoleScope::~ConsoleScope() { installConsole(std::move(previous_)); }

}  // namespace vorel::platform::console
