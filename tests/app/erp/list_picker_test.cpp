#include "screen_fixture.hpp"

using namespace vorel;
using namespace vorel::app;
using namespace vorel::app::testing;

namespace {

struct Picker : ScreenTest {
  void SetUp() override {
    ScreenTest::SetUp();
    platform::declarePrivate("W_FI_", Value(0));
  }
  void items(int n) {
    Value a = Value::array();
    for (int i = 1; i <= n; ++i) a.push(Value("item" + std::to_string(i)));
    platform::declarePrivate("WARRAY", a);
  }
  // Window rows 4..23: list rows 9 to 22, 14 of them.
  std::string pick(int& first, int& current, std::optional<std::string> allowed = std::nullopt) {
    return G_DARRAY(4, 0, 23, 79, "EADTI", "ESC-Sair", "WARRAY[W_FI_]", first, current, allowed);
  }
  std::string row(int r) { return trimmed(screen(), r).substr(std::min<std::size_t>(2, trimmed(screen(), r).size())); }
  bool lit(int r) { return screen().at(r, 2).colour == kStatus; }
};

}  // namespace

TEST_F(Picker, EmptyListReturnsOnlyTheAllowedKeys) {
  items(0);
  int first = 1, current = 1;
  keys({'e', 'A', 'x', 'i'});
  EXPECT_EQ(pick(first, current, "I"), "I");
  EXPECT_TRUE(backend().keys.empty());
  keys({'d', con::key::Esc});
  EXPECT_EQ(pick(first, current, "I"), "27");
  // Without the allowed keys every command key answers, in upper case.
  keys({'q', 't'});
  EXPECT_EQ(pick(first, current), "T");
}

TEST_F(Picker, PagingAndScrollingKeepTheHighlightOnTheCurrentItem) {
  items(30);
  int first = 1, current = 1;
  recordWaits();
  for (int i = 0; i < 14; ++i) keys({con::key::Down});
  keys({'e'});
  EXPECT_EQ(pick(first, current), "E");
  // Thirteen moves inside the page, the fourteenth scrolls it by one.
  EXPECT_EQ(current, 15);
  EXPECT_EQ(first, 2);
  EXPECT_EQ(row(9), "item2");
  EXPECT_EQ(row(22), "item15");
  EXPECT_TRUE(lit(22));
  EXPECT_FALSE(lit(21));
  EXPECT_EQ(trimmed(screen(), 24), std::string(36, ' ') + "ESC-Sair");

  // PgDn goes 13 items on and puts the item on the top row.
  keys({con::key::PgDn, 'a'});
  EXPECT_EQ(pick(first, current), "A");
  EXPECT_EQ(current, 28);
  EXPECT_EQ(first, 28);
  EXPECT_EQ(row(9), "item28");
  EXPECT_EQ(row(11), "item30");
  EXPECT_EQ(trimmed(screen(), 12), "");
  EXPECT_TRUE(lit(9));

  // Up on the top row scrolls back by one; PgUp goes back 14.
  keys({con::key::Up, con::key::PgUp, con::key::Up, 'd'});
  EXPECT_EQ(pick(first, current), "D");
  EXPECT_EQ(current, 12);
  EXPECT_EQ(first, 12);
  EXPECT_EQ(row(9), "item12");
  EXPECT_TRUE(lit(9));
  EXPECT_EQ(row(22), "item25");
}

TEST_F(Picker, ListEndingOneRowEarlyLeavesTheLastRowAsItWas) {
  con::console().say(22, 2, "old");
  items(13);  // one row short of the 14
  int first = 1, current = 1;
  keys({con::key::Esc});
  pick(first, current);
  EXPECT_EQ(row(21), "item13");
  EXPECT_EQ(row(22), "old");
  items(12);  // two short: the rest is cleared
  keys({con::key::Esc});
  pick(first, current);
  EXPECT_EQ(trimmed(screen(), 22), "");
}

TEST_F(Picker, TheCallersFieldsAreKeptAndEndsDoNotMove) {
  items(3);
  Value v = "x";
  con::addGet(con::getField(1, 1, v));
  int first = 1, current = 1;
  keys({con::key::Up, con::key::Down, con::key::Down, con::key::Down, con::key::Down, con::key::PgDn, 'i'});
  EXPECT_EQ(pick(first, current), "I");
  EXPECT_EQ(current, 3);
  EXPECT_TRUE(lit(11));
  EXPECT_EQ(con::pendingGets(), 1u);
  EXPECT_FALSE(platform::setting(platform::Set::Exit).asLogical());
}
