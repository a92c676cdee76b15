// The daily and monthly routines over DBF tables of their own, with the ERP
// functions replaced by stand-ins that record what they were asked and a
// record-in-use check over the engine's record locks.

#include "app/catalogue/daily_routines.hpp"

#include <unistd.h>

#include <optional>

#include "app/catalogue/abrir_arq.hpp"
#include "catalogue_fixture.hpp"
#include "daily_fixture.hpp"
#include "platform/value/number_text.hpp"
#include "tests/support/forked_station.hpp"
#include "tests/support/shell_command.hpp"

using namespace vorel;
using namespace vorel::app;
using namespace vorel::app::testing;
using platform::Value;

namespace {

using Rows = std::vector<std::map<std::string, Value>>;

// The routines end their log lines with CR and LF, so the expected texts are built from the same
// pair; a bare newline would fail the exact comparisons below.
const std::string kEnter = "\r\n";
std::string line(const std::string& text) { return text + kEnter; }
std::string rule(char c, int n) { return line(std::string(n, c)); }
// The offset counts from today and is negative for the past: dtos(-1) is yesterday as yyyymmdd.
// Since everything is relative to the day of the run, no expected date has to be kept up to date.
std::string dtos(long long days) { return platform::dtos(daysFromToday(days)); }
std::string dtoc(long long days) { return platform::dtoc(daysFromToday(days)); }
std::string year() { return dtos(0).substr(0, 4); }

struct DailyRoutines : CatalogueTest {
  ErpFunctionsScope functions;
  DailyFakes fakes;
  // Optional because the replacement may start only after the base class has set itself up; as a
  // later member than the fakes it is also the first of these to be destroyed.
  std::optional<CatalogueReplacement> catalogue;
  // Handed to the steps that are called on their own. Rows written then carry 00000042, whereas a
  // whole run draws its own number and its rows carry 00000001.
  DailyRunIds run{"001", year(), "00000042"};

  void SetUp() override {
    CatalogueTest::SetUp();
    // The catalogue must stand before the first seed(), because that opens indexed tables through
    // ABRIR_ARQ, which finds them by alias in the catalogue.
    catalogue.emplace(dailyCatalogue());
    declareDailyVariables();
    fakes.install();
    // Each table is first made empty, so a routine finds the file of a table that the test itself
    // never fills.
    for (const DailyTable& t : dailyTables()) seed(t.alias, {});
    // The last run was yesterday and finished ("F"), so a run is due today. C122 comes back as
    // C870 of the task written to ED. Tests that expect a run with an empty log set C110 to "N"
    // instead.
    seed("CG1", {{{"C110", Value("S")},
                  {"C118", Value(daysFromToday(-1))},
                  {"C119", Value("10:00:00")},
                  {"C120", Value("10:05:00")},
                  {"C121", Value("F")},
                  {"C122", Value("ASSUNT")}}});
    // Seven days in a row touch each weekday once, so whatever day the test runs on, yesterday is
    // a marked day.
    markWeekdays({1, 2, 3, 4, 5, 6, 7});
    // Both cancelling passes are switched on with no grace days; setGrace() replaces this row.
    seed("CG", {{{"C524", Value("S")}, {"C5019", Value(0)}, {"C5023", Value(0)}, {"C5024", Value("S")}}});
    seed("US", {{{"C001", Value("001")}, {"C002", Value("ANA")}},
                {{"C001", Value("002")}, {"C002", Value("BRUNO")}},
                {{"C001", Value("003")}, {"C002", Value("CARLA")}}});
    // The user table is open all the time in the ERP.
    ABRIR_ARQ("US", Value("S"), Value("N"));
  }

