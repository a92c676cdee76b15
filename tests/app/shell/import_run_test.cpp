/*
 * Runs IMPORTAR over DBF source tables with scripted keys, then checks the files written, the
 * tables asked for, the screens at its waits and the error level. The mode comes from outside the
 * run: W_IMP_ECF "S" sends the fixed list into ecf, "N" copies one typed table into the current
 * folder, and the argument "T" works through the listing. A test makes its sources and queues its
 * keys before calling the run, and recordWaits must come first too, or waits holds none of its
 * screens. FailingTable adds old files that a failed copy must leave untouched.
 */
#include "app/shell/import_run.hpp"

#include <algorithm>
#include <set>

#include "app/shell/main_loop.hpp"
#include "import_fixture.hpp"
#include "platform/error/error_handler.hpp"
#include "platform/os/process.hpp"
#include "platform/table/work_areas.hpp"

using namespace vorel;
using namespace vorel::app;
using namespace vorel::app::testing;

namespace {

// The live records of a source table renumbered 1..n, as the copy must
// hold them.
std::vector<std::string> renumbered(std::vector<std::string> rows) {
  // Swaps the record number before the colon for the row's position. A source made with 3 live
  // rows has its deleted one at record 2, so the live ones read 1, 3 and 4 and become 1, 2 and 3;
  // a copy that kept the gap would not match.
  for (std::size_t i = 0; i < rows.size(); ++i) rows[i] = std::to_string(i + 1) + rows[i].substr(rows[i].find(':'));
  return rows;
}

long count(const std::vector<std::string>& v, const std::string& x) { return std::count(v.begin(), v.end(), x); }

// The text that stands at row r from column c on.
std::string textAt(const con::Screen& s, int r, int c, const std::string& like) {
  // Both columns are inclusive, hence the - 1. The width is that of the expected text, so trailing
  // blanks in it are compared too and catch leftovers of a longer text.
  return s.rowText(r, c, c + static_cast<int>(like.size()) - 1);
}
// A macro, so that a failure is reported at the line of the test that used it. It evaluates its
// text twice.
#define EXPECT_TEXT_AT(screen, r, c, text) EXPECT_EQ(textAt(screen, r, c, text), text)

// Counts just the tone that goes with an absent table; tones of another pitch or length are passed
// over.
int missingTones(const con::MemoryBackend& b) {
  int n = 0;
  for (const auto& t : b.tones) n += t.frequency == 900 && t.ms == 549;
  return n;
}

using FixedList = ImportTest;

// 'X' is no answer, so the question waits a second time and the lower-case 's' then accepts it.
// That makes waits[0] and waits[1] the question and waits[2] the first absent table, since m206 is
// copied without a wait.
TEST_F(FixedList, CopiesThePresentTablesIntoEcfAndPassesOverTheMissingOnes) {
  makeSource("m206", 3);
  makeSource("m223", 2);
  makeSource("m631", 1);
  const auto expected206 = renumbered(records("m206_dbf.dbf"));
  ASSERT_EQ(expected206.size(), 3u);
  // Taken before the run, to be compared row by row with the screen it leaves behind.
  const con::Screen before = screen();
  recordWaits();
  keys({'X', 's'});
  IMPORTAR(Value(), source());

  EXPECT_EQ(records("ecf/m206.dbf"), expected206);
  EXPECT_EQ(records("ecf/m223.dbf"), renumbered(records("m223_dbf.dbf")));
  EXPECT_EQ(records("ecf/m631.dbf").size(), 1u);
  EXPECT_TRUE(fs::exists("ecf/m206.dbt"));  // memos, the first one longer than a block
  EXPECT_NE(records("ecf/m206.dbf")[0].find(longMemo()), std::string::npos);
  EXPECT_FALSE(fs::exists("ecf/m246.dbf"));

  // Every entry is looked up, m223 twice, and each of the 19 absent ones
  // costs its tone and a 15-second wait.
  EXPECT_EQ(asked.size(), 23u);
  // The 23 lookups are 19 absent entries plus four that are found: m206, m631 and m223 twice.
  EXPECT_EQ(count(asked, "m223_DBF"), 2);
  EXPECT_EQ(missingTones(backend()), 19);
  // At least 19 x 15000 = 285000 ms on the backend's clock; other waits may add to it.
  EXPECT_GE(backend().elapsedMs, 19 * 15000);

  // The question, then the wait for the second entry (m246, missing).
  ASSERT_GE(waits.size(), 3u);
  EXPECT_NE(waits[0].rowText(24).find("confirma os dados acima ? (S/N)"), std::string::npos);
  EXPECT_TEXT_AT(waits[0], 2, 2, std::string("VOREL   "));
  EXPECT_NE(waits[0].rowText(2).find("SqlVorel - Modulo de Importacao"), std::string::npos);
  const con::Screen& m246 = waits[2];
  EXPECT_TEXT_AT(m246, 7, 10, std::string("Importando Arquivo..: m246.dbf          "));
  EXPECT_TEXT_AT(m246, 16, 15, std::string("Nao Achou o arquivo no banco de dados m246_DBF"));
  EXPECT_TEXT_AT(m246, 22, 63, std::string("m246.dbf "));
  EXPECT_EQ(m246.rowText(17, 20, 59), std::string(40, '\xB1'));
  // The bar is 40 cells wide from column 20. Entry 2 of 23 gives 40 x 2 / 23 = 3.47, so columns 20
  // to 22 are filled and 23 is not; the percentage, 8.7, is shown rounded as 9.
  EXPECT_EQ(m246.at(17, 22).colour, (con::Colour{12, 8, true}));  // 2/23: 3 cells filled
  EXPECT_EQ(m246.at(17, 23).colour, kNormal);
  EXPECT_TEXT_AT(m246, 18, 37, std::string("  9 %"));
  // The lines of the copy of m206 before it stay up.
  EXPECT_TEXT_AT(m246, 15, 15, std::string("Achou o arquivo no banco de dados m206_DBF"));
  // Still 1 while the bar already stands at entry 2: this line was last written for m206, and an
  // absent table does not redraw it.
  EXPECT_TEXT_AT(m246, 8, 10, std::string("Total de Arquivos...: 23       Lido.: 1"));
  // The total is 4 because it includes the deleted row, while the counter on the status line ends
  // at the 3 rows written.
  EXPECT_TEXT_AT(m246, 9, 10, "Total de Registros..: 4" + std::string(10, ' '));
  EXPECT_NE(m246.rowText(24).find("gravando       3"), std::string::npos);

  // The screen comes back as it was, the cursor hidden.
  for (int r = 0; r < con::kRows; ++r) EXPECT_EQ(screen().rowText(r), before.rowText(r)) << r;
  EXPECT_EQ(scope.console().cursor(), con::CursorShape::None);
  EXPECT_FALSE(platform::Used());
}

TEST_F(FixedList, ReplacesAnExistingFileAndWritesTheTwiceListedTableTwiceAlike) {
  makeSource("m223", 2);
  fs::create_directory("ecf");
  // The old file has one column that the source lacks, so anything kept from it would show in the
  // comparison.
  platform::dbCreate("ecf/m223.dbf", Value::array({row("OUTRO", "C", 5, 0)}), "DBFNTX");
  keys({'S'});
  // Only m223 is present and it fills two of the 23 entries, so 21 waits need an end; the 22
  // queued leave one to spare.
  for (int i = 0; i < 19 + 3; ++i) keys({con::MemoryBackend::kTimeOut});
  IMPORTAR(Value(), source());
  EXPECT_EQ(records("ecf/m223.dbf"), renumbered(records("m223_dbf.dbf")));
  EXPECT_EQ(count(asked, "m223_DBF"), 2);
}

// The running number is drawn at a pace, not per row: with the clock standing
// still the whole copy of a table shows its first row and then its last.
TEST_F(FixedList, TheRowCounterIsDrawnAtAPaceAndEndsOnTheLastRow) {
  makeSource("m206", 40);
  makeSource("m223", 2);
  std::vector<std::string> counts;
  // Looks at every screen presented, not just those at a wait, and keeps a count only when it
  // differs from the one before, so redraws of the same number do not lengthen the list. The 16
  // characters are the word and its right-aligned number.
  backend().onPresent = [&counts](const con::Screen& s) {
    const std::string status = s.rowText(24);
    const std::size_t at = status.find("gravando ");
    if (at == std::string::npos) return;
    const std::string count = status.substr(at, 16);
    if (counts.empty() || counts.back() != count) counts.push_back(count);
  };
  keys({'S'});
  for (int i = 0; i < 20; ++i) keys({con::MemoryBackend::kTimeOut});
  IMPORTAR(Value(), source());
  EXPECT_EQ(records("ecf/m206.dbf").size(), 40u);
  // One pair for m206 and one for each of the two copies of m223.
  EXPECT_EQ(counts, (std::vector<std::string>{"gravando       1", "gravando      40", "gravando       1",
                                              "gravando       2", "gravando       1", "gravando       2"}));
}

TEST_F(FixedList, NoEndsTheRunWithoutTouchingAFile) {
  makeSource("m206", 1);
  // The int casts give the list a single element type next to the key code. asked is not cleared
  // between rounds, so it has to stay empty through all three runs.
  for (int answer : {int('N'), int('n'), con::key::Esc}) {
    keys({answer});
    IMPORTAR(Value(), source());
    EXPECT_FALSE(fs::exists("ecf"));
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(missingTones(backend()), 0);
  }
}

TEST_F(FixedList, AFileNamedEcfStopsTheRunWithAMessage) {
  makeSource("m206", 1);
  // A plain file under the folder's name keeps the folder from being made. The run must find that
  // out before its first lookup, so the only waits are the question and the message.
  platform::writeFile("ecf", "not a folder");
  recordWaits();
  keys({'S'});
  IMPORTAR(Value(), source());
  EXPECT_TRUE(asked.empty());
  ASSERT_EQ(waits.size(), 2u);
  EXPECT_NE(waits[1].rowText(24).find("pasta ecf"), std::string::npos);
  EXPECT_EQ(platform::readFile("ecf"), "not a folder");
}

// A table that cannot be copied keeps its old file byte for byte, is named
// on the screen and in sqlerror.log, and the list goes on; the level is 1.
struct FailingTable : ImportTest {
  // The bytes of the old pair as they were before the run; both are compared, since a DBF with
  // memos is of no use without its matching DBT.
  std::string oldDbf, oldDbt;
  void SetUp() override {
    ImportTest::SetUp();
    makeSource("m206", 3, "novo ");
    makeSource("m223", 2);
    fs::create_directory("ecf");
    // makeSource adds _dbf to the base name, so the pair is renamed afterwards to the names the
    // copy writes to. The tags "novo" and "velho" make old and new rows differ in content.
    makeSource("ecf/m206", 1, "velho ");
    fs::rename("ecf/m206_dbf.dbf", "ecf/m206.dbf");
    fs::rename("ecf/m206_dbf.dbt", "ecf/m206.dbt");
    oldDbf = platform::readFile("ecf/m206.dbf");
    oldDbt = platform::readFile("ecf/m206.dbt");
    // Throws where the program would end, which brings control back to the test and lets it see
    // that an exit was asked for.
    platform::setExitHook([](int code) { throw ExitCalled{code}; });
  }
  // Hook and presenter outlive a test, and the presenter may point to a local of the test body
  // that is already gone, so both are cleared before the base class tears down.
  void TearDown() override {
    platform::setExitHook(nullptr);
    platform::setErrorPresenter(nullptr);
    ImportTest::TearDown();
  }
  struct ExitCalled {
    int code;
  };
  // Besides the two old files being unchanged, no name starting with '~' may remain in ecf, so a
  // failed copy has to clear away what it began.
  void expectOldM206Kept() {
    EXPECT_EQ(platform::readFile("ecf/m206.dbf"), oldDbf);
    EXPECT_EQ(platform::readFile("ecf/m206.dbt"), oldDbt);
    for (const auto& e : fs::directory_iterator("ecf")) EXPECT_NE(e.path().filename().string()[0], '~') << e.path();
  }
  // A log that cannot be read counts as empty text, so a search in it fails as an expectation and
  // prints what was found.
  std::string errorLog() { return platform::tryReadFile("sqlerror.log").value_or(""); }
};

TEST_F(FailingTable, ACountThatDiffersFromTheRowsCopiedKeepsTheOldFile) {
  // The key is the source's file name, which is what countLive looks up; m223 has no entry and is
  // really counted, so it copies normally.
  liveCounts["m206_dbf.dbf"] = 5;  // the table says 5 live rows; the copy finds 3
  recordWaits();
  keys({'S'});
  IMPORTAR(Value(), source());
  expectOldM206Kept();
  EXPECT_EQ(records("ecf/m223.dbf"), renumbered(records("m223_dbf.dbf")));
  EXPECT_TRUE(shownAtAWait(24, "Tabela m206_DBF nao importada: copiados 3 registros, a tabela tem 5"));
  EXPECT_TRUE(shownAtAWait(11, "Nao importada: m206_DBF -> ecf\\m206.dbf"));
  EXPECT_TRUE(shownAtAWait(13, "copiados 3 registros, a tabela tem 5 registros vivos"));
  const std::string log = errorLog();
  EXPECT_NE(log.find("IMPORTAR: table m206_DBF not imported into ecf\\m206.dbf"), std::string::npos) << log;
  EXPECT_NE(log.find("copiados 3 registros, a tabela tem 5 registros vivos"), std::string::npos) << log;
  EXPECT_EQ(log.find("m223"), std::string::npos) << log;
  EXPECT_EQ(platform::errorLevel(), 1);
  EXPECT_FALSE(platform::Used());
}

TEST_F(FailingTable, AStationHoldingTheFileIsNamedAndTheRunGoesOn) {
  // The test plays the other station: it holds the old file open, shared, in area 9 for the whole
  // run, and closes it before the bytes are compared.
  platform::dbSelectArea(9);
  platform::dbUseArea(false, "DBFNTX", "ecf/m206.dbf", "STATION", true);
  recordWaits();
  keys({'S'});
  IMPORTAR(Value(), source());
  platform::dbCloseAll();
  expectOldM206Kept();
  EXPECT_EQ(records("ecf/m223.dbf"), renumbered(records("m223_dbf.dbf")));
  EXPECT_TRUE(shownAtAWait(24, "Tabela m206_DBF nao importada: File in use by another program"));
  EXPECT_NE(errorLog().find("DBFNTX/41/1022  File in use by another program: REPLACE (ecf/m206.dbf)"),
            std::string::npos)
      << errorLog();
  EXPECT_EQ(platform::errorLevel(), 1);
}

TEST_F(FailingTable, ALostConnectionEndsTheRunWithTheBoxOverItsScreen) {
  // The copy finds 3 rows, so 4 is a mismatch as in the test of differing counts. There the
  // connection was alive and the list went on; with alive false the same failure ends the run.
  liveCounts["m206_dbf.dbf"] = 4;
  alive = false;
  struct Box : platform::ErrorPresenter {
    const con::Screen* screen = nullptr;
    std::string under;
    // Starts as true, so that false afterwards proves the presenter was called with an error that
    // allows no retry.
    bool retry = true;
    platform::ErrorChoice choose(const platform::Error& e) override {
      // Read while the box is being chosen, because the run's screen may be gone once control is
      // back in the test.
      under = screen->rowText(7);
      retry = e.canRetry;
      return platform::ErrorChoice::Retry;
    }
  } box;
  box.screen = &scope.screen();
  platform::setErrorPresenter(&box);
  keys({'S'});
  // The presenter answers Retry, yet the run still exits, since the error does not offer that
  // choice.
  EXPECT_THROW(IMPORTAR(Value(), source()), ExitCalled);
  EXPECT_NE(box.under.find("Importando Arquivo..: m206.dbf"), std::string::npos) << box.under;
  EXPECT_FALSE(box.retry);
  expectOldM206Kept();
  EXPECT_FALSE(fs::exists("ecf/m223.dbf"));  // nothing after it was tried
  EXPECT_NE(platform::readFile("error.log").find("copiados 3 registros"), std::string::npos);
  EXPECT_EQ(platform::errorLevel(), 1);
}

TEST_F(FailingTable, UpperCaseOldFilesAreReplacedUnderTheirOwnNamesWithNoStaleMemo) {
  // On a file system that tells case apart, the old pair is now upper-case and a stray lower-case
  // memo lies beside it. The copy must take over the upper-case names and remove the stray one, or
  // the folder would hold two memo files for one table.
  fs::rename("ecf/m206.dbf", "ecf/M206.DBF");
  fs::rename("ecf/m206.dbt", "ecf/M206.DBT");
  platform::writeFile("ecf/m206.dbt", "stale");
  keys({'S'});
  IMPORTAR(Value(), source());
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator("ecf")) names.insert(e.path().filename().string());
  EXPECT_EQ(names, (std::set<std::string>{"M206.DBF", "M206.DBT", "m223.dbf", "m223.dbt"}));
  EXPECT_EQ(records("ecf/M206.DBF"), renumbered(records("m206_dbf.dbf")));
  EXPECT_EQ(platform::errorLevel(), 0);
}

