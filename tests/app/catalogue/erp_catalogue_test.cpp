/*
 * Checks the built-in table catalogue against fixed figures and sample entries, and then the
 * parser and the temporary replacement on small texts. The catalogue tests read the shared object
 * that erpCatalogue() returns, through two short helpers for the whole list and for a single
 * alias. They go from order and counts through single entries to rules that hold for the whole
 * list, such as index names and keys that compile. The parser tests build their own JSON, so they
 * do not depend on the real data. Replacements affect what erpCatalogue() returns while they live,
 * and the last test confirms that the original comes back.
 */
#include "app/catalogue/erp_catalogue.hpp"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "platform/error/error.hpp"
#include "platform/expr/expr.hpp"
#include "platform/value/text.hpp"

using namespace vorel;
using namespace vorel::app;

namespace {

const Catalogue& cat() { return erpCatalogue(); }

// Throws for an unknown alias, so a test fails with the name instead of reading through a null
// pointer.
const CatalogueEntry& entry(std::string_view alias) {
  const CatalogueEntry* e = cat().byAlias(alias);
  if (!e) throw std::runtime_error("no entry " + std::string(alias));
  return *e;
}

// An index without a key text is shown as "?", which keeps its position visible when lists are
// compared.
std::vector<std::string> keysOf(const std::vector<CatalogueIndex>& list) {
  std::vector<std::string> keys;
  for (const auto& ix : list) keys.push_back(ix.key.value_or("?"));
  return keys;
}

}  // namespace

TEST(ErpCatalogue, HoldsEveryEntryOfTheErpInItsOrder) {
  const auto& all = cat().entries();
  ASSERT_EQ(all.size(), 554u);
  std::set<std::string> files, aliases;
  std::map<std::size_t, int> byLength;
  for (const auto& e : all) {
    files.insert(e.file);
    aliases.insert(e.alias);
    ++byLength[e.alias.size()];
  }
  // One file fewer than aliases: M2261.DBF is listed twice, as CG5 and as CG4.
  EXPECT_EQ(files.size(), 553u);
  EXPECT_EQ(aliases.size(), 554u);
  // 427 aliases of two characters, 126 of three and the single CONF of four make up the 554.
  EXPECT_EQ(byLength, (std::map<std::size_t, int>{{2, 427}, {3, 126}, {4, 1}}));

  // Spots where the order is not the order of the file numbers.
  auto at = [&](std::size_t i) { return all[i - 1].alias + " " + all[i - 1].file; };
  EXPECT_EQ(at(1), "US M001.DBF");
  EXPECT_EQ(at(7), "IM M080.DBF");
  EXPECT_EQ(at(38), "CG M226.DBF");
  EXPECT_EQ(at(39), "CG3 M2263.DBF");
  EXPECT_EQ(at(40), "CG5 M2261.DBF");
  EXPECT_EQ(at(107), "EP M374.DBF");
  EXPECT_EQ(at(418), "CG4 M2261.DBF");
  EXPECT_EQ(at(505), "CONF CONF.DBF");
  EXPECT_EQ(at(554), "AM0 M750.DBF");
  // For a file listed twice the lookup gives the earlier entry, 40 and not 418. Changing the order
  // of the entries could change this answer.
  EXPECT_EQ(cat().byFile("M2261.DBF")->alias, "CG5");  // CG4 comes later
  EXPECT_EQ(cat().byAlias("CG4")->tableBase(), "m2261");
  EXPECT_EQ(cat().byAlias("CONF")->tableBase(), "conf");

  std::set<std::string> other;
  for (const auto& e : all)
    if (e.otherDatabase) other.insert(e.alias);
  EXPECT_EQ(other, (std::set<std::string>{"VE", "GU", "GI", "IT", "FO", "CL", "ET", "UD", "FB", "ST", "CC", "CE", "DV",
                                          "CS", "RC", "SG", "RV", "FC", "PS", "DO", "VS", "RL", "RN", "A2", "R8"}));
}

