// An index key as compiled expression text against the same key written in
// C++, over the same in-memory records: evaluations per second of each and
// the ratio (compiled time / hand-written time).
//
//   build/bench/expr/bench_expr [--benchmark_repetitions=5]

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

#include "platform/expr/expr.hpp"
#include "platform/value/date.hpp"
#include "platform/value/text.hpp"
#include "tests/platform/expr/memory_fields.hpp"

using namespace vorel::platform;

namespace {

constexpr const char* kKey = "c801+C014+DESCEND(DTOS(C112))+C113";
constexpr std::size_t kRecords = 1000;

struct Fixture {
  testing::MemoryFields fields;
  int area = 0;
  Fixture() {
    std::vector<std::vector<Value>> rows;
    for (std::size_t i = 0; i < kRecords; ++i) {
      char code[16];
      std::snprintf(code, sizeof code, "%013zu", i * 7919 % 100000);
      char seq[8];
      std::snprintf(seq, sizeof seq, "%06zu", i);
      rows.push_back({Value("01"), Value(std::string(code)), Value(Date{static_cast<std::int32_t>(2459000 + i)}),
                      Value(std::string(seq)), Value(static_cast<double>(i))});
    }
    area = fields.open("VD", {"C801", "C014", "C112", "C113", "C200"}, std::move(rows));
    installFieldResolver(&fields);
  }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

void compiledKey(benchmark::State& state) {
  Fixture& f = fixture();
  CompiledExpr key = compileExpr(kKey);
  std::size_t rec = 0;
  for (auto _ : state) {
    f.fields.go(f.area, rec % kRecords + 1);
    Value k = key.eval();
    benchmark::DoNotOptimize(k);
    ++rec;
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}

// What a programmer would write for this key: field reads through the same
// engine interface, positions looked up once, the same library functions.
void handWrittenKey(benchmark::State& state) {
  Fixture& f = fixture();
  const FieldResolver& r = f.fields;
  const int p801 = r.fieldPosition(f.area, "C801"), p014 = r.fieldPosition(f.area, "C014");
  const int p112 = r.fieldPosition(f.area, "C112"), p113 = r.fieldPosition(f.area, "C113");
  std::size_t rec = 0;
  for (auto _ : state) {
    f.fields.go(f.area, rec % kRecords + 1);
    Value c801 = r.fieldGet(f.area, p801);
    std::string k = c801.asText();
    k += r.fieldGet(f.area, p014).asText();
    k += descendText(dtos(r.fieldGet(f.area, p112).asDate()));
    k += r.fieldGet(f.area, p113).asText();
    Value v(std::move(k));
    benchmark::DoNotOptimize(v);
    ++rec;
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}

BENCHMARK(compiledKey);
BENCHMARK(handWrittenKey);

// Prints the table as usual, then the ratio of the two (medians when the run
// has repetitions).
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") continue;
      std::string name = run.run_name.function_name;
      times_[name] = run.GetAdjustedRealTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void printRatio() const {
    auto c = times_.find("compiledKey"), h = times_.find("handWrittenKey");
    if (c == times_.end() || h == times_.end() || h->second <= 0) return;
    std::printf("\nkey: %s\n", kKey);
    std::printf("compiled:     %12.0f evaluations/s\n", 1e9 / c->second);
    std::printf("hand-written: %12.0f evaluations/s\n", 1e9 / h->second);
    std::printf("ratio compiled/hand-written: %.2fx (limit 5x)\n", c->second / h->second);
  }

 private:
  std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.printRatio();
  benchmark::Shutdown();
  return 0;
}