using AllTables = ImportTest;

TEST_F(AllTables, SkipsTheDriversTablesAndRefusesNamesWithAPath) {
  makeSource("m206", 2);
  makeSource("m223", 1);
  // The parent folder is shared with others and may already hold such a file, so the test asks
  // only that its presence does not change.
  const bool outsideBefore = fs::exists(dir.parent_path() / "m206.dbf");
  // The listing upper-cases the names; the files come out lower-case.
  tables = {"SR_MGMNTTABLES", "M206_DBF", "sr_mgmntindexes", "../m206_dbf", "a\\m223_dbf", "M223_DBF", "m999_dbf"};
  recordWaits();
  keys({'S'});
  IMPORTAR(Value("T"), source());

  // Each name is looked up as the listing gives it.
  EXPECT_EQ(asked, (std::vector<std::string>{"M206_DBF", "M223_DBF", "m999_DBF"}));
  EXPECT_EQ(platform::errorLevel(), 1);  // two names refused
  EXPECT_EQ(records("m206.dbf"), renumbered(records("m206_dbf.dbf")));
  EXPECT_EQ(records("m223.dbf").size(), 1u);
  EXPECT_EQ(fs::exists(dir.parent_path() / "m206.dbf"), outsideBefore);
  EXPECT_FALSE(fs::exists("ecf"));
  EXPECT_TRUE(shownAtAWait(24, "Confirma Importar Todos as Tabelas para DBF ? (S/N)"));
  EXPECT_TRUE(shownAtAWait(24, "Nome de tabela invalido, nao importado: ../m206_dbf"));
  EXPECT_TRUE(shownAtAWait(24, "Nome de tabela invalido, nao importado: a\\m223_dbf"));
  // The last entry is missing: its wait shows the full bar, every name counted.
  ASSERT_FALSE(waits.empty());
  EXPECT_TEXT_AT(waits.back(), 18, 37, std::string("100 %"));
  // Seven names were listed and M223_DBF, the last one copied, is the sixth; the absent seventh
  // moves the bar but not this line.
  EXPECT_TEXT_AT(waits.back(), 8, 10, std::string("Total de Arquivos...: 7       Lido.: 6    "));
}