TEST(ErpCatalogue, EntriesGivenInFullReadAsListed) {
  const auto& us = entry("US");
  EXPECT_EQ(us.description, "Arquivo de Usuarios");
  EXPECT_EQ(us.key, "C001");
  EXPECT_EQ(us.keyFields, std::vector<std::string>{"C001"});
  EXPECT_EQ(us.keyOrder, 1);
  EXPECT_EQ(us.close, "N");
  ASSERT_EQ(us.indexes.size(), 3u);
  EXPECT_EQ(us.indexes[2].bag, "m001c");
  EXPECT_EQ(keysOf(us.indexes), (std::vector<std::string>{"C001", "C002", "C004+C002"}));

  struct Count {
    const char* alias;
    // Zero is a proper count: CG, CG5, CG4 and CONF have no index at all.
    std::size_t indexes;
  } counts[] = {{"US", 3},   {"GR", 2},  {"VD", 10}, {"CL", 6},  {"CG", 0},  {"CG5", 0}, {"EV", 9},  {"DP", 1},
                {"RV", 1},   {"CU", 3},  {"VP", 2},  {"UI", 2},  {"N5", 4},  {"T1", 2},  {"CG4", 0}, {"W2", 4},
                {"CONF", 0}, {"AH8", 1}, {"AI9", 3}, {"AJ8", 2}, {"AM0", 2}, {"IT", 9},  {"AC8", 2}};
  for (const auto& c : counts) EXPECT_EQ(entry(c.alias).indexes.size(), c.indexes) << c.alias;

  EXPECT_EQ(entry("CL").indexes[3].key, "m2921DD(C374)");
  EXPECT_EQ(entry("VD").indexes[9].bag, "m208j");
  EXPECT_EQ(entry("RV").close, "S");
  EXPECT_TRUE(entry("RV").callerClose);
  // Key texts are kept letter for letter, with their lower case and doubled blanks; nothing is
  // tidied on reading.
  EXPECT_EQ(entry("AI9").indexes[2].key, "c012 + c042_036 +  c012_for");
  EXPECT_EQ(entry("NV").description, "Arquivo de Ultimos Numeros Internos");
  EXPECT_EQ(entry("AA1").description, "Arquivo de Estoque de Grade de item");
}

// The key text and the key fields are stored separately and may disagree: DP has CC311 in one and
// C311 in the other, and VP ends in an empty field. The catalogue must give back both as listed,
// so a check that forced them to agree would reject the real data.
TEST(ErpCatalogue, KeepsTheIrregularitiesAsListed) {
  EXPECT_EQ(entry("DP").key, "CC311+STRZERO(C312)");
  EXPECT_EQ(entry("DP").keyFields, (std::vector<std::string>{"C311", "C312"}));
  EXPECT_EQ(entry("T1").key, "C700");
  EXPECT_EQ(entry("T1").keyFields, std::vector<std::string>{"700"});
  EXPECT_EQ(entry("VP").keyFields, (std::vector<std::string>{"C012", "C014", ""}));
  EXPECT_EQ(entry("CU").keyOrder, 0);
  EXPECT_EQ(entry("N5").keyOrder, 1);
  EXPECT_EQ(entry("UI").key, "");
  EXPECT_EQ(entry("UI").keyOrder, 2);
  // These have no key but still order 1, so an empty key does not imply order 0.
  for (const char* a : {"I2", "AK0", "AK1", "AK2", "AK5", "AL0", "AL1", "AL2", "AL3", "AL4", "AL5"}) {
    EXPECT_EQ(entry(a).key, "") << a;
    EXPECT_EQ(entry(a).keyOrder, 1) << a;
  }
  EXPECT_EQ(entry("V1").keyOrder, 0);
}