  static const DailyTable& table(const std::string& alias) {
    for (const DailyTable& t : dailyTables())
      if (t.alias == alias) return t;
    // A misspelt alias stops the test here with its name, rather than failing later on a table
    // that was never made.
    throw std::runtime_error("no table " + alias);
  }
  // A table made anew with these rows and, when it has an index list, its
  // index files made by the catalogue's open (the routines only attach).
  void seed(const std::string& alias, const Rows& rows) {
    // The work area is remembered and selected again at the end, so seeding in the middle of a
    // test does not move the caller to another table.
    const int previous = platform::Select();
    // Select gives 0 for an alias not in use. An open table has to be closed before its file is
    // created again, and it stays closed afterwards: the caller opens it anew when it needs it.
    if (platform::Select(alias)) {
      platform::dbSelectArea(alias);
      platform::dbCloseArea();
    }
    const DailyTable& t = table(alias);
    Value structure = Value::array();
    for (const Value& f : t.fields) structure.asArray()->push_back(f);
    platform::dbCreate(t.file, structure);
    // Area 0 means the first free one, so the table opens there without closing another; the alias
    // SEED keeps it apart from the table's own alias.
    platform::dbSelectArea(0);
    platform::dbUseArea(false, {}, t.file, "SEED");
    for (const auto& r : rows) addRow(r);
    platform::dbCloseArea();
    if (!t.keys.empty()) {
      // This open is made for its side effect, the index files. It comes after the rows are in, so
      // the indexes are built over the complete table.
      ABRIR_ARQ(alias, Value("N"), Value("S"));
      platform::dbCloseArea();
    }
    platform::dbSelectArea(previous);
  }
  // CG1's weekday flags: "S" for the weekdays of these days back from today.
  void markWeekdays(const std::vector<int>& daysBack) {
    const int previous = platform::Select();
    // CG1's file is opened in an area of its own under another alias. No record is added, so the
    // table must already hold its row, and the flags go to the first record.
    platform::dbUseArea(true, {}, "M326.DBF", "MARK");
    // All seven flags are cleared first, so the marks of one case do not carry over into the next.
    for (const char* f : {"C111", "C112", "C113", "C114", "C115", "C116", "C117"})
      platform::FieldPutByName(f, Value("N"));
    static const char* const kFlags[] = {"C111", "C112", "C113", "C114", "C115", "C116", "C117"};
    // dow() counts from 1 for Sunday, hence the minus one: if today is a Wednesday, 2 days back is
    // a Monday, dow 2, element 1, C112. Seven days back gives today's own weekday.
    for (int back : daysBack) platform::FieldPutByName(kFlags[platform::dow(daysFromToday(-back)) - 1], Value("S"));
    platform::dbCloseArea();
    platform::dbSelectArea(previous);
  }
  // As the daily routine has them before its steps.
  void openRunTables() {
    // Tables that are already open are left alone, so this can be called again after a seed() has
    // closed some of them.
    for (const char* alias : {"CG1", "AH9", "AJ4", "AJ5"})
      if (!platform::Select(alias)) ABRIR_ARQ(alias, Value("S"), Value("N"));
  }
  std::vector<TextRow> rows(const std::string& alias) {
    // The table is opened if the routine or a seed() left it closed, and it stays open. A test
    // that counts closings or needs files closed has to allow for that.
    if (!platform::Select(alias)) ABRIR_ARQ(alias, Value("S"), Value("N"));
    return rowsOf(alias);
  }
  // Each document is a kind of two letters, a number and a validity in days from today. "AO" is a
  // quote and "AP" a sales order; the letters go to C801 and C802 separately. The number needs at
  // least three characters, since its tail names the client: 000001 gives CLI001.
  void seedDocuments(const std::vector<std::tuple<std::string, std::string, long long>>& docs) {
    Rows r;
    for (const auto& [kind, number, validity] : docs)
      r.push_back({{"C801", Value(kind.substr(0, 1))},
                   {"C802", Value(kind.substr(1, 1))},
                   {"C037", Value("001")},
                   {"C033", Value(number)},
                   {"C036", Value("CLI" + number.substr(3))},
                   {"C804", Value(daysFromToday(validity))},
                   {"C112", Value(daysFromToday(-30))}});
    seed("EV", r);
  }
  // One row in CG holds the grace days and the switch of each pass. Any switch value other than
  // the default has to be given by the caller, so setGrace(0, 1) leaves both passes on.
  void setGrace(double quotes, double orders, const char* quoteSwitch = "S", const char* orderSwitch = "S") {
    seed("CG", {{{"C524", Value(quoteSwitch)},
                 {"C5019", Value(quotes)},
                 {"C5023", Value(orders)},
                 {"C5024", Value(orderSwitch)}}});
  }
  // The log text of one cancelled document as the stand-ins print it.
  static std::string documentText(const std::string& header, const std::string& number) {
    return line(" ") + line(header) + rule('-', 81) + line("Documento " + number) + rule('-', 81);
  }
  static std::string documentDescription(const std::string& number) {
    // The date is the one seedDocuments() puts in C112, 30 days back. The text ends in a blank,
    // which the table does not give back, so comparisons with a row trim it first.
    return dtoc(-30) + " 001 " + number + " Cliente: CLI" + number.substr(3) + "     1234.50 ";
  }
};

// The whole log of the quote pass. The numbers must come in the order of cancelling, because the
// texts are joined in that order; a pass that cancels nothing returns no frame at all, not an
// empty one.
std::string quoteSection(const std::vector<std::string>& numbers) {
  std::string s = line(" ") + rule('=', 73) + line("==> Cancelamento de Orcamentos Vencidos") + rule('=', 73);
  for (const std::string& n : numbers)
    s += DailyRoutines::documentText("==>> Cancelamento Automatico de Orcamentos Vencidos na Rotina Diaria", n);
  return s + rule('=', 73) + line(" ");
}

// Same frame as the quote pass, but with two different wordings: the title says "Pedidos de
// Venda", each document's header only "Pedidos".
std::string orderSection(const std::vector<std::string>& numbers) {
  std::string s = line(" ") + rule('=', 73) + line("==> Cancelamento de Pedidos de Venda Vencidos") + rule('=', 73);
  for (const std::string& n : numbers)
    s += DailyRoutines::documentText("==>> Cancelamento Automatico de Pedidos Vencidos na Rotina Diaria", n);
  return s + rule('=', 73) + line(" ");
}

}  // namespace

