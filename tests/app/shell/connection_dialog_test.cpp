// The connection dialog on the in-memory screen, over the connection layer's
// recording driver: the form, the type defaults, and what reaches
// SR_ADDCONNECTION.
#include "app/shell/connection_dialog.hpp"

#include "tests/app/shell/recording_dialog_fixture.hpp"

namespace vorel::app {
namespace {

using platform::memvarGet;
using platform::padr;
namespace con = platform::console;
namespace key = platform::console::key;
constexpr int kTimeOut = platform::console::MemoryBackend::kTimeOut;

struct Dialog : testing::RecordingDialogTest {
  void SetUp() override {
    RecordingDialogTest::SetUp();
    resetDefaultDialogPassword();
    installConnectionDialog();
  }
  void TearDown() override {
    resetDefaultDialogPassword();
    RecordingDialogTest::TearDown();
  }
};

TEST_F(Dialog, TheFormAndTheDefaultsOfTheTypeShownAtOnce) {
  keys({'a'});       // main menu: the dialog
  keys({'m'});       // fills the type field: on to the host
  keys({key::Esc});  // leaves the form
  keys({key::Esc});  // leaves the main menu
  run();
  const con::Screen* form = waitShowing(5, 5, "P-PostGres/M-MySql.:");
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->rowText(2, 2, 9), "VOREL   ");
  EXPECT_NE(form->rowText(2).find("SqlVorel - Modulo de Comunicar"), std::string::npos);
  const struct {
    int row;
    const char* label;
  } labels[] = {{7, "Host...........:"}, {8, "Base de Dados..:"}, {9, "Usuario........:"}, {10, "Senha..........:"}};
  for (const auto& l : labels) EXPECT_EQ(form->rowText(l.row, 5, 20), l.label);
  // The initial values: type P, the last connection's entries, a blank password.
  EXPECT_EQ(form->rowText(5, 26, 26), "P");
  EXPECT_EQ(form->rowText(7, 22, 54), padr("localhost", 33));
  EXPECT_EQ(form->rowText(10, 22, 41), std::string(20, ' '));
  EXPECT_EQ(trimmed(*form, 24), std::string(18, ' ') + "ESC-Volta       Alt_F-Ajuda       F2-Tabelas");

