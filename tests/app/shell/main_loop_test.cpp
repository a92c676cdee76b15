/*
 * Runs MAIN, the argument reader programArguments and the menu loop UPLOAD against the in-memory
 * console, with the connection, export and import services replaced by lambdas. Services are set
 * and keys queued before the call, because it returns only when the run is over; the tests then
 * read counters, kept arguments and screens copied on the way. Entry goes through MAIN, where the
 * start-up connection puts a number in NCNN. Menu calls UPLOAD directly and declares the memory
 * variables in its own set-up.
 */
#include "app/shell/main_loop.hpp"

#include "platform/value/text.hpp"
#include "shell_fixture.hpp"

using namespace vorel;
using namespace vorel::app;
using namespace vorel::app::testing;

namespace {

struct Entry : ShellTest {
  int exports = 0, imports = 0;
  std::vector<Value> importArgs;
  std::vector<con::Screen> atRun;
  void SetUp() override {
    ShellTest::SetUp();
    auto& s = shellServices();
    // The flag is checked inside the stub, so each test that exports also checks that it is "S".
    // The import argument is kept instead, because it differs from caller to caller.
    s.exportRun = [this](const Value& flag) {
      ++exports;
      EXPECT_EQ(flag.asText(), "S");
      // A copy of the screen at the moment the run starts; what MAIN draws or clears afterwards
      // does not reach it.
      atRun.push_back(screen());
    };
    s.importRun = [this](const Value& a) {
      ++imports;
      importArgs.push_back(a);
      atRun.push_back(screen());
    };
  }
  // A start-up connection that always succeeds, as type `type`.
  void connectAs(std::string type, int number = 1) {
    // Type and number are captured by value: the lambda runs inside MAIN, after connectAs has
    // returned and its parameters are gone.
    shellServices().connectAtStart = [type, number](const Value&, const Value&, const Value&, const Value&,
                                                    const Value&, const Value&) {
      platform::declarePublic("V_TIPO_BANCO_DADOS") = Value(type);
      platform::memvarSet("NCNN", Value(number));
      // Padded to 33 columns, so the connection line has to trim the names before it joins them.
      platform::memvarSet("WBASED1", Value(platform::padr("vorel", 33)));
      platform::memvarSet("WUSUAR1", Value(platform::padr("postgres", 33)));
    };
  }
  static std::vector<Value> args(std::initializer_list<const char*> a) {
    std::vector<Value> v;
    for (const char* s : a) v.emplace_back(s);
    return v;
  }
};

}  // namespace

TEST_F(Entry, WithoutAConnectionItReportsItAndEndsWithTheScreenCleared) {
  recordWaits();
  MAIN({});
  ASSERT_EQ(waits.size(), 1u);
  const con::Screen& s = waits[0];
  // The 33 characters of the message leave 47 of the 80 columns, and half of that, rounded down,
  // is the 23 blanks in front.
  EXPECT_EQ(trimmed(s, 24), std::string(23, ' ') + "Nao existe nenhuma conexao aberta");
  EXPECT_EQ(s.at(24, 23).colour, kStatus);
  EXPECT_EQ(s.rowText(0, 12, 68), "-=  SqlVorel 1.9835 -  Gerenciamento de Banco de Dados =-");
  EXPECT_EQ(s.at(0, 0).colour, (con::Colour{0, 7}));
  EXPECT_EQ(s.at(0, 79).colour, (con::Colour{0, 7}));
  // The frame's double-line corners in the DOS character set: upper left at row 1, column 1, lower
  // right at row 23, column 78.
  EXPECT_EQ(s.rowText(1, 1, 2), "\xC9\xCD");
  EXPECT_EQ(s.rowText(23, 77, 78), "\xCD\xBC");
  EXPECT_NE(trimmed(s, 3), "");
  // Row 21 is where the connection line goes. Without a connection its 76 columns (2 to 77) stay
  // blank, but the band is still painted in its colour.
  EXPECT_EQ(s.rowText(21, 2, 77), std::string(76, ' '));
  EXPECT_EQ(s.at(21, 5).colour, (con::Colour{15, 10}));  // "W+/G+", quotes and all
  EXPECT_EQ(backend().elapsedMs, 549 + 4000);
  // Both counters only go up, so a sum of zero means that neither run was started.
  EXPECT_EQ(imports + exports, 0);

  // screen() is the console as it stands after MAIN, unlike `s`, which was recorded during the
  // wait.
  for (int r = 0; r < con::kRows; ++r) ASSERT_EQ(trimmed(screen(), r), "") << r;
  EXPECT_EQ(screen().at(12, 40).colour, (con::Colour{7, 0}));
  EXPECT_EQ(con::console().row(), 0);
  EXPECT_EQ(con::console().col(), 0);

  using platform::Set;
  EXPECT_EQ(platform::setting(Set::DateFormat).asText(), "dd/mm/yyyy");
  EXPECT_EQ(platform::setting(Set::Epoch).asInt(), 1930);
  EXPECT_EQ(platform::setting(Set::Decimals).asInt(), 5);
  EXPECT_FALSE(platform::setting(Set::AutOpen).asLogical());
  EXPECT_TRUE(platform::setting(Set::Deleted).asLogical());
  EXPECT_TRUE(platform::setting(Set::Wrap).asLogical());
  EXPECT_FALSE(platform::setting(Set::Confirm).asLogical());
  // The publics outlive MAIN; its privates do not.
  EXPECT_EQ(platform::memvarGet("V_VERSAO").asText(), "9835");
  EXPECT_FALSE(platform::memvarExists("NCNN"));
}