// The routine looks back from yesterday to a week ago for a marked weekday, and the backup counts
// as found when the latest one is not older than that day. With days 2 and 6 marked the expected
// day is -2: a backup at -1 or -2 is found, one at -3 is not.
TEST_F(DailyRoutines, TheExpectedDateIsTheLatestMarkedWeekdayOfTheWeekBeforeToday) {
  // Opened here because each round begins by closing it.
  ABRIR_ARQ("CG1", Value("S"), Value("N"));
  struct Case {
    const char* name;
    // Marking 7 days back marks today's weekday too. The case "only a week ago" expects -7, which
    // shows that today itself is not considered.
    std::vector<int> marked;  // days back whose weekday is marked
    std::optional<long long> lastBackup;
    std::optional<long long> expected;
    bool found;
  } cases[] = {
      // Yesterday a Tuesday with Monday and Wednesday marked: Monday.
      {"the day before yesterday, backed up then", {2, 6}, -2, -2, true},
      {"backed up later than expected", {2, 6}, -1, -2, true},
      {"backed up the day before", {2, 6}, -3, -2, false},
      {"only a week ago", {7}, -7, -7, true},
      {"every day marked", {1, 2, 3, 4, 5, 6, 7}, -1, -1, true},
      {"no weekday marked", {}, -1, std::nullopt, false},
      {"no backup at all", {1}, std::nullopt, -1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The flags are rewritten through another area, so CG1 is closed for that and opened again
    // before the routine reads it.
    platform::dbSelectArea("CG1");
    platform::dbCloseArea();
    markWeekdays(c.marked);
    ABRIR_ARQ("CG1", Value("S"), Value("N"));
    // Order 1 runs by C835, so its last row is not the latest backup.
    Rows backups;
    // A case without a backup leaves BK empty. Otherwise the older row gets the higher C835: in
    // that order it comes last, and a routine that simply took the last row would read a date nine
    // days too old.
    if (c.lastBackup)
      backups = {{{"C834", Value(daysFromToday(*c.lastBackup))}, {"C835", Value("A")}},
                 {{"C834", Value(daysFromToday(*c.lastBackup - 9))}, {"C835", Value("Z")}}};
    seed("BK", backups);
    // The date starts at a value no case expects, so the routine must set it each time, also when
    // no weekday is marked: then it comes back empty, which dtos shows as eight blanks.
    platform::Date expected = daysFromToday(-100);
    std::string log = "kept";
    EXPECT_EQ(ACHOU_O_ULTIMO_BACKUP(expected, log), c.found);
    EXPECT_EQ(platform::dtos(expected), c.expected ? dtos(*c.expected) : std::string(8, ' '));
    // The log is passed in by reference but must come back as it was; the search itself reports
    // nothing.
    EXPECT_EQ(log, "kept");
  }
}

// A document goes when its validity plus the grace days lies before today. Validity -1 with 1 day
// of grace ends today and is kept; -2 with 1 ended yesterday and is cancelled; 0 with 0 is still
// valid today.
TEST_F(DailyRoutines, ADocumentIsCancelledOnlyOnceItsGraceDaysHavePassed) {
  openRunTables();
  struct Case {
    long long validity;
    double grace;
    bool cancelled;
  } cases[] = {{-1, 0, true}, {-1, 1, false}, {-2, 1, true}, {0, 0, false}, {-5, 10, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.validity) + " " + std::to_string(c.grace));
    // Rows logged by an earlier case would spoil the counts below, so both log tables are made
    // anew. That closes them, and the cancelling step expects them open.
    for (const char* alias : {"AJ4", "AJ5"}) seed(alias, {});
    openRunTables();
    fakes.cancelled.clear();
    // With the order pass off, whatever appears in the log tables comes from the quote pass.
    setGrace(c.grace, 0, "S", "N");
    seedDocuments({{"AO", "000001", c.validity}});
    const std::string log = CANC_PEDIDOS_VENCIDOS(run);
    // The variable is "S" after the call whether or not a document was cancelled, so the check
    // stands before the cases part.
    EXPECT_EQ(platform::memvarGet("W_CANORV"), Value("S"));
    if (!c.cancelled) {
      EXPECT_EQ(log, "");
      EXPECT_TRUE(fakes.cancelled.empty());
      EXPECT_TRUE(rows("AJ4").empty());
      EXPECT_TRUE(rows("AJ5").empty());
      continue;
    }
    EXPECT_EQ(log, quoteSection({"000001"}));
    EXPECT_EQ(fakes.cancelled, std::vector<std::string>{"000001"});
    const std::string text =
        documentText("==>> Cancelamento Automatico de Orcamentos Vencidos na Rotina Diaria", "000001");
    // AJ4 gets one row for the pass, with the joined text of its documents; AJ5 gets one row for
    // each document.
    const auto aj4 = rows("AJ4");
    ASSERT_EQ(aj4.size(), 1u);
    EXPECT_EQ(aj4[0].at("C512"), "ORC");
    EXPECT_EQ(aj4[0].at("C514"), platform::rtrim(text));
    EXPECT_EQ(aj4[0].at("C515"), "Cancelamento Automatico de Orcamentos Vencidos");
    EXPECT_EQ(aj4[0].at("C492"), "00000042");
    const auto aj5 = rows("AJ5");
    ASSERT_EQ(aj5.size(), 1u);
    // Document numbers within a pass start at 0002, not at 0001.
    EXPECT_EQ(aj5[0].at("C494"), "0002");
    // The reference is the table's alias followed by the document number.
    EXPECT_EQ(aj5[0].at("C513"), "EV000001");
    EXPECT_EQ(aj5[0].at("C515"), platform::rtrim(documentDescription("000001")));
    EXPECT_EQ(aj5[0].at("C001"), "ADM");
    EXPECT_EQ(aj5[0].at("C262"), dtos(0));
  }
}