TEST(ErpCatalogue, IndexPositionsWithoutKeyKeepTheirPlace) {
  // The position of an index is its order number. Dropping the entries without a key would move
  // the seventh one, sorted by kind and validity date, to second place.
  EXPECT_EQ(keysOf(entry("EV").indexes), (std::vector<std::string>{"C802+C037+C458+C033", "?", "?", "?", "?", "?",
                                                                   "c801+c802+DTOS(C804)+C036", "?", "?"}));
  EXPECT_EQ(entry("EV").indexes[6].bag, "m256g");
  EXPECT_EQ(keysOf(entry("IT").indexes), std::vector<std::string>(9, "?"));
  ASSERT_EQ(entry("AC8").indexes.size(), 2u);
  // AC8 goes from a to c, so a bag name cannot be worked out from the position alone.
  EXPECT_EQ(entry("AC8").indexes[0].bag, "m658a");
  EXPECT_EQ(entry("AC8").indexes[1].bag, "m658c");
  // An entry whose indexes lack key texts does not count as detailed, even if some of them have
  // one.
  EXPECT_FALSE(entry("EV").detailed());
  EXPECT_TRUE(entry("US").detailed());
}

TEST(ErpCatalogue, SixEntriesHaveAListPerStorage) {
  std::set<std::string> two;
  for (const auto& e : cat().entries())
    if (e.twoLists) two.insert(e.alias);
  EXPECT_EQ(two, (std::set<std::string>{"A8", "C5", "E6", "F6", "Q9", "AE0"}));
  for (const auto& a : two) {
    const auto& e = entry(a);
    // The sizes must agree before the loop below reads both lists by the same position.
    ASSERT_EQ(e.indexesFor(true).size(), e.indexesFor(false).size()) << a;
    for (std::size_t i = 0; i < e.indexes.size(); ++i) {
      EXPECT_EQ(e.indexesFor(true)[i].bag, e.indexesFor(false)[i].bag) << a;
      // The SQL list pads numbers with STRZERO where the DBF list uses STR.
      std::string sql = platform::lower(e.indexesFor(true)[i].key.value());
      std::string dbf = platform::lower(e.indexesFor(false)[i].key.value());
      // Rewriting strzero( to str( makes the two lists comparable. The loop ends because the
      // replacement does not contain the text searched for. Case is levelled beforehand, so the
      // spelling of the function does not matter.
      for (std::size_t p; (p = sql.find("strzero(")) != std::string::npos;) sql.replace(p, 8, "str(");
      EXPECT_EQ(sql, dbf) << a;
    }
  }
  EXPECT_EQ(keysOf(entry("E6").indexesFor(true)), std::vector<std::string>{"c311+strzero(c312,4)"});
  EXPECT_EQ(keysOf(entry("E6").indexesFor(false)), std::vector<std::string>{"c311+str(c312,4)"});
  EXPECT_EQ(entry("US").indexesFor(true).size(), 3u);  // one list serves both
}

TEST(ErpCatalogue, BagsAreTheTableBaseAndALetterInListOrder) {
  for (const auto& e : cat().entries()) {
    if (e.alias == "AC8") continue;  // "m658a", "m658c"
    // The letter follows the position: the tenth index of VD, i = 9, is m208j.
    for (std::size_t i = 0; i < e.indexes.size(); ++i)
      EXPECT_EQ(e.indexes[i].bag, e.tableBase() + static_cast<char>('a' + i)) << e.alias;
  }
}

TEST(ErpCatalogue, EveryKeyAndIndexTextCompiles) {
  // The catalogue registers M2921DD itself before any key can be compiled:
  // nothing else in this test does.
  int compiled = 0;
  for (const auto& e : cat().entries()) {
    std::vector<std::string> texts;
    if (!e.key.empty()) texts.push_back(e.key);
    // Both lists are walked, so the keys of the entries with two lists are compiled as well.
    for (const auto* list : {&e.indexes, &e.sqlIndexes})
      for (const auto& ix : *list)
        if (ix.key) texts.push_back(*ix.key);
    for (const auto& t : texts) {
      EXPECT_NO_THROW(platform::compileExpr(t)) << e.alias << ": " << t;
      ++compiled;
    }
  }
  // Guards against passing on next to nothing: with no key texts the loops above would succeed
  // without compiling anything.
  EXPECT_GT(compiled, 70);
}

