// The start-up connection's runs that decide before any server is asked.
#include "app/shell/startup_connection.hpp"

#include "platform/memvar/memvar.hpp"
#include "tests/app/shell/shell_fixture.hpp"
#include "tests/app/startup/ini_fixture.hpp"
#include "tests/support/driver_test_helpers.hpp"

namespace vorel::app {
namespace {

using platform::Value;

// Each test starts in its own folder, with NCNN at 0 and the waits recorded. A test that wants a
// vorel.ini writes it itself, and a NCNN still at 0 afterwards shows that no connection number was
// stored.
struct StartupConnection : testing::ShellTest {
  test::TempCwd cwd;
  void SetUp() override {
    ShellTest::SetUp();
    platform::declarePublic("NCNN") = Value(0);
    recordWaits();
  }
  // Reads only the first recorded wait and gives an empty text when there was none. Leading blanks
  // are cut here; a text of blanks alone takes substr(t.size()), which is empty, where
  // substr(npos) would throw.
  std::string statusText() {
    if (waits.empty()) return "";
    std::string t = trimmed(waits[0], 24);
    return t.substr(t.find_first_not_of(' ') == std::string::npos ? t.size() : t.find_first_not_of(' '));
  }
};

TEST_F(StartupConnection, ImportWithoutAFileConnectsNothingAndSaysNothing) {
  CONECTAR_COM_VOREL_INI(Value(), Value(), Value(), Value(), Value(), Value());
  EXPECT_TRUE(waits.empty());
  EXPECT_EQ(platform::memvarGet("NCNN"), Value(0));
  EXPECT_TRUE(platform::memvarExists("WBANCOD"));
  EXPECT_EQ(platform::memvarGet("WBANCOD"), Value(false)) << "declared, not assigned";
}

// The file exists but holds no marker, and the message is still the one for a file that was not
// found.
TEST_F(StartupConnection, ImportWithAFileWithoutTheMarkerSaysSo) {
  test::writeVorelIni("nothing to see");
  CONECTAR_COM_VOREL_INI(Value("N"), Value(), Value(), Value(), Value(), Value());
  EXPECT_EQ(statusText(), "Nao Achou o Arquivo vorel.ini");
  EXPECT_EQ(platform::memvarGet("NCNN"), Value(0));
}

// Joined as it stands, this password would end the PWD value at its ';' and add a second HST key
// naming another host.
TEST_F(StartupConnection, APasswordThatWouldAddKeysIsAFailedConnection) {
  CONECTAR_COM_VOREL_INI(Value("S"), Value("P"), Value("127.0.0.1"), Value("db"), Value("u"),
                         Value("pw;HST=elsewhere"));
  EXPECT_EQ(statusText(), "Erro de Conexao , olhe o sql1.log");
  EXPECT_EQ(platform::memvarGet("NCNN"), Value(0));
  // The type asked for stays in WBANCOD after the failure, while V_TIPO_BANCO_DADOS is left blank.
  EXPECT_EQ(platform::memvarGet("WBANCOD"), Value("P"));
  EXPECT_EQ(platform::memvarGet("V_TIPO_BANCO_DADOS"), Value(" "));
  const std::string log = cwd.read("sqlerror.log");
  EXPECT_NE(log.find("Connection Error: the password holds a ';' or a '='"), std::string::npos) << log;
  // The log gives the reason without quoting any part of the password.
  EXPECT_EQ(log.find("elsewhere"), std::string::npos);
}

TEST_F(StartupConnection, AFailureBeforeTheMainLoopHasSetItsColoursIsStillShown) {
  // The start-up connection runs before the main loop creates the colour
  // variables that the status line uses.
  platform::resetMemvars();
  // The reset also dropped the NCNN that SetUp declared, so it is declared again.
  platform::declarePublic("NCNN") = Value(0);
  ASSERT_FALSE(platform::memvarExists("VCOR_STATUS"));
  CONECTAR_COM_VOREL_INI(Value("S"), Value("M"), Value("127.0.0.1"), Value("db"), Value("u"), Value("a=b"));
  EXPECT_EQ(statusText(), "Erro de Conexao , olhe o sql1.log");
  EXPECT_EQ(platform::memvarGet("NCNN"), Value(0));
}

TEST_F(StartupConnection, TheTwoSmallRoutines) {
  // VLINUX is true beforehand, so the false expected in VLINUXBD cannot be a copy of it.
  platform::declarePublic("VLINUX") = Value(true);
  CONECTAR_BANCO_DADOS_N_FILES4();
  EXPECT_EQ(platform::memvarGet("VLINUXBD"), Value(false));
  EXPECT_EQ(platform::memvarGet("V_SISTEMA"), Value("002"));
  EXPECT_FALSE(FAZER_CONECXAO_COM_O_BD(Value("P"), Value(), Value(), Value(), Value()));
}

}  // namespace
}  // namespace vorel::app
