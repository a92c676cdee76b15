#include "app/shell/progress_lines.hpp"

#include <utility>

#include "app/erp/screen_helpers.hpp"
#include "platform/console/console.hpp"
#include "platform/os/signal_line.hpp"

namespace vorel::app {

ProgressLines::ProgressLines(std::string verb, long long intervalMs, Clock clock, Write write)
    : verb_(std::move(verb)), intervalMs_(intervalMs), clock_(std::move(clock)), write_(std::move(write)) {}

ProgressLines::~ProgressLines() {
  try {
    finish();
  } catch (...) {
    // A line that cannot be written is no reason to end the program while
    // a failed copy unwinds; the run reports the copy itself.
  }
}

std::string ProgressLines::line(const std::string& verb, const std::string& file, long long done, long long total) {
  const long long percent = platform::gaugePercent(done, total);
  return verb + " " + file + ": " + countText(done) + " de " + countText(total) + " registros (" + countText(percent) +
         " %)";
}

long long ProgressLines::now() const { return clock_ ? clock_() : platform::console::console().backend().clockMs(); }

void ProgressLines::write(const std::string& text) {
  if (write_)
    write_(text);
  else
    platform::console::console().backend().textLine(text);
  lastLine_ = text;
}

void ProgressLines::settleScreen() const {
  if (!write_) platform::console::console().refresh(platform::console::Present::Settle);
}

void ProgressLines::reached(const std::string& file, long long done, long long total) {
  if (file != file_) {
    finish();
    file_ = file;
    lastLine_.clear();
    lineAt_ = now();
    settleScreen();
    // A signal that ends the program before the copy does still leaves the
    // file's last line.
    if (!write_) platform::console::console().backend().lineAtSignal(verb_ + " " + file + ": ", total);
  }
  if (!write_) platform::countSignalLine(done);
  done_ = done;
  total_ = total;
  const long long at = now();
  if (at - lineAt_ < intervalMs_) return;
  write(line(verb_, file_, done_, total_));
  lineAt_ = at;
}

void ProgressLines::finish() {
  if (file_.empty()) return;
  if (!write_) platform::disarmSignalLine();
  const std::string last = line(verb_, file_, done_, total_);
  file_.clear();
  if (last == lastLine_) return;
  settleScreen();
  write(last);
}

}  // namespace vorel::app
