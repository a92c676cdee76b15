// BOF and EOF where a seek or a skip leaves an area at an end, on the SQL
// table and on its DBF twin alike, each against the rule itself: a failed
// seek stands on the phantom record past the last row (EOF, not BOF, also
// after a SKIP -1 ran into the top), and an empty range is both ends, so
// that no skip ever answers EOF false on the phantom record.

#include <gtest/gtest.h>

#include "platform/settings/settings.hpp"
#include "tests/source/sqlarea/orders/seek_twins.hpp"

namespace vorel::sqlarea {
namespace {

struct Ends {
  bool bof = false;
  bool eof = false;
  long long recno = 0;
  friend bool operator==(const Ends&, const Ends&) = default;
};

void PrintTo(const Ends& e, std::ostream* os) {
  *os << "{bof " << e.bof << ", eof " << e.eof << ", recno " << e.recno << "}";
}

Ends ends() { return {platform::Bof(), platform::Eof(), static_cast<long long>(platform::RecNo())}; }

class SeekEndsDb : public dbtest::SeekTwins {};

TEST_P(SeekEndsDb, ASeekAfterASkipIntoTheTopLeavesTheTop) {
  fill(dbtest::seekRows());
  const Ends phantom{false, true, 9};
  struct Case {
    const char* name;
    Value key;
    bool soft, last;
    Ends expected;
  };
  const Case cases[] = {
      {"missing", Value("ABE"), false, false, phantom},
      {"missing, find-last", Value("ABE"), false, true, phantom},
      {"soft past the last", Value("zzz"), true, false, phantom},
      {"soft between keys", Value("ABCE"), true, false, {false, false, 3}},
      {"found", Value("B00001"), false, false, {false, false, 5}},
  };
  for (const bool hideDeleted : {false, true}) {
    platform::setSetting(platform::Set::Deleted, Value(hideDeleted));
    for (const Case& c : cases) {
      for (const char* alias : {"D", "S"}) {
        SCOPED_TRACE(std::string(c.name) + " on " + alias + (hideDeleted ? ", deleted hidden" : ""));
        platform::dbSelectArea(alias);
        platform::OrdSetFocus(Value("K1"));
        platform::dbGoTop();
        platform::dbSkip(-1);
        ASSERT_TRUE(platform::Bof());
        platform::dbSeek(c.key, Value(c.soft), c.last);
        EXPECT_EQ(ends(), c.expected);
      }
    }
  }
}

// A scope that holds no row: every skip from its phantom record, in either
// direction and with hidden rows or not, stays there at both ends.
TEST_P(SeekEndsDb, SkipsInAnEmptyScopedRangeStayAtBothEnds) {
  fill(dbtest::seekRows());
  const Ends bothEnds{true, true, 9};
  for (const bool hideDeleted : {false, true}) {
    platform::setSetting(platform::Set::Deleted, Value(hideDeleted));
    for (const char* alias : {"D", "S"}) {
      platform::dbSelectArea(alias);
      platform::OrdSetFocus(Value("K1"));
      platform::OrdScope(0, Value("X"));
      platform::OrdScope(1, Value("X"));
      for (const long long step : {-2LL, -1LL, 1LL, 2LL}) {
        SCOPED_TRACE(std::to_string(step) + " on " + alias + (hideDeleted ? ", deleted hidden" : ""));
        platform::dbGoTop();
        EXPECT_EQ(ends(), bothEnds);
        platform::dbSkip(step);
        EXPECT_EQ(ends(), bothEnds);
        platform::dbGoBottom();
        platform::dbSkip(step);
        EXPECT_EQ(ends(), bothEnds) << "after a go-bottom";
      }
      // A loop over the range reads no record.
      int read = 0;
      for (platform::dbGoBottom(), platform::dbSkip(-2); !platform::Eof(); platform::dbSkip(1))
        if (++read > 3) break;
      EXPECT_EQ(read, 0) << alias;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Servers, SeekEndsDb, ::testing::Values(test::DbKind::PostgreSQL, test::DbKind::MariaDB),
                         sql::testing::paramName);

}  // namespace
}  // namespace vorel::sqlarea
