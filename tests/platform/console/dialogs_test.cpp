// Edit fields, the light-bar menu and the message box, driven by scripted keys.

#include <gtest/gtest.h>

#include "platform/console/console.hpp"
#include "platform/console/get.hpp"
#include "platform/console/menu.hpp"
#include "platform/console/message_box.hpp"
#include "platform/settings/settings.hpp"

using namespace vorel::platform;
using namespace vorel::platform::console;
namespace {
Console& con() { return vorel::platform::console::console(); }
}  // namespace

namespace {
struct Fixture : ::testing::Test {
  ConsoleScope scope;
  void SetUp() override { resetSettings(); }
  void TearDown() override {
    clearGets();
    resetSettings();
  }
  void keys(std::initializer_list<int> ks) { scope.backend().keys.insert(scope.backend().keys.end(), ks); }
  void type(const std::string& s) { scope.backend().type(s); }
};
using Read = Fixture;
using Menu = Fixture;
using MessageBox = Fixture;
}  // namespace

TEST_F(Read, UpperCasePictureAndAFullFieldMovesOn) {
  Value kind = " ", host = std::string(10, ' ');
  addGet(getField(5, 26, kind, "!"));
  addGet(getField(7, 22, host));
  type("m");  // fills the one-character field: on to the host without Enter
  type("db1");
  keys({key::Enter});
  EXPECT_TRUE(readModal());
  EXPECT_EQ(kind.asText(), "M");
  EXPECT_EQ(host.asText(), "db1       ");
  EXPECT_EQ(scope.screen().rowText(5, 26, 26), "M");
  EXPECT_EQ(pendingGets(), 0u);
}

TEST_F(Read, ConfirmOnWaitsForEnterInAFullField) {
  setSetting(Set::Confirm, Value(true));
  Value a = "  ", b = "  ";
  addGet(getField(1, 0, a));
  addGet(getField(2, 0, b));
  type("xyz");  // z is refused: the field is full and waits for Enter
  keys({key::Enter, key::Esc});
  readModal();
  EXPECT_EQ(a.asText(), "xy");
  EXPECT_EQ(b.asText(), "  ");
}

TEST_F(Read, ValidKeepsTheCursorAndUpGoesBack) {
  Value a = "   ", b = "   ";
  int validCalls = 0;
  GetField fa = getField(1, 0, a);
  fa.valid = [&] {
    ++validCalls;
    return !a.isEmpty() || con().lastKey() == key::Up;
  };
  addGet(fa);
  addGet(getField(2, 0, b));
  // Enter on the empty field is refused; then "ab" Enter, "q", Up back to
  // the first field, and Escape drops the edit in progress.
  keys({key::Enter});
  type("ab");
  keys({key::Enter});
  type("q");
  keys({key::Up});
  type("z");
  keys({key::Esc});
  readModal();
  EXPECT_EQ(validCalls, 2);
  EXPECT_EQ(a.asText(), "ab ");
  EXPECT_EQ(b.asText(), "q  ");
}

TEST_F(Read, WhenSkipsAFieldAndExitOnArrowsEndsTheRead) {
  Value a = " ", b = " ", c = " ";
  addGet(getField(1, 0, a));
  GetField fb = getField(2, 0, b);
  fb.when = [] { return false; };
  addGet(fb);
  addGet(getField(3, 0, c));
  keys({key::Down});  // a -> (b skipped) -> c
  type("c");
  readModal();
  EXPECT_EQ(a.asText(), " ");
  EXPECT_EQ(c.asText(), "c");

  setSetting(Set::Exit, Value(true));
  Value one = " ";
  addGet(getField(25, 99, one));  // off screen, as a key reader
  keys({key::Up});
  EXPECT_FALSE(readModal());
  EXPECT_EQ(con().lastKey(), key::Up);
}

TEST_F(Read, TemplatesNumbersAndTheSavedList) {
  Value code = "", amount = Value::number(12.5, 6, 2);
  addGet(getField(1, 0, code, "99-AA"));
  EXPECT_EQ(scope.screen().rowText(1, 0, 4), "  -  ");
  std::vector<GetField> saved = saveGets();
  EXPECT_EQ(pendingGets(), 0u);
  addGet(getField(2, 0, amount));
  EXPECT_EQ(scope.screen().rowText(2, 0, 5), " 12.50");
  type("x 099.75");  // x and the blank are refused; the point jumps to the decimals
  readModal();
  EXPECT_DOUBLE_EQ(amount.asNumber(), 99.75);
  restoreGets(std::move(saved));
  type("1x2ab");  // x refused by 9; the literal is skipped
  readModal();
  EXPECT_EQ(code.asText(), "12-ab");
}

