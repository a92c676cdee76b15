/*
 * Opens DBF tables on disk through ABRIR_ARQ and checks the result: the order list, the current
 * order, the index files, the status line and the message counter. The NtxStorage tests write a
 * table with Python, open it, read the state back through the platform's order functions and close
 * all tables before opening the same alias again. The counter runs on between opens, so later
 * checks use differences or running totals. The TableOpening tests cover message placement, the
 * refused storage setting and the choice of the other database.
 */
#include "app/catalogue/table_opening.hpp"

#include <cmath>
#include <filesystem>
#include <map>

#include "app/catalogue/abrir_arq.hpp"
#include "catalogue_fixture.hpp"
#include "tests/support/shell_command.hpp"

using namespace vorel;
using namespace vorel::app;
using namespace vorel::app::testing;
using platform::Value;
namespace fs = std::filesystem;

namespace {

struct NtxStorage : CatalogueTest {
  // Writes a DBF file with python3-dbf, the independent writer: `fields` in
  // python3-dbf's field notation, `rows` a Python list of tuples.
  static void pythonDbf(const std::string& file, const std::string& fields, const std::string& rows) {
    // The arguments are pasted in unchanged. file and fields land inside single-quoted Python
    // strings, so they can't hold a single quote; rows is Python code, and "[]" runs the loop zero
    // times and leaves a table without records.
    const std::string script = "import dbf\nt = dbf.Table('" + file + "', '" + fields +
                               "', dbf_type='db3')\nt.open(dbf.READ_WRITE)\nfor r in " + rows +
                               ":\n    t.append(r)\nt.close()\n";
    platform::writeFile("make.py", script);
    vorel::test::Outcome r = vorel::test::shell("/usr/bin/python3 make.py 2>&1");
    ASSERT_EQ(r.status, 0) << r.out;
  }
  // In file order the first record is 003, by C001 it is 001, and by C004+C002 it is 002 (01ANA),
  // so the top record shows whether an order is in force.
  static void makeUsers() {
    pythonDbf("M001.DBF", "C001 C(3); C002 C(20); C004 C(2)",
              "[('003', 'CARLA', '01'), ('001', 'BRUNO', '02'), ('002', 'ANA', '01')]");
  }
  static std::string field(const char* name) { return platform::alltrim(platform::FieldGetByName(name).asText()); }
  static std::vector<std::string> orderKeys() {
    std::vector<std::string> keys;
    for (int i = 1; i <= platform::OrdCount(); ++i) keys.push_back(platform::OrdKey(Value(i)));
    return keys;
  }
  static std::vector<std::string> orderNames() {
    std::vector<std::string> names;
    for (int i = 1; i <= platform::OrdCount(); ++i) names.push_back(platform::OrdName(Value(i)));
    return names;
  }
  // Two snapshots compared show which index files were made or rewritten in between. The extension
  // test is case-sensitive: only names ending in lower-case .ntx count.
  static std::map<std::string, fs::file_time_type> ntxTimes() {
    std::map<std::string, fs::file_time_type> t;
    for (const auto& f : fs::directory_iterator("."))
      if (f.path().extension() == ".ntx") t[f.path().filename().string()] = f.last_write_time();
    return t;
  }
};

using TableOpening = CatalogueTest;

}  // namespace

TEST_F(NtxStorage, AFirstOpenCreatesAFilePerIndexAndMakesOrderOneCurrent) {
  makeUsers();
  ABRIR_ARQ("us", Value("N"), Value("S"));
  EXPECT_EQ(platform::Alias(), "US");
  EXPECT_EQ(orderKeys(), (std::vector<std::string>{"C001", "C002", "C004+C002"}));
  EXPECT_EQ(orderNames(), (std::vector<std::string>{"M001A", "M001B", "M001C"}));
  EXPECT_EQ(platform::OrdNumber(), 1);
  platform::dbGoTop();
  EXPECT_EQ(field("C001"), "001");
  platform::OrdSetFocus(Value(3));
  platform::dbGoTop();
  EXPECT_EQ(field("C002"), "ANA");  // "01ANA" before "01CARLA"
  EXPECT_EQ(ntxTimes().size(), 3u);
  // One opening message, then one per index, numbered on.
  EXPECT_EQ(wseque(), 4);
  EXPECT_EQ(statusLine(), "Espere, criando o indice 4");
}