// The exact repeat is dropped before its lookup. The lower-case name is another table to the
// server and is looked up, but it would write m206.dbf again, so it is refused and the level
// becomes 1.
TEST_F(AllTables, EachNameIsCopiedOnceAndNamesOfOneFileDoNotOverwriteEachOther) {
  makeSource("m206", 2);
  tables = {"M206_DBF", "M206_DBF", "m206_dbf"};
  recordWaits();
  keys({'S'});
  IMPORTAR(Value("T"), source());
  EXPECT_EQ(asked, (std::vector<std::string>{"M206_DBF", "m206_DBF"}));
  EXPECT_EQ(records("m206.dbf"), renumbered(records("m206_dbf.dbf")));
  EXPECT_TRUE(shownAtAWait(13, "outra tabela ja foi copiada para m206.dbf"));
  EXPECT_EQ(platform::errorLevel(), 1);
}

TEST_F(AllTables, AListingThatFailsEndsTheRunWithTheBoxOverItsScreen) {
  struct Box : platform::ErrorPresenter {
    const con::Screen* screen = nullptr;
    std::string title;
    platform::ErrorChoice choose(const platform::Error&) override {
      title = screen->rowText(2);
      return platform::ErrorChoice::Quit;
    }
  } box;
  box.screen = &scope.screen();
  platform::setErrorPresenter(&box);
  // This hook does nothing, so IMPORTAR returns normally after the Quit instead of throwing out of
  // the call.
  platform::setExitHook([](int) {});
  ImportSource s = source();
  s.listTables = []() -> std::vector<std::string> {
    throw platform::Error(99, 1, "SR_PGS", "server closed the connection", "SR_LISTTABLES");
  };
  keys({'S'});
  IMPORTAR(Value("T"), s);
  // This fixture's TearDown does not clear them, and box is a local whose address must not stay
  // registered.
  platform::setExitHook(nullptr);
  platform::setErrorPresenter(nullptr);
  EXPECT_NE(box.title.find("SqlVorel - Modulo de Importacao"), std::string::npos) << box.title;
  EXPECT_EQ(platform::errorLevel(), 1);
  EXPECT_NE(platform::readFile("error.log").find("server closed the connection"), std::string::npos);
}

