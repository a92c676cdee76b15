// The opening wrappers in the DBF storage with one index file per index,
// and their failures in both storages. The SQL storage's selection over
// real tables is in opening_wrappers_db_test.cpp.

#include "app/catalogue/opening_wrappers.hpp"

#include <filesystem>
#include <functional>
#include <map>

#include "app/catalogue/abrir_arq.hpp"
#include "catalogue_fixture.hpp"
#include "platform/os/file.hpp"
#include "tests/support/forked_station.hpp"

using namespace vorel;
using namespace vorel::app;
using namespace vorel::app::testing;
using platform::Value;
namespace fs = std::filesystem;

namespace {

// A row in dbCreate's order of name, type, length and decimals; the decimals are fixed at 0.
Value fieldRow(const char* name, const char* type, int length) {
  return Value::array({Value(name), Value(type), Value(length), Value(0)});
}

struct OpeningWrappers : CatalogueTest {
  static void makeTable(const std::string& file, const Value& structure) { platform::dbCreate(file, structure); }
  static void makeUsers() {
    makeTable("M001.DBF",
              Value::array({fieldRow("C001", "C", 3), fieldRow("C002", "C", 20), fieldRow("C004", "C", 2)}));
  }
  // Maps each index file's name to its bytes, so comparing two snapshots catches a file that was
  // rewritten as well as one added or removed.
  static std::map<std::string, std::string> ntxFiles() {
    std::map<std::string, std::string> files;
    for (const auto& f : fs::directory_iterator("."))
      if (f.path().extension() == ".ntx") files[f.path().filename().string()] = platform::readFile(f.path().string());
    return files;
  }
};

// The wrappers that open in the DBF storage, by the name a test reports.
const std::vector<std::pair<const char*, std::function<void(std::string_view)>>> kOpeners = {
    {"G_ABRE", [](std::string_view a) { G_ABRE(a); }},
    {"G_ABRE1", G_ABRE1},
    {"G_ABRE2", G_ABRE2},
    {"G_ABRE5", G_ABRE5},
};

}  // namespace

// Unlike in the SQL storage, the wrappers do not select an alias that is already open: CG is
// opened last and has to stay current while US is asked for.
TEST_F(OpeningWrappers, AnAliasAlreadyOpenIsLeftAsItIsAndNoAreaChanges) {
  makeUsers();
  makeTable("M226.DBF", Value::array({fieldRow("C1", "C", 1)}));
  ABRIR_ARQ("US", Value("N"), Value("S"));
  const int users = platform::Select("US");
  ABRIR_ARQ("CG", Value("N"), Value("N"));
  const int current = platform::Select();
  ASSERT_NE(users, current);
  const double seq = wseque();

  // The return value is checked here because kOpeners holds its functions as void.
  EXPECT_FALSE(G_ABRE("us"));
  for (const auto& [name, open] : kOpeners) {
    SCOPED_TRACE(name);
    open("us");
    EXPECT_EQ(platform::Select(), current);
    EXPECT_EQ(platform::Select("US"), users);
    // US and CG take neighbouring areas, so a table opened by mistake would show up in the area
    // after CG.
    EXPECT_EQ(platform::Alias(current + 1), "");
    EXPECT_EQ(wseque(), seq);
  }
}

TEST_F(OpeningWrappers, ItOpensWithItsNinePreparedIndexFilesAndWritesNone) {
  makeTable("M206.DBF", Value::array({fieldRow("C012", "C", 14)}));
  ASSERT_TRUE(platform::dbUseArea(true, {}, "M206.DBF", "MAKE"));
  // Appended as B, A so that record order and key order differ: after dbGoTop, reading A proves
  // that an index is in control, since record 1 holds B.
  for (const char* code : {"B", "A"}) {
    platform::dbAppend();
    platform::FieldPutByName("C012", Value(code));
  }
  // Builds m206a to m206i, the nine files the opening must find, then closes everything so that
  // the snapshot is taken with no table open.
  for (char c = 'a'; c <= 'i'; ++c) platform::OrdCreate(std::string("m206") + c, {}, "C012");
  platform::dbCloseAll();
  const auto before = ntxFiles();
  ASSERT_EQ(before.size(), 9u);

  EXPECT_TRUE(G_ABRE("IT"));
  EXPECT_EQ(platform::Alias(), "IT");
  ASSERT_EQ(platform::OrdCount(), 9);
  EXPECT_EQ(platform::OrdName(Value(1)), "M206A");
  EXPECT_EQ(platform::OrdName(Value(9)), "M206I");
  EXPECT_EQ(platform::OrdNumber(), 1);
  platform::dbGoTop();
  EXPECT_EQ(platform::alltrim(platform::FieldGetByName("C012").asText()), "A");
  EXPECT_EQ(wseque(), 0) << "attach-only: no progress message";
  EXPECT_EQ(ntxFiles(), before);

  // G_ABRE returns true only when it did the opening; this second call finds IT open and must
  // leave the next area empty.
  EXPECT_FALSE(G_ABRE("it"));
  EXPECT_EQ(platform::Alias(platform::Select() + 1), "");
}

