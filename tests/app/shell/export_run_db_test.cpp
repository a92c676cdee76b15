// The export run on both servers, from the program entry: which tables a
// folder's files touch, the run's two files, and the interactive run with
// its form and questions on the in-memory screen.

#include "platform/memvar/memvar.hpp"
#include "tests/app/shell/export_db_fixture.hpp"
#include "tests/app/shell/progress_pace.hpp"

namespace {

using namespace vorel::app::exporttesting;
using vorel::test::readBytes;

const std::string kRule76(76, '-');

// A run in a folder without a DBF file (the wrong folder, as a scheduler
// may start it) says so, on the screen and in the duration file.
TEST_P(ExportOnServer, AnEmptyFolderTouchesNoTableAndSaysSoInTheDurationFile) {
  const std::string before = snapshot();
  const std::string line = "Nenhum arquivo *.dbf na pasta " + fs::current_path().string();
  bool shown = false;
  screen_->backend().onPresent = [&](const con::Screen& s) {
    shown = shown || s.rowText(7).find(line) != std::string::npos;
  };
  EXPECT_EQ(exportOnce(), 0);
  EXPECT_TRUE(shown);
  EXPECT_EQ(snapshot(), before);
  EXPECT_EQ(readBytes(kDurationFile), kDurationLine + line + "\r\n");
  EXPECT_FALSE(fs::exists(kLogFile));
}

// A run that exported nothing ends with 1, and its files say why: an
// unattended caller cannot tell it from a good run by the screen alone.
TEST_P(ExportOnServer, ADuplicateFieldInTheLastFileEndsTheRunBeforeAnyTableIsTouched) {
  ASSERT_EQ(py("exec", "\"CREATE TABLE m001_dbf (c001 char(4))\""), "ok");
  ASSERT_EQ(py("exec", "\"INSERT INTO m001_dbf VALUES ('keep')\""), "ok");
  ASSERT_EQ(make("m001 dupfield"), "ok");
  const std::string before = snapshot();
  EXPECT_EQ(exportOnce(), 1);
  EXPECT_EQ(snapshot(), before);
  const std::string message = "Erro no Arquivo.: \"ZDUP.DBF\", Tem o Campo \"C001\" Duplicado.";
  EXPECT_TRUE(shownAtAWait(9, message));
  EXPECT_TRUE(shownAtAWait(24, message));
  const std::string stop = "Exportacao interrompida: arquivo ZDUP.DBF: campo C001 duplicado";
  EXPECT_EQ(readBytes(kDurationFile), kDurationLine + stop + "\r\n");
  EXPECT_EQ(readBytes(kLogFile), stop + "\r\n\r\n");
  EXPECT_NE(readBytes("sqlerror.log").find("EXPORTAR: " + stop), std::string::npos) << readBytes("sqlerror.log");
  // Ended as the run chose, not by the error handler.
  EXPECT_FALSE(fs::exists("error.log"));
}

TEST_P(ExportOnServer, FilesTheCatalogueDoesNotKnowLoseTheirTableAndTouchNoOther) {
  ASSERT_EQ(py("exec", "\"CREATE TABLE x999_dbf (a char(3))\""), "ok");
  ASSERT_EQ(py("exec", "\"CREATE TABLE other_dbf (a char(3))\""), "ok");
  ASSERT_EQ(py("exec", "\"INSERT INTO other_dbf VALUES ('o')\""), "ok");
  ASSERT_EQ(make("x999 obrien"), "ok");
  const std::string before = snapshot();
  EXPECT_EQ(exportOnce(), 0);
  const std::string after = snapshot();
  EXPECT_EQ(before.find("x999_dbf") == std::string::npos, false);
  EXPECT_EQ(after.find("x999_dbf"), std::string::npos) << after;
  // Everything else as it was: the hostile name made no table and
  // reached none.
  std::string expected;
  std::istringstream lines(before);
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("x999_dbf ", 0) != 0) expected += (expected.empty() ? "" : "\n") + line;
  EXPECT_EQ(after, expected);
  // Each file passed over is named where the files' accounts stand, and in
  // sqlerror.log, with the table that went where there was one.
  const std::string x999 =
      "x999.dbf: nao exportado, nao esta no catalogo do vorel; a tabela x999_dbf foi apagada e nao criada de novo";
  const std::string obrien = "o'brien; x.dbf: nao exportado, nao esta no catalogo do vorel";
  EXPECT_EQ(readBytes(kLogFile), " \r\nRegistros por arquivo: lidos = gravados + recusados + apagados passados\r\n" +
                                     kRule76 + "\r\n" + x999 + "\r\n" + obrien + "\r\n\r\n");
  const std::string errors = readBytes("sqlerror.log");
  EXPECT_NE(errors.find("EXPORTAR: arquivo " + x999), std::string::npos) << errors;
  EXPECT_NE(errors.find("EXPORTAR: arquivo " + obrien), std::string::npos) << errors;
  EXPECT_EQ(readBytes(kDurationFile), kDurationLine);
}