TEST_F(AllTables, NoEndsTheRoutine) {
  makeSource("m206", 1);
  tables = {"m206_dbf"};
  keys({'N'});
  IMPORTAR(Value("T"), source());
  EXPECT_TRUE(asked.empty());
  EXPECT_FALSE(fs::exists("m206.dbf"));
}

// The base SetUp declares W_IMP_ECF as "S", so the change to "N" has to follow it.
struct OneTable : ImportTest {
  void SetUp() override {
    ImportTest::SetUp();
    platform::memvarSet("W_IMP_ECF", Value("N"));
  }
};

TEST_F(OneTable, CopiesTheTypedTableIntoTheCurrentFolder) {
  makeSource("m206", 2);
  recordWaits();
  // Typed over the preset m001_dbf; it goes in before the keys, as Enter must close the field and
  // 'S' answer the question after it.
  backend().type("m206_dbf");
  keys({con::key::Enter, 'S'});
  IMPORTAR(Value(), source());
  ASSERT_FALSE(waits.empty());
  EXPECT_TEXT_AT(waits[0], 9, 5, std::string("arquivo(s).....: m001_dbf    "));
  EXPECT_EQ(asked, (std::vector<std::string>{"m206_DBF"}));
  EXPECT_EQ(records("m206.dbf"), renumbered(records("m206_dbf.dbf")));
  EXPECT_FALSE(fs::exists("ecf"));
}

