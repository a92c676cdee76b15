// A random walk with a fixed seed over a 2,000-row table, checked move by
// move against the sorted list of its record numbers: skips of one and of
// many rows both ways, go-top, go-bottom and go-to, in record-number order
// and in a two-column order with NULL keys. Long skips wrap the ring many
// times over.
#include <random>

#include "tests/source/sqlarea/area_on_server.hpp"

namespace vorel::sqlarea::test {
namespace {

class Walk : public AreaOnServer {
 protected:
  void SetUp() override {
    AreaOnServer::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    std::vector<TestRow> rows;
    // Record numbers with gaps, codes with repeats and NULLs.
    for (int i = 1; i <= 2000; ++i) {
      char code[12];
      std::snprintf(code, sizeof code, "C%03d", (i * 37) % 157);
      rows.push_back({i + i / 9, i % 11 == 0 ? std::string() : std::string(code), false});
    }
    createTable(rows);
  }

  void walk(bool byCode, unsigned seed) {
    const std::vector<RecNo> model = modelOrder(byCode);
    const long long size = static_cast<long long>(model.size());
    const RecNo phantom = wa_->aInfo.INFO_LAST_RECNO + 1;
    std::mt19937 rng(seed);
    long long at = 0;  // index in model; size = on the phantom record
    goTop();
    for (int step = 0; step < 700; ++step) {
      const int kind = static_cast<int>(rng() % 20);
      std::string what;
      if (kind < 7) {
        const long long n = kind % 2 ? 1 : -1;
        what = "skip " + std::to_string(n);
        skip(n);
        at = std::clamp(at + n, 0LL, size);
      } else if (kind < 14) {
        const long long k = 2 + static_cast<long long>(rng() % 700);
        const long long n = kind % 2 ? k : -k;
        what = "skip " + std::to_string(n);
        skip(n);
        at = std::clamp(at + n, 0LL, size);
      } else if (kind < 16) {
        what = "go top";
        goTop();
        at = 0;
      } else if (kind < 18) {
        what = "go bottom";
        goBottom();
        at = size - 1;
      } else {
        at = static_cast<long long>(rng() % static_cast<unsigned>(size));
        what = "go to " + std::to_string(model[static_cast<std::size_t>(at)]);
        goTo(model[static_cast<std::size_t>(at)]);
      }
      const RecNo expected = at == size ? phantom : model[static_cast<std::size_t>(at)];
      ASSERT_EQ(recno(), expected) << "step " << step << ": " << what;
      ASSERT_EQ(eof(), at == size) << "step " << step << ": " << what;
    }
  }
};

TEST_P(Walk, RecordNumberOrder) {
  openArea();
  walk(false, 20261215);
}

TEST_P(Walk, TwoColumnOrderWithNullKeys) {
  openArea();
  useOrder({"CODIGO"});
  walk(true, 4242);
}

INSTANTIATE_TEST_SUITE_P(Servers, Walk, ::testing::Values(DbKind::PostgreSQL, DbKind::MariaDB), paramName);

}  // namespace
}  // namespace vorel::sqlarea::test