TEST_F(NtxStorage, ALaterOpenMakesOnlyWhatItIsAskedToOrWhatIsMissing) {
  makeUsers();
  ABRIR_ARQ("US", Value("N"), Value("S"));
  platform::dbCloseAll();
  // messages is one for opening the table plus one for each index made: a full rebuild gives 1 + 3
  // = 4, a missing m001b.ntx 1 + 1 = 2. With attachOnly "S" there is no message at all.
  struct Case {
    const char* attachOnly;
    const char* index;
    const char* removed;  // an index file deleted before the open
    int messages;
    std::vector<std::string> rewritten;
  } cases[] = {
      {"S", "N", nullptr, 0, {}},
      {"N", "N", nullptr, 1, {}},
      {"N", "N", "m001b.ntx", 2, {"m001b.ntx"}},
      {"N", "S", nullptr, 4, {"m001a.ntx", "m001b.ntx", "m001c.ntx"}},
  };
  // The cases run in order on the same files: the third makes m001b.ntx again, so the fourth
  // starts with all three.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.attachOnly) + c.index + (c.removed ? c.removed : ""));
    if (c.removed) fs::remove(c.removed);
    // Taken after the removal, so a file made anew is absent from before and counts as rewritten
    // whatever its time.
    const auto before = ntxTimes();
    const double seq = wseque();
    ABRIR_ARQ("US", Value(c.attachOnly), Value(c.index));
    EXPECT_EQ(wseque() - seq, c.messages);
    EXPECT_EQ(orderKeys(), (std::vector<std::string>{"C001", "C002", "C004+C002"}));
    EXPECT_EQ(platform::OrdNumber(), 1);
    std::vector<std::string> rewritten;
    // std::map walks its names in ascending order, so rewritten comes out in the a, b, c order of
    // the expected list.
    for (const auto& [file, time] : ntxTimes())
      if (!before.count(file) || before.at(file) != time) rewritten.push_back(file);
    EXPECT_EQ(rewritten, c.rewritten);
    platform::dbCloseAll();
  }
}

TEST_F(NtxStorage, PositionsWithoutAKeyAreAttachedWhenTheirFileExistsAndSkippedOtherwise) {
  // EV: of nine indexes only the first and the seventh are known.
  pythonDbf("M256.DBF", "C801 C(2); C802 C(2); C037 C(3); C458 C(3); C033 C(6); C804 D; C036 C(6)", "[]");
  ABRIR_ARQ("EV", Value("N"), Value("S"));
  // The letter follows the position, not the count: the seventh index is M256G though it is the
  // second order attached.
  EXPECT_EQ(orderNames(), (std::vector<std::string>{"M256A", "M256G"}));
  EXPECT_EQ(orderKeys()[1], "c801+c802+DTOS(C804)+C036");
  EXPECT_EQ(wseque(), 3);
  platform::dbCloseAll();

  // IT: no key known, but the ERP's nine files are there and are attached.
  pythonDbf("M206.DBF", "C012 C(14)", "[('B',), ('A',)]");
  platform::dbUseArea(true, {}, "M206.DBF", "MAKE");
  for (char c = 'a'; c <= 'i'; ++c) platform::OrdCreate(std::string("m206") + c, {}, "C012");
  platform::dbCloseAll();
  // Asking for a rebuild with "S" makes no difference here, as there is no key to build from: the
  // nine files are attached either way.
  for (const char* index : {"N", "S"}) {
    ABRIR_ARQ("IT", Value("S"), Value(index));
    EXPECT_EQ(platform::OrdCount(), 9) << index;
    EXPECT_EQ(platform::OrdName(Value(9)), "M206I");
    platform::dbGoTop();
    EXPECT_EQ(field("C012"), "A");
    platform::dbCloseAll();
  }
  fs::remove("m206e.ntx");
  ABRIR_ARQ("IT", Value("S"), Value("N"));
  EXPECT_EQ(orderNames(),
            (std::vector<std::string>{"M206A", "M206B", "M206C", "M206D", "M206F", "M206G", "M206H", "M206I"}));
  EXPECT_EQ(wseque(), 3);  // attaching shows nothing, and no index was made
}