TEST_F(DailyRoutines, APassThatCancelsNothingAddsNothing) {
  // Each entry is an alias with the flag handed to the closing function: "S" for a table the pass
  // opened itself, "N" for one it found open. CG is opened once for both passes, so it appears
  // once.
  const std::vector<std::string> onePass{"CG S", "EV S", "EI S", "MC S", "OI S"};
  // The second pass finds the first one's tables open (A1_CLOS_ leaves them).
  const std::vector<std::string> twoPasses{"CG S", "EV S", "EI S", "MC S", "OI S", "EV N", "EI N", "MC N", "OI N"};
  struct Case {
    const char* name;
    const char* quoteSwitch;
    const char* orderSwitch;
    std::vector<std::tuple<std::string, std::string, long long>> docs;
    std::vector<std::string> closed;
  } cases[] = {
      {"all within their grace days",
       "S",
       "S",
       {{"AO", "000001", -1}, {"AP", "000002", -2}, {"AP", "000003", 4}},
       twoPasses},
      {"switches off", "N", "N", {{"AO", "000001", -9}, {"AP", "000002", -9}}, {"CG S"}},
      {"only the order pass", "N", "S", {{"AO", "000001", -9}}, onePass},
      {"other kinds only", "S", "S", {{"AB", "000001", -9}, {"XO", "000002", -9}}, twoPasses},
      {"no documents", "S", "S", {}, twoPasses},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A pass leaves tables open. Left over from the previous case, they would be found open and
    // recorded with "N" where the lists expect "S".
    platform::dbCloseAll();
    openRunTables();
    setGrace(2, 3, c.quoteSwitch, c.orderSwitch);
    seedDocuments(c.docs);
    fakes.closed.clear();
    // Both switches off and nothing to cancel look alike in the log and the rows; the closings
    // tell them apart.
    EXPECT_EQ(CANC_PEDIDOS_VENCIDOS(run), "");
    EXPECT_EQ(fakes.closed, c.closed);
    EXPECT_TRUE(fakes.cancelled.empty());
    EXPECT_TRUE(rows("AJ4").empty());
    EXPECT_TRUE(rows("AJ5").empty());
  }
}

TEST_F(DailyRoutines, BothPassesNumberTheirDocumentsAndWalkOnPastACancelledOne) {
  openRunTables();
  // Cancelling moves a document out of its kind in order 7: the walk goes
  // on from the record that followed it.
  fakes.cancelMovesTheDocument = true;
  // Quotes have no grace and orders one day, so order 000004 at -1 ends today and stays, and order
  // 000005 at -2 goes. Quote 000003 is valid for two more days and stays.
  setGrace(0, 1);
  seedDocuments({{"AP", "000005", -2},
                 {"AO", "000001", -3},
                 {"AO", "000003", 2},
                 {"AO", "000002", -1},
                 {"AP", "000004", -1},
                 {"AP", "000006", -9}});
  const std::string log = CANC_PEDIDOS_VENCIDOS(run);
  // Order 7 sorts each kind by validity date, not by number or by the order of entry: 000006 at -9
  // comes before 000005 at -2. All quotes are done before the first order.
  EXPECT_EQ(fakes.cancelled, (std::vector<std::string>{"000001", "000002", "000006", "000005"}));
  EXPECT_EQ(log, quoteSection({"000001", "000002"}) + orderSection({"000006", "000005"}));
  std::vector<std::string> steps;
  for (const auto& r : rows("AJ4")) steps.push_back(r.at("C512") + " " + r.at("C515"));
  EXPECT_EQ(steps, (std::vector<std::string>{"ORC Cancelamento Automatico de Orcamentos Vencidos",
                                             "PED Cancelamento Automatico de Pedidos de Vendas Vencidos"}));
  std::vector<std::string> documents;
  for (const auto& r : rows("AJ5")) documents.push_back(r.at("C512") + " " + r.at("C494") + " " + r.at("C513"));
  // The second pass starts again at 0002; the numbers do not run on from the quotes.
  EXPECT_EQ(documents, (std::vector<std::string>{"ORC 0002 EV000001", "ORC 0003 EV000002", "PED 0002 EV000006",
                                                 "PED 0003 EV000005"}));
}

