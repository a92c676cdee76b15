// The account of each exported file's records: read = written + refused
// (by reason) + deleted ones passed over, the values named, and a header
// that counts fewer records than the file holds.

#include "app/shell/export_counts.hpp"

#include <gtest/gtest.h>

#include "app/shell/export_log.hpp"

namespace vorel::app {
namespace {

TEST(ExportCounts, EveryRecordReadIsWrittenRefusedOrADeletedOnePassedOver) {
  // Records 1..10: 2 and 3 deleted, 6 refused twice for a conflict, 7 by the
  // server, 10 deleted after the last live one; two values named.
  FileCounts c("m001.dbf");
  for (long long n : {1, 4, 5, 6, 7, 8, 9}) c.reached(n);
  for (int i = 0; i < 5; ++i) c.written();
  c.refused("conflito com outra transacao (deadlock/certificacao), 5 tentativas");
  c.refused("");
  c.named(2);
  EXPECT_EQ(c.lines(10, false),
            std::vector<std::string>{"m001.dbf: 10 registros lidos = 5 gravados + 2 recusados (conflito com outra "
                                     "transacao (deadlock/certificacao): 1, recusado pelo banco de dados: 1) + 3 "
                                     "apagados passados; 2 valores nomeados (sqlerror.log)"});
  EXPECT_TRUE(c.telling(false));

  // A run that stopped on record 3, which was read but neither written nor
  // refused; the header counted 3 of the file's 5 records.
  FileCounts stopped("m002.dbf");
  stopped.beyondHeader(3, 2);
  for (long long n : {1, 2, 3}) stopped.reached(n);
  stopped.written();
  stopped.written();
  EXPECT_EQ(stopped.lines(3, true),
            (std::vector<std::string>{"m002.dbf: 3 registros lidos = 2 gravados + 0 recusados + 0 apagados passados "
                                      "+ 1 interrompido; 0 valores nomeados (sqlerror.log)",
                                      "m002.dbf: o cabecalho conta 3 registros e o arquivo tem 5; 2 registros depois "
                                      "do 3 nao exportado(s)"}));

  // Every live record written as it was, the deleted ones passed over,
  // says nothing a log must keep.
  FileCounts clean("m003.dbf");
  clean.reached(2);
  clean.written();
  EXPECT_FALSE(clean.telling(false));
  EXPECT_TRUE(clean.telling(true));
  ExportLog log;
  log.counts(clean.lines(2, false), clean.telling(false));
  EXPECT_TRUE(log.empty());
  log.counts(c.lines(10, false), c.telling(false));
  EXPECT_FALSE(log.empty());
  EXPECT_NE(log.text().find("m003.dbf: 2 registros lidos = 1 gravado + 0 recusados + 1 apagado passado"),
            std::string::npos);
}

}  // namespace
}  // namespace vorel::app