TEST_F(NtxStorage, ACloseFlagSLeavesTheOrderListAlone) {
  // RV takes the caller's close flag, else "S"; with "S" the files that
  // exist are not set as the order list (the ERP closes the table next).
  pythonDbf("M294.DBF", "C036 C(6)", "[('2',), ('1',)]");
  ABRIR_ARQ("RV", Value("N"), Value("S"));
  platform::dbCloseAll();
  ABRIR_ARQ("RV", Value("N"), Value("N"));
  EXPECT_EQ(platform::OrdCount(), 0);
  EXPECT_EQ(platform::Alias(), "RV");
  platform::dbCloseAll();
  // The fifth argument is the close flag. With an explicit "N" the existing file becomes the order
  // list, where the call without it left no orders.
  ABRIR_ARQ("RV", Value("N"), Value("N"), Value(), Value("N"));
  EXPECT_EQ(orderKeys(), std::vector<std::string>{"c036"});
  platform::dbCloseAll();
  // US does not take it: its own "N" stands.
  makeUsers();
  ABRIR_ARQ("US", Value("N"), Value("S"));
  platform::dbCloseAll();
  ABRIR_ARQ("US", Value("N"), Value("N"), Value(), Value("S"));
  EXPECT_EQ(platform::OrdCount(), 3);
}

TEST_F(NtxStorage, AnEntryWithoutIndexesOpensWithoutOrders) {
  pythonDbf("M226.DBF", "C524 C(1)", "[('S',)]");
  pythonDbf("M2261.DBF", "C100 C(1)", "[('X',)]");
  ABRIR_ARQ("CG", Value("N"), Value("S"));
  ABRIR_ARQ("CG4", Value("N"), Value("S"));
  // Both have close flag "S": A1_CLOS_ leaves them open.
  ASSERT_NE(platform::Select("CG"), 0);
  ASSERT_NE(platform::Select("CG4"), 0);
  EXPECT_EQ(platform::Alias(), "CG4");
  EXPECT_EQ(field("C100"), "X");
  EXPECT_EQ(platform::OrdCount(), 0);
  // The order count is that of the selected area, so CG must be selected again before its own
  // count is read.
  platform::dbSelectArea("CG");
  EXPECT_EQ(platform::OrdCount(), 0);
  EXPECT_EQ(field("C524"), "S");
  EXPECT_TRUE(ntxTimes().empty());
}

TEST_F(NtxStorage, AMissingFileIsReportedAndEndsTheProgram) {
  keys({'x'});
  recordWaits();
  EXPECT_THROW(ABRIR_ARQ("US", Value("N"), Value("S")), ProgramExit);
  ASSERT_EQ(waits.size(), 2u);
  EXPECT_EQ(platform::alltrim(waits[0].rowText(kStatusRow)), "Nao encontrou o arquivo m001");
  EXPECT_EQ(platform::alltrim(waits[1].rowText(kStatusRow)), "Nao Definido \"G_FIM()\"");
  ASSERT_GE(backend().tones.size(), 1u);
  EXPECT_EQ(backend().tones[0].frequency, 900);
  // 15 ticks at 18.2 a second are 824.2 ms, rounded to 824.
  EXPECT_EQ(backend().tones[0].ms, static_cast<int>(std::lround(15 * 1000 / 18.2)));
  // This is the variable whose failed read ends the G_FIM placeholder, so its name in the log
  // shows which way the program ended.
  EXPECT_NE(exit.errorLog().find("WIIIAB1934"), std::string::npos);
  EXPECT_EQ(platform::errorLevel(), 1);
  EXPECT_FALSE(platform::Used());
}

