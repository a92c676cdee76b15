// DBFNTX speed on a 200,000-record table of 20 fields (character, numeric
// with decimals, date, logical, memo): sequential read with field decoding,
// append, and indexed seek, beside a plain read of the same file's bytes
// measured in the same run. The read benchmark reports its time as a
// multiple of the plain read ("x_plain"; the goal is to stay within 5) and
// per decoded field ("ns_field"). Its variants: 0 fields (the moves from
// record to record alone), 3 fields (a scan that looks at a key, a number and
// a date), 19 (every field but the memo: a memo is a read of the DBT file),
// 20 (all of them); through FIELDGET, into reused slots, or the whole record
// in one call. BM_DecodeFieldType gives the decoding of each field type alone.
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
#include "tests/support/temp_folder.hpp"

using namespace vorel::platform;

namespace {

constexpr int kRecords = 200000;

Value structure() {
  Value s = Value::array();
  auto add = [&](char type, int i, int l, int d) {
    const char name[] = {type, static_cast<char>('0' + i), '\0'};
    const char letter[] = {type, '\0'};
    s.push(Value::array({Value(name), Value(letter), Value(l), Value(d)}));
  };
  for (int i = 0; i < 8; ++i) add('C', i, i == 0 ? 10 : 20 + i, 0);
  for (int i = 0; i < 6; ++i) add('N', i, 12, i % 3 == 0 ? 0 : 2);
  for (int i = 0; i < 3; ++i) add('D', i, 8, 0);
  add('L', 0, 1, 0);
  add('L', 1, 1, 0);
  add('M', 0, 10, 0);
  return s;
}

struct Data {
  vorel::test::TempFolder folder{"vorel_bench"};
  const std::string dir = folder.path().string();
  const std::string table = folder.file("big.dbf");
  Data() { registerDbfntxDriver(); }
  // The tables close before the folder goes.
  ~Data() { dbCloseAll(); }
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
    for (int i = 0; i < 3; ++i)
      FieldPut(static_cast<std::size_t>(15 + i), Value(Date{day0 + static_cast<int>(rnd() % 3000)}));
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
// them, as a copy to another table does; 19: all but the memo; 3: a scan that
// looks at a key, a number and a date, where the other fields are never
// decoded; 0: none). state.range(1) 0: FIELDGET, a new value per field; 1:
// FieldGetInto, one reused slot per field, as a copy to another table does
// with its row buffer; 2: the whole record into that row in one call.
void BM_SequentialReadDecoded(benchmark::State& state) {
  const std::size_t wanted[] = {1, 9, 15, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13, 14, 16, 17, 18, 19, 20};
  const auto fieldsRead = static_cast<std::size_t>(state.range(0));
  const auto mode = state.range(1);
  ensureTable();
  double plain = 1e9;
  for (int i = 0; i < 5; ++i) plain = std::min(plain, plainReadSeconds());
  dbUseArea(true, "", data().table, "big", true, true);
  WorkArea* area = currentArea();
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
        for (std::size_t i = 0; i < fieldsRead; ++i) FieldGetInto(wanted[i], row[i]);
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
  if (fieldsRead > 0)
    state.counters["ns_field"] = perRun * 1e9 / (static_cast<double>(kRecords) * static_cast<double>(fieldsRead));
  state.counters["records"] = static_cast<double>(records) / static_cast<double>(state.iterations());
}

// Decoding alone, per field type, from the records' bytes in memory: what a
// field of each type costs once the record is at hand (no file reads, no
// moves between records), through the records of one read-ahead window.
// state.range(0) is the type letter.
void BM_DecodeFieldType(benchmark::State& state) {
  const char type = static_cast<char>(state.range(0));
  ensureTable();
  dbUseArea(true, "", data().table, "big", true, true);
  std::vector<FieldInfo> chosen;
  for (const FieldInfo& f : currentArea()->fields())
    if (f.type == type) chosen.push_back(f);
  Value info;
  currentArea()->info(dbi::GetHeaderSize, info);
  const auto headerSize = static_cast<std::size_t>(info.asInt());
  currentArea()->info(dbi::GetRecSize, info);
  const auto recordSize = static_cast<std::size_t>(info.asInt());
  dbCloseAll();
  std::vector<char> bytes(kRecords * recordSize);
  int fd = ::open(data().table.c_str(), O_RDONLY);
  const ssize_t got = ::pread(fd, bytes.data(), bytes.size(), static_cast<off_t>(headerSize));
  ::close(fd);
  if (got != static_cast<ssize_t>(bytes.size())) state.SkipWithError("short read");
  // All fields of the type, decoded through a decoder that knows only them.
  std::vector<FieldInfo> plan = chosen;
  const dbf::RecordDecoder decoder(plan);
  std::vector<Value> row(plan.size());
  const std::size_t inWindow = (1 << 20) / recordSize;
  std::size_t check = 0;
  double total = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    // Through the records of one read-ahead window's worth of bytes, as the
    // table read finds them: in the cache, just read.
    for (std::size_t r = 0; r < kRecords; ++r) {
      decoder.decodeAll(bytes.data() + (r % inWindow) * recordSize, row.data());
      for (const Value& v : row) check += v.len() + static_cast<std::size_t>(v.type());
    }
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
  benchmark::DoNotOptimize(check);
  const double fields = static_cast<double>(state.iterations()) * kRecords * static_cast<double>(plan.size());
  state.counters["ns_field"] = total * 1e9 / fields;
  state.counters["fields"] = static_cast<double>(plan.size());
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
BENCHMARK(BM_SequentialReadDecoded)
    ->Args({0, 1})
    ->Args({19, 1})
    ->Args({20, 0})
    ->Args({20, 1})
    ->Args({20, 2})
    ->Args({3, 0})
    ->Args({3, 1})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeFieldType)->Arg('C')->Arg('N')->Arg('D')->Arg('L')->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Append)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_IndexedSeek)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
