// The diagnostic routines on the in-memory screen, in a scratch folder: the
// forced error, the rewrite test over an M261.DBF written by python3-dbf, the
// error report into trace.log through a GRAVA_ERRO_N_BD that writes the file,
// and the alerts.
#include "app/shell/diagnostics.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/erp/erp_functions.hpp"
#include "platform/console/keys.hpp"
#include "platform/memvar/memvar.hpp"
#include "platform/os/file.hpp"
#include "platform/table/db_functions.hpp"
#include "platform/value/text.hpp"
#include "tests/app/erp/program_exit.hpp"
#include "tests/app/erp/screen_fixture.hpp"
#include "tests/app/shell/ini_fixture.hpp"
#include "tests/support/shell_command.hpp"
#include "tests/support/temp_folder.hpp"

using namespace vorel;
using namespace vorel::app;
using namespace vorel::app::testing;
using platform::ErrorChoice;

namespace {

// Built from the source folder because the tests work in a scratch folder, from which a relative
// path would not reach the script.
const std::string kScript = std::string(VOREL_SOURCE_DIR) + "/tests/app/shell/m261.py";

// Runs the script in the current folder, so a bare M261.DBF means the one in the scratch folder.
// The script's path is quoted but args is not, as it may hold several words.
std::string m261(const std::string& args) {
  return vorel::test::output("/usr/bin/python3 " + vorel::test::quoted(kScript) + " " + args);
}

// The scopes are members, so the scratch folder and the table of replaceable functions are in
// place before SetUp runs and last until after TearDown.
struct Diagnostics : ScreenTest {
  ProgramExitScope exit;  // also the scratch current folder
  ErpFunctionsScope erp;

  void SetUp() override {
    ScreenTest::SetUp();
    // The same CR LF that ends each line of the reports compared below.
    platform::declarePublic("V_ENTER") = Value("\r\n");
  }
  void TearDown() override {
    // A test that stops halfway can leave M261.DBF open, so the areas are closed while the scratch
    // folder's scope is still alive.
    platform::dbCloseAll();
    ScreenTest::TearDown();
  }