// The progress of the copy as lines for plain output, at a pace the test
// sets: each record the screen counts moves the clock by half the interval,
// so every second record gets its line, and each file a last one unless its
// last line said it already.
TEST_P(ExportOnServer, TheProgressOfEachFileIsWrittenAsLinesAtTheirPaceAndALastOne) {
  ASSERT_EQ(make("m001 m226"), "ok");
  screen_->backend().onPresent = vorel::test::halfIntervalPerCount(screen_->backend(), 12, "Registros do arquivo..:");
  EXPECT_EQ(exportOnce(), 0);
  // M001.DBF: 8 records, 2 of them deleted and passed over; M226.DBF: 3,
  // the second refused (a refusal still counts as a record done).
  EXPECT_EQ(screen_->backend().textLines, (std::vector<std::string>{
                                              "Exportando m001.dbf: 3 de 8 registros (38 %)",
                                              "Exportando m001.dbf: 5 de 8 registros (63 %)",
                                              "Exportando m001.dbf: 6 de 8 registros (75 %)",
                                              "Exportando m226.dbf: 3 de 3 registros (100 %)",
                                          }));
  EXPECT_TRUE(fs::exists(kLogFile));
}

// The interactive run, started from the main menu's export entry.
class ExportInteractive : public ExportOnServer {
 protected:
  void SetUp() override {
    ExportOnServer::SetUp();
    interactive_ = true;
  }
};

TEST_P(ExportInteractive, IndexFlagNFillsTheEmptiedTableWithoutIndexesAndAsksOfAnExistingTable) {
  ASSERT_EQ(make("m001"), "ok");
  // A first run makes the table; the second finds it and is asked.
  ASSERT_EQ(exportOnce(std::string("\rN") + "SS" + " "), 0);
  ASSERT_EQ(rows("m001_dbf"), 3);
  waits_.clear();
  EXPECT_EQ(exportOnce(std::string("\rN") + "SS" + "SS" + " "), 0);
  EXPECT_TRUE(shownAtAWait(24, "Ja possui o arquivo m001.dbf, Deseja Sobrepor ? (S/N)"));
  EXPECT_TRUE(shownAtAWait(24, "Fazer o Mesmo em todos nesta Mesma Situacao ? (S/N)"));
  EXPECT_TRUE(shownAtAWait(24, "Digite qualquer tecla para continuar"));
  EXPECT_TRUE(shownAtAWait(2, "SqlVorel - Modulo para Exportar DBF's para Banco de Dados"));
  EXPECT_EQ(compare("M001.DBF", "m001_dbf", "2,5,8"), "ok");
  EXPECT_EQ(py("pk", "m001_dbf"), "C001");
  EXPECT_EQ(py("indexes", "m001_dbf"), "0");
  const std::string log = readBytes(kLogFile);
  EXPECT_NE(log.find("-> Arquivo.: m001.dbf-Arquivo de Usuarios  -  Alias.: US\r\n"), std::string::npos) << log;
}

TEST_P(ExportInteractive, NoToTheLogQuestionWritesEveryRecordButNoLog) {
  ASSERT_EQ(make("m001"), "ok");
  EXPECT_EQ(exportOnce(std::string("\rN") + "SN" + " "), 0);
  // Each record in its own transaction all the same: the refused ones are
  // the repeated keys, not the records after them.
  EXPECT_EQ(compare("M001.DBF", "m001_dbf", "2,5,8"), "ok");
  EXPECT_FALSE(fs::exists(kLogFile));
  EXPECT_EQ(readBytes(kDurationFile), kDurationLine);
}

TEST_P(ExportInteractive, AFileOutsideTheCatalogueNamedByItselfIsAskedForAndListedWhenDeclined) {
  ASSERT_EQ(make("x999"), "ok");
  // The mask typed over the default, twelve characters, then the flag.
  EXPECT_EQ(exportOnce("x999.dbf    N" + std::string("SS") + "N" + " "), 0);
  EXPECT_TRUE(shownAtAWait(24, "Nao Achou o Arquivo \"x999.dbf\" no Vorel, Exportar o Arquivo ? (S/N)"));
  EXPECT_EQ(readBytes(kLogFile), " \r\nArquivos Nao Exportados, nao sao do vorel\r\n" + std::string(42, '-') +
                                     "\r\nNao Achou o Arquivo \"x999.dbf\" no Vorel, Exportar o Arquivo\r\n\r\n");
  EXPECT_EQ(snapshot().find("x999_dbf"), std::string::npos);
}

TEST_P(ExportInteractive, EscapeOnTheFormAndNoToTheConfirmationTouchNothing) {
  ASSERT_EQ(make("m001"), "ok");
  const std::string before = snapshot();
  EXPECT_EQ(exportOnce("\x1b"), 0);
  EXPECT_EQ(exportOnce(std::string("\rN") + "N" + " "), 0);
  EXPECT_EQ(snapshot(), before);
  EXPECT_FALSE(fs::exists(kDurationFile));
}

INSTANTIATE_TEST_SUITE_P(BothServers, ExportOnServer, ::testing::Values(DbKind::PostgreSQL, DbKind::MariaDB),
                         vorel::test::paramName);
INSTANTIATE_TEST_SUITE_P(BothServers, ExportInteractive, ::testing::Values(DbKind::PostgreSQL, DbKind::MariaDB),
                         vorel::test::paramName);

}  // namespace
