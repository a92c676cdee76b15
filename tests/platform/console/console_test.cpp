/*
 * Tests the text console: how colour texts and code page bytes are read, how writes, boxes and
 * scrolling change the screen cells, and how keys, tones and held output behave. Tests that need a
 * console make a ConsoleScope, which joins a Console to a screen they can read back and to a back
 * end with scripted keys and a simulated clock, so a timed wait costs no real time.
 */
#include "platform/console/console.hpp"

#include <gtest/gtest.h>

#include "platform/console/code_page.hpp"
#include "platform/settings/settings.hpp"

using namespace vorel::platform::console;

namespace {
std::string trimmed(const Screen& s, int row) {
  std::string t = s.rowText(row);
  while (!t.empty() && t.back() == ' ') t.pop_back();
  return t;
}
}  // namespace

// A plus adds 8 to a colour: w is 7 and w+ 15, gr is 6 and gr+ 14. A number stands for itself, a
// missing background is 0, and x takes the background's colour. Letter case, quotes and blanks do
// not matter.
TEST(ConsoleColour, PairsOfTheColourTexts) {
  struct Case {
    const char* text;
    Colour want;
  } cases[] = {
      {"w+/b", {15, 1, false}},       {"W+/3", {15, 3, false}},   {"R+/N+*", {12, 8, true}}, {"i", {0, 7, false}},
      {"w+/n", {15, 0, false}},       {"GR+/RB", {14, 5, false}}, {"bg/gb", {3, 3, false}},  {"15/1", {15, 1, false}},
      {"\"W+/G+\"", {15, 10, false}}, {"W+", {15, 0, false}},     {"x/b", {1, 1, false}},    {" n / w ", {0, 7, false}},
  };
  for (const auto& c : cases) {
    Colour got;
    ASSERT_TRUE(parsePair(c.text, got)) << c.text;
    EXPECT_EQ(got, c.want) << c.text << " gave " << pairText(got);
  }
  Colour untouched{1, 2, false};
  EXPECT_FALSE(parsePair("", untouched));
  EXPECT_EQ(untouched, (Colour{1, 2, false}));
}

TEST(ConsoleColour, ShorterTextsKeepTheOtherPairs) {
  ColourSet base = parseColours("W/N,N/W,N/N,N/N,GR/B");
  ColourSet s = parseColours("w+/b,w+/3", base);
  EXPECT_EQ(s[Pair::Standard], (Colour{15, 1}));
  EXPECT_EQ(s[Pair::Enhanced], (Colour{15, 3}));
  EXPECT_EQ(s[Pair::Unselected], (Colour{6, 1}));
  // The empty first place keeps W/N from the base, 7 on 0; only the second pair changes.
  ColourSet skip = parseColours(",R/W", base);
  EXPECT_EQ(skip[Pair::Standard], (Colour{7, 0}));
  EXPECT_EQ(skip[Pair::Enhanced], (Colour{4, 7}));
}

TEST(ConsoleCodePage, FrameAndBlockBytesShowAsUnicode) {
  EXPECT_EQ(toUnicode(0xB3), U'\u2502');
  EXPECT_EQ(toUnicode(0xB1), U'\u2592');
  EXPECT_EQ(toUnicode(0x10), U'\u25BA');
  EXPECT_EQ(toUnicode(0xC9), U'\u2554');
  EXPECT_EQ(toUnicode(0xC6), U'\u00E3');  // a with tilde, as in "Conexao" with accents
  EXPECT_EQ(toUtf8("a\xCD"), "a\xE2\x95\x90");
  // The way back must give the same byte, so no two of these 128 bytes may share a character.
  for (int b = 0x80; b < 0x100; ++b) EXPECT_EQ(fromUnicode(toUnicode(static_cast<unsigned char>(b))), b);
}

