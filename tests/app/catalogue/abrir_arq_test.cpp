/*
 * Checks ABRIR_ARQ in its two call forms. With a blank alias and a file name it looks up the
 * catalogue entry and fills the caller's variables; with an alias it hands out the index list or,
 * for an alias it doesn't know, reports the error and ends the program. The three suite names
 * stand for one fixture, CatalogueTest, whose SetUp chooses the DBF storage and no index request,
 * so a test changes just the shared variables it needs.
 */
#include "app/catalogue/abrir_arq.hpp"

#include "catalogue_fixture.hpp"
#include "structure_rows.hpp"

using namespace vorel;
using namespace vorel::app;
using namespace vorel::app::testing;
using platform::Value;

namespace {

using Lookup = CatalogueTest;
using IndexList = CatalogueTest;
using UnknownAlias = CatalogueTest;

}  // namespace

TEST_F(Lookup, ByFileGivesTheFirstEntryOfTheFile) {
  struct Case {
    const char* file;
    const char* found;
    const char* alias;
    Value order;
    const char* key;
    const char* description;
    std::vector<int> marks;  // over C001, C002, C700
  } cases[] = {
      {"m001.dbf", "S", "US", Value(1), "C001", "Arquivo de Usuarios", {1, 0, 0}},
      {"M001.DBF", "S", "US", Value(1), "C001", "Arquivo de Usuarios", {1, 0, 0}},
      {"m2261.dbf", "S", "CG5", Value(0), "", "Arquivo de Configuracoes do Sistema", {0, 0, 0}},
      {"m226.dbf", "S", "CG", Value(0), "", "Arquivo de Configuracoes do Sistema", {0, 0, 0}},
      {"m561.dbf", "S", "T1", Value(1), "C700", "Arquivo de Tipos de Despesas para Contratos", {0, 0, 0}},
      // No match: the alias is emptied, the rest stays as passed.
      {"m999.dbf", "N", "", Value(7), "passed key", "passed description", {0, 0, 0}},
      {"m001.dbf ", "N", "", Value(7), "passed key", "passed description", {0, 0, 0}},
  };
  for (const auto& c : cases) {
    Value structure = structureOf({"C001", "C002", "C700"});
    // A second handle on the same array. The comparison at the end of the loop is of handles, not
    // contents, so it fails if ABRIR_ARQ hands back an equal copy.
    const Value given = structure;
    // Recognisable values, so a row without a match shows that order, key and description were
    // left alone and alias was cleared.
    Value alias("old"), order(7), key("passed key"), description("passed description"), found;
    ABRIR_ARQ("", c.file, structure, alias, order, key, description, found);
    EXPECT_EQ(found, Value(c.found)) << c.file;
    EXPECT_EQ(alias, Value(c.alias)) << c.file;
    EXPECT_EQ(order, c.order) << c.file;
    EXPECT_EQ(key, Value(c.key)) << c.file;
    EXPECT_EQ(description, Value(c.description)) << c.file;
    EXPECT_EQ(marks(structure), c.marks) << c.file;
    // Without a key the caller's own structure comes back.
    if (std::string(c.key).empty() || c.found == std::string("N")) {
      EXPECT_TRUE(structure.asArray() == given.asArray()) << c.file;
    }
  }
  EXPECT_EQ(platform::Select(), 1);
  EXPECT_FALSE(platform::Used());
}

TEST_F(Lookup, ABlankAliasIsALookupToo) {
  Value structure = structureOf({"C001"}), alias, order, key, description, found;
  ABRIR_ARQ("   ", "m001.dbf", structure, alias, order, key, description, found);
  EXPECT_EQ(alias, Value("US"));
  EXPECT_EQ(marks(structure), std::vector<int>{1});
}