TEST_F(Menu, MovesWrapsAndChooses) {
  std::vector<MenuPrompt> p = {{12, 23, " A -> one "}, {13, 23, " B -> two "}, {14, 23, " C -> three "}};
  con().setColour("w+/b,w+/3");
  keys({key::Down, key::Enter});
  EXPECT_EQ(menuTo(p), 2);
  EXPECT_EQ(scope.screen().at(13, 23).colour, (Colour{15, 3}));
  EXPECT_EQ(scope.screen().at(12, 23).colour, (Colour{15, 1}));
  keys({key::Up, key::Enter});
  EXPECT_EQ(menuTo(p), 1);  // no wrap: stays on the first
  setSetting(Set::Wrap, Value(true));
  keys({key::Up, key::Enter});
  EXPECT_EQ(menuTo(p), 3);
  keys({key::Down, key::Enter});
  EXPECT_EQ(menuTo(p, 3), 1);
  keys({'c'});
  EXPECT_EQ(menuTo(p), 3);
  keys({key::Esc});
  EXPECT_EQ(menuTo(p), 0);
  EXPECT_EQ(menuTo({}), 0);
}

TEST_F(MessageBox, LayoutChoiceAndTheScreenGivenBack) {
  scope.console().say(10, 30, "underneath");
  SavedRect before = con().save();
  Colour normal{1, 7}, lit{7, 1};
  int seen = 0;
  scope.backend().onWait = [&](const Screen& s) {
    if (seen++) return;
    // One line of 5: width 5 + 2 + 4 = 11; options " Yes  No " need
    // (3+4)+(2+4)+2 = 15. Box 7 columns... centred: top 10, left 31.
    EXPECT_EQ(s.rowText(10, 31, 47), "\xDA" + std::string(15, '\xC4') + "\xBF");
    EXPECT_EQ(s.rowText(11, 32, 46), "     Hello     ");
    EXPECT_EQ(s.rowText(13, 32, 46), "  Yes    No    ");
    EXPECT_EQ(s.at(13, 34).colour, lit);
    EXPECT_EQ(s.at(13, 40).colour, normal);
  };
  keys({key::Right, key::Enter});
  EXPECT_EQ(messageBox({"Hello"}, {"Yes", "No"}, normal, lit), 2);
  EXPECT_EQ(seen, 2);
  SavedRect after = con().save();
  EXPECT_EQ(after.cells, before.cells);

  keys({'n'});
  EXPECT_EQ(messageBox({"a", "b"}, {"Yes", "No"}, normal, lit), 2);
  keys({key::Esc});
  EXPECT_EQ(messageBox({"a"}, {}, normal, lit), 0);
  // Nobody answers: the delay chooses the highlighted option.
  scope.backend().elapsedMs = 0;
  EXPECT_EQ(messageBox({"a"}, {"Ok", "Cancel"}, normal, lit, 3), 1);
  EXPECT_EQ(scope.backend().elapsedMs, 3000);
}

TEST_F(MessageBox, LinesAreCutAtSemicolonsAndWrappedAtBlanks) {
  EXPECT_EQ(messageLines(std::string(70, 'x')), (std::vector<std::string>{std::string(58, 'x'), std::string(12, 'x')}));
  EXPECT_EQ(messageLines("one;two;"), (std::vector<std::string>{"one", "two", ""}));
  std::string words = std::string(50, 'a') + " " + std::string(20, 'b');
  EXPECT_EQ(messageLines(words), (std::vector<std::string>{std::string(50, 'a'), " " + std::string(20, 'b')}));
}

TEST_F(Read, AMaskedFieldNeverShowsItsText) {
  Value secret = std::string("pw") + std::string(6, ' ');
  Value other = "  ";
  GetField f = getField(3, 10, secret);
  f.masked = true;
  addGet(f);
  EXPECT_EQ(scope.screen().rowText(3, 10, 17), "**      ");
  // Every screen the user sees while typing: stars for what is there, blanks after.
  std::vector<std::string> seen;
  scope.backend().onWait = [&](const Screen& s) { seen.push_back(s.rowText(3, 10, 17)); };
  addGet(getField(4, 10, other));
  type("q");
  keys({key::Home, key::CtrlY});
  type("a b");
  keys({key::Enter, key::Esc});
  readModal();
  EXPECT_EQ(secret.asText(), "a b     ");
  for (const auto& row : seen) EXPECT_EQ(row.find_first_not_of("* "), std::string::npos) << row;
  EXPECT_EQ(scope.screen().rowText(3, 10, 17), "***     ");  // the blank inside counts as a character
}

TEST_F(Read, TypingTheOriginalTextAfterARefusalAssignsItAgain) {
  Value kind = "P";
  GetField f = getField(5, 26, kind, "!");
  f.valid = [&kind] { return kind.asText() != "X"; };
  addGet(f);
  type("xp");  // "X" is assigned and refused; "P" is the text the read began with
  readModal();
  EXPECT_EQ(kind.asText(), "P");
}
