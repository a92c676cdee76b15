#include "source/sql/mgmt/written_names.hpp"

#include <gtest/gtest.h>

#include <string>

namespace vorel::sql {
namespace {

std::string shown(const std::vector<NamePart>& parts) {
  std::string out;
  for (const NamePart& p : parts) out += (out.empty() ? "" : " | ") + p.text + (p.quoted ? " (quoted)" : "");
  return out;
}

// A name as the statements write it, taken apart: each system's quotes, a
// doubled quote inside quotes, dots and blanks inside and outside quotes.
TEST(WrittenNames, PartsAndOwner) {
  struct Case {
    std::string written;
    std::string parts;
    std::string owner;
  };
  const Case cases[] = {
      {"pr_a", "pr_a", ""},
      {"erp.`m001`", "erp | m001 (quoted)", "erp."},
      {"\"pub\".\"we\"\"ird\"", "pub (quoted) | we\"ird (quoted)", "\"pub\"."},
      {"`a.b`.`c``d`", "a.b (quoted) | c`d (quoted)", "`a.b`."},
      {"[o].[b c]", "o (quoted) | b c (quoted)", "[o]."},
      {"erp . x", "erp | x", "erp ."},
      {"x.y.z", "x | y | z", "x.y."},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(shown(splitName(c.written)), c.parts) << c.written;
    EXPECT_EQ(ownerPartOf(c.written), c.owner) << c.written;
  }
}

}  // namespace
}  // namespace vorel::sql
