// The export run's two files: their names from the end of the run, and the
// log's lines as they are laid out for the people who read them.

#include "app/shell/export_log.hpp"

#include <gtest/gtest.h>

#include "platform/value/date.hpp"
#include "platform/value/text.hpp"

namespace vorel::app {
namespace {

// Builds the time as a Julian day plus milliseconds of the day, set on the last millisecond of the
// given second: 15:07:44 becomes 54464999. A stamp that rounded instead of cutting would therefore
// show up as a wrong minute, or at 23:59:59 as a wrong day.
platform::Timestamp at(int y, int m, int d, int hh, int mm, int ss) {
  return {platform::makeDate(y, m, d).julian, ((hh * 60 + mm) * 60 + ss) * 1000 + 999};
}

TEST(ExportFiles, NamesCarryTheEndsDateHoursAndMinutes) {
  const struct {
    platform::Timestamp end;
    const char* stamp;
  } cases[] = {
      {at(2019, 2, 13, 15, 7, 44), "20190213_1507"},
      {at(2024, 12, 31, 23, 59, 59), "20241231_2359"},  // seconds never round the minute up
      {at(2000, 1, 1, 0, 0, 0), "20000101_0000"},
  };
  for (const auto& c : cases) EXPECT_EQ(exportStamp(c.end), c.stamp);
  // Both names take the same stamp, so the two files of one run can be paired; only the duration
  // file has an underscore before it.
  EXPECT_EQ(exportLogName(cases[0].end), "vorel20190213_1507.log");
  EXPECT_EQ(exportDurationName(cases[0].end), "duracao_20190213_1507.txt");
}

// The record number is right-aligned in ten columns and three blanks follow it. A key of 39
// characters is filled to 40 and so keeps a single blank before the expression, while one of 40 or
// more is never cut and gets three.
TEST(ExportFiles, RefusedLineFillsTheKeyToFortyOrLeavesThreeBlanks) {
  EXPECT_EQ(refusedLine(2, "0001", "C001"), "         2   " + platform::padr("0001", 40) + "C001");
  EXPECT_EQ(refusedLine(1234567890, std::string(39, 'k'), "K"), "1234567890   " + std::string(39, 'k') + " K");
  EXPECT_EQ(refusedLine(7, std::string(40, 'k'), "K"), "         7   " + std::string(40, 'k') + "   K");
  EXPECT_EQ(refusedLine(7, std::string(45, 'k'), "K"), "         7   " + std::string(45, 'k') + "   K");
  // A file without key: the record number stands for it, and no expression.
  EXPECT_EQ(refusedLine(12, "recno()-12", ""), "        12   " + platform::padr("recno()-12", 40));
}

// The first refusal of a file opens its block and endFile() closes it. Skipped files are gathered
// apart from the blocks, so b.dbf, reported after the first block was closed, still stands in the
// list at the top.
TEST(ExportFiles, LogHoldsTheSkippedFilesThenOneBlockPerFileThenAFinalLineEnd) {
  ExportLog log;
  EXPECT_TRUE(log.empty());
  log.skipped("Nao Achou o Arquivo \"a.dbf\" no Vorel, Exportar o Arquivo");
  log.refused("m001.dbf", "Arquivo de Usuarios", "US", 2, "0001", "C001");
  log.refused("m001.dbf", "Arquivo de Usuarios", "US", 5, "0004", "C001");
  log.endFile();
  log.endFile();  // a file without refusals has no block
  log.skipped("Nao Achou o Arquivo \"b.dbf\" no Vorel, Exportar o Arquivo");
  log.refused("m226.dbf", "", "CG", 9, "recno()-9", "");
  log.endFile();
  const std::string rule(76, '-');
  // The columns are 10 for the record, 3 blanks, 40 for the key and 29 for the expression, 82 in
  // all, which is wider than the 76 dashes of the rule.
  const std::string header = "     Linha   Conteudo Duplicado                      Campo da Chave               ";
  ASSERT_EQ(header.size(), 82u);
  // A block brings its own blank line before its first rule and another after its last, hence two
  // between neighbouring blocks. The empty line end closes the whole text once.
  EXPECT_EQ(log.text(), " \r\nArquivos Nao Exportados, nao sao do vorel\r\n" + std::string(42, '-') +
                            "\r\n"
                            "Nao Achou o Arquivo \"a.dbf\" no Vorel, Exportar o Arquivo\r\n"
                            "Nao Achou o Arquivo \"b.dbf\" no Vorel, Exportar o Arquivo\r\n"
                            " \r\n" +
                            rule + "\r\n-> Arquivo.: m001.dbf-Arquivo de Usuarios  -  Alias.: US\r\n" + rule + "\r\n" +
                            header + "\r\n" + refusedLine(2, "0001", "C001") + "\r\n" + refusedLine(5, "0004", "C001") +
                            "\r\n" + rule + "\r\n \r\n \r\n" + rule + "\r\n-> Arquivo.: m226.dbf-  -  Alias.: CG\r\n" +
                            rule + "\r\n" + header + "\r\n" + refusedLine(9, "recno()-9", "") + "\r\n" + rule +
                            "\r\n \r\n\r\n");
  EXPECT_EQ(log.durationText("01:02:03", "04:05:06"), "Hora Inicial.: 01:02:03     Hora Final...: 04:05:06\r\n");
}

// Refusals are grouped by reason within the block, not kept in record order: record 5 joins record
// 2 under the duplicates, ahead of record 3. A call that gives no reason counts as a duplicate.
TEST(ExportFiles, EachReasonHasItsHeadingOnceInItsFilesBlock) {
  ExportLog log;
  log.refused("m001.dbf", "Arquivo de Usuarios", "US", 2, "0001", "C001");
  log.refused("m001.dbf", "Arquivo de Usuarios", "US", 3, "0002", "C001", {}, refusal::InvalidValue);
  log.refused("m001.dbf", "Arquivo de Usuarios", "US", 5, "0001", "C001");
  log.refused("m001.dbf", "Arquivo de Usuarios", "US", 7, "0003", "C001", "conflito", refusal::Conflict);
  log.endFile();
  const std::string rule(76, '-');
  // RuleBroken has its width checked here although no record below is refused for it, so the
  // expected text has no heading of that reason.
  for (const std::string* h : {&refusal::Duplicate, &refusal::InvalidValue, &refusal::RuleBroken, &refusal::Conflict})
    EXPECT_EQ(refusalHeader(*h).size(), 82u) << *h;
  EXPECT_EQ(log.text(), " \r\n" + rule + "\r\n-> Arquivo.: m001.dbf-Arquivo de Usuarios  -  Alias.: US\r\n" + rule +
                            "\r\n" + refusalHeader(refusal::Duplicate) + "\r\n" + refusedLine(2, "0001", "C001") +
                            "\r\n" + refusedLine(5, "0001", "C001") + "\r\n" + refusalHeader(refusal::InvalidValue) +
                            "\r\n" + refusedLine(3, "0002", "C001") + "\r\n" + refusalHeader(refusal::Conflict) +
                            "\r\n" + refusedLine(7, "0003", "C001", "conflito") + "\r\n" + rule + "\r\n \r\n\r\n");
}

// endFile() is not called here: stopped() itself has to end the block with its rule and blank line
// before adding the message.
TEST(ExportFiles, AStoppedRunClosesItsOpenBlockAndSaysWhereInBothFiles) {
  ExportLog log;
  log.refused("m001.dbf", "Arquivo de Usuarios", "US", 2, "0001", "C001");
  log.stopped("Exportacao interrompida: arquivo m001.dbf, registro 1001: conexao perdida");
  const std::string text = log.text();
  const std::string tail = std::string(76, '-') +
                           "\r\n \r\nExportacao interrompida: arquivo m001.dbf, registro 1001: conexao perdida\r\n\r\n";
  // Without this check a text shorter than the tail would wrap the unsigned subtraction below, and
  // substr would throw instead of the test failing plainly.
  ASSERT_GE(text.size(), tail.size());
  EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
  // The message given to stopped() is kept for the duration text too, as a second line under the
  // hours.
  EXPECT_EQ(log.durationText("a", "b"),
            "Hora Inicial.: a     Hora Final...: b\r\n"
            "Exportacao interrompida: arquivo m001.dbf, registro 1001: conexao perdida\r\n");
}

}  // namespace
}  // namespace vorel::app