TEST_F(IndexList, HandsOutTheListOfTheStorageInUseAndOpensNothing) {
  // Turns the three-argument call from opening a table into listing its indexes. SetUp puts it
  // back to "N" for the next test.
  platform::memvarSet("V_RET_DADOS_INDICES_DA_TABELA", Value("S"));
  struct Case {
    const char* alias;
    bool sql;
    std::vector<std::string> rows;  // bag + " " + key
  } cases[] = {
      {"E6", true, {"m416a c311+strzero(c312,4)"}},
      {"E6", false, {"m416a c311+str(c312,4)"}},
      {"us", true, {"m001a C001", "m001b C002", "m001c C004+C002"}},
      {"EV", false, {"m256a C802+C037+C458+C033", "m256g c801+c802+DTOS(C804)+C036"}},
      {"UG", false, {}},  // no indexes known
      {"IT", false, {}},  // nine positions, no key known
  };
  for (const auto& c : cases) {
    // Overrides the fixture's DBF choice, so E6 is asked for once per storage and must answer with
    // strzero for SQL and str for DBF.
    platform::memvarSet("VLINUXBD", Value(c.sql));
    // The list comes back through this private variable; a frame per case keeps one case's list
    // out of the next.
    platform::PrivateFrame caller;
    caller.declare("W_ARRAY_COM_OS_INDICES");
    ABRIR_ARQ(c.alias, Value("N"), Value("S"));
    const Value list = platform::memvarGet("W_ARRAY_COM_OS_INDICES");
    ASSERT_TRUE(list.isArray()) << c.alias;
    std::vector<std::string> rows;
    for (std::size_t i = 1; i <= list.len(); ++i)
      rows.push_back(list.at(i).at(1).asText() + " " + list.at(i).at(2).asText());
    EXPECT_EQ(rows, c.rows) << c.alias << (c.sql ? " SQL" : " DBF");
  }
  // None of the tables exists here, and nothing was opened or announced.
  EXPECT_FALSE(platform::Used());
  EXPECT_EQ(wseque(), 0);
  EXPECT_TRUE(backend().tones.empty());
}

TEST_F(UnknownAlias, IsReportedThenQuitEndsTheProgram) {
  // The alias is upper-cased but not trimmed: "US " with its blank is unknown although US exists.
  struct Case {
    const char* given;
    const char* shown;
  } cases[] = {{"ZZ", "ZZ"}, {"zz", "ZZ"}, {"US ", "US "}};
  for (const auto& c : cases) {
    // Waits, shown choices and error.log pile up, so each case starts empty; otherwise waits[0]
    // could be an earlier case's message and an old log could satisfy the search.
    waits.clear();
    recordWaits();
    exit.choices.shown.clear();
    std::filesystem::remove("error.log");
    EXPECT_THROW(ABRIR_ARQ(c.given, Value("N"), Value("S")), ProgramExit) << c.given;
    ASSERT_FALSE(waits.empty());
    EXPECT_EQ(platform::alltrim(waits[0].rowText(kStatusRow)),
              std::string("Nao acho o alias em abrir_arq \"") + c.shown + "\" em abrir_arq");
    ASSERT_EQ(exit.choices.shown.size(), 1u);
    EXPECT_EQ(exit.choices.shown[0].genCode, platform::gen::NoAlias);
    EXPECT_NE(exit.errorLog().find("Alias does not exist"), std::string::npos);
    EXPECT_EQ(platform::errorLevel(), 1);
  }
  EXPECT_FALSE(platform::Used());
}

TEST_F(UnknownAlias, AHandlerThatReturnsLeadsToGCancel) {
  int exits = 0;
  // The first exit returns, which lets ABRIR_ARQ run on past the quit into G_CANCEL; the second
  // throws, to get back to the test.
  platform::setExitHook([&exits](int code) {
    if (++exits > 1) throw ProgramExit{code};
  });
  waits.clear();
  recordWaits();
  EXPECT_THROW(ABRIR_ARQ("ZZ", Value("N"), Value("S")), ProgramExit);
  ASSERT_EQ(waits.size(), 2u);
  EXPECT_EQ(platform::alltrim(waits[1].rowText(kStatusRow)), "Nao Definido \"G_CANCEL()\"");
  EXPECT_EQ(exit.choices.shown.size(), 2u);
}