// A run is due when the last one was on another day, or when today's is still marked "I" and more
// than 30 minutes have gone by: 30 is not enough, 31 is. Even then it needs the station flag "S"
// and the user's yes.
TEST_F(DailyRoutines, TheRunStartsOnANewDayOrAfterAStartThatDidNotFinishInHalfAnHour) {
  setGrace(0, 0, "N", "N");
  struct Case {
    const char* name;
    long long lastDay;
    const char* state;
    double minutes;
    const char* station;
    int answer;
    bool runs;
    // The elapsed time is asked for only when the last start was today and did not finish; for a
    // finished run, or one of another day, the function is not called.
    int timeCalls;
  } cases[] = {
      {"started 20 minutes ago", 0, "I", 20, "S", 'S', false, 1},
      {"started 30 minutes ago", 0, "I", 30, "S", 'S', false, 1},
      {"started 31 minutes ago", 0, "I", 31, "S", 'S', true, 1},
      {"finished today", 0, "F", 31, "S", 'S', false, 0},
      {"last run yesterday", -1, "F", 0, "S", 'S', true, 0},
      {"not this station's", -1, "F", 0, "N", 'S', false, 0},
      {"the user says no", -1, "F", 0, "S", 'N', false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    seed("AH9", {});
    seed("CG1", {{{"C110", Value("N")},
                  {"C118", Value(daysFromToday(c.lastDay))},
                  {"C119", Value("10:00:00")},
                  {"C120", Value("10:05:00")},
                  {"C121", Value(c.state)}}});
    fakes.minutes = c.minutes;
    fakes.timeCalls = 0;
    platform::memvarSet("W_SO_PARA_TULVAD", Value(c.station));
    // One key waits in the buffer. If the question is asked the key is used up, and if not it
    // remains, which is how the test below tells the two apart.
    backend().keys.assign({c.answer});
    // The routine returns true whether it ran, was not due or was refused, so the outcome has to
    // be read from CG1 and AH9.
    EXPECT_TRUE(ROTINA_DIARIA_N_ABREAR());
    EXPECT_EQ(fakes.timeCalls, c.timeCalls);
    const auto cg1 = rows("CG1");
    ASSERT_EQ(cg1.size(), 1u);
    const auto ah9 = rows("AH9");
    if (c.runs) {
      EXPECT_EQ(cg1[0].at("C118"), dtos(0));
      EXPECT_EQ(cg1[0].at("C121"), "F");
      EXPECT_NE(cg1[0].at("C119"), "10:00:00");
      ASSERT_EQ(ah9.size(), 1u);
      // Both passes are switched off and C110 is "N", so the run is recorded with an empty log.
      EXPECT_EQ(ah9[0].at("C496"), "");
    } else {
      // A run that does not take place must leave CG1 as it was. Moving the date or the start time
      // here would make the next check believe a run had begun.
      EXPECT_EQ(cg1[0].at("C118"), dtos(c.lastDay));
      EXPECT_EQ(cg1[0].at("C119"), "10:00:00");
      EXPECT_EQ(cg1[0].at("C120"), "10:05:00");
      EXPECT_EQ(cg1[0].at("C121"), c.state);
      EXPECT_TRUE(ah9.empty());
    }
    // The question is asked only of a run that is due on this station.
    const bool asked = c.runs || std::string(c.name) == "the user says no";
    EXPECT_EQ(backend().keys.empty(), asked);
    // The next case starts from closed tables, except for US, which the routines expect to find
    // open.
    platform::dbCloseAll();
    ABRIR_ARQ("US", Value("S"), Value("N"));
  }
}

TEST_F(DailyRoutines, ARecordInUseIsAskedForAgainUntilItIsFree) {
  // Another station holds CG1's record for a while: the run's first
  // rewrite keeps asking G_EM_USO, and writes once the station lets go.
  setGrace(0, 0, "N", "N");
  seed("CG1", {{{"C110", Value("N")}, {"C118", Value(daysFromToday(-1))}, {"C121", Value("F")}}});
  int asked = 0;
  const ErpFunction inUse = erpFunctions().G_EM_USO;
  erpFunctions().G_EM_USO = [&](ErpArgs a) {
    ++asked;
    return inUse(a);
  };
  // The other station is a separate process, since the lock has to belong to someone else. It
  // reports only once the record is locked and keeps it for 300 ms.
  vorel::test::Station station([](vorel::test::Station& self) {
    platform::dbSelectArea(0);
    const bool held =
        platform::dbUseArea(false, {}, "M326.DBF", "HELD", true) && platform::dbGoto(1) && platform::dbRLock();
    self.tell(held ? 'r' : 'n');
    ::usleep(300 * 1000);
  });
  // Without this wait the run could reach the record before the station has locked it, and nothing
  // would be tested. An "n" means the station could not get the lock.
  ASSERT_EQ(station.receive(), 'r');
  keys({'S'});
  EXPECT_TRUE(ROTINA_DIARIA_N_ABREAR());
  EXPECT_EQ(station.wait(), 0);
  // More than two calls show that the run kept asking while the record was held.
  EXPECT_GT(asked, 2);
  EXPECT_EQ(rows("CG1")[0].at("C121"), "F");
  // After waiting, the run went on to its end: CG1 says finished and the run has its row.
  EXPECT_EQ(rows("AH9").size(), 1u);
}

namespace {

// Of the five destinations only the second gives a notice: AAA sorts before the wanted kind, 002
// is inactive, 009 is no user, and BKP with X ends the walk. "001XYZ" reaches user 001, so only
// the first three characters of C604 count as the user.
struct Notices : DailyRoutines {
  void SetUp() override {
    DailyRoutines::SetUp();
    openRunTables();
    // Only active "BKPU" destinations count: the soft seek starts at the
    // first of them and the walk ends at the first other kind.
    seed("AH8", {{{"C607", Value("AAA")}, {"C603", Value("U")}, {"C604", Value("003")}, {"C606", Value("A")}},
                 {{"C607", Value("BKP")}, {"C603", Value("U")}, {"C604", Value("001XYZ")}, {"C606", Value("A")}},
                 {{"C607", Value("BKP")}, {"C603", Value("U")}, {"C604", Value("002")}, {"C606", Value("I")}},
                 {{"C607", Value("BKP")}, {"C603", Value("U")}, {"C604", Value("009")}, {"C606", Value("A")}},
                 {{"C607", Value("BKP")}, {"C603", Value("X")}, {"C604", Value("003")}, {"C606", Value("A")}}});
  }
  // Only the line about the user's flag differs between the tests, so the caller gives it; the
  // message and the task are reported the same way in both.
  static std::string noticeLog(const std::string& flagLine) {
    return line("    ") + line(flagLine) + line("    ") + line("==> Gravou Mensagem no Alt+M para o Usuario 001") +
           line("    ") + line("==> Gerou Pendencia/Meta para o Usuario 001") + line("    ");
  }
  // Checks the message in LC and the task in ED for user 001. The title holds the date two days
  // back, so the caller must have passed that date to the routine.
  void expectMailAndTask() {
    const std::string title = ">>> Backup NAO Efetuado em " + dtoc(-2) + " <<<";
    const auto lc = rows("LC");
    ASSERT_EQ(lc.size(), 1u);
    // The two times cannot be known beforehand, so they are taken from the row itself and would
    // match anything; the lines below check at least their length.
    EXPECT_EQ(lc[0], (TextRow{{"C668", title},
                              {"C666", dtos(0)},
                              {"C667", lc[0].at("C667")},
                              {"C014", "001"},
                              {"C005", ""},
                              {"C0141", "VRL"},
                              {"C670", "E"},
                              {"C672", "N"},
                              {"C669", ""},
                              {"C001", "ADM"},
                              {"C262", dtos(0)},
                              {"C263", lc[0].at("C263")}}));
    EXPECT_EQ(lc[0].at("C667").size(), 5u);
    EXPECT_EQ(lc[0].at("C263").size(), 5u);
    const auto ed = rows("ED");
    ASSERT_EQ(ed.size(), 1u);
    // C546 and C550 are both compared with this one value: the task must carry the same time in
    // both.
    const std::string at = ed[0].at("C546");
    EXPECT_EQ(ed[0],
              (TextRow{{"C547", title},      {"C014", "001"},   {"C0141", "VRL"},   {"C870", "ASSUNT"},
                       {"C545", dtos(0)},    {"C549", dtos(0)}, {"C546", at},       {"C550", at},
                       {"C548", "F"},        {"C551", ""},      {"C552", "000000"}, {"C553", "O"},
                       {"C554", "A"},        {"C557", ""},      {"C037", "001"},    {"C887", year()},
                       {"C888", "00000001"}, {"C001", "ADM"},   {"C262", dtos(0)},  {"C263", ed[0].at("C263")}}));
    EXPECT_EQ(fakes.numbered, std::vector<std::string>{"ED 001 " + year()});
    EXPECT_EQ(fakes.unPos, 1);
  }
  // Gives user and flag in one text: "001M" has the flag set, "002" has it empty.
  std::vector<std::string> userFlags() {
    std::vector<std::string> flags;
    for (const auto& r : rows("US")) flags.push_back(r.at("C001") + r.at("C439"));
    return flags;
  }
};

}  // namespace

TEST_F(Notices, GoToEveryActiveBackupDestinationWhoseUserExists) {
  const std::string log = ENVIAR_MENSAGENS_DE_ERRO_P_DESTINOS(daysFromToday(-2), run);
  EXPECT_EQ(log, noticeLog("==> Ativou Mensagem no Alt+M para o Usuario 001"));
  EXPECT_EQ(userFlags(), (std::vector<std::string>{"001M", "002", "003"}));
  expectMailAndTask();
  // The user's record is free again: another area of the file can lock it.
  platform::dbSelectArea(0);
  ASSERT_TRUE(platform::dbUseArea(false, {}, "M001.DBF", "OTHER", true));
  EXPECT_TRUE(platform::dbRLock(Value(1)));
}

// Here the routine does not wait, unlike the run's rewrite of CG1: it leaves the flag, says so in
// the log and still writes the message and the task.
TEST_F(Notices, AUserRecordAnotherStationHoldsKeepsItsFlagAndTheNoticeGoesOut) {
  vorel::test::Station station([](vorel::test::Station& self) {
    platform::dbSelectArea(0);
    const bool held =
        platform::dbUseArea(false, {}, "M001.DBF", "HELD", true) && platform::dbGoto(1) && platform::dbRLock();
    self.tell(held ? 'r' : 'n');
    // The record stays locked until the parent sends a character, which it does after the routine
    // has returned. A routine that waited for the lock would therefore never get it.
    self.await();
  });
  ASSERT_EQ(station.receive(), 'r');
  const std::string log = ENVIAR_MENSAGENS_DE_ERRO_P_DESTINOS(daysFromToday(-2), run);
  station.send('d');
  EXPECT_EQ(station.wait(), 0);

  EXPECT_EQ(log, noticeLog("==> NAO Ativou Mensagem no Alt+M para o Usuario 001 Registro usuario estava locked"));
  EXPECT_EQ(userFlags(), (std::vector<std::string>{"001", "002", "003"}));
  expectMailAndTask();
}

TEST_F(DailyRoutines, ADailyRunLogsItsStepsInTheThreeTables) {
  // A quote past its validity, a backup missing since the day before
  // yesterday (every weekday marked) and one user to notify.
  setGrace(0, 0, "S", "N");
  seedDocuments({{"AO", "000001", -1}});
  // With every weekday marked the expected day is yesterday. The latest backup is a day older, so
  // the step reports it missing and sends the notices.
  seed("BK", {{{"C834", Value(daysFromToday(-2))}, {"C835", Value("A")}}});
  seed("AH8", {{{"C607", Value("BKP")}, {"C603", Value("U")}, {"C604", Value("002")}, {"C606", Value("A")}}});
  keys({'S'});
  EXPECT_TRUE(ROTINA_DIARIA_N_ABREAR());

  const std::string notice = line("    ") + line("==> Ativou Mensagem no Alt+M para o Usuario 002") + line("    ") +
                             line("==> Gravou Mensagem no Alt+M para o Usuario 002") + line("    ") +
                             line("==> Gerou Pendencia/Meta para o Usuario 002") + line("    ");
  const std::string backup = line("    ") + rule('=', 62) +
                             line("==> Nao Achou o Ultimo Backup Esperado no dia " + dtoc(-1)) + rule('=', 62) +
                             line("    ") + notice;
  // The run's log is the texts of its steps joined in the order they ran. AJ4 keeps the same texts
  // cut up by step, which is why the backup part is checked there again.
  const std::string log = quoteSection({"000001"}) + backup;

  // The run draws its own number before any step, as the rows of its steps carry it; the task is
  // numbered later, during the backup step.
  EXPECT_EQ(fakes.numbered, (std::vector<std::string>{"AH9 001 " + year(), "ED 001 " + year()}));
  const auto ah9 = rows("AH9");
  ASSERT_EQ(ah9.size(), 1u);
  EXPECT_EQ(ah9[0], (TextRow{{"C037", "001"},
                             {"C491", year()},
                             {"C492", "00000001"},
                             {"C493", dtos(0)},
                             {"C494", "F"},
                             {"C495", "INICIO"},
                             {"C496", platform::rtrim(log)},
                             {"C001", "ADM"},
                             {"C262", dtos(0)},
                             {"C263", ah9[0].at("C263")}}));
  std::vector<std::string> steps;
  for (const auto& r : rows("AJ4")) steps.push_back(r.at("C492") + " " + r.at("C512") + " " + r.at("C515"));
  EXPECT_EQ(steps, (std::vector<std::string>{"00000001 ORC Cancelamento Automatico de Orcamentos Vencidos",
                                             "00000001 BKP Erro no Backup, Nao Executado como Programado..."}));
  EXPECT_EQ(rows("AJ4")[1].at("C514"), platform::rtrim(backup));
  const auto cg1 = rows("CG1");
  EXPECT_EQ(cg1[0].at("C118"), dtos(0));
  EXPECT_EQ(cg1[0].at("C121"), "F");
  EXPECT_EQ(cg1[0].at("C120").size(), 8u);
  // Users are seeded in the order 001, 002, 003, so row 1 is user 002, the one the destination
  // names.
  EXPECT_EQ(rows("US")[1].at("C439"), "M");
  // Every table the run opened is handed back, the run's own last.
  const std::vector<std::string> last(fakes.closed.end() - 4, fakes.closed.end());
  EXPECT_EQ(last, (std::vector<std::string>{"AH9 S", "AJ4 S", "AJ5 S", "CG1 S"}));

  // What an independent reader sees of the document's row.
  platform::dbCloseAll();
  const auto read = vorel::test::shell(
      "/usr/bin/python3 -c \"import dbfread\nfor r in dbfread.DBF('M725.DBF'): "
      "print(r['C512'], r['C494'], r['C513'], r['C515'], r['C262'].isoformat(), repr(r['C514']))\"");
  ASSERT_EQ(read.status, 0) << read.out;
  std::string expectedText =
      documentText("==>> Cancelamento Automatico de Orcamentos Vencidos na Rotina Diaria", "000001");
  std::string python;
  // The Python side prints the text with repr(), which shows CR and LF as backslash escapes, so
  // the expected text is escaped in the same way.
  for (char c : expectedText)
    python += c == '\r' ? std::string("\\r") : c == '\n' ? std::string("\\n") : std::string(1, c);
  // dtos gives yyyymmdd and isoformat() puts hyphens between the parts: 20240305 becomes
  // 2024-03-05.
  const std::string iso = dtos(0).substr(0, 4) + "-" + dtos(0).substr(4, 2) + "-" + dtos(0).substr(6, 2);
  EXPECT_EQ(read.out,
            "ORC 0002 EV000001 " + platform::rtrim(documentDescription("000001")) + " " + iso + " '" + python + "'\n");
}

TEST_F(DailyRoutines, AUserTableNotOpenOrAnAliasTheCatalogueLacksStopsTheRoutine) {
  platform::dbSelectArea("US");
  platform::dbCloseArea();
  try {
    // There is no destination in AH8 at this point, so the missing US table is noticed even though
    // no user would be looked up.
    ENVIAR_MENSAGENS_DE_ERRO_P_DESTINOS(daysFromToday(-1), run);
    ADD_FAILURE() << "no error";
  } catch (const platform::Error& e) {
    EXPECT_EQ(e.genCode, platform::gen::NoAlias);
    EXPECT_EQ(e.operation, "US");
  }
  EXPECT_TRUE(rows("LC").empty());

  // This catalogue leaves out BK and takes the place of the fixture's one until the test ends.
  CatalogueReplacement lacking(dailyCatalogue("BK"));
  recordWaits();
  platform::Date expected;
  std::string log;
  // Ending the program arrives here as an exception, so the test can go on to read the message
  // that was shown and the exit level.
  EXPECT_THROW(ACHOU_O_ULTIMO_BACKUP(expected, log), ProgramExit);
  ASSERT_FALSE(waits.empty());
  EXPECT_EQ(platform::alltrim(waits.front().rowText(kStatusRow)), "Nao acho o alias em abrir_arq \"BK\" em abrir_arq");
  EXPECT_EQ(platform::errorLevel(), 1);
}

TEST_F(DailyRoutines, WithTheDefaultPlaceholdersAnUnfinishedRunEndsTheProgramAtTheTimeCheck) {
  resetErpFunctions();
  // The last start was today and is unfinished, which is the one state that needs the elapsed
  // time. The placeholder for that function ends the program.
  seed("CG1", {{{"C118", Value(daysFromToday(0))}, {"C119", Value("10:00:00")}, {"C121", Value("I")}}});
  recordWaits();
  EXPECT_THROW(ROTINA_DIARIA_N_ABREAR(), ProgramExit);
  ASSERT_FALSE(waits.empty());
  EXPECT_EQ(platform::alltrim(waits.front().rowText(kStatusRow)), "Nao Definido \"g_hora_calc_tempo()\"");
  EXPECT_EQ(platform::errorLevel(), 1);
  // The program ended before anything was rewritten, so the unfinished start is still on record.
  EXPECT_EQ(rows("CG1")[0].at("C121"), "I");
}

TEST_F(DailyRoutines, TheMonthlyRoutineOnlyShowsItsStepsAndTheStepTypesHaveTheirNames) {
  recordWaits();
  EXPECT_TRUE(ROTINA_MENSAL_N_ABREAR());
  std::vector<std::string> shown;
  // The same text may be recorded by several waits in a row; these are counted once, which leaves
  // one entry for each step shown.
  for (const auto& s : waits)
    if (shown.empty() || shown.back() != s.rowText(kStatusRow)) shown.push_back(s.rowText(kStatusRow));
  ASSERT_EQ(shown.size(), 7u);
  EXPECT_NE(shown[0].find("verificar se este mes j\xE1 foi rodado a rotina mensal"), std::string::npos) << shown[0];
  EXPECT_NE(shown[6].find("Arquivo Rotinas Mensais Rodadas com o que foi efettuado"), std::string::npos);
  EXPECT_NE(shown[4].find("Compactar arquivo - Q6  -> m536.dbf - Multi Vendas/Compras/..."), std::string::npos);
  EXPECT_EQ(platform::Alias(), "US");  // no table touched

  struct Case {
    const char* type;
    const char* description;
  } cases[] = {{"BKP", "Backup do VorelBKP"},
               {"ORC", "Cancel. Orcamentos"},
               {"PED", "Cancel. Pedidos   "},
               {"XYZ", "Nao Achou tipo XYZ   "},
               {"", "Nao Achou tipo    "}};
  for (const Case& c : cases) EXPECT_EQ(DESC_TIPO_PROCESSO(c.type), c.description) << c.type;
  EXPECT_EQ(GRAVAR_COMUNICACAO_COM_A_VOREL("BKP", daysFromToday(-1)), "");
}