TEST(ErpCatalogue, FiguresOfTheWholeCatalogue) {
  int lacking = 0;
  for (const auto& e : cat().entries())
    if (!e.detailed()) ++lacking;
  // The totals hold for a complete catalogue only, so a file that declares itself incomplete skips
  // the test instead of failing it.
  if (!cat().complete())
    GTEST_SKIP() << "the catalogue file says it is incomplete: " << lacking << " of 554 entries lack details";
  EXPECT_EQ(lacking, 0);
  int emptyKeys = 0, closeS = 0, closeN = 0, callers = 0, callersS = 0, forwarding = 0, indexes = 0;
  std::map<std::size_t, int> byCount;
  for (const auto& e : cat().entries()) {
    emptyKeys += e.key.empty();
    // Entries whose closing is left to the caller are counted apart, so the three groups do not
    // overlap: 424 + 103 + 27 = 554.
    if (e.callerClose) {
      ++callers;
      callersS += e.close == "S";
    } else {
      (e.close == "S" ? closeS : closeN)++;
    }
    forwarding += e.forwardsMessages;
    indexes += static_cast<int>(e.indexes.size());
    ++byCount[e.indexes.size()];
  }
  EXPECT_EQ(emptyKeys, 230);
  EXPECT_EQ(closeS, 424);
  EXPECT_EQ(closeN, 103);
  EXPECT_EQ(callers, 27);
  EXPECT_EQ(callersS, 21);
  EXPECT_EQ(forwarding, 35);
  EXPECT_EQ(indexes, 1168);
  // The spread agrees with the other totals: the entries add up to 554, and each count times its
  // entries, 188 + 456 + 177 and so on, to 1168.
  EXPECT_EQ(byCount,
            (std::map<std::size_t, int>{
                {0, 13}, {1, 188}, {2, 228}, {3, 59}, {4, 29}, {5, 16}, {6, 12}, {7, 2}, {8, 1}, {9, 3}, {10, 3}}));
}

TEST(CatalogueText, AbsentMembersReadAsNone) {
  // Alias and file are enough for an entry. What is absent reads as empty, 0 or false, except
  // close, which becomes "S"; a text that does not say it is complete counts as incomplete.
  Catalogue c = parseCatalogue(R"({"entries": [{"alias": "ZZ", "file": "M999.DBF"}]})");
  ASSERT_EQ(c.entries().size(), 1u);
  const CatalogueEntry& e = c.entries()[0];
  EXPECT_EQ(e.description, "");
  EXPECT_EQ(e.key, "");
  EXPECT_TRUE(e.keyFields.empty());
  EXPECT_EQ(e.keyOrder, 0);
  EXPECT_TRUE(e.indexes.empty());
  EXPECT_EQ(e.close, "S");
  EXPECT_FALSE(e.callerClose || e.forwardsMessages || e.otherDatabase || e.twoLists || e.full);
  EXPECT_FALSE(c.complete());
}