  // The rows of the screen at a wait, trimmed, that are not blank.
  static std::vector<std::string> shownLines(const con::Screen& s) {
    std::vector<std::string> out;
    for (int r = 0; r < con::kRows; ++r) {
      std::string t = platform::alltrim(s.rowText(r));
      if (!t.empty()) out.push_back(t);
    }
    return out;
  }
};

TEST_F(Diagnostics, TesteBdSqlShowsItsTextThenRetryReadsAgainAndQuitEndsWithOne) {
  recordWaits();
  // Holds one answer. The first error is answered with Retry and the read runs again; at the
  // second no answer is left, and the program ends with code 1.
  exit.choices.script = {ErrorChoice::Retry};
  try {
    TESTE_BD_SQL();
    ADD_FAILURE() << "returned to its caller";
  } catch (const ProgramExit& x) {
    EXPECT_EQ(x.code, 1);
  }
  ASSERT_FALSE(waits.empty());
  EXPECT_EQ(platform::alltrim(waits.front().rowText(kStatusRow)), "waaa := waas9877");
  ASSERT_EQ(backend().tones.size(), 1u) << "the text comes once, before the first read";
  EXPECT_EQ(backend().tones[0].frequency, 900);
  ASSERT_EQ(exit.choices.shown.size(), 2u);  // the read, once more after Retry
  for (const platform::Error& e : exit.choices.shown) {
    EXPECT_EQ(e.genCode, platform::gen::NoVar);
    EXPECT_EQ(e.operation, "WAAS9877");
  }
  EXPECT_NE(exit.errorLog().find("WAAS9877"), std::string::npos) << exit.errorLog();
  EXPECT_EQ(platform::errorLevel(), 1);
  // The read on the right side never succeeded, so the assignment did not create its variable.
  EXPECT_FALSE(platform::memvarExists("WAAA"));
}

TEST_F(Diagnostics, TesteReplaceOnSRewritesEveryFieldWithItsOwnValue) {
  ASSERT_EQ(m261("make ."), "ok");
  const std::string before = m261("values M261.DBF");
  // Makes sure that the listing really holds the fields; an error text from the script would also
  // compare equal before and after.
  ASSERT_NE(before.find("C034EFETIV"), std::string::npos) << before;
  // The layout is what makes the rewrite visible: the same number takes the 12 characters
  // left-aligned here and comes back right-aligned with four decimals, while the listed values
  // stay equal.
  ASSERT_EQ(m261("raw M261.DBF C034EFETIV"), "1.5         ");  // stored left-aligned

  keys({'S'});
  TESTE_REPLACE();

  EXPECT_EQ(m261("values M261.DBF"), before) << "values and the second record unchanged";
  // The last field of the list was written back, the engine's way.
  EXPECT_EQ(m261("raw M261.DBF C034EFETIV"), "      1.5000");
  // Selecting by alias gives 0 once no open area has that name.
  EXPECT_EQ(platform::Select("EC"), 0) << "the area is closed";
  EXPECT_FALSE(platform::Used());
}

TEST_F(Diagnostics, TesteReplaceOnNLeavesTheFileAlone) {
  ASSERT_EQ(m261("make ."), "ok");
  // Compares raw bytes, not values, since a rewrite would change the layout of C034EFETIV without
  // changing its value. The key is in lower case here, so both cases are accepted for the answer.
  const std::string bytes = vorel::test::readBytes("M261.DBF");
  recordWaits();
  keys({'n'});
  TESTE_REPLACE();
  EXPECT_EQ(vorel::test::readBytes("M261.DBF"), bytes);
  EXPECT_EQ(platform::Select("EC"), 0);
  ASSERT_FALSE(waits.empty());
  EXPECT_EQ(platform::alltrim(waits.front().rowText(kStatusRow)), "Confirma ? (S/N)");
}

TEST_F(Diagnostics, TesteReplaceOnABadTableRaisesTheEnginesErrorAndWritesNothing) {
  struct Case {
    const char* name;
    const char* omit;  // the field the file lacks; nullptr: no file at all
    int genCode;
  };
  // Lacking the last field is the hardest case: the fields before it exist and could already have
  // been replaced, yet the file must keep its bytes.
  const Case cases[] = {
      {"the last field missing", "C034EFETIV", platform::gen::NoVar},
      {"the first field missing", "C012", platform::gen::NoVar},
      {"no M261.DBF", nullptr, platform::gen::Open},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Removes the table of the round before, without which the case with no file would find one.
    platform::removeFile("M261.DBF");
    if (c.omit) {
      ASSERT_EQ(m261(std::string("make . ") + c.omit), "ok");
    }
    const std::string bytes = vorel::test::readBytes("M261.DBF");
    keys({'S'});
    try {
      TESTE_REPLACE();
      ADD_FAILURE() << "no error";
    } catch (const platform::Error& e) {
      EXPECT_EQ(e.genCode, c.genCode) << e.summary();
    }
    EXPECT_EQ(vorel::test::readBytes("M261.DBF"), bytes);
    EXPECT_EQ(platform::Select("EC"), 0) << "closed on the way out: a second try finds the alias free";
  }
}

TEST_F(Diagnostics, MostraEGravaErroPutsTheNewestReportFirstInTraceLog) {
  std::vector<std::vector<Value>> calls;
  // Replaces the routine with one that keeps a copy of its arguments and writes the text (second)
  // to the file named (first). The whole content is written each time, so putting a new report on
  // top means passing the old text along with it.
  erpFunctions().GRAVA_ERRO_N_BD = [&calls](ErpArgs args) {
    calls.emplace_back(args.begin(), args.end());
    platform::writeFile(args[0].asText(), args[1].asText());
    return Value();
  };
  recordWaits();

  // One error made where it is raised, one built field by field (no site).
  const int line = __LINE__ + 1;
  // Must stay directly below the line that takes __LINE__ + 1, because the report quotes the place
  // where the error was made.
  platform::Error first(99, 7, "SR_PGS", "SQLExecDirect Error", "SR_PGS:Execute()");
  platform::Error second;
  second.description = "Lock required";
  second.operation = "PUTVALUE";

  const std::string firstReport =
      "ATENCAO NAO GRAVOU OS DADOS\r\n"
      "---------------------------\r\n"
      "Aconteceu o Erro Abaixo, e nada foi Gravado\r\n\r\n"
      "Descricao.: SQLExecDirect Error - SR_PGS:Execute()\r\n"
      "Arquivo.: diagnostics_test.cpp Funcao.: TestBody  Linha.: " +
      std::to_string(line) + "\r\n";
  const std::string secondReport =
      "ATENCAO NAO GRAVOU OS DADOS\r\n"
      "---------------------------\r\n"
      "Aconteceu o Erro Abaixo, e nada foi Gravado\r\n\r\n"
      "Descricao.: Lock required - PUTVALUE\r\n"
      "Arquivo.:  Funcao.:   Linha.: 0\r\n";

  // The report's box waits for a key, so an Enter is queued before each call.
  keys({con::key::Enter});
  MOSTRA_E_GRAVA_ERRO(first);
  ASSERT_EQ(calls.size(), 1u) << "no trace.log yet: nothing to store back";
  EXPECT_EQ(platform::readFile("trace.log"), firstReport + "\r\n");

  keys({con::key::Enter});
  MOSTRA_E_GRAVA_ERRO(second);
  // The first error made one call. The second made two: the old content stored back, then the new
  // report followed by the old one.
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[1][0].asText(), "trace.log");
  EXPECT_EQ(calls[1][1].asText(), firstReport + "\r\n") << "its own content stored back first";
  EXPECT_EQ(platform::readFile("trace.log"), secondReport + "\r\n" + firstReport + "\r\n");

