// The backup menu and its forms on the in-memory screen; the entry check of
// the backup and restore forms over the connection layer's recording driver.
#include "app/shell/backup_menu.hpp"

#include "app/shell/backup_tools.hpp"
#include "tests/app/shell/recording_dialog_fixture.hpp"

namespace vorel::app {
namespace {

using platform::memvarGet;
using platform::padr;
namespace con = platform::console;
namespace key = platform::console::key;
constexpr int kTimeOut = platform::console::MemoryBackend::kTimeOut;

struct Backup : testing::RecordingDialogTest {
  void SetUp() override {
    RecordingDialogTest::SetUp();
    installBackupMenu();
    platform::memvarSet("V_SENHA", Value(padr("s3cr3t", 40)));
    platform::memvarSet("V_USUARIO", Value(padr("ana", 40)));
    platform::memvarSet("V_DATABASE", Value(padr("vorel", 40)));
    platform::memvarSet("V_IP_LOCALHOST", Value(padr("10.0.0.5", 40)));
  }
};

TEST_F(Backup, TheMenuAndTheFormsAtTheirPlaces) {
  keys({'f'});                 // main menu: the backup menu
  keys({'d', kTimeOut});       // not available
  keys({'b', key::Esc});       // the backup form, left at once
  keys({'a', 'm', key::Esc});  // the creation form: "M" fills its defaults
  keys({key::Esc, key::Esc});
  run();
  const con::Screen* menu = waitShowing(13, 25, " A -> Criar DataBase no Banco    ");
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->rowText(14, 25, 57), " B -> Fazer Backup do Banco      ");
  EXPECT_EQ(menu->rowText(15, 25, 57), " C -> Enviar Backup para o Banco ");
  EXPECT_EQ(menu->rowText(16, 25, 57), " D -> Apagar Database no Banco   ");
  EXPECT_EQ(menu->rowText(12, 23, 23), "\xC9");
  EXPECT_NE(waitWithStatus("nao disponivel"), nullptr);

  const con::Screen* form = waitShowing(11, 5, "Nome do Arquivo....:");
  ASSERT_NE(form, nullptr);
  EXPECT_NE(form->rowText(2).find("SqlVorel - Modulo para Baixar Backup da Database"), std::string::npos);
  const struct {
    int row;
    const char* label;
    std::string value;
  } fields[] = {{5, "P-PostGres/M-MySql.:", " "},
                {7, "Host...............:", padr("10.0.0.5", 30)},
                {8, "Base de Dados......:", padr("vorel", 30)},
                {9, "Usuario............:", padr("ana", 30)},
                {10, "Senha..............:", padr("******", 30)},
                {12, "Diretorio PostGres.:", padr(postgresProgramFolder(), 40)}};
  for (const auto& f : fields) {
    EXPECT_EQ(form->rowText(f.row, 5, 24), f.label);
    EXPECT_EQ(form->rowText(f.row, 26, 25 + static_cast<int>(f.value.size())), f.value) << f.label;
  }
  const std::string name = form->rowText(11, 26, 65);
  EXPECT_EQ(name.substr(0, 10), "bkp_vorel_");
  EXPECT_EQ(name.substr(25, 7), ".backup") << name;
  EXPECT_EQ(postgresProgramFolder().back(), '/');

  const con::Screen* create = waitShowing(9, 5, "Nome do Database...:");
  ASSERT_NE(create, nullptr);
  EXPECT_NE(create->rowText(2).find("SqlVorel - Modulo para Criar Database"), std::string::npos);
  EXPECT_EQ(create->rowText(7, 26, 55), padr("127.0.0.1", 30));
  EXPECT_EQ(create->rowText(9, 26, 55), std::string(30, ' '));
  EXPECT_EQ(create->rowText(11, 5, 24), "Usuario............:");
  EXPECT_EQ(create->rowText(12, 5, 24), "Senha..............:");
  EXPECT_EQ(create->rowText(14, 5, 24), "Diretorio PostGres.:");
  // After "m": the MySQL defaults, shown before the cursor reaches them.
  const con::Screen& typed = waits.at(waits.size() - 3);
  EXPECT_EQ(typed.rowText(7, 26, 58), padr("localhost", 33));
  EXPECT_EQ(typed.rowText(9, 26, 58), padr("vorel", 33));
  EXPECT_EQ(typed.rowText(11, 26, 58), padr("root", 33));
  EXPECT_EQ(typed.rowText(12, 26, 45), padr("******", 20));
  expectNeverShown("s3cr3t");
  expectNeverShown("qerbix");
}

TEST_F(Backup, TheRestoreLineAndTheEntryCheckThatLeavesNoConnection) {
  // The first check is refused (the form again); the second is let through,
  // and "N" to the question goes back to the form.
  sql::test::journal().refuseMain = true;
  int checks = 0;
  backend().onWait = [&](const con::Screen& s) {
    waits.push_back(s);
    if (s.rowText(24).find("Erro de Conexao") != std::string::npos && ++checks == 1)
      sql::test::journal().refuseMain = false;
  };
  keys({'f', 'c', 'p', key::PgDn, kTimeOut, key::PgDn, 'n', key::Esc, key::Esc, key::Esc});
  run();
  const con::Screen* restore = waitShowing(14, 5, "Padrao p o Postrgrees (R-pg_Rrestore / P-Psql).: R");
  ASSERT_NE(restore, nullptr);
  const con::Screen* refused = waitWithStatus(" Erro de Conexao , olhe o sql1.log ");
  ASSERT_NE(refused, nullptr);
  EXPECT_EQ(refused->rowText(14, 5, 20), "Banco PostgreSql");
  EXPECT_NE(waitWithStatus("Confirma Voltar o Backup ? (S/N)"), nullptr);
  // The check logged in query-only and ended that session again.
  EXPECT_EQ(sql::connectionCount(), 0u);
  EXPECT_EQ(sql::SR_GETACTIVECONNECTION(), 0);
  const auto& events = sql::test::journal().events;
  EXPECT_NE(std::find(events.begin(), events.end(), "M: END"), events.end());
  EXPECT_EQ(std::count(events.begin(), events.end(), "T: END"), 0) << "no transaction connection";
}

}  // namespace
}  // namespace vorel::app