// Only the whole word EXP, in either case, starts an export: a longer word or a leading blank
// gives an import, even with all the connection arguments behind it.
TEST_F(Entry, TheFirstArgumentChoosesTheRun) {
  struct Case {
    std::vector<Value> args;
    bool exporting;
  } cases[] = {
      {args({"exp"}), true},
      {args({"Exp"}), true},
      {args({"EXP", "P", "h", "d", "u", "pw"}), true},
      {args({}), false},
      {args({"EXPORT"}), false},
      {args({"EXP1"}), false},
      {args({" EXP"}), false},
      {args({"x", "P", "h", "d", "u", "pw"}), false},
  };
  for (const auto& c : cases) {
    exports = imports = 0;
    atRun.clear();
    connectAs("M");
    MAIN(c.args);
    EXPECT_EQ(exports, c.exporting ? 1 : 0) << (c.args.empty() ? "" : c.args[0].asText());
    EXPECT_EQ(imports, c.exporting ? 0 : 1);
    // Exactly one screen per start, which is why atRun is emptied for each case; the checks on
    // atRun[0] depend on it.
    ASSERT_EQ(atRun.size(), 1u);
    // The export run starts on a clear screen: no title, banner or connection line.
    EXPECT_EQ(trimmed(atRun[0], 0) == "", c.exporting);
    EXPECT_EQ(trimmed(atRun[0], 21) == "", c.exporting);
  }
  // importArgs is not emptied between the cases, so element 0 comes from the first import, the
  // start without arguments.
  EXPECT_TRUE(importArgs[0].isNil());
}

TEST_F(Entry, ConnectionArgumentsArriveInOrderAndMissingOnesAreNil) {
  std::vector<Value> got;
  shellServices().connectAtStart = [&](const Value& f, const Value& t, const Value& h, const Value& d, const Value& u,
                                       const Value& p) { got = {f, t, h, d, u, p}; };
  MAIN(args({"exp", "P", "host", "db", "user"}));
  ASSERT_EQ(got.size(), 6u);
  // The word "exp" itself is not passed on; it arrives as the flag "S", and the arguments behind
  // it follow in their order.
  EXPECT_EQ(got[0].asText(), "S");
  EXPECT_EQ(got[1].asText(), "P");
  EXPECT_EQ(got[2].asText(), "host");
  EXPECT_EQ(got[4].asText(), "user");
  EXPECT_TRUE(got[5].isNil());
  char prog[] = "sqlvorel", a1[] = "//INFO", a2[] = "EXP", a3[] = "/x";
  char* argv[] = {prog, a1, a2, a3, nullptr};
  auto passed = programArguments(4, argv);
  // Of the four entries the program's name and the "//" switch are dropped; "/x", with a single
  // slash, stays an argument.
  ASSERT_EQ(passed.size(), 2u);
  EXPECT_EQ(passed[0].asText(), "EXP");
  EXPECT_EQ(passed[1].asText(), "/x");
}

TEST_F(Entry, ThePasswordOfAnExportStartIsWipedFromTheArgumentMemoryOnceRead) {
  // Arrays rather than literals, because programArguments writes into this memory and a string
  // literal must not be modified.
  char prog[] = "sqlvorel", exp[] = "exp", sw[] = "//INFO", type[] = "P", host[] = "h", db[] = "d", user[] = "u",
       password[] = "s3cret", extra[] = "x";
  char* argv[] = {prog, exp, sw, type, host, db, user, password, extra, nullptr};
  auto passed = programArguments(9, argv);
  ASSERT_EQ(passed.size(), 7u);
  // The password is argv[7] but passed[5]: the program's name and the switch do not count towards
  // its position. The returned value keeps the text although the argument memory is wiped.
  EXPECT_EQ(passed[5].asText(), "s3cret");
  // Compares the whole array, terminator included, so one leftover character anywhere would show.
  EXPECT_EQ(std::string(password, sizeof password), std::string(sizeof password, '\0'));
  EXPECT_STREQ(user, "u");
  EXPECT_STREQ(extra, "x");
  // Only an export start carries a password there.
  char other[] = "imp", keep[] = "s3cret";
  char* argv2[] = {prog, other, type, host, db, user, keep, nullptr};
  programArguments(7, argv2);
  EXPECT_STREQ(keep, "s3cret");
}

