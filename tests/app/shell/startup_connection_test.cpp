// The start-up connection's runs that decide before any server is asked.
#include "app/shell/startup_connection.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "platform/memvar/memvar.hpp"
#include "tests/app/shell/ini_fixture.hpp"
#include "tests/app/shell/shell_fixture.hpp"
#include "tests/support/print_value.hpp"
#include "tests/support/temp_folder.hpp"

namespace vorel::app {
namespace {

using platform::Value;

// Gives each test a folder of its own for vorel.ini and sqlerror.log, and a public NCNN of 0,
// which a run that reaches no connection must leave at 0. The screens shown at each wait are
// collected in waits, where the tests find the messages.
struct StartupConnection : testing::ShellTest {
  test::TempCwd cwd;
  void SetUp() override {
    ShellTest::SetUp();
    platform::declarePublic("NCNN") = Value(0);
    recordWaits();
  }
  // Row 24 of the first recorded wait without its leading blanks, or an empty text when nothing
  // waited. In a row of blanks find_first_not_of finds nothing, and substr would throw on npos, so
  // the row's size stands in and gives an empty text. A test with several runs must clear waits
  // between them, since waits[0] alone is read.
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

// A missing file passes in silence, but a file without the marker is reported on the status line.
// Neither connects, so NCNN stays 0.
TEST_F(StartupConnection, ImportWithAFileWithoutTheMarkerSaysSo) {
  test::writeVorelIni("nothing to see");
  CONECTAR_COM_VOREL_INI(Value("N"), Value(), Value(), Value(), Value(), Value());
  EXPECT_EQ(statusText(), "Nao Achou o Arquivo vorel.ini");
  EXPECT_EQ(platform::memvarGet("NCNN"), Value(0));
}

// Joined into a list of keys and values, this password would bring in an HST of its own. WBANCOD
// already holds "P" while V_TIPO_BANCO_DADOS is blank: the arguments are taken over before the
// refusal, and no active connection is recorded.
TEST_F(StartupConnection, APasswordThatWouldAddKeysIsAFailedConnection) {
  CONECTAR_COM_VOREL_INI(Value("S"), Value("P"), Value("127.0.0.1"), Value("db"), Value("u"),
                         Value("pw;HST=elsewhere"));
  EXPECT_EQ(statusText(), "Erro de Conexao , olhe o sql1.log");
  EXPECT_EQ(platform::memvarGet("NCNN"), Value(0));
  EXPECT_EQ(platform::memvarGet("WBANCOD"), Value("P"));
  EXPECT_EQ(platform::memvarGet("V_TIPO_BANCO_DADOS"), Value(" "));
  const std::string log = cwd.read("sqlerror.log");
  EXPECT_NE(log.find("Connection Error: the password holds a ';' or a '='"), std::string::npos) << log;
  EXPECT_EQ(log.find("elsewhere"), std::string::npos);
}

TEST_F(StartupConnection, AFailureBeforeTheMainLoopHasSetItsColoursIsStillShown) {
  // The start-up connection runs before the main loop creates the colour
  // variables that the status line uses.
  platform::resetMemvars();
  // The reset also removed the NCNN that SetUp declared. The '=' in the password below makes the
  // run fail without a server.
  platform::declarePublic("NCNN") = Value(0);
  ASSERT_FALSE(platform::memvarExists("VCOR_STATUS"));
  CONECTAR_COM_VOREL_INI(Value("S"), Value("M"), Value("127.0.0.1"), Value("db"), Value("u"), Value("a=b"));
  EXPECT_EQ(statusText(), "Erro de Conexao , olhe o sql1.log");
  EXPECT_EQ(platform::memvarGet("NCNN"), Value(0));
}

TEST_F(StartupConnection, AVorelIniThatIsNoSmallRegularFileIsAConnectionErrorAndIsNotRead) {
  // Each would hang the start (a FIFO nobody writes), exhaust the memory
  // (/dev/zero) or be read for nothing (a folder, a large file).
  const std::vector<std::pair<std::string, std::function<void()>>> cases = {
      {"fifo", [] { ASSERT_EQ(::mkfifo(kVorelIniFile, 0600), 0); }},
      {"link to /dev/zero", [] { ASSERT_EQ(::symlink("/dev/zero", kVorelIniFile), 0); }},
      {"folder", [] { std::filesystem::create_directory(kVorelIniFile); }},
      {"8193 bytes", [] { platform::writeFile(kVorelIniFile, std::string(kVorelIniMaxBytes + 1, 'x')); }},
  };
  for (const auto& [what, make] : cases) {
    for (const char* flag : {"N", "S"}) {
      // The last round may have left a folder, which remove_all can clear; for the link it removes
      // the link itself, not /dev/zero.
      std::filesystem::remove_all(kVorelIniFile);
      std::filesystem::remove("sqlerror.log");
      make();
      waits.clear();
      CONECTAR_COM_VOREL_INI(Value(flag), Value(), Value(), Value(), Value(), Value());
      EXPECT_EQ(statusText(), "Erro de Conexao , olhe o sql1.log") << what << " " << flag;
      EXPECT_EQ(platform::memvarGet("NCNN"), Value(0)) << what;
      EXPECT_NE(
          cwd.read("sqlerror.log").find("Connection Error: vorel.ini is not a regular file of at most 8192 bytes"),
          std::string::npos)
          << what;
    }
  }
  // At the limit the file is read: its marker is found at its very end.
  std::filesystem::remove_all(kVorelIniFile);
  const std::string record = test::iniRecord("M", "u", "", "db", "127.0.0.1");
  // Seven bytes are kept back for the marker, so blanks, marker and record add up to
  // kVorelIniMaxBytes, one byte less than the refused file above.
  test::writeVorelIni(std::string(kVorelIniMaxBytes - record.size() - 7, ' ') + kVorelIniMarker + record);
  std::string type, user, password, database, host;
  EXPECT_TRUE(LER_ARQUIVO_INI(type, user, password, database, host));
  EXPECT_EQ(database, "db");
}

TEST_F(StartupConnection, TheTwoSmallRoutines) {
  // True beforehand, so that the false expected in VLINUXBD cannot be a copy of it.
  platform::declarePublic("VLINUX") = Value(true);
  CONECTAR_BANCO_DADOS_N_FILES4();
  EXPECT_EQ(platform::memvarGet("VLINUXBD"), Value(false));
  EXPECT_EQ(platform::memvarGet("V_SISTEMA"), Value("002"));
  EXPECT_FALSE(FAZER_CONECXAO_COM_O_BD(Value("P"), Value(), Value(), Value(), Value()));
}

}  // namespace
}  // namespace vorel::app
