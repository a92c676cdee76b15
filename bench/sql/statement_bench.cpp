// Statements through the parser, the generator (MySQL and PostgreSQL) and
// both in a row, as the SQL command routine runs them: statements per second
// of each. The statements: a plain select, an update with a parameter, an
// outer join under a filter block and an INSERT of 40 columns.
//
//   build/bench/sql/bench_sql_statement --benchmark_repetitions=5 --benchmark_report_aggregates_only=true

#include <benchmark/benchmark.h>

#include <string>

#include "source/sql/codegen/sql_codegen.hpp"
#include "source/sql/mgmt/naming_blocks.hpp"
#include "source/sql/parser/sql_parse.hpp"
#include "source/sql/system_ids.hpp"

using namespace vorel;
using platform::Value;

namespace {

std::string insert40() {
  std::string columns, values;
  for (int i = 1; i <= 40; ++i) {
    columns += (i > 1 ? ", c" : "c") + std::to_string(i);
    values += i > 1 ? ", ?" : "?";
  }
  return "insert into m001 (" + columns + ") values (" + values + ")";
}

struct Statement {
  const char* name;
  std::string text;
  Value params;
};

const Statement& statement(int which) {
  static const Statement all[] = {
      {"select", "select a from t", Value::array()},
      {"update", "update t set a = 1 where b = ?", Value::array({Value(5)})},
      {"outer_join",
       "select a.x, b.y from t a, u b where a.id LEFT OUTER JOIN b.id AND b.k = 1 and a.z = ? order by a.x",
       Value::array({Value("abc")})},
      {"insert40", insert40(),
       [] {
         Value p = Value::array();
         for (int i = 0; i < 40; ++i) p.push(i % 2 ? Value("text " + std::to_string(i)) : Value(i * 1.5));
         return p;
       }()},
  };
  return all[which];
}

// The outer join's tables carry a filter, as the ERP's catalogue gives them.
void installFilterBlock() {
  sql::SR_STARTSQL();
  sql::SR_SETTABLEINFOBLOCK(Value::block([](std::span<const Value> a) {
    Value info = sql::SR_TABLEATTR(a.size() > 0 ? a[0] : Value(), a.size() > 1 ? a[1] : Value());
    info.at(sql::tableinfo::Filters) = Value::array({"<ALIAS>.filial = '01'"});
    return info;
  }));
}

void Parse(benchmark::State& state) {
  const Statement& s = statement(static_cast<int>(state.range(0)));
  state.SetLabel(s.name);
  const Value text(s.text);
  for (auto _ : state) benchmark::DoNotOptimize(sql::SR_SQLPARSE(text));
  state.SetItemsProcessed(state.iterations());
}

// The statement of the run and its system, named in the report.
const Statement& setUp(benchmark::State& state, int& system) {
  installFilterBlock();
  const Statement& s = statement(static_cast<int>(state.range(0)));
  system = static_cast<int>(state.range(1));
  state.SetLabel(std::string(s.name) + (system == sql::sysid::MySql ? " mysql" : " pgsql"));
  return s;
}

void Generate(benchmark::State& state) {
  int system = 0;
  const Statement& s = setUp(state, system);
  const Value code = sql::SR_SQLPARSE(Value(s.text));
  for (auto _ : state) benchmark::DoNotOptimize(sql::SR_SQLCODEGEN(code, s.params, system));
  state.SetItemsProcessed(state.iterations());
}

void ParseAndGenerate(benchmark::State& state) {
  int system = 0;
  const Statement& s = setUp(state, system);
  const Value text(s.text);
  for (auto _ : state) benchmark::DoNotOptimize(sql::SR_SQLCODEGEN(sql::SR_SQLPARSE(text), s.params, system));
  state.SetItemsProcessed(state.iterations());
}

void perSystem(benchmark::internal::Benchmark* b) {
  for (int which = 0; which < 4; ++which)
    for (int system : {sql::sysid::MySql, sql::sysid::PostgreSql}) b->Args({which, system});
}

BENCHMARK(Parse)->DenseRange(0, 3);
BENCHMARK(Generate)->Apply(perSystem);
BENCHMARK(ParseAndGenerate)->Apply(perSystem);

}  // namespace

BENCHMARK_MAIN();
