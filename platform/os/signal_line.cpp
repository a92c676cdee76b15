#include "platform/os/signal_line.hpp"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstring>

namespace vorel::platform {

namespace {

constexpr std::size_t kHeadMax = 1024;

// The handler's view, as the temporaries' list: the head is complete before
// the flag is set, and the flag cleared before the head is touched again.
struct SignalLine {
  volatile sig_atomic_t armed = 0;
  char head[kHeadMax] = {};
  std::size_t headLength = 0;
  long long total = 0;
  std::atomic<long long> done{0};
};
SignalLine gLine;

// The digits of a count that is not negative, at `out`; their number.
std::size_t digits(long long n, char* out) {
  char reversed[24];
  std::size_t k = 0;
  if (n < 0) n = 0;
  do {
    reversed[k++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n > 0 && k < sizeof reversed);
  for (std::size_t i = 0; i < k; ++i) out[i] = reversed[k - 1 - i];
  return k;
}

void append(char* line, std::size_t& at, const char* text, std::size_t length) {
  std::memcpy(line + at, text, length);
  at += length;
}

}  // namespace

long long gaugePercent(long long done, long long total) {
  // Pure arithmetic, as the handler may compute it.
  return total > 0 ? std::llround(static_cast<double>(done) / static_cast<double>(total) * 100.0) : 0;
}

void armSignalLine(std::string_view head, long long total) {
  disarmSignalLine();
  const std::size_t length = head.size() < kHeadMax ? head.size() : kHeadMax;
  std::memcpy(gLine.head, head.data(), length);
  gLine.headLength = length;
  gLine.total = total;
  gLine.done.store(0, std::memory_order_relaxed);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  gLine.armed = 1;
}

void countSignalLine(long long done) { gLine.done.store(done, std::memory_order_relaxed); }

void disarmSignalLine() {
  gLine.armed = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
}

void writeSignalLine() {
  if (!gLine.armed) return;
  gLine.armed = 0;
  const long long done = gLine.done.load(std::memory_order_relaxed);
  char line[kHeadMax + 128];
  std::size_t at = 0;
  char number[24];
  append(line, at, gLine.head, gLine.headLength);
  append(line, at, number, digits(done, number));
  append(line, at, " de ", 4);
  append(line, at, number, digits(gLine.total, number));
  append(line, at, " registros (", 12);
  append(line, at, number, digits(gaugePercent(done, gLine.total), number));
  append(line, at, " %)\n", 4);
  for (std::size_t written = 0; written < at;) {
    const ssize_t n = ::write(STDOUT_FILENO, line + written, at - written);
    if (n <= 0) return;
    written += static_cast<std::size_t>(n);
  }
}

}  // namespace vorel::platform
