// The unattended export run on both servers: the ERP files of a folder in
// their tables, value by value, with their keys and indexes, and the log of
// the records the database refused, line by line.

#include "tests/app/shell/export_db_fixture.hpp"

namespace {

using namespace vorel::app::exporttesting;
using vorel::test::readBytes;

const std::string kRule76(76, '-');
const std::string kHeader = "     Linha   Conteudo Duplicado                      Campo da Chave               ";

std::string block(const std::string& title, const std::vector<std::string>& lines,
                  const std::string& header = kHeader) {
  std::string out = " \r\n" + kRule76 + "\r\n" + title + "\r\n" + kRule76 + "\r\n" + header + "\r\n";
  for (const std::string& l : lines) out += l + "\r\n";
  return out + kRule76 + "\r\n \r\n";
}

std::string line(long long recno, const std::string& key, const std::string& expression) {
  std::string keyPart = key.size() < 40 ? key + std::string(40 - key.size(), ' ') : key + "   ";
  std::string number = std::to_string(recno);
  return std::string(10 - number.size(), ' ') + number + "   " + keyPart + expression;
}

// The counts part of the log: a line per exported file.
std::string counts(const std::vector<std::string>& lines) {
  std::string out =
      " \r\nRegistros por arquivo: lidos = gravados + recusados + apagados passados\r\n" + kRule76 + "\r\n";
  for (const std::string& l : lines) out += l + "\r\n";
  return out;
}

// How many times `part` stands in `text`.
std::size_t occurrences(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

const std::string kM216M292Counts =
    counts({"m216.dbf: 4 registros lidos = 4 gravados + 0 recusados + 0 apagados passados; 0 valores nomeados "
            "(sqlerror.log)",
            "m292.dbf: 4 registros lidos = 3 gravados + 1 recusado (Conteudo Duplicado: 1) + 0 apagados "
            "passados; 0 valores nomeados (sqlerror.log)"});

class ExportTables : public ExportOnServer {
 protected:
  // The table a file went into: its rows against the file's live records
  // less the refused ones, value by value, its primary key and the indexes
  // registered for it.
  void expectTable(const std::string& file, const std::string& table, const std::string& refused, const std::string& pk,
                   const std::string& indexes) {
    EXPECT_EQ(compare(file, table, refused), "ok") << table;
    EXPECT_EQ(py("pk", table), pk) << table;
    EXPECT_EQ(py("indexes", table), indexes) << table;
  }
};

TEST_P(ExportTables, TheErpFilesGoIntoTheirTablesWithKeysIndexesAndTheLogOfRefusals) {
  ASSERT_EQ(make("m001 m226"), "ok");
  EXPECT_EQ(exportOnce(), 0);
  EXPECT_FALSE(fs::exists("error.log"));

  // The log as it is read: one block per file with refusals, in file order.
  EXPECT_EQ(
      readBytes(kLogFile),
      block("-> Arquivo.: m001.dbf-Arquivo de Usuarios  -  Alias.: US",
            {line(2, "0001", "C001"), line(5, "0004", "C001"), line(8, "0006", "C001")}) +
          // A value its column cannot take is no duplicate.
          block("-> Arquivo.: m226.dbf-Arquivo de Configuracoes do Sistema  -  Alias.: CG", {line(2, "recno()-2", "")},
                "     Linha   Valor Invalido para a Coluna            Campo da Chave" + std::string(15, ' ')) +
          counts({"m001.dbf: 8 registros lidos = 3 gravados + 3 recusados (Conteudo Duplicado: 3) + 2 apagados "
                  "passados; 0 valores nomeados (sqlerror.log)",
                  "m226.dbf: 3 registros lidos = 2 gravados + 1 recusado (Valor Invalido para a Coluna: 1) + 0 "
                  "apagados passados; 0 valores nomeados (sqlerror.log)"}) +
          "\r\n");
  EXPECT_EQ(readBytes(kDurationFile), kDurationLine);

  // Every live record is a row or a refusal, nothing else; the deleted
  // ones are neither.
  EXPECT_EQ(live("M001.DBF"), "1,2,4,5,6,8");
  expectTable("M001.DBF", "m001_dbf", "2,5,8", "C001", "3");
  expectTable("M226.DBF", "m226_dbf", "2", "", "0");

  // Each refusal has its reason in sqlerror.log: the refused statement for
  // a repeated key, and the width error for the number no column holds.
  const std::string errors = readBytes("sqlerror.log");
  for (const char* record :
       {"m001.dbf, registro 2", "m001.dbf, registro 5", "m001.dbf, registro 8", "m226.dbf, registro 2"})
    EXPECT_EQ(occurrences(errors, std::string("EXPORTAR: recusado, arquivo ") + record + "\t"), 1u) << record;
  for (const char* value : {"'Bruno repetido'", "'Davi repetido'", "'Fabio repetido'"})
    EXPECT_NE(errors.find(value), std::string::npos) << value;
  const std::size_t width = errors.find("EXPORTAR: recusado, arquivo m226.dbf, registro 2");
  ASSERT_NE(width, std::string::npos);
  const std::string widthEntry = errors.substr(width, errors.find("\r\n", width) - width);
  EXPECT_NE(widthEntry.find("N001"), std::string::npos) << widthEntry;
  EXPECT_EQ(widthEntry.find("uplicate"), std::string::npos) << widthEntry;
}

// The same files through the main menu's run with the index flag "N": the
// tables are opened as "arq_dest" and emptied, no index is made.
TEST_P(ExportTables, HostileTextsMemosDatesNumbersAndLogicalsArriveValueByValue) {
  ASSERT_EQ(make("m216 m292"), "ok");
  interactive_ = true;
  EXPECT_EQ(exportOnce(std::string("\rN") + "SS" + " "), 0);
  EXPECT_EQ(compare("M216.DBF", "m216_dbf"), "ok");
  EXPECT_EQ(py("pk", "m216_dbf"), "C036");
  EXPECT_EQ(py("null_dates", "m216_dbf C374"), "1");
  // DP's key names no field of its file: a refused record goes by its
  // number, and the records after it still go in.
  EXPECT_EQ(compare("M292.DBF", "m292_dbf", "3"), "ok");
  EXPECT_EQ(py("pk", "m292_dbf"), "C311,C312");
  EXPECT_EQ(readBytes(kLogFile), block("-> Arquivo.: m292.dbf-Arquivo de Dias Padrao para CP/CR  -  Alias.: DP",
                                       {line(3, "recno()-3", "CC311+STRZERO(C312)")}) +
                                     kM216M292Counts + "\r\n");
}

// The run of "sqlvorel EXP": M216's six indexes (one over a function of a
// date) and DP's key that names no field of its file.
TEST_P(ExportTables, TheUnattendedRunIndexesM216AndLogsM292sRefusalByNumber) {
  ASSERT_EQ(make("m216 m292"), "ok");
  EXPECT_EQ(exportOnce(), 0);
  EXPECT_FALSE(fs::exists("error.log"));
  EXPECT_EQ(readBytes(kDurationFile), kDurationLine);
  EXPECT_EQ(readBytes(kLogFile), block("-> Arquivo.: m292.dbf-Arquivo de Dias Padrao para CP/CR  -  Alias.: DP",
                                       {line(3, "recno()-3", "CC311+STRZERO(C312)")}) +
                                     kM216M292Counts + "\r\n");

  // Live records = rows + refusals, value by value.
  EXPECT_EQ(live("M216.DBF"), "1,2,3,4");
  EXPECT_EQ(rows("m216_dbf"), 4);
  expectTable("M216.DBF", "m216_dbf", "", "C036", "6");
  EXPECT_EQ(py("null_dates", "m216_dbf C374"), "1");
  EXPECT_EQ(live("M292.DBF"), "1,2,3,4");
  EXPECT_EQ(rows("m292_dbf"), 3);
  expectTable("M292.DBF", "m292_dbf", "3", "C311,C312", "1");

  // The one refusal has its reason beside the refused statement.
  const std::string errors = readBytes("sqlerror.log");
  EXPECT_EQ(occurrences(errors, "EXPORTAR: recusado, arquivo m292.dbf, registro 3\t"), 1u) << errors;
  EXPECT_EQ(occurrences(errors, "EXPORTAR: recusado, "), 1u) << errors;
  // The synthetic key column of m216's date index is added, not dropped
  // first: no refused DROP leaves its warning.
  EXPECT_FALSE(fs::exists("changestruct.log")) << readBytes("changestruct.log");
}

TEST_P(ExportTables, TwoFilesOfOneTableKeepTheFirstsRows) {
  ASSERT_EQ(make("twice"), "ok");
  EXPECT_EQ(exportOnce(), 0);
  // The rows of the file listed first, M001.DBF, not of m001.dbf's one record.
  EXPECT_EQ(compare("M001.DBF", "m001_dbf", "2,5,8"), "ok");
  EXPECT_EQ(py("column", "m001_dbf C001").find("9999"), std::string::npos);
  const std::string text = "Arquivo m001.dbf nao exportado: mesma tabela de M001.DBF";
  EXPECT_TRUE(shownAtAWait(24, text));
  EXPECT_NE(readBytes(kLogFile).find(" \r\n" + text + "\r\n"), std::string::npos);
}

TEST_P(ExportTables, AnExistingTableIsReplacedWithoutAQuestion) {
  ASSERT_EQ(make("m001"), "ok");
  ASSERT_EQ(exportOnce(), 0);
  ASSERT_EQ(py("exec", "\"INSERT INTO m001_dbf (C001, SR_DELETED, SR_RECNO) VALUES ('zzzz', ' ', 99)\""), "ok");
  EXPECT_EQ(exportOnce(), 0);
  EXPECT_EQ(compare("M001.DBF", "m001_dbf", "2,5,8"), "ok");
  EXPECT_EQ(py("indexes", "m001_dbf"), "3");
}

// The ERP holds "abc" and "ABC", "JOSE" and its accented twin as four keys;
// a table the run makes keeps them apart as the DBF does, also on a server
// whose default collation ignores case and accents.
TEST_P(ExportTables, KeysThatDifferOnlyInCaseOrAccentAreFourRecords) {
  ASSERT_EQ(make("m001cases"), "ok");
  EXPECT_EQ(exportOnce(), 0);
  EXPECT_EQ(rows("m001_dbf"), 4);
  EXPECT_EQ(compare("M001.DBF", "m001_dbf"), "ok");
  EXPECT_EQ(readBytes(kLogFile).find("Duplicado:"), std::string::npos) << readBytes(kLogFile);
  EXPECT_EQ(py("pk", "m001_dbf"), "C001");
}

INSTANTIATE_TEST_SUITE_P(BothServers, ExportTables, ::testing::Values(DbKind::PostgreSQL, DbKind::MariaDB),
                         vorel::test::paramName);

}  // namespace
