// The backup menu on a real terminal (tmux, 80 x 25), as a new user would
// meet it: the menu over the screen it was opened on, the backup form, the
// check, the question, pg_dump with the terminal of its own, and the screen
// given back whole.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/app/shell/tool_server.hpp"
#include "tests/support/temp_database.hpp"
#include "tests/support/temp_folder.hpp"
#include "tests/support/terminal.hpp"

namespace {

namespace fs = std::filesystem;
using vorel::test::DbKind;

TEST(BackupMenuTerminal, ABackupRunsAndTheScreenComesBackWhole) {
  VOREL_REQUIRE_TMUX();
  vorel::test::DbServer admin;
  VOREL_REQUIRE_DB(admin, DbKind::PostgreSQL);
  auto keys = vorel::test::settingsFileKeys();
  VOREL_REQUIRE_TOOL_KEYS(keys);
  vorel::test::DbServer tool = admin;
  tool.user = keys["TOOL_USER"];
  tool.password = keys["TOOL_PASSWORD"];
  tool.database = "postgres";
  vorel::test::TempDatabase db;
  std::string why;
  ASSERT_TRUE(db.create(DbKind::PostgreSQL, tool, why)) << why;
  ASSERT_TRUE(vorel::test::adminStatement(DbKind::PostgreSQL, db.server(),
                                          "CREATE TABLE t (c text); INSERT INTO t VALUES ('conteudo')", why))
      << why;

  vorel::test::TempFolder dir("sqlvorel_e2e_backup");
  vorel::test::Tmux tmux{dir.path().filename().string()};
  const std::string program = std::string(VOREL_BINARY_DIR) + "/tests/app/shell/backup_menu_tool";
  const std::string host = tool.host + ";PRT=" + std::to_string(tool.port);
  const std::string command = "TERM=xterm-256color VOREL_TOOL_PASSWORD=" + vorel::test::quoted(tool.password) + " " +
                              program + " P " + vorel::test::quoted(host) + " " + db.name() + " " + tool.user +
                              "; echo $? > rc; sleep 60";
  ASSERT_EQ(tmux.start(dir.path(), command), 0);
  ASSERT_GE(tmux.waitFor(" B -> Fazer Backup do Banco"), 0);
  const auto before = tmux.screen();
  tmux.keys("b");
  ASSERT_EQ(tmux.waitFor("Nome do Arquivo....:"), 11);
  tmux.keys("PPage");  // the form as filled in
  ASSERT_GE(tmux.waitFor("Confirma o Backup ? (S/N)"), 0) << dir.read("sqlerror.log");
  tmux.keys("s");
  // Back in the menu, over the screen it was opened on, every row as before.
  const auto after = tmux.waitUntil([&](const std::vector<std::string>& rows) { return rows == before; }, "0", 60);
  EXPECT_EQ(after, before);
  std::string backup;
  for (const auto& e : fs::directory_iterator(dir.path()))
    if (e.path().extension() == ".backup") backup = e.path().filename().string();
  ASSERT_FALSE(backup.empty());
  EXPECT_EQ(dir.read(backup).substr(0, 5), "PGDMP");
  tmux.keys("Escape");
  ASSERT_GE(tmux.waitFor("menu left"), 0);
  tmux.keys("Enter");
  ASSERT_TRUE(vorel::test::waitForFile(dir.path() / "rc"));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(dir.read("rc"), "0\n");
}

}  // namespace