TEST_F(OpeningWrappers, TheConfigurationTablesGoThroughTheirOwnOpeners) {
  makeTable("M326.DBF", Value::array({fieldRow("C1", "C", 1)}));
  makeTable("M3261.DBF", Value::array({fieldRow("C1", "C", 1)}));
  G_ABRE1("cg1");
  EXPECT_EQ(platform::Alias(), "CG1");
  G_ABRE1("CG2");
  EXPECT_EQ(platform::Alias(), "CG2");
  // CG2's area. The repeated calls below ask for CG1 too, yet the selection must stay here because
  // both aliases are already open.
  const int last = platform::Select();
  G_ABRCG1();
  G_ABRCG2();
  G_ABRE1("cg1");
  EXPECT_EQ(platform::Select(), last);
  EXPECT_EQ(platform::Alias(last + 1), "");
}

// The two processes move in step by single letters: H held, r release, R released, t try to open,
// x finish. Each receive() blocks until the other side has got there, so the result does not
// depend on timing.
TEST_F(OpeningWrappers, NvHeldByAnotherStationIsWaitedForWithAMessageEvery80Tries) {
  fs::create_directory("dados");
  makeTable("dados/M230.DBF", Value::array({fieldRow("C1", "C", 1)}));
  // M230.DBF exists only under dados/, so the open succeeds only when this prefix is put before
  // the table's name.
  platform::declarePublic("VDBF") = Value("dados/");
  test::Station other([](test::Station& s) {
    if (!platform::dbUseArea(true, {}, "dados/M230.DBF", "NV", true)) ::_exit(1);
    s.tell('H');
    s.await();
    platform::dbCloseAll();
    s.tell('R');
    s.await();
    // The wrapper's open is its own: another station cannot share it.
    s.tell(platform::dbUseArea(true, {}, "dados/M230.DBF", "NV", true) ? '1' : '0');
    s.await();
  });
  ASSERT_EQ(other.receive(), 'H');

  // The paper clock at each message, less the message's own tones and waits:
  // what the wrapper slept.
  std::vector<long long> sleptAtMessage;
  long long messageWaits = 0;
  backend().onWait = [&](const con::Screen& s) {
    if (platform::alltrim(s.rowText(kStatusRow)) != "Esperando destravar o Arquivo NV") return;
    long long tones = 0;
    for (const auto& t : backend().tones) tones += t.ms;
    // Example: 80 tries of 100 ms give 8000 at the first message. At the second the clock reads
    // 20000 plus tones, and taking off the first message's 4000 wait leaves 16000.
    sleptAtMessage.push_back(backend().elapsedMs - tones - messageWaits);
    messageWaits += 4000;
    // Letting go at the second message, and waiting for R before returning, makes the next try
    // succeed, so a third message never comes.
    if (sleptAtMessage.size() == 2) {
      other.send('r');
      EXPECT_EQ(other.receive(), 'R');
    }
  };
  EXPECT_TRUE(G_ABRE("NV"));
  backend().onWait = nullptr;
  EXPECT_EQ(sleptAtMessage, (std::vector<long long>{8000, 16000}));
  EXPECT_EQ(platform::Alias(), "NV");
  EXPECT_EQ(platform::OrdCount(), 0);
  other.send('t');
  EXPECT_EQ(other.receive(), '0');
  other.send('x');
  EXPECT_EQ(other.wait(), 0);

  EXPECT_FALSE(G_ABRE("nv"));
  EXPECT_EQ(platform::Alias(platform::Select() + 1), "");
}

// In the DBF storage an unknown alias is looked up in the catalogue, which shows its message with
// the name in upper case and then ends the program through ProgramExit.
TEST_F(OpeningWrappers, AnAliasTheCatalogueLacksEndsTheProgramAfterItsMessage) {
  recordWaits();
  for (const auto& [name, open] : kOpeners) {
    SCOPED_TRACE(name);
    // Without this, front() would still be the first opener's message on later rounds and the
    // check would prove nothing about them.
    waits.clear();
    EXPECT_THROW(open("zz"), ProgramExit);
    ASSERT_FALSE(waits.empty());
    EXPECT_EQ(platform::alltrim(waits.front().rowText(kStatusRow)),
              "Nao acho o alias em abrir_arq \"ZZ\" em abrir_arq");
    ASSERT_FALSE(exit.choices.shown.empty());
    EXPECT_EQ(exit.choices.shown.back().genCode, platform::gen::NoAlias);
  }
}

// With VLINUXBD true the wrappers only select, so a missing alias reaches the caller as a
// platform::Error that it can catch, not as a ProgramExit. No table is created beforehand, so even
// known aliases such as US fail.
TEST_F(OpeningWrappers, InTheSqlStorageAnAliasNotOpenRaisesTheEnginesError) {
  platform::memvarSet("VLINUXBD", Value(true));
  const std::vector<std::pair<const char*, std::function<void()>>> calls = {
      {"G_ABRE", [] { G_ABRE("us"); }},   {"G_ABRE1", [] { G_ABRE1("us"); }}, {"G_ABRE2", [] { G_ABRE2("us"); }},
      {"G_ABRE5", [] { G_ABRE5("us"); }}, {"G_ABRCG1", [] { G_ABRCG1(); }},   {"G_ABRCG2", [] { G_ABRCG2(); }},
  };
  for (const auto& [name, call] : calls) {
    SCOPED_TRACE(name);
    try {
      call();
      ADD_FAILURE() << "no error";
    } catch (const platform::Error& e) {
      EXPECT_EQ(e.genCode, platform::gen::NoAlias);
      EXPECT_EQ(e.description, "Alias does not exist");
    }
    EXPECT_FALSE(platform::Used()) << "nothing is opened";
  }
}