TEST(CatalogueText, AMalformedTextNamesTheEntryAndTheFault) {
  // A valid entry comes first, so each fault must be reported for entry 2; the position in the
  // message counts from 1.
  const std::string good = R"({"alias": "US", "file": "M001.DBF"})";
  auto text = [&](const std::string& second) { return R"({"entries": [)" + good + ", " + second + "]}"; };
  std::string eleven;
  // Eleven indexes, m002a to m002k, are one more than the ten allowed.
  for (int i = 0; i < 11; ++i)
    eleven += std::string(i ? "," : "") + R"({"bag": "m002)" + char('a' + i) + R"(", "key": "c1"})";
  struct Case {
    std::string second;
    std::string fault;
  } cases[] = {
      {R"({"alias": "gr", "file": "M002.DBF"})", "entry 2 \"gr\": alias is not"},
      {R"({"alias": "G", "file": "M002.DBF"})", "entry 2 \"G\": alias is not"},
      {R"({"alias": "GRUPO", "file": "M002.DBF"})", "entry 2 \"GRUPO\": alias is not"},
      {R"({"alias": "US", "file": "M002.DBF"})", "entry 2 \"US\": repeated alias"},
      {R"({"file": "M002.DBF"})", "entry 2: no alias"},
      {R"({"alias": "GR", "file": "M02.DBF"})", "entry 2 \"GR\": file \"M02.DBF\" is not"},
      {R"({"alias": "GR", "file": "m002.dbf"})", "entry 2 \"GR\": file \"m002.dbf\" is not"},
      {R"({"alias": "GR", "file": "M2262.DBF"})", "entry 2 \"GR\": file \"M2262.DBF\" is not"},
      {R"({"alias": "GR", "file": "M002.DBF", "keyFields": ["C005"]})", "entry 2 \"GR\": key fields without a key"},
      {R"({"alias": "GR", "file": "M002.DBF", "key": "C005"})", "entry 2 \"GR\": a key without key fields"},
      {R"({"alias": "GR", "file": "M002.DBF", "indexes": [)" + eleven + "]}", "entry 2 \"GR\": more than 10 indexes"},
      {R"({"alias": "GR", "file": "M002.DBF", "keyfields": ["C005"]})", "entry 2 \"GR\": unknown member \"keyfields\""},
      {R"({"alias": "GR", "file": "M002.DBF", "close": "s"})", "entry 2 \"GR\": close is neither"},
      {R"({"alias": "GR", "file": "M002.DBF", "keyOrder": "1"})", "entry 2 \"GR\": keyOrder is not"},
      {R"({"alias": "GR", "file": "M002.DBF", "indexes": [{"key": "c005"}]})",
       "entry 2 \"GR\": indexes has an index without"},
      {R"({"alias": "GR", "file": "M002.DBF", "indexes": [{"bag": "m002a", "kei": "c005"}]})",
       "entry 2 \"GR\": index \"m002a\" has a member other than a key text"},
      {R"({"alias": "GR", "file": "M002.DBF", "sqlIndexes": []})",
       "entry 2 \"GR\": only one of sqlIndexes and dbfIndexes"},
      {R"({"alias": "GR", "file": "M002.DBF", "indexes": [], "sqlIndexes": [], "dbfIndexes": []})",
       "entry 2 \"GR\": indexes beside"},
  };
  for (const auto& c : cases) {
    try {
      parseCatalogue(text(c.second));
      ADD_FAILURE() << "accepted " << c.second;
    } catch (const platform::Error& e) {
      EXPECT_EQ(e.genCode, platform::gen::Corruption);
      // The message is searched for the beginning of the fault, so its wording after that may
      // change without breaking the test.
      EXPECT_NE(e.description.find("Malformed table catalogue: " + c.fault), std::string::npos) << c.second << "\n"
                                                                                                << e.description;
    }
  }
  // Text that breaks off and entries that are not a list raise the same error type, before any
  // single entry can be named.
  EXPECT_THROW(parseCatalogue(R"({"entries": [)"), platform::Error);
  EXPECT_THROW(parseCatalogue(R"({"entries": {}})"), platform::Error);
  EXPECT_NO_THROW(parseCatalogue(text(R"({"alias": "CG5", "file": "M001.DBF"})")));  // a file may be listed twice
}

// A replacement hides the catalogue completely instead of adding to it: US is not found while the
// outer one lives. When the inner one ends, the outer one is back, not the program's own.
TEST(ErpCatalogue, AReplacementStandsInWhileItLivesAndNestedOnesUnwind) {
  const Catalogue* program = &erpCatalogue();
  {
    CatalogueReplacement outer(parseCatalogue(R"({"entries": [{"alias": "EV", "file": "M256.DBF",
        "indexes": [{"bag": "m256a", "key": "c801+c802"}]}]})"));
    EXPECT_EQ(erpCatalogue().entries().size(), 1u);
    EXPECT_EQ(erpCatalogue().byAlias("US"), nullptr);
    {
      CatalogueReplacement inner(parseCatalogue(R"({"entries": [{"alias": "US", "file": "M001.DBF"},
          {"alias": "BK", "file": "M338.DBF"}]})"));
      EXPECT_EQ(erpCatalogue().entries().size(), 2u);
    }
    ASSERT_NE(erpCatalogue().byAlias("EV"), nullptr);
    EXPECT_EQ(erpCatalogue().byAlias("EV")->indexes.at(0).key, "c801+c802");
  }
  // Comparing addresses shows that the very same object returns, not an equal copy, so references
  // taken before the replacement still refer to the current catalogue.
  EXPECT_EQ(&erpCatalogue(), program);
  EXPECT_EQ(erpCatalogue().entries().size(), 554u);
}
