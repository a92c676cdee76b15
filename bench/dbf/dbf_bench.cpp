// DBFNTX speed on a 200,000-record table of 20 fields (character, numeric
// with decimals, date, logical, memo): sequential read with field decoding
// (all 20 fields, or 3 of them), append, and indexed seek, beside a plain
// read of the same file's bytes. The read benchmark reports its time as a
// multiple of the plain read ("x_plain"; the goal is to stay within 5) and
// per decoded field ("ns_field").
//
//   build-rel/bench/dbf/bench_dbf --benchmark_repetitions=5 --benchmark_report_aggregates_only=true

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform/dbf/dbf_area.hpp"
#include "platform/dbf/dbfntx_driver.hpp"
#include "platform/dbf/field_codec.hpp"
#include "platform/table/db_functions.hpp"
#include "platform/table/work_areas.hpp"
#include "platform/value/date.hpp"

using namespace vorel::platform;

namespace {

constexpr int kRecords = 200000;

Value structure() {
  Value s = Value::array();
  auto add = [&](const char* n, const char* t, int l, int d) {
    s.push(Value::array({Value(n), Value(t), Value(l), Value(d)}));
  };
  for (int i = 0; i < 8; ++i) add(("C" + std::to_string(i)).c_str(), "C", i == 0 ? 10 : 20 + i, 0);
  for (int i = 0; i < 6; ++i) add(("N" + std::to_string(i)).c_str(), "N", 12, i % 3 == 0 ? 0 : 2);
  for (int i = 0; i < 3; ++i) add(("D" + std::to_string(i)).c_str(), "D", 8, 0);
  add("L0", "L", 1, 0);
  add("L1", "L", 1, 0);
  add("M0", "M", 10, 0);
  return s;
}

struct Data {
  std::string dir;
  std::string table;
  Data() {
    registerDbfntxDriver();
    char tmpl[] = "/tmp/vorel_bench_XXXXXX";
    dir = ::mkdtemp(tmpl);
    table = dir + "/big.dbf";
  }
  ~Data() {
    dbCloseAll();
    std::filesystem::remove_all(dir);
  }
};

Data& data() {
  static Data d;
  return d;
}

// Fills the current area with kRecords records; one in ten has a memo.
void fill() {
  std::mt19937 rnd(1);
  const std::int32_t day0 = makeDate(2020, 1, 1).julian;
  for (int r = 0; r < kRecords; ++r) {
    dbAppend();
    char key[16];
    std::snprintf(key, sizeof key, "K%09d", static_cast<int>(rnd() % 1000000000));
    FieldPut(1, Value(std::string(key)));
    for (int i = 1; i < 8; ++i) FieldPut(static_cast<std::size_t>(1 + i), Value("text value " + std::to_string(r)));
    for (int i = 0; i < 6; ++i) FieldPut(static_cast<std::size_t>(9 + i), Value((rnd() % 10000000) / 100.0));
    for (int i = 0; i < 3; ++i) FieldPut(static_cast<std::size_t>(15 + i), Value(Date{day0 + static_cast<int>(rnd() % 3000)}));
    FieldPut(18, Value(r % 2 == 0));
    FieldPut(19, Value(r % 3 == 0));
    if (r % 10 == 0) FieldPut(20, Value("memo of record " + std::to_string(r)));
  }
}

void ensureTable() {
  static bool made = false;
  if (made) return;
  dbCreate(data().table, structure());
  dbUseArea(true, "", data().table, "big");
  fill();
  OrdCreate(data().dir + "/key.ntx", "", "C0");
  dbCloseAll();
  made = true;
}

std::size_t gPlainBytes = 0;

double plainReadSeconds() {
  std::vector<char> buf(1 << 20);
  auto t0 = std::chrono::steady_clock::now();
  int fd = ::open(data().table.c_str(), O_RDONLY);
  std::size_t total = 0;
  for (ssize_t n; (n = ::read(fd, buf.data(), buf.size())) > 0;) total += static_cast<std::size_t>(n);
  ::close(fd);
  gPlainBytes = total;
  benchmark::DoNotOptimize(total);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_PlainRead(benchmark::State& state) {
  ensureTable();
  for (auto _ : state) benchmark::DoNotOptimize(plainReadSeconds());
  state.SetItemsProcessed(state.iterations() * kRecords);
  state.counters["MB"] = static_cast<double>(gPlainBytes) / 1e6;
}

// Reads every record and decodes state.range(0) of its fields (20: all of
// them, as a copy to another table does; 3: a scan that looks at a key, a
// number and a date, where the other fields are never decoded).
// state.range(1) 0: FIELDGET, a new value per field; 1: into one reused slot
// per field, as a copy to another table does with its row buffer; 2: the
// whole record into that row in one call.
void BM_SequentialReadDecoded(benchmark::State& state) {
  const std::size_t wanted[] = {1, 9, 15, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13, 14, 16, 17, 18, 19, 20};
  const auto fieldsRead = static_cast<std::size_t>(state.range(0));
  const auto mode = state.range(1);
  ensureTable();
  double plain = 1e9;
  for (int i = 0; i < 5; ++i) plain = std::min(plain, plainReadSeconds());
  dbUseArea(true, "", data().table, "big", true, true);
  auto* area = dynamic_cast<dbf::DbfArea*>(currentArea());
  std::vector<Value> row(fieldsRead);
  double total = 0;
  long long records = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    // The values are looked at through an integer checksum: a running
    // floating-point sum would add a serial chain of four-cycle additions
    // per field and measure the sum instead of the read.
    std::size_t check = 0;
    for (dbGoTop(); !Eof(); dbSkip()) {
      ++records;
      if (mode == 2) {
        area->getValues(row);
        for (const Value& v : row) check += v.len() + static_cast<std::size_t>(v.type());
      } else if (mode == 1) {
        for (std::size_t i = 0; i < fieldsRead; ++i) area->getValue(wanted[i], row[i]);
        for (const Value& v : row) check += v.len() + static_cast<std::size_t>(v.type());
      } else {
        for (std::size_t i = 0; i < fieldsRead; ++i) {
          Value v = FieldGet(wanted[i]);
          check += v.len() + static_cast<std::size_t>(v.type());
        }
      }
    }
    benchmark::DoNotOptimize(check);
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
  dbCloseAll();
  const double perRun = total / static_cast<double>(state.iterations());
  state.SetItemsProcessed(state.iterations() * kRecords);
  state.counters["x_plain"] = perRun / plain;
  state.counters["ns_field"] = perRun * 1e9 / (static_cast<double>(kRecords) * static_cast<double>(fieldsRead));
  state.counters["records"] = static_cast<double>(records) / static_cast<double>(state.iterations());
}

void BM_Append(benchmark::State& state) {
  data();
  const std::string file = data().dir + "/append.dbf";
  for (auto _ : state) {
    dbCreate(file, structure());
    dbUseArea(true, "", file, "app");
    fill();
    dbCloseAll();
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}

void BM_IndexedSeek(benchmark::State& state) {
  ensureTable();
  dbUseArea(true, "", data().table, "big", true, true);
  OrdListAdd(data().dir + "/key.ntx");
  std::mt19937 rnd(2);
  std::vector<std::string> keys;
  for (int i = 0; i < 4096; ++i) {
    char key[16];
    std::snprintf(key, sizeof key, "K%09d", static_cast<int>(rnd() % 1000000000));
    keys.push_back(key);
  }
  std::size_t i = 0, hits = 0;
  for (auto _ : state) {
    hits += dbSeek(Value(keys[i++ % keys.size()]), Value(true)) ? 1 : 0;
    benchmark::DoNotOptimize(FieldGet(2));
  }
  dbCloseAll();
  state.SetItemsProcessed(state.iterations());
  benchmark::DoNotOptimize(hits);
}

}  // namespace

BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SequentialReadDecoded)->Args({20, 0})->Args({20, 1})->Args({20, 2})->Args({3, 0})->Args({3, 1})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Append)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_IndexedSeek)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
