// The real program in a terminal (tmux, 80 x 25) through the whole fixed
// list against PostgreSQL: vorel.ini in the folder, "S" typed at the
// question, a key for each wait of an absent table, and the files checked
// with dbfread afterwards.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/app/shell/import_db.hpp"
#include "tests/app/shell/ini_fixture.hpp"
#include "tests/support/db_settings.hpp"
#include "tests/support/temp_database.hpp"
#include "tests/support/temp_folder.hpp"
#include "tests/support/terminal.hpp"

namespace fs = std::filesystem;

namespace {

using vorel::test::quoted;

TEST(ImportInATerminal, RunsTheWholeFixedListAndLeavesTheFilesAndABlankScreen) {
  // A database of its own, dropped however the test ends.
  VOREL_REQUIRE_OWN_PG(server);
  VOREL_REQUIRE_TMUX();
  auto python = [&](const std::string& cmd, const std::string& rest) {
    return vorel::test::importScript(cmd, vorel::test::DbKind::PostgreSQL, server, rest);
  };
  const std::string db = server.database;
  ASSERT_EQ(python("setup", ""), "ok");

  const vorel::test::TempFolder folder(db);
  const fs::path dir = folder.path();
  {
    const vorel::test::CurrentFolder in(dir);
    vorel::test::writeVorelIni(
        std::string(vorel::app::kVorelIniMarker) +
        vorel::test::iniRecord("P", server.user, "", db,
                               server.host + ";PRT=" + std::to_string(server.port) + ";PWD=" + server.password));
  }

  vorel::test::Tmux tmux(dir.filename().string());
  const fs::path rc = dir / "rc";
  ASSERT_EQ(tmux.start(dir, vorel::test::programInTerminal("", rc.string())), 0);

  const auto askedOnStatusLine = vorel::test::statusLineShows("confirma os dados acima ? (S/N)");
  std::vector<std::string> screen = tmux.waitUntil(askedOnStatusLine);
  const bool asked = askedOnStatusLine(screen);
  ASSERT_TRUE(asked) << "the question never came:\n"
                     << [&] {
                          std::string all;
                          for (const auto& l : screen) all += l + "\n";
                          return all;
                        }();
  EXPECT_NE(screen[2].find("SqlVorel - Modulo de Importacao"), std::string::npos);
  tmux.keys("S");

  // Each absent table waits up to 15 seconds: a key ends the wait.
  bool sawMissing = false, sawCopy = false;
  for (int i = 0; i < 1200 && !fs::exists(rc); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    screen = tmux.screen();
    for (const std::string& l : screen) {
      sawMissing |= l.find("Nao Achou o arquivo no banco de dados") != std::string::npos;
      sawCopy |= l.find("Achou o arquivo no banco de dados m206_DBF") != std::string::npos;
    }
    tmux.keys("Space");
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  screen = tmux.screen();
  tmux.kill();
  ASSERT_TRUE(fs::exists(rc)) << "the program did not end";
  std::ifstream in(rc);
  std::string status;
  std::getline(in, status);
  EXPECT_EQ(status, "0");
  EXPECT_TRUE(sawMissing);
  EXPECT_TRUE(sawCopy);
  for (std::size_t r = 0; r < screen.size(); ++r)
    EXPECT_EQ(screen[r].find_first_not_of(' '), std::string::npos) << "row " << r << ": " << screen[r];
  EXPECT_FALSE(fs::exists(dir / "error.log"));
  EXPECT_EQ(python("compare", quoted((dir / "ecf").string()) + " m206_dbf m223_dbf m216_dbf"), "ok");
}

}  // namespace
