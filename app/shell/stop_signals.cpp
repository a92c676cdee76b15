#include "app/shell/stop_signals.hpp"

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <ctime>

#include "platform/value/date.hpp"

namespace vorel::app {

namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
// A signal this soon after the first is the same stop: a time limit or a
// service manager sends its termination to the program and to its group at
// once, so the program gets it twice.
constexpr long long kSameStopMillis = 2000;

volatile sig_atomic_t gCaught = 0;
std::atomic<long long> gFirstAt{0};  // when the first came, in monotonic milliseconds
struct sigaction gPrevious[3];
std::atomic<bool> gInstalled{false};

// What a signal that ends the program at once leaves behind: the run's
// duration file, as its end would have written it, with a stop line that
// says the records on their way were not settled. The run sets it out as
// it goes; the handler only turns numbers into digits and writes.
struct LastWords {
  std::atomic<bool> armed{false};
  char start[16] = {};
  long utcOffset = 0;  // seconds east of UTC when the run started
  char files[2][256] = {};
  std::atomic<int> file{-1};  // which of files holds the name; -1: none yet
  std::atomic<long long> record{0};
};
LastWords gLast;

long long monotonicMillis() {
  timespec t{};
  ::clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<long long>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

void restorePrevious() {
  for (int i = 0; i < 3; ++i) ::sigaction(kSignals[i], &gPrevious[i], nullptr);
}

// A bounded text being built without allocation (the signal handler's).
struct Chars {
  char text[1024];
  std::size_t size = 0;
  void add(const char* s) {
    while (*s && size + 1 < sizeof text) text[size++] = *s++;
  }
  void digits(long long n, int width) {
    char d[24];
    int k = 0;
    do {
      d[k++] = static_cast<char>('0' + n % 10);
      n /= 10;
    } while (n > 0 && k < 20);
    while (k < width) d[k++] = '0';
    while (k > 0 && size + 1 < sizeof text) text[size++] = d[--k];
  }
};

// Async-signal-safe: time, digits, unlink, open, write, close.
void writeLastWords(int signal) {
  if (!gLast.armed.load()) return;
  const long long now = static_cast<long long>(::time(nullptr)) + gLast.utcOffset;
  const long long days = (now >= 0 ? now : now - 86399) / 86400;
  const long long secs = now - days * 86400;
  // Day arithmetic alone, as a handler may do.
  const platform::CivilDate date = platform::civil(platform::addDays(platform::makeDate(1970, 1, 1), days));
  Chars name;
  name.add("duracao_");
  name.digits(date.year, 4);
  name.digits(date.month, 2);
  name.digits(date.day, 2);
  name.add("_");
  name.digits(secs / 3600, 2);
  name.digits(secs / 60 % 60, 2);
  name.add(".txt");
  name.text[name.size] = '\0';
  Chars body;
  body.add("Hora Inicial.: ");
  body.add(gLast.start);
  body.add("     Hora Final...: ");
  body.digits(secs / 3600, 2);
  body.add(":");
  body.digits(secs / 60 % 60, 2);
  body.add(":");
  body.digits(secs % 60, 2);
  body.add("\r\nExportacao interrompida: ");
  const int file = gLast.file.load();
  if (file >= 0) {
    body.add("arquivo ");
    body.add(gLast.files[file]);
    if (const long long record = gLast.record.load(); record > 0) {
      body.add(", registro ");
      body.digits(record, 1);
    }
    body.add(": ");
  }
  body.add("sinal ");
  body.add(StopSignals::name(signal));
  body.add(
      " recebido outra vez: o programa terminou sem acertar os registros a caminho; veja na tabela o ultimo "
      "gravado\r\n");
  // Whatever stands under the name is replaced, a link too, never followed.
  ::unlink(name.text);
  const int fd = ::open(name.text, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return;
  std::size_t done = 0;
  while (done < body.size) {
    const ssize_t n = ::write(fd, body.text + done, body.size - done);
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  ::close(fd);
}

// Async-signal-safe: flags, the clock, sigaction, the last words, raise.
void note(int signal) {
  if (gCaught == 0) {
    gCaught = signal;
    gFirstAt = monotonicMillis();
    return;
  }
  if (monotonicMillis() - gFirstAt.load() < kSameStopMillis) return;
  // A later one acts as it would have without the run, so that a run that
  // hangs can still be ended: delivered again once this handler returns.
  writeLastWords(signal);
  restorePrevious();
  ::raise(signal);
}

}  // namespace

StopSignals::StopSignals() {
  gCaught = 0;
  if (gInstalled.exchange(true)) return;
  for (int i = 0; i < 3; ++i) {
    ::sigaction(kSignals[i], nullptr, &gPrevious[i]);
    if (gPrevious[i].sa_handler == SIG_IGN) continue;
    struct sigaction sa {};
    sa.sa_handler = note;
    sigemptyset(&sa.sa_mask);
    for (int other : kSignals) sigaddset(&sa.sa_mask, other);
    // A statement waiting for the server goes on waiting: the record ends
    // as it would have.
    sa.sa_flags = SA_RESTART;
    ::sigaction(kSignals[i], &sa, nullptr);
  }
}

StopSignals::~StopSignals() {
  gLast.armed = false;
  if (!gInstalled.exchange(false)) return;
  restorePrevious();
}

int StopSignals::caught() const { return gCaught; }

void StopSignals::endBySignal() {
  gLast.armed = false;
  const int signal = gCaught;
  if (gInstalled.exchange(false)) restorePrevious();
  if (signal != 0) ::raise(signal);
}

void StopSignals::startedAt(const std::string& startTime) {
  gLast.armed = false;
  const std::size_t n = std::min(startTime.size(), sizeof gLast.start - 1);
  std::memcpy(gLast.start, startTime.data(), n);
  gLast.start[n] = '\0';
  const std::time_t t = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&t, &local);
  gLast.utcOffset = local.tm_gmtoff;
  gLast.file = -1;
  gLast.record = 0;
  gLast.armed = true;
}

void StopSignals::standIn(const std::string& file) {
  // The name goes into the buffer the handler is not reading, then becomes
  // the one it reads.
  const int next = gLast.file.load() == 0 ? 1 : 0;
  const std::size_t n = std::min(file.size(), sizeof gLast.files[next] - 1);
  std::memcpy(gLast.files[next], file.data(), n);
  gLast.files[next][n] = '\0';
  gLast.record = 0;
  gLast.file = next;
}

void StopSignals::standAt(long long record) { gLast.record.store(record, std::memory_order_relaxed); }

void StopSignals::finished() { gLast.armed = false; }

const char* StopSignals::name(int signal) {
  switch (signal) {
    case SIGINT:
      return "SIGINT";
    case SIGTERM:
      return "SIGTERM";
    case SIGHUP:
      return "SIGHUP";
    default:
      return "?";
  }
}

}  // namespace vorel::app