  // "m" shows as "M", and every default is on the screen before the cursor gets there.
  const con::Screen& host = waits.at(2);
  EXPECT_EQ(host.rowText(5, 26, 26), "M");
  EXPECT_EQ(host.rowText(7, 22, 54), padr("localhost", 33));
  EXPECT_EQ(host.rowText(8, 22, 54), padr("vorel", 33));
  EXPECT_EQ(host.rowText(9, 22, 54), padr("root", 33));
  EXPECT_EQ(host.rowText(10, 22, 41), "******" + std::string(14, ' '));
  EXPECT_EQ(memvarGet("WSENHA"), Value(padr("qerbix", 20)));
  expectNeverShown("qerbix");
  // Left with Escape: nothing connected, the variables of no connection kept.
  EXPECT_EQ(sql::connectionCount(), 0u);
  EXPECT_EQ(memvarGet("NCNN"), Value(0));
  EXPECT_EQ(memvarGet("V_TIPO_BANCO_DADOS"), Value(" "));
}

TEST_F(Dialog, TypeChecksAndFieldsThatMustNotBeEmpty) {
  keys({'a', 'x', kTimeOut});                     // refused: the cursor stays in the type field
  keys({'p', key::CtrlY, key::Enter, kTimeOut});  // an emptied host is refused
  keys({key::Esc, key::Esc});
  run();
  EXPECT_NE(waitWithStatus("Somente pode ser M-P !"), nullptr);
  EXPECT_NE(waitWithStatus("O Campo nao foi informado..."), nullptr);

  // The "P" defaults: the host is 28 wide, as the dialog always filled it.
  EXPECT_EQ(memvarGet("WARQUI"), Value(std::string(28, ' ')));
  EXPECT_EQ(memvarGet("WUSUAR"), Value(padr("postgres", 33)));
  EXPECT_EQ(sql::connectionCount(), 0u);
}

TEST_F(Dialog, ConfirmingTheTypeAgainResetsAnEditedHost) {
  keys({'a', 'm', key::CtrlY});
  backend().type("db9");
  keys({key::Enter, key::Up, key::Up, 'm', key::Esc, key::Esc});
  run();
  EXPECT_EQ(memvarGet("WARQUI"), Value(padr("localhost", 33)));
  ASSERT_GE(waits.size(), 2u);
  EXPECT_EQ(waits[waits.size() - 2].rowText(7, 22, 54), padr("localhost", 33));
}

TEST_F(Dialog, TheEntriesReachTheConnectionAndTheDefaultPasswordIsASetting) {
  // The default password comes from the environment unless it was set.
  setenv("VOREL_DEFAULT_PASSWORD", "zqwert", 1);
  EXPECT_EQ(SETDEFAULTPASSWORD(Value("abcxyz")), Value("zqwert"));
  EXPECT_EQ(SETDEFAULTPASSWORD(Value("")), Value("abcxyz"));
  unsetenv("VOREL_DEFAULT_PASSWORD");
  resetDefaultDialogPassword();
  EXPECT_EQ(SETDEFAULTPASSWORD(), Value("qerbix"));

  // First: the "P" defaults as filled; then "M" with the password emptied.
  keys({'a', 'p', key::PgDn, kTimeOut});
  keys({'a', 'm', key::Enter, key::Enter, key::Enter, key::CtrlY, key::Enter, kTimeOut});
  keys({key::Esc});
  run();
  ASSERT_EQ(sql::connectionCount(), 2u);
  EXPECT_EQ(connection(1).connectText, "HST=127.0.0.1;DTB=vorel;UID=postgres;PWD=qerbix");
  EXPECT_EQ(connection(1).nConnectionType, 4);
  EXPECT_EQ(connection(2).connectText, "HST=localhost;DTB=vorel;UID=root");
  EXPECT_EQ(connection(2).nConnectionType, 3);
  // The second shows its own number and values; the layer keeps using the first.
  EXPECT_NE(waitWithStatus("Conexao OK, Numero da Conexao 2"), nullptr);
  EXPECT_EQ(sql::SR_GETACTIVECONNECTION(), 1);
  EXPECT_EQ(connection(1).cLockWait, " NOWAIT ");
  EXPECT_EQ(memvarGet("NCNN"), Value(2));
  EXPECT_EQ(memvarGet("V_TIPO_BANCO_DADOS"), Value("M"));
  EXPECT_EQ(memvarGet("WUSUAR1"), Value(padr("root", 33)));
  EXPECT_EQ(memvarGet("V_SENHA"), Value(std::string(20, ' ')));
  const std::string line = ">>> MySql = Conexao.: 2 = Dados.: vorel = Usuario.: root <<<";
  const int col = 39 - static_cast<int>(line.size() / 2);
  EXPECT_EQ(waits.back().rowText(21, col, col + static_cast<int>(line.size()) - 1), line);
}

TEST_F(Dialog, ARefusedConnectionKeepsTheEntriesAndEscapeKeepsTheOpenConnection) {
  keys({'a', 'p', key::PgDn, kTimeOut});  // connection 1, PostgreSQL
  keys({'a', 'm', key::CtrlY});
  backend().type("elsewhere");
  keys({key::PgDn, kTimeOut});  // refused: the form again, as entered
  keys({key::Esc, key::Esc});
  sql::test::journal().refuseMain = false;
  auto& s = shellServices();
  s.connectDialog = [] {
    // The second dialog's connection is refused.
    sql::test::journal().refuseMain = memvarGet("NCNN").asNumber() > 0;
    COMUNICAR();
  };
  run();
  const con::Screen* again = nullptr;
  for (std::size_t i = 1; i < waits.size(); ++i)
    if (trimmed(waits[i - 1], 24).find("Erro de Conexao , olhe o sql1.log") != std::string::npos) again = &waits[i];
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->rowText(7, 22, 30), "elsewhere");
  EXPECT_NE(waitShowing(12, 5, "Banco MySql"), nullptr);
  EXPECT_EQ(memvarGet("WARQUI"), Value(padr("elsewhere", 33)));
  // Escape afterwards: connection 1 is still the one named on the main screen.
  EXPECT_EQ(sql::connectionCount(), 1u);
  EXPECT_EQ(memvarGet("NCNN"), Value(1));
  EXPECT_EQ(memvarGet("V_TIPO_BANCO_DADOS"), Value("P"));
  EXPECT_NE(trimmed(waits.back(), 21).find(">>> PostgreSql = Conexao.: 1 ="), std::string::npos);
}

TEST_F(Dialog, APasswordThatWouldBeReadAsKeysIsRefusedAndNotLogged) {
  keys({'a', 'p', key::Enter, key::Enter, key::Enter, key::CtrlY});
  backend().type("x;HST=evil");
  keys({key::Enter, kTimeOut, key::Esc, key::Esc});
  run();
  EXPECT_EQ(sql::connectionCount(), 0u);
  EXPECT_NE(waitWithStatus(" Erro de Conexao , olhe o sql1.log "), nullptr);
  const std::string log = cwd.read("sqlerror.log");
  EXPECT_NE(log.find("the password holds a ';' or a '='"), std::string::npos) << log;
  EXPECT_EQ(log.find("evil"), std::string::npos);
  expectNeverShown("x;HST");
}

}  // namespace
}  // namespace vorel::app