TEST_F(OneTable, AMissingTableIsCopiedOnlyWhenConfirmed) {
  recordWaits();
  // Enter takes the preset name, 'S' confirms it, and 'N' declines to go on once the table is not
  // found.
  keys({con::key::Enter, 'S', 'N', con::MemoryBackend::kTimeOut});
  IMPORTAR(Value(), source());
  EXPECT_TRUE(shownAtAWait(24, "Confirma este Arquivo m001_DBF ? (S/N)"));
  EXPECT_TRUE(shownAtAWait(16, "Nao Achou o arquivo no banco de dados m001_DBF"));
  EXPECT_EQ(missingTones(backend()), 1);
  EXPECT_FALSE(fs::exists("m001.dbf"));

  // Declining is no failure, so the level stays 0; the confirmed run below raises it to 1.
  EXPECT_EQ(platform::errorLevel(), 0);

  // Confirmed, the open reports the table that is not there, and the run
  // ends with error level 1.
  keys({con::key::Enter, 'S', 'S', con::MemoryBackend::kTimeOut, con::MemoryBackend::kTimeOut});
  IMPORTAR(Value(), source());
  EXPECT_TRUE(shownAtAWait(24, "Tabela m001_DBF nao importada: "));
  EXPECT_FALSE(fs::exists("m001.dbf"));
  // Neither the file nor its '~' name may be left when the source cannot be opened.
  EXPECT_FALSE(fs::exists("~m001.dbf"));
  EXPECT_EQ(platform::errorLevel(), 1);
}

