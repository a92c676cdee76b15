/*
 * Checks how the enciphered vorel.ini becomes connection fields, and how such fields become the
 * text handed to a driver. The reading tests write a file into a temporary folder, read it back
 * through readIni and compare the fields; the key tests change which key deciphers it. The key is
 * state shared by the whole process, so the test that changes it must put it back before it ends.
 * The last tests need no file, as they call connectionText directly.
 */
#include "app/shell/vorel_ini.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "app/shell/connection_text.hpp"
#include "tests/app/startup/ini_fixture.hpp"
#include "tests/support/driver_test_helpers.hpp"

namespace vorel::app {
namespace {

using platform::Value;

struct Ini {
  std::string type, user, password, database, host;
  bool found = false;
};

Ini readIni() {
  Ini r;
  r.found = LER_ARQUIVO_INI(r.type, r.user, r.password, r.database, r.host);
  return r;
}

// A missing file yields type "M" and blanks at the full column widths, whereas fields from a
// record that was found come back trimmed.
void expectMissingFileValues(const Ini& r) {
  EXPECT_FALSE(r.found);
  EXPECT_EQ(r.type, "M");
  EXPECT_EQ(r.user, std::string(20, ' '));
  EXPECT_EQ(r.password, std::string(20, ' '));
  EXPECT_EQ(r.database, std::string(20, ' '));
  EXPECT_EQ(r.host, std::string(120, ' '));
}

TEST(LerArquivoIni, WithoutAFileOrAMarkerTheValuesAreThoseOfAMissingFile) {
  test::TempCwd cwd;
  expectMissingFileValues(readIni());
  test::writeVorelIni("no marker in here " + test::iniRecord("P", "u", "p", "d", "h"));
  expectMissingFileValues(readIni());
  // The marker and record are good here, but deciphering with a different key yields no marker, so
  // a wrong key looks the same as a missing file.
  test::writeVorelIni("-VOREL=" + test::iniRecord("P", "u", "p", "d", "h"), "another_key_xyz");
  expectMissingFileValues(readIni());
  // An unreadable file counts as an empty one.
  std::filesystem::remove(cwd.dir() / "vorel.ini");
  // A directory under that name cannot be read as a file even by root, whom permission bits would
  // not stop.
  std::filesystem::create_directory(cwd.dir() / "vorel.ini");
  expectMissingFileValues(readIni());
}

TEST(LerArquivoIni, ReadsTheFixedColumnRecordAfterTheFirstMarker) {
  test::TempCwd cwd;
  const std::string host120(120, 'h');
  // The host fills its 120 columns, so the record is exactly 1 + 3 * 20 + 120 = 181 long. Text
  // after it must not run into the host, and the second marker must not replace the first record.
  // The lower-case type comes back unchanged.
  test::writeVorelIni("[ERP]\r\nanything-VOREL=" + test::iniRecord("p", "  joao ", "s3nha", "vorel_db", host120) +
                          "ignored past column 181 -VOREL=" + test::iniRecord("M", "other", "x", "y", "z"),
                      iniKey(), true);
  const Ini r = readIni();
  EXPECT_TRUE(r.found);
  EXPECT_EQ(r.type, "p");
  EXPECT_EQ(r.user, "joao");
  EXPECT_EQ(r.password, "s3nha");
  EXPECT_EQ(r.database, "vorel_db");
  EXPECT_EQ(r.host, host120);
}

// In the first case 1 + 20 + 40 = 61 columns precede the host, which then ends early. "Puser"
// stops inside the user column, so the later fields are empty. With nothing after the marker the
// file still counts as found, and the type is empty, not "M".
TEST(LerArquivoIni, AShortRecordGivesShortFields) {
  test::TempCwd cwd;
  struct Case {
    std::string record;
    const char* type;
    const char* user;
    const char* host;
  } cases[] = {
      {std::string("P") + "usr" + std::string(17, ' ') + std::string(40, ' ') + "db.example", "P", "usr", "db.example"},
      {"Puser", "P", "user", ""},
      {"", "", "", ""},
      {" ", " ", "", ""},
  };
  for (const auto& c : cases) {
    test::writeVorelIni("-VOREL=" + c.record, iniKey(), true);
    const Ini r = readIni();
    SCOPED_TRACE(c.record);
    EXPECT_TRUE(r.found);
    EXPECT_EQ(r.type, c.type);
    EXPECT_EQ(r.user, c.user);
    EXPECT_EQ(r.host, c.host);
  }
}

TEST(LerArquivoIni, TheKeyComesFromTheSettingTheEnvironmentOrTheDefault) {
  test::TempCwd cwd;
  unsetenv("VOREL_INI_KEY");
  EXPECT_EQ(iniKey(), "vepro_tiklu_m_r");
  setenv("VOREL_INI_KEY", "site_key_123", 1);
  EXPECT_EQ(iniKey(), "site_key_123");
  test::writeVorelIni("-VOREL=" + test::iniRecord("P", "u", "p", "d", "h"), "site_key_123");
  EXPECT_TRUE(readIni().found);
  // The setter returns the key that was in force until then. The file on disk is still enciphered
  // with that one, so the next read no longer finds its marker.
  EXPECT_EQ(SETINIKEY(Value("explicit_key")), Value("site_key_123"));
  EXPECT_FALSE(readIni().found);
  EXPECT_EQ(SETINIKEY(Value(42)), Value("explicit_key")) << "only a text changes the key";
  // VOREL_INI_KEY is still set at this point, so a key set explicitly goes before the environment.
  EXPECT_EQ(iniKey(), "explicit_key");
  // Both the explicit key and the variable have to go, or later tests in this process would read
  // with the wrong key.
  resetIniKey();
  unsetenv("VOREL_INI_KEY");
  EXPECT_EQ(iniKey(), "vepro_tiklu_m_r");
}

TEST(ConnectionText, TrimsValuesAndLeavesOutABlankPassword) {
  EXPECT_EQ(connectionText(" host ", " db", "user ", " pw "), "HST=host;DTB=db;UID=user;PWD=pw");
  // A blank password drops the PWD key altogether, while a blank host, database or user keeps its
  // key with an empty value.
  EXPECT_EQ(connectionText("h", "d", "u", std::string(20, ' ')), "HST=h;DTB=d;UID=u");
  EXPECT_EQ(connectionText(std::string(120, ' '), std::string(20, ' '), std::string(20, ' '), std::string(20, ' ')),
            "HST=;DTB=;UID=");
}

TEST(ConnectionText, APasswordCannotAddKeysButTheHostMayCarryAPort) {
  for (const char* password : {"x;HST=elsewhere", "a=b", ";"}) {
    std::string why;
    EXPECT_FALSE(connectionText("h", "d", "u", password, &why)) << password;
    EXPECT_NE(why.find("password"), std::string::npos) << why;
    EXPECT_EQ(why.find("elsewhere"), std::string::npos) << "the reason never shows the password";
  }
  // The host text passes through unchecked, so its ";PRT=5433" becomes a key of its own; the ';'
  // refused in a password is allowed here.
  EXPECT_EQ(connectionText("db1;PRT=5433", "d", "u", "p"), "HST=db1;PRT=5433;DTB=d;UID=u;PWD=p");
}

}  // namespace
}  // namespace vorel::app
