/*
 * Checks that marking a structure against a key gives each field the 1-based position of its name
 * in that key, or 0 where the key lacks it. One loop runs the table of cases, comparing the marks
 * of the returned structure first and then those of the input, which must still be all zero.
 */
#include "app/catalogue/key_marking.hpp"

#include "structure_rows.hpp"

using namespace vorel::app;
using namespace vorel::app::testing;

TEST(KeyMarking, MatchesWholeNamesInKeyOrder) {
  struct Case {
    const char* what;
    std::initializer_list<const char*> fields;
    std::vector<std::string> key;
    // One mark per field, in field order: under AI9's key the field C012 is third, so it gets 3.
    std::vector<int> expected;
  } cases[] = {
      // A prefix match would give C012 the position of C012_FOR and leave 3 unused.
      {"AI9", {"C042_036", "C012_FOR", "C012", "C100"}, {"C042_036", "C012_FOR", "C012"}, {1, 2, 3, 0}},
      {"AI9 reordered", {"C012", "C012_FOR", "C042_036"}, {"C042_036", "C012_FOR", "C012"}, {3, 2, 1}},
      {"C034 beside C034EFETIV", {"C034", "C034EFETIV"}, {"C034EFETIV"}, {0, 1}},
      {"letter case", {"c001", "C002"}, {"C002", "c001"}, {2, 1}},
      {"an empty key name", {"C012", "C014", "C015"}, {"C012", "C014", ""}, {1, 2, 0}},
      {"T1's 700", {"C700", "C701"}, {"700"}, {0, 0}},
  };
  for (const auto& c : cases) {
    Value given = structureOf(c.fields);
    Value marked = ALTERAR_ESTRUTURA_PARA_CHAVE_UNICA(given, c.key);
    EXPECT_EQ(marks(marked), c.expected) << c.what;
    EXPECT_EQ(marks(given), std::vector<int>(c.expected.size(), 0)) << c.what << ": the input changed";
  }
  // Rows of the full column list come back as plain 4-element rows.
  Value wide = Value::array({Value::array({"C001", "C", 3, 0, "x", "y"})});
  EXPECT_EQ(ALTERAR_ESTRUTURA_PARA_CHAVE_UNICA(wide, {}).at(1).len(), 4u);
}
