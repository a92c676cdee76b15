/*
 * Fixes the edge cases of the text helpers: positions count from 1, and arguments out of range are
 * clamped or give an empty text instead of an error. The functions work on bytes, so case mapping
 * leaves those above ASCII alone and hex conversion carries zero bytes through. Turning a date
 * into text depends on the DateFormat setting, so the test that needs it resets the settings on
 * both sides.
 */
#include "platform/value/text.hpp"

#include <gtest/gtest.h>

#include "platform/settings/settings.hpp"
#include "platform/value/date.hpp"

using namespace vorel::platform;

TEST(Text, SubstrLeftRightClampLikeXbase) {
  // A start of 0 acts as 1 and a negative one counts from the end: -2 in "abcdef" begins at "e".
  // Reaching back too far, as -9 does, begins at the first character.
  struct Case {
    long long start, count;
    const char* want;
  } cases[] = {
      {1, 3, "abc"}, {0, 2, "ab"},  {5, 10, "ef"}, {6, 1, "f"}, {7, 1, ""},
      {-2, 5, "ef"}, {-9, 2, "ab"}, {2, 0, ""},    {2, -1, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(substr("abcdef", c.start, c.count), c.want) << c.start << "," << c.count;
  EXPECT_EQ(substr("abcdef", 3), "cdef");
  EXPECT_EQ(substr("abcdef", -1), "f");
  EXPECT_EQ(left("abc", 5), "abc");
  EXPECT_EQ(left("abc", -1), "");
  EXPECT_EQ(right("abc", 2), "bc");
  EXPECT_EQ(right("abc", 9), "abc");
  EXPECT_EQ(right("abc", 0), "");
}

TEST(Text, AtRatStrtran) {
  EXPECT_EQ(at("b", "abcb"), 2u);
  EXPECT_EQ(rat("b", "abcb"), 4u);
  // An empty search text counts as not found, which is position 0.
  EXPECT_EQ(at("", "abc"), 0u);
  EXPECT_EQ(at("x", "abc"), 0u);
  EXPECT_EQ(strtran("a.b.c", "."), "abc");
  EXPECT_EQ(strtran("a.b.c", ".", "--"), "a--b--c");
  EXPECT_EQ(strtran("a.b.c.d", ".", "-", 2), "a.b-c-d");
  // The last two arguments are the first match to replace and how many: from the second, one, so
  // the dots beside it stay.
  EXPECT_EQ(strtran("a.b.c.d", ".", "-", 2, 1), "a.b-c.d");
  // Matches do not overlap: the first two letters are replaced and the third is left over.
  EXPECT_EQ(strtran("aaa", "aa", "b"), "ba");
  EXPECT_EQ(strtran("abc", "", "x"), "abc");
}

TEST(Text, PaddingCutsToTheLeftPart) {
  EXPECT_EQ(padr("ab", 4), "ab  ");
  EXPECT_EQ(padl("ab", 4, '0'), "00ab");
  // Of three blanks the odd one goes to the right.
  EXPECT_EQ(padc("ab", 5), " ab  ");
  EXPECT_EQ(padr("abcdef", 3), "abc");
  EXPECT_EQ(padl("abcdef", 3), "abc");
  EXPECT_EQ(padc("abcdef", 3), "abc");
  EXPECT_EQ(padr("ab", -2), "");
  EXPECT_EQ(replicate("ab", 3), "ababab");
  EXPECT_EQ(replicate("ab", -1), "");
  EXPECT_EQ(space(3), "   ");
}

TEST(Text, PadSourceOfOtherTypes) {
  resetSettings();
  setSetting(Set::DateFormat, "dd/mm/yyyy");
  // The number arrives without leading blanks, otherwise the cut to 4 columns would lose its
  // digits.
  EXPECT_EQ(padr(padSource(Value(12)), 4), "12  ");
  EXPECT_EQ(padSource(Value(makeDate(2024, 3, 1))), "01/03/2024");
  EXPECT_EQ(padSource(Value(true)), "T");
  EXPECT_EQ(padSource(Value()), "");
  resetSettings();
}

TEST(Text, TrimsTouchOnlyBlanks) {
  EXPECT_EQ(trim("  a b  "), "  a b");
  EXPECT_EQ(ltrim("  a b  "), "a b  ");
  EXPECT_EQ(alltrim("  a b  "), "a b");
  EXPECT_EQ(alltrim("    "), "");
  EXPECT_EQ(trim("a\t"), "a\t");
}

TEST(Text, CaseMappingIsAsciiOnly) {
  EXPECT_EQ(upper("abz\xe7"), "ABZ\xe7");
  EXPECT_EQ(lower("ABZ\xc7"), "abz\xc7");
  EXPECT_TRUE(equalsNoCase("M001.DBF", "m001.dbf"));
  EXPECT_FALSE(equalsNoCase("m001.dbf", "m001.db"));
}

TEST(Text, HexBothWays) {
  EXPECT_EQ(strToHex("abc"), "616263");
  // The length is given because the text begins with a zero byte, where a plain literal would end.
  EXPECT_EQ(strToHex(std::string("\x00\xff", 2)), "00FF");
  EXPECT_EQ(hexToStr("616263"), "abc");
  EXPECT_EQ(hexToStr("6a6B"), "jk");
  EXPECT_EQ(hexToStr("616g63"), std::string("a`c"));  // "6g": g counts as 0
  EXPECT_EQ(hexToStr("6162636"), "abc");              // odd last digit ignored
  EXPECT_EQ(hexToStr(""), "");
  EXPECT_EQ(hexToStr("z"), "");
  std::string all;
  for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
  EXPECT_EQ(hexToStr(strToHex(all)), all);
}

TEST(Text, DescendReversesOrder) {
  std::string a = descendText("AB"), b = descendText("AC");
  EXPECT_GT(a, b);
  // Bytes are negated modulo 256: 0x01 becomes 0xff, while 0x00 stays as it is.
  EXPECT_EQ(descendText(std::string("\x00\x01", 2)), std::string("\x00\xff", 2));
  EXPECT_EQ(descend(Value(5)).asNumber(), -5);
  // A date becomes a plain number, here 2780263, which shrinks as the day grows.
  EXPECT_EQ(descend(Value(Date{2451545})).asNumber(), 5231808 - 2451545);
  EXPECT_TRUE(descend(Value(Date{2451545})).isNumber());
  EXPECT_FALSE(descend(Value(true)).asLogical());
}
