/*
 * Pins down the conversion between UTF-8 and the single-byte page, in both directions of failure:
 * code points the page lacks and bytes that are not UTF-8. The strict conversion refuses with a
 * reason, while the one for shown text puts a question mark or passes its input through. The scan
 * for high bytes is tested apart from both.
 */
#include "source/sql/latin1_text.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace vorel::sql {
namespace {

TEST(Latin1Text, EveryByteHasExactlyOneCodePoint) {
  // The highest code point of the page is U+2122 (the trade mark sign).
  std::set<int> bytes;
  int mapped = 0;
  // The range ends well above U+2122, so no mapped code point is missed. A negative result means
  // the page has no byte for that code point.
  for (char32_t cp = 0; cp < 0x3000; ++cp) {
    const int b = latin1ByteOf(cp);
    if (b < 0) continue;
    ++mapped;
    bytes.insert(b);
  }
  // Both counts are needed: 256 mappings onto fewer distinct bytes would mean that two code points
  // share a byte.
  EXPECT_EQ(mapped, 256);
  EXPECT_EQ(bytes.size(), 256u);
  EXPECT_EQ(latin1ByteOf(0x1F600), -1);
  EXPECT_EQ(latin1ByteOf(0x10FFFF), -1);
}

TEST(Latin1Text, Utf8TurnsIntoTheCodePageOrNamesWhatItLacks) {
  // Where a hex escape is followed by a letter that is also a hex digit, the literal is split:
  // \xba directly before "car" would read on into the c and the a.
  const struct {
    const char* name;
    std::string utf8;
    std::string latin1;  // when it converts
    bool notUtf8;
    char32_t lacking;  // when it does not
  } cases[] = {
      {"ascii", "plain 123", "plain 123", false, 0},
      {"accents",
       "A\xc3\xa7\xc3\xba"
       "car \xc3\x89",
       "A\xe7\xfa"
       "car \xc9",
       false, 0},
      {"euro sign", "\xe2\x82\xac 10", "\x80 10", false, 0},
      {"cp1252 letters and quotes", "\xc5\x93\xc5\xa0\xe2\x80\x9cx\xe2\x80\x9d\xe2\x84\xa2", "\x9c\x8a\x93x\x94\x99",
       false, 0},
      {"a control cp1252 leaves undefined", "\xc2\x81\xc2\x9d", "\x81\x9d", false, 0},
      {"a control cp1252 puts a letter on", "ab\xc2\x80", "", false, 0x80},
      {"emoji", "ok \xf0\x9f\x98\x80", "", false, 0x1F600},
      {"latin extended", "\xc4\x81", "", false, 0x101},
      {"latin1 bytes", "a\xe7\xe3o", "", true, 0},
      {"cut sequence", "ab\xe2\x82", "", true, 0},
      {"overlong slash", "\xc0\xaf", "", true, 0},
      {"surrogate", "\xed\xa0\x80", "", true, 0},
      {"beyond unicode", "\xf4\x90\x80\x80", "", true, 0},
  };
  for (const auto& c : cases) {
    std::string out = "old content";
    Latin1Refusal why;
    const bool ok = latin1FromUtf8(c.utf8, out, why);
    // A lacking of 0 marks a row that converts, so a refusal of U+0000 could not be written in
    // this table.
    const bool wantOk = !c.notUtf8 && c.lacking == 0;
    ASSERT_EQ(ok, wantOk) << c.name;
    if (ok) {
      EXPECT_EQ(out, c.latin1) << c.name;
    } else {
      EXPECT_EQ(why.notUtf8, c.notUtf8) << c.name;
      // The code point is compared only for valid UTF-8; a malformed text names none here.
      if (!c.notUtf8) {
        EXPECT_EQ(why.codePoint, c.lacking) << c.name;
      }
    }
  }
  EXPECT_EQ(codePointName(0x1F600), "U+1F600");
  EXPECT_EQ(codePointName(0x101), "U+0101");
}

TEST(Latin1Text, ShownTextPutsAQuestionMarkAndKeepsWhatIsNotUtf8) {
  // A text that fails as UTF-8 comes back byte for byte, as the next case shows, instead of being
  // filled with question marks.
  EXPECT_EQ(latin1ShownText("Table 'db.tabela\xc3\xa7\xc3\xa3o' \xf0\x9f\x98\x80"), "Table 'db.tabela\xe7\xe3o' ?");
  // A session still reading latin1, or the client library's own texts.
  EXPECT_EQ(latin1ShownText("Table 'db.tabela\xe7\xe3o'"), "Table 'db.tabela\xe7\xe3o'");
  EXPECT_EQ(latin1ShownText("Lost connection"), "Lost connection");
}

TEST(Latin1Text, AHighByteIsFoundAtEveryPlaceOfAWord) {
  // The sizes run through two eight-byte words and three bytes beyond (19 = 2 * 8 + 3), so the
  // high byte lands in whole words and in a remainder.
  for (std::size_t size = 0; size <= 19; ++size) {
    const std::string ascii(size, 'a');
    EXPECT_FALSE(hasNonAsciiByte(ascii)) << size;
    for (std::size_t at = 0; at < size; ++at) {
      std::string t = ascii;
      t[at] = '\x80';
      EXPECT_TRUE(hasNonAsciiByte(t)) << size << " " << at;
    }
  }
}

}  // namespace
}  // namespace vorel::sql