  // The box shows the report, one line of it per line.
  ASSERT_EQ(waits.size(), 2u);
  const std::vector<std::string> shown = shownLines(waits[1]);
  // Each text is searched for inside the lines, since the frame of the box may share a row with
  // it.
  for (const char* expected : {"ATENCAO NAO GRAVOU OS DADOS", "Aconteceu o Erro Abaixo, e nada foi Gravado",
                               "Descricao.: Lock required - PUTVALUE", "Arquivo.:  Funcao.:   Linha.: 0", "Ok"})
    EXPECT_NE(std::find_if(shown.begin(), shown.end(),
                           [&](const std::string& l) { return l.find(expected) != std::string::npos; }),
              shown.end())
        << expected;
}

TEST_F(Diagnostics, MostraEGravaErroWithThePlaceholderEndsTheProgramAtTheFirstStore) {
  // With a trace.log in place, the first store would be the one that puts the old content back.
  // The routine is not replaced in this test, so the program ends there and the file keeps its
  // text.
  platform::writeFile("trace.log", "older report\r\n");
  recordWaits();
  try {
    MOSTRA_E_GRAVA_ERRO(platform::Error(1, 0, "BASE", "Argument error", "SUBSTR"));
    ADD_FAILURE() << "returned to its caller";
  } catch (const ProgramExit& x) {
    EXPECT_EQ(x.code, 1);
  }
  ASSERT_FALSE(waits.empty());
  EXPECT_EQ(platform::alltrim(waits.front().rowText(kStatusRow)), "Nao Definido \"grava_erro_n_bd()\"");
  EXPECT_EQ(platform::readFile("trace.log"), "older report\r\n");
  EXPECT_NE(exit.errorLog().find("WIIIAB1934"), std::string::npos);
}

TEST_F(Diagnostics, FinalGravacaoNBdAlertsOnlyWhenNothingWasSaved) {
  recordWaits();
  // No key is queued for these three calls, and no wait is recorded: a save that worked stays
  // silent, and FINAL_GRAVACAO_DADOS shows nothing for either value.
  FINAL_GRAVACAO_N_BD(true);
  FINAL_GRAVACAO_DADOS(false);
  FINAL_GRAVACAO_DADOS(true);
  EXPECT_TRUE(waits.empty());
  EXPECT_TRUE(std::filesystem::is_empty(exit.folder())) << "the epilogues write nothing";

  keys({con::key::Enter});
  FINAL_GRAVACAO_N_BD(false);
  ASSERT_EQ(waits.size(), 1u);
  std::string shown;
  // The box breaks the sentence over two lines, so the rows are joined with "|" and the text is
  // searched for in pieces.
  for (const std::string& l : shownLines(waits[0])) shown += l + "|";
  EXPECT_NE(shown.find("A T E N C A O, Ocorreu um erro e as Informacoes nao foram"), std::string::npos) << shown;
  EXPECT_NE(shown.find("Gravadas !!!"), std::string::npos) << shown;
  EXPECT_NE(shown.find("OK"), std::string::npos) << shown;
}

TEST_F(Diagnostics, LerArquivoIniUnderItsSecondNameReadsTheSameFile) {
  // Starts with a value that is not a type, so the "M" below shows that the defaults are filled in
  // even when false is returned.
  std::string type = "x", user, password, database, host;
  EXPECT_FALSE(LER___ARQUIVO_INI(type, user, password, database, host)) << "no vorel.ini";
  EXPECT_EQ(type, "M");
  EXPECT_EQ(host, std::string(120, ' '));

  // The text in front of "-VOREL=" must be skipped: the record is found by its mark, not by its
  // place in the file.
  vorel::test::writeVorelIni("lixo antes-VOREL=" + vorel::test::iniRecord("P", "ana", "s3nha", "vorel", "db.local"));
  EXPECT_TRUE(LER___ARQUIVO_INI(type, user, password, database, host));
  // The values come back without padding, unlike the 120 blanks the host holds when there is no
  // file.
  EXPECT_EQ(type + "|" + user + "|" + password + "|" + database + "|" + host, "P|ana|s3nha|vorel|db.local");
}

}  // namespace
