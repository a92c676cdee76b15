/*
 * Plays keys into the browser of the active connection's tables and checks what it draws and which
 * services it calls. The fixture's services return fixed lists and note each view or drop, so no
 * database is needed. Keys are queued before connectedTablesBrowser runs, and so is recordWaits
 * where a test looks at the screens of the waits.
 */
#include "app/shell/main_loop.hpp"
#include "shell_fixture.hpp"

using namespace vorel;
using namespace vorel::app;
using namespace vorel::app::testing;

namespace {

// The hooks are set after ShellTest::SetUp, which resets them, and they capture this, so
// TearDown's reset keeps them from outliving the fixture. A drop is only noted: tables keeps its
// entries.
struct Browser : ShellTest {
  std::vector<std::string> tables{"m001", "a_table_name_of_20ch", "sr_mgmnttables"};
  std::vector<std::string> dropped;
  std::vector<std::string> browsed;
  std::vector<std::string> indexDrops;
  void SetUp() override {
    ShellTest::SetUp();
    auto& s = shellServices();
    s.listTables = [this] { return tables; };
    s.dropTable = [this](const std::string& t) { dropped.push_back(t); };
    s.browseTable = [this](const std::string& t) { browsed.push_back(t); };
    s.listIndexes = [](const std::string&) {
      return Value::array({Value::array({"m001_idx_code", "M001_1", "CODIGO+DESCRICAO"})});
    };
    s.dropIndex = [this](const std::string& t, const std::string& i) {
      indexDrops.push_back(t + "/" + i);
      return true;
    };
  }
};

}  // namespace

TEST_F(Browser, ListsTheTablesAndDropsOneAfterConfirmation) {
  con::console().say(10, 0, "under the browser");
  recordWaits();
  // Down goes to the second table, 'a' asks and 'n' declines, then 'a' and 's' drop it. So
  // waits[0] is the list before Down and waits[2] the first question.
  keys({con::key::Down, 'a', 'n', 'a', 's'});
  connectedTablesBrowser();
  const con::Screen& s = waits[0];
  EXPECT_EQ(s.rowText(5, 27, 51), "Arquivos da Conexao Ativa");
  EXPECT_EQ(s.rowText(7, 2, 46), "                                Arquivo      ");
  EXPECT_EQ(s.rowText(23, 25, 47), "< Total de Arquivos 3 >");
  // Rows: 32 blanks, the name padded to 15 (never cut), 36 blanks, from column 2.
  EXPECT_EQ(s.rowText(9, 2, 79), std::string(32, ' ') + "m001" + std::string(42, ' '));
  // Column 34 is 2 + 32, and the 20 characters run to column 53, past the padding of 15.
  EXPECT_EQ(s.rowText(10, 34, 53), "a_table_name_of_20ch");
  EXPECT_EQ(s.at(9, 40).colour, kStatus);
  EXPECT_EQ(s.at(10, 40).colour, kNormal);
  EXPECT_EQ(trimmed(s, 24),
            std::string(2, ' ') + "ESC-Sair  Estrutura  Dados_do_Arquivo  Apagar_arquivo  apagar_Todos  Indices");
  // The first question is answered no, the second yes.
  EXPECT_NE(trimmed(waits[2], 24).find("Confirma a Exclusao da Tabela a_table_name_of_20ch ? (S/N)"),
            std::string::npos);
  EXPECT_EQ(dropped, (std::vector<std::string>{"a_table_name_of_20ch"}));
  EXPECT_EQ(trimmed(screen(), 10), "under the browser");
}

TEST_F(Browser, DataViewIndexBrowserAndDropAll) {
  recordWaits();
  // Data, structure, then the index list, all on the first table, m001.
  keys({'d', 'e', 'i'});
  keys({'a', 's', con::MemoryBackend::kTimeOut, con::key::Esc});  // drop the index, then leave
  keys({'t', 's'});
  connectedTablesBrowser();
  EXPECT_EQ(browsed, (std::vector<std::string>{"m001"}));
  EXPECT_EQ(indexDrops, (std::vector<std::string>{"m001/m001_idx_code"}));
  EXPECT_EQ(dropped, tables);

  const con::Screen* indexList = nullptr;
  const con::Screen* done = nullptr;
  // Keeps the first screen with the index list but the last one with the message.
  for (const auto& w : waits) {
    if (!indexList && trimmed(w, 9).find("Indices da Conexao Ativa") != std::string::npos) indexList = &w;
    if (trimmed(w, 24).find("Excluiu os Indices") != std::string::npos) done = &w;
  }
  ASSERT_NE(indexList, nullptr);
  EXPECT_EQ(indexList->rowText(11, 2, 41), "  Arquivo      Indice          Chave    ");
  EXPECT_EQ(indexList->rowText(23, 25, 46), "< Total de Indices 1 >");
  // The first column cuts the 13 characters of m001_idx_code to 12, yet the drop above received
  // the full name.
  EXPECT_EQ(indexList->rowText(13, 2, 64), "  m001_idx_cod M001_1          CODIGO+DESCRICAO" + std::string(16, ' '));
  ASSERT_NE(done, nullptr);
}

TEST_F(Browser, EmptyConnectionOffersOnlyTheIndexKey) {
  tables.clear();
  // With no table to act on, the first three keys must do nothing; the empty queue at the end
  // shows that the browser stayed open until Esc.
  keys({'a', 'd', 't', con::key::Esc});
  connectedTablesBrowser();
  EXPECT_TRUE(dropped.empty());
  EXPECT_TRUE(browsed.empty());
  EXPECT_TRUE(backend().keys.empty());
}
