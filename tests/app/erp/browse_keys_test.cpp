/*
 * Checks how G_F2DBTA, the callback of the table browser, answers each browse mode and key, first
 * called directly and then driven by con::browse. The fixture opens a four-record table indexed on
 * NOME, so the browse order is ALFA, BETA, DELTA, GAMA whatever the order of entry. Each test then
 * looks at the return value, where 1 carries on and 0 leaves, and at the record the table stands
 * on.
 */
#include "platform/console/browse.hpp"
#include "platform/dbf/dbfntx_driver.hpp"
#include "platform/table/db_functions.hpp"
#include "platform/value/text.hpp"
#include "screen_fixture.hpp"
#include "tests/support/temp_folder.hpp"

using namespace vorel;
using namespace vorel::app;
using namespace vorel::app::testing;

namespace {

struct BrowseKeys : ScreenTest {
  vorel::test::TempFolder dir{"vorel_f2dbta"};
  void SetUp() override {
    ScreenTest::SetUp();
    platform::registerDbfntxDriver();
    std::string file = dir.file("cli.dbf");
    platform::dbCreate(file, Value::array({Value::array({"NOME", "C", 10, 0})}));
    ASSERT_TRUE(platform::dbUseArea(true, "DBFNTX", file, "CLI"));
    for (const char* n : {"BETA", "ALFA", "DELTA", "GAMA"}) {
      platform::dbAppend();
      platform::FieldPutByName("NOME", Value(n));
    }
    platform::OrdCreate(dir.file("cli1"), "", "NOME");
    platform::dbGoTop();
  }
  void TearDown() override {
    platform::dbCloseAll();
    ScreenTest::TearDown();
  }
  // G_F2DBTA is given only the mode and takes the key from the console, so the last key must be
  // set first.
  int withKey(int k) {
    con::console().setLastKey(k);
    return G_F2DBTA(con::Except);
  }
  std::string name() { return platform::trim(platform::FieldGetByName("NOME").asText()); }
};

}  // namespace

TEST_F(BrowseKeys, EndsOfTheTableAreReportedAndAnEmptyTableLeaves) {
  struct Case {
    int mode;
    const char* text;
    int result;
  } cases[] = {{con::HitTop, "Encontrado Inicio de arquivo ...", 1},
               {con::HitBottom, "Encontrado Final de arquivo ...", 1},
               {con::Empty, "Arquivo sem dados para consulta...", 0}};
  for (const auto& c : cases) {
    waits.clear();
    recordWaits();
    keys({'k'});
    EXPECT_EQ(G_F2DBTA(c.mode), c.result);
    ASSERT_EQ(waits.size(), 1u);
    EXPECT_NE(trimmed(waits[0], 24).find(c.text), std::string::npos);
  }
  EXPECT_EQ(G_F2DBTA(con::Idle), 1);
  EXPECT_EQ(withKey(con::key::Esc), 0);
  EXPECT_EQ(withKey(con::key::F2), 1);
}

TEST_F(BrowseKeys, KeySearchSeeksSoftlyAndLettersJump) {
  recordWaits();
  backend().type("de\r");  // upper-cased by the field; "DE" is sought softly
  EXPECT_EQ(withKey(con::key::AltP), 1);
  EXPECT_EQ(name(), "DELTA");
  ASSERT_FALSE(waits.empty());
  EXPECT_EQ(waits[0].rowText(20, 10, 19), "  Chave.: ");
  EXPECT_EQ(waits[0].rowText(18, 5, 5), "\xC9");
  EXPECT_EQ(trimmed(screen(), 20), "");  // the screen comes back
  // The soft seek is on for the search alone; left on, it would change later seeks.
  EXPECT_FALSE(platform::setting(platform::Set::SoftSeek).asLogical());

  backend().type("zz\r");  // softly past the end
  withKey(con::key::AltP);
  EXPECT_TRUE(platform::Eof());
  // Moves off end of file, so the cancelled search below has a known record to stay on.
  platform::dbGoTop();
  keys({con::key::Esc});  // Escape seeks nothing
  withKey(con::key::AltP);
  EXPECT_EQ(name(), "ALFA");

  EXPECT_EQ(withKey('G'), 1);
  EXPECT_EQ(name(), "GAMA");
  EXPECT_EQ(withKey('Q'), 1);  // not found: back where it was
  EXPECT_EQ(name(), "GAMA");
  EXPECT_EQ(withKey(con::key::AltI), 1);
  EXPECT_EQ(name(), "GAMA");
}

TEST_F(BrowseKeys, EnterAssignsTheChosenValueAndTypesIt) {
  platform::declarePrivate("VCAM_ARQ", Value("CLI->NOME"));
  platform::declarePrivate("VCAM_GET", Value("WCLIENTE"));
  platform::declarePrivate("WCLIENTE", Value(""));
  platform::dbSeek(Value("DELTA"));
  EXPECT_EQ(withKey(con::key::Enter), 0);
  // NOME is 10 wide, so DELTA arrives with five trailing blanks.
  EXPECT_EQ(platform::memvarGet("WCLIENTE").asText(), "DELTA     ");
  std::string typed;
  // inkeyNow gives 0 once the buffer is empty, which ends the loop.
  for (int k; (k = con::console().inkeyNow()) != 0;) typed += static_cast<char>(k);
  EXPECT_EQ(typed, "DELTA     \r");
}

TEST_F(BrowseKeys, DrivesTheTableBrowser) {
  keys({con::key::Down, 'G', con::key::Esc});
  std::vector<std::string> seen;
  con::browse(7, 0, 23, 79, [&](int mode, int) {
    int r = G_F2DBTA(mode);
    if (mode == con::Except) seen.push_back(name());
    return r;
  });
  // Down is handled by the browser itself and adds no entry. 'G' jumps to GAMA, and Escape reaches
  // the callback on the same record and ends the browse with 0, hence GAMA twice.
  EXPECT_EQ(seen, (std::vector<std::string>{"GAMA", "GAMA"}));
}