TEST_F(TableOpening, ProgressMessagesStandOnTheStatusLineOrAtRow13) {
  // The number shown is seque + 1, so 9 gives 10. WPAR_IMET 1 and 50 put the text on the status
  // line, 2 and 0 on row 13. On row 13 a longer text starts further left: 26 characters at column
  // 26, 28 characters at column 25.
  struct Case {
    int imet;
    int seque;
    int kind;
    const char* text;
    int row;
    int col;
  } cases[] = {
      {1, 0, 1, "Espere, abrindo o arquivo 1", kStatusRow, 27},
      {50, 2, 2, "Espere, criando o indice 3", kStatusRow, 27},
      {2, 3, 2, "Espere, criando o indice 4", 13, 26},
      {0, 9, 1, "Espere, abrindo o arquivo 10", 13, 25},
  };
  for (const auto& c : cases) {
    scope.console().clearScreen();
    platform::memvarSet("WPAR_IMET", Value(c.imet));
    platform::memvarSet("WSEQUE", Value(c.seque));
    M_ABREAR(c.kind);
    EXPECT_EQ(wseque(), c.seque + 1);
    const std::string text = c.text;
    EXPECT_EQ(screen().rowText(c.row, c.col, c.col + static_cast<int>(text.size()) - 1), text) << c.text;
    EXPECT_EQ(screen().rowText(c.row, 0, c.col - 1), std::string(static_cast<std::size_t>(c.col), ' ')) << c.text;
  }
}

TEST_F(TableOpening, TheOneBagDbfStorageRaisesAClearError) {
  platform::writeFile("m001.dbf", "");  // never read: the error comes first
  platform::memvarSet("VRDDCDX", Value(true));
  try {
    ABRIR_ARQ("US", Value("N"), Value("S"));
    ADD_FAILURE() << "opened";
  } catch (const platform::Error& e) {
    EXPECT_EQ(e.genCode, platform::gen::Unsupported);
    EXPECT_NE(e.description.find("one compound index bag"), std::string::npos) << e.description;
  }
  EXPECT_FALSE(platform::Used());
}

TEST_F(TableOpening, TheOtherDatabaseNeedsTheRunTheEntryAndAGroupThatListsTheAlias) {
  for (const char* s : {"V_CLIENTE_IMP_EXP_DE_OUTRA_DATABASE", "V_FORNECEDOR_IMP_EXP_DE_OUTRA_DATABASE",
                        "V_ITEM_IMP_EXP_DE_OUTRA_DATABASE", "V_PESSOA_IMP_EXP_DE_OUTRA_DATABASE"})
    platform::declarePublic(s) = Value("N");
  // True needs run "S", flag "S" and a group that lists the alias, all at once. A nil flag fails
  // though the rest holds; IT fails under the client group and passes under the item group.
  struct Case {
    const char* run;
    const char* group;
    const char* alias;
    Value flag;
    bool expected;
  } cases[] = {
      {"N", "V_CLIENTE_IMP_EXP_DE_OUTRA_DATABASE", "CL", Value("S"), false},
      {"S", "V_CLIENTE_IMP_EXP_DE_OUTRA_DATABASE", "CL", Value("S"), true},
      {"S", "V_CLIENTE_IMP_EXP_DE_OUTRA_DATABASE", "CL", Value(), false},
      {"S", "V_CLIENTE_IMP_EXP_DE_OUTRA_DATABASE", "IT", Value("S"), false},
      {"S", "V_ITEM_IMP_EXP_DE_OUTRA_DATABASE", "IT", Value("S"), true},
      {"S", "V_PESSOA_IMP_EXP_DE_OUTRA_DATABASE", "R8", Value("S"), true},
  };
  for (const auto& c : cases) {
    platform::memvarSet("V_USAR_ARQ_IMP_EXP_DE_OUTRA_DATABASE", Value(c.run));
    platform::memvarSet(c.group, Value("S"));
    EXPECT_EQ(readsOtherDatabase(c.alias, c.flag), c.expected) << c.run << " " << c.group << " " << c.alias;
    // Turned off again so that each case runs with a single group at "S".
    platform::memvarSet(c.group, Value("N"));
  }
}