TEST_F(Entry, ConnectionLineNamesTheDatabaseByTheSameTestAsTheConnection) {
  struct Case {
    const char* type;
    const char* name;
  } cases[] = {{"P", "PostgreSql"}, {"PG", "PostgreSql"}, {"M", "MySql"}, {"p", "MySql"}, {" ", "MySql"}};
  for (const auto& c : cases) {
    atRun.clear();
    connectAs(c.type, 2);
    MAIN({});
    ASSERT_EQ(atRun.size(), 1u);
    std::string line = std::string(">>> ") + c.name + " = Conexao.: 2 = Dados.: vorel = Usuario.: postgres <<<";
    // Centred on column 39: the MySql line has 64 characters and starts at column 7, the
    // PostgreSql one has 69 and starts at column 5.
    int col = 39 - static_cast<int>(line.size() / 2);
    EXPECT_EQ(atRun[0].rowText(21, col, col + static_cast<int>(line.size()) - 1), line) << c.type;
    // A blank just before the line shows that it does not begin further left.
    EXPECT_EQ(atRun[0].rowText(21, col - 1, col - 1), " ");
    EXPECT_EQ(atRun[0].at(21, col).colour, kNormal);
  }
}

TEST_F(Entry, EscapeThatClosedAStartUpMessageSkipsTheRun) {
  shellServices().connectAtStart = [](const Value&, const Value&, const Value&, const Value&, const Value&,
                                      const Value&) {
    // With a connection number set, a missing connection cannot be what skips the import; only the
    // Escape given to the message is left.
    platform::memvarSet("NCNN", Value(1));
    G_ERRO(" Erro de Conexao , olhe o sql1.log ");
  };
  keys({con::key::Esc});
  MAIN({});
  EXPECT_EQ(imports, 0);
}

namespace {

// The main loop with the menu shown (neither flag "S").
struct Menu : Entry {
  platform::PrivateFrame* frame = nullptr;
  // Held by pointer because the frame has to open in SetUp and close in TearDown; the privates
  // declared after it opens live until it is released.
  std::unique_ptr<platform::PrivateFrame> owner;
  int closes = 0;
  void SetUp() override {
    Entry::SetUp();
    owner = std::make_unique<platform::PrivateFrame>();
    platform::declarePublic("V_VERSAO") = Value("9835");
    platform::declarePrivate("W_IMP_ECF", Value("N"));
    platform::declarePrivate("W_EXP_DBF", Value("N"));
    platform::declarePrivate("NCNN", Value(0));
    platform::declarePrivate("WBASED1", Value(platform::padr("vorel", 33)));
    platform::declarePrivate("WUSUAR1", Value(platform::padr("root", 33)));
    shellServices().closeAll = [this] { ++closes; };
  }
  void TearDown() override {
    owner.reset();
    Entry::TearDown();
  }
  void run() { UPLOAD(Value(""), Value(""), Value("DBFNTX")); }
};

}  // namespace

TEST_F(Menu, OptionsNeedAConnectionAndEscapeLeaves) {
  recordWaits();
  keys({'b', con::MemoryBackend::kTimeOut});  // the error times out; the menu comes back
  keys({con::key::Down, con::key::Esc});
  run();
  // One wait per key: the menu takes 'b', the error times out, the menu takes Down, and the menu
  // takes Escape.
  ASSERT_EQ(waits.size(), 4u);
  const con::Screen& m = waits[0];
  EXPECT_EQ(m.rowText(10, 22, 59), "      >>>   O P C O E S    <<<        ");
  EXPECT_EQ(m.at(10, 22).colour, (con::Colour{0, 7}));
  EXPECT_EQ(m.rowText(11, 22, 59), std::string(38, '\xCD'));
  EXPECT_EQ(m.rowText(12, 23, 59), " A -> Comunicar com Banco de Dados   ");
  EXPECT_EQ(m.at(12, 23).colour, kShadow);  // the light bar: enhanced pair of VCOR_MENU
  EXPECT_EQ(m.at(13, 23).colour, kMenu);
  EXPECT_EQ(m.rowText(15, 23, 59), " D -> Importar Arquivo em DBF do BD \x10");
  EXPECT_EQ(m.rowText(17, 23, 59), " F -> Menu de Backup de Databases   \x10");
  EXPECT_EQ(m.rowText(9, 21, 21), "\xC9");
  EXPECT_EQ(trimmed(waits[1], 24), std::string(23, ' ') + "Nao existe nenhuma conexao aberta");
  EXPECT_EQ(exports, 0);
  EXPECT_EQ(closes, 1);
}

TEST_F(Menu, ImportSubMenuChoosesOneOrAllTables) {
  // Without a connection number the option would end in the error of the test above and never
  // reach the sub-menu.
  platform::memvarSet("NCNN", Value(1));
  // The first 'd' takes the second entry of the sub-menu, which imports with "T"; the second 'd'
  // takes the first entry, which imports with nil. The third is left by Escape without an import,
  // and the last Escape leaves the menu.
  keys({'d', con::key::Down, con::key::Enter, 'd', con::key::Enter, 'd', con::key::Esc, con::key::Esc});
  run();
  ASSERT_EQ(importArgs.size(), 2u);
  EXPECT_EQ(importArgs[0].asText(), "T");
  EXPECT_TRUE(importArgs[1].isNil());
}