TEST(ConsoleScreen, WritesAreClippedAndMoveTheCursor) {
  ConsoleScope scope;
  Console& c = scope.console();
  c.setColour("w+/b");
  c.say(3, 75, "abcdefgh");
  EXPECT_EQ(scope.screen().rowText(3, 75, 79), "abcde");
  EXPECT_EQ(scope.screen().at(3, 79).colour, (Colour{15, 1}));
  EXPECT_EQ(c.row(), 3);
  // The cursor counts the clipped letters too: 75 + 8 = 83, past the last column, 79.
  EXPECT_EQ(c.col(), 83);
  // Off-screen places (rows 25, negative columns) are dropped, not faults.
  c.say(25, 99, "x");
  // x and y fall on columns -2 and -1, so only z lands, in column 0.
  c.say(0, -2, "xyz");
  EXPECT_EQ(scope.screen().rowText(0, 0, 0), "z");
  c.say(24, 0, "plain", "R+/N+*");
  EXPECT_EQ(scope.screen().at(24, 0).colour, (Colour{12, 8, true}));
}

TEST(ConsoleScreen, BoxesRulesAndFills) {
  ConsoleScope scope;
  Console& c = scope.console();
  c.say(5, 5, "inside");
  // The blank added after the frame characters is the fill, which wipes the word written before.
  c.box(4, 2, 7, 12, std::string(kFrameDouble) + " ");
  const Screen& s = scope.screen();
  EXPECT_EQ(s.rowText(4, 2, 12), "\xC9\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBB");
  EXPECT_EQ(s.rowText(5, 2, 12), "\xBA         \xBA");
  EXPECT_EQ(s.rowText(7, 2, 12), "\xC8\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBC");
  // A frame without fill leaves the inside alone; a one-row frame is a rule.
  c.say(10, 3, "keep");
  c.frame(9, 1, 11, 10, false);
  EXPECT_EQ(s.rowText(10, 1, 10), "\xB3 keep   \xB3");
  c.frame(13, 1, 13, 4, false);
  EXPECT_EQ(s.rowText(13, 0, 5), " \xC4\xC4\xC4\xC4 ");
}

TEST(ConsoleScreen, ScrollClearSaveRestore) {
  ConsoleScope scope;
  Console& c = scope.console();
  for (int r = 0; r < 5; ++r) c.say(r, 0, std::string(1, static_cast<char>('a' + r)) + "row");
  SavedRect saved = c.save(0, 0, 4, 79);
  // A positive count moves rows up: crow goes from row 2 to row 0, and rows 3 and 4 come in blank.
  // A negative count moves them down.
  c.scroll(0, 0, 4, 79, 2);
  EXPECT_EQ(trimmed(scope.screen(), 0), "crow");
  EXPECT_EQ(trimmed(scope.screen(), 2), "erow");
  EXPECT_EQ(trimmed(scope.screen(), 3), "");
  c.scroll(0, 0, 4, 79, -1);
  EXPECT_EQ(trimmed(scope.screen(), 0), "");
  EXPECT_EQ(trimmed(scope.screen(), 1), "crow");
  c.setColour("w+/3");
  c.clear(1, 1, 2, 3);
  EXPECT_EQ(trimmed(scope.screen(), 1), "c");
  EXPECT_EQ(scope.screen().at(1, 2).colour, (Colour{15, 3}));
  EXPECT_EQ(c.row(), 1);
  c.restore(saved);
  for (int r = 0; r < 5; ++r) EXPECT_EQ(trimmed(scope.screen(), r), std::string(1, static_cast<char>('a' + r)) + "row");
  // restore put the cells back but not the colour set before it, so the clearing still paints 15
  // on 3.
  c.clearScreen();
  EXPECT_EQ(trimmed(scope.screen(), 2), "");
  EXPECT_EQ(scope.screen().at(2, 2).colour, (Colour{15, 3}));
  EXPECT_EQ(c.row(), 0);
  EXPECT_EQ(c.col(), 0);
}