TEST_F(OneTable, EscapeInTheFormAndEmptyOrUnsafeNamesCopyNothing) {
  makeSource("m206", 1);
  keys({con::key::Esc});
  IMPORTAR(Value(), source());
  EXPECT_TRUE(asked.empty());

  // A blank name is refused by the form; Escape then leaves it.
  recordWaits();
  // Ctrl-Y empties the preset name, Enter tries to leave with it blank, and the timeout ends the
  // wait of the message.
  keys({con::key::CtrlY, con::key::Enter, con::MemoryBackend::kTimeOut, con::key::Esc});
  IMPORTAR(Value(), source());
  EXPECT_TRUE(shownAtAWait(24, "O Campo nao foi informado..."));
  EXPECT_TRUE(asked.empty());

  backend().type("../m206_dbf");
  keys({con::key::Enter, 'S', con::MemoryBackend::kTimeOut});
  IMPORTAR(Value(), source());
  EXPECT_TRUE(shownAtAWait(24, "Nome de tabela invalido, nao importado: ../m206_dbf"));
  EXPECT_TRUE(asked.empty());
  EXPECT_FALSE(fs::exists("m206.dbf"));
}

// Has no fixture, so it declares the separator that importNames puts after ecf and resets the
// variables on both sides to leave none behind.
TEST(ImportNames, EntriesMapToTheTableAndTheFile) {
  platform::resetMemvars();
  platform::declarePublic("VBARRALINUX") = Value("\\");
  const struct {
    const char* entry;
    bool ecf;
    const char* table;
    const char* file;
  } cases[] = {
      {"m206.dbf", true, "m206_DBF", "ecf\\m206.dbf"},
      {"m206_dbf", false, "m206_DBF", "m206.dbf"},
      {"M1234_DBF", false, "M1234_DBF", "M1234.dbf"},
  };
  for (const auto& c : cases) {
    // The stem keeps its case here, as M1234 shows, although the all-tables run writes its files
    // in lower case. Either ending, ".dbf" or "_dbf", leads to a table ending in _DBF.
    ImportNames n = importNames(c.entry, c.ecf);
    EXPECT_EQ(n.table, c.table) << c.entry;
    EXPECT_EQ(n.dbfFile, c.file) << c.entry;
  }
  // Refused are separators, "..", an empty stem, a missing suffix, Windows device names even with
  // a further extension (aux.x), characters Windows bars from file names, control characters, and
  // a stem ending in a dot or a blank.
  for (const char* bad :
       {"../x_dbf", "a/b_dbf", "a\\b_dbf", ".._dbf", "_dbf", "abc", "con_dbf", "NUL_DBF", "Com1_dbf", "lpt9.dbf",
        "aux.x_dbf", "a*_dbf", "a?_dbf", "c:_dbf", "a\tb_dbf", "a|b_dbf", "a._dbf", "a _dbf", "a\"b_dbf"})
    EXPECT_TRUE(unsafeImportName(bad)) << bad;
  // Near misses that must pass: conf merely begins like con, com has no digit, com10 has one too
  // many, and a dot inside the stem is allowed.
  for (const char* good : {"m206_dbf", "m206.dbf", "conf_dbf", "a.b_dbf", "com_dbf", "com10_dbf", "M999_DBF"})
    EXPECT_FALSE(unsafeImportName(good)) << good;
  platform::resetMemvars();
}

