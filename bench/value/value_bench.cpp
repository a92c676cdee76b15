// The per-row text functions of index keys: STR, DTOS and text comparison,
// each against the plain library call a naive version would use.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "platform/value/compare.hpp"
#include "platform/value/date.hpp"
#include "platform/value/number_text.hpp"

using namespace vorel::platform;

static void StrRecno(benchmark::State& state) {
  double n = 0;
  for (auto _ : state) {
    std::string s = str(n, 15, 0);
    benchmark::DoNotOptimize(s);
    // A new number each pass, so the timing covers changing digits and not one repeated value.
    n += 1;
  }
}
BENCHMARK(StrRecno);

static void StrDecimals(benchmark::State& state) {
  double n = 0.125;
  for (auto _ : state) {
    std::string s = str(n, 14, 4);
    benchmark::DoNotOptimize(s);
    n += 1.37;
  }
}
BENCHMARK(StrDecimals);

// The baseline for StrDecimals: same start, step, width and decimals, so both format the same
// series 0.125, 1.495, 2.865 and their times compare directly.
static void SnprintfDecimals(benchmark::State& state) {
  double n = 0.125;
  for (auto _ : state) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%14.4f", n);
    std::string s(buf);
    benchmark::DoNotOptimize(s);
    n += 1.37;
  }
}
BENCHMARK(SnprintfDecimals);

static void AppendKey(benchmark::State& state) {
  std::string key;
  Date d = makeDate(2024, 1, 1);
  double n = 0;
  for (auto _ : state) {
    // Emptied and not rebuilt, so the string can reuse its storage and the loop times the appends
    // more than allocation.
    key.clear();
    key += "0001";
    appendDtos(key, d);
    appendStr(key, n, 15, 0);
    benchmark::DoNotOptimize(key);
    n += 1;
  }
}
BENCHMARK(AppendKey);

static void Dtos(benchmark::State& state) {
  Date d = makeDate(2024, 1, 1);
  for (auto _ : state) {
    std::string s = dtos(d);
    benchmark::DoNotOptimize(s);
    // Keeps the day number within 1 to 2500000: 2499999 gives 2500000, which wraps to 1, never 0.
    d.julian = d.julian % 2500000 + 1;
  }
}
BENCHMARK(Dtos);

static void CompareNonExact(benchmark::State& state) {
  // The texts agree over all of b, so no early mismatch can cut the comparison short; a only adds
  // trailing blanks.
  std::string a = "0001 CLIENTE DA SILVA            ", b = "0001 CLIENTE DA SILVA";
  for (auto _ : state) benchmark::DoNotOptimize(compareText(a, b, false));
}
BENCHMARK(CompareNonExact);

BENCHMARK_MAIN();