TEST(ConsoleColour, SetColourReturnsThePreviousTextAndKeepsTheSetting) {
  ConsoleScope scope;
  Console& c = scope.console();
  EXPECT_EQ(c.setColour("w+/b,w+/3"), std::string(kDefaultColour));
  EXPECT_EQ(vorel::platform::setting(vorel::platform::Set::Color).asText(), "w+/b,w+/3");
  // An empty text does not keep the current pairs but sets 7 on 0 and 0 on 7.
  EXPECT_EQ(c.setColour(""), "w+/b,w+/3");
  EXPECT_EQ(c.standard(), (Colour{7, 0}));
  EXPECT_EQ(c.enhanced(), (Colour{0, 7}));
}

TEST(ConsoleKeys, TimeOutsTypeAheadAndLastKey) {
  ConsoleScope scope;
  Console& c = scope.console();
  // A wait that nobody answers takes its full time, on the test's clock.
  EXPECT_EQ(c.inkey(15), 0);
  EXPECT_EQ(scope.backend().elapsedMs, 15000);
  EXPECT_EQ(c.lastKey(), 0);
  scope.backend().keys = {key::Up, 'x'};
  EXPECT_EQ(c.inkey(0), key::Up);
  EXPECT_EQ(c.lastKey(), key::Up);
  // Keys pushed by the program come before those typed.
  c.pushKey(key::AltP);
  EXPECT_EQ(c.inkey(4), key::AltP);
  c.keyboard("ab");
  // A second keyboard call replaces what the first left, so a and b are never read; the typed x
  // still waits behind.
  c.keyboard("S\r");
  EXPECT_EQ(c.inkeyNow(), 'S');
  EXPECT_EQ(c.inkeyNow(), key::Enter);
  EXPECT_EQ(c.inkey(0.5), 'x');
  EXPECT_EQ(c.inkeyNow(), 0);
  EXPECT_EQ(c.lastKey(), 'x');
  c.pushKey('q');
  scope.backend().keys = {'r'};
  c.clearTypeahead();
  EXPECT_EQ(c.inkeyNow(), 0);
  // Alt keys are 256 plus the key's scan code: 23 for I, 25 for P.
  EXPECT_EQ(key::alt('i'), 279);
  EXPECT_EQ(key::AltP, 281);
}

TEST(ConsoleKeys, AWaitForEverWithoutAScriptedKeyFailsInsteadOfHanging) {
  ConsoleScope scope;
  EXPECT_THROW(scope.console().inkey(0), std::logic_error);
}

TEST(ConsoleTone, DurationInTicksIsKept) {
  ConsoleScope scope;
  scope.console().tone(900, 10);
  ASSERT_EQ(scope.backend().tones.size(), 1u);
  EXPECT_EQ(scope.backend().tones[0].frequency, 900);
  EXPECT_EQ(scope.backend().tones[0].ms, 549);  // 10 ticks of 1/18.2 s
  // The tone takes up its whole length on the clock: 10 / 18.2 s is 549.45 ms, cut to 549.
  EXPECT_EQ(scope.backend().elapsedMs, 549);
}

TEST(ConsoleOutput, HeldOutputReachesTheBackEndOnlyAtTheOutermostEnd) {
  ConsoleScope scope;
  Console& c = scope.console();
  c.dispBegin();
  c.dispBegin();
  c.say(1, 1, "x");
  c.dispEnd();
  // One of the two holds is still open, so the row waits to be sent.
  EXPECT_TRUE(scope.screen().rowDirty(1));
  c.dispEnd();
  EXPECT_FALSE(scope.screen().rowDirty(1));
  c.dispEnd();  // one end too many does no harm
  EXPECT_EQ(c.dispCount(), 0);
}

TEST(ConsoleHandover, TheTerminalComesBackWithTheWholeScreenShown) {
  ConsoleScope scope;
  scope.console().say(5, 5, "form");
  {
    // Construction suspends the back end, and leaving the block resumes it.
    TerminalHandover handover;
    EXPECT_EQ(scope.backend().suspends, 1);
    EXPECT_EQ(scope.backend().resumes, 0);
  }
  EXPECT_EQ(scope.backend().resumes, 1);
  EXPECT_EQ(scope.screen().rowText(5, 5, 8), "form");
}