using MenuPaths = ImportTest;

TEST_F(MenuPaths, TheImportSubMenuReachesTheOneTableAndAllTablesModes) {
  platform::memvarSet("W_IMP_ECF", Value("N"));
  platform::declarePublic("WBASED1") = Value("vorel");
  platform::declarePublic("WUSUAR1") = Value("root");
  platform::declarePublic("W_EXP_DBF") = Value("N");
  platform::declarePublic("V_VERSAO") = Value("9835");
  // The menu reaches the import through this service, so replacing it puts the DBF source under
  // the real menu path while the menu's own argument still picks the mode.
  shellServices().importRun = [this](const Value& a) { IMPORTAR(a, source()); };
  recordWaits();
  keys({'D', con::key::Enter, con::key::Esc,        // one table: the form, left at once
        'D', con::key::Down, con::key::Enter, 'N',  // all tables: declined
        con::key::Esc});
  UPLOAD(Value(""), Value(""), Value("DBFNTX"));
  EXPECT_TRUE(shownAtAWait(9, "arquivo(s).....: m001_dbf"));
  EXPECT_TRUE(shownAtAWait(24, "Confirma Importar Todos as Tabelas para DBF ? (S/N)"));
  // Both modes were left before a table was chosen, so not one lookup took place.
  EXPECT_TRUE(asked.empty());
}

}  // namespace
