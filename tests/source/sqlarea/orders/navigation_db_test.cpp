// One set of rows written through the table engine into a PostgreSQL table,
// a MariaDB table and a DBF table with NTX indexes, the same orders on each,
// and one script of steps (walks, skips, seeks, scopes, filters, SET
// DELETED) run on every target. Each answer is held against what the rows
// themselves give (navigation_model.hpp), not against another driver, so the
// DBF driver is checked as much as the SQL ones. A run reports every step
// that answered otherwise, so that one run shows all faults at once.
//
// Tables that another program wrote, with NULL, '' and 0 in their key
// columns, are walked and sought on both servers as well.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <map>
#include <sstream>

#include "platform/error/error.hpp"
#include "platform/expr/expr.hpp"
#include "platform/settings/settings.hpp"
#include "platform/table/db_functions.hpp"
#include "source/sql/mgmt/naming_blocks.hpp"
#include "source/sql/mgmt/session_env.hpp"
#include "source/sql/registry.hpp"
#include "source/sql/sql_settings.hpp"
#include "source/sqlarea/core/module_settings.hpp"
#include "source/sqlarea/core/sr_workarea.hpp"
#include "tests/source/sqlarea/orders/navigation_script.hpp"
#include "tests/support/db_settings.hpp"
#include "tests/support/shell_command.hpp"
#include "tests/support/temp_database.hpp"
#include "tests/support/temp_folder.hpp"

namespace vorel::sqlarea {
namespace {

using namespace nav;
using platform::Value;

// Enough rows for pages of every size and a ring that wraps, few enough for
// the sanitizer build.
constexpr std::size_t kRowCount = 2000;
constexpr int kRandomPhases = 48;
constexpr std::size_t kReportLines = 40;

// Texts of the code page shown byte for byte: blanks count, so keys are
// quoted, and bytes above 126 are escaped.
std::string shown(const std::string& s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    if (c >= 32 && c < 127) {
      out += static_cast<char>(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    }
  }
  return out + "\"";
}

std::string describe(const Setting& s) {
  std::string out = std::string(kOrders[s.order].tag) + " " + kOrders[s.order].key;
  out += s.deleted ? ", deleted on" : ", deleted off";
  if (s.scope)
    out += ", scope " + (s.scope->top ? shown(*s.scope->top) : "-") + ".." +
           (s.scope->bottom ? shown(*s.scope->bottom) : "-");
  if (s.filter >= 0) out += std::string(", filter ") + kFilters[s.filter].text;
  return out;
}

std::string describe(const Step& s) {
  switch (s.op) {
    case Op::Top:
      return "go top";
    case Op::Bottom:
      return "go bottom";
    case Op::Skip:
      return "skip " + std::to_string(s.n);
    case Op::Seek:
      return "seek " + shown(s.key) + (s.soft ? " soft" : "") + (s.last ? " last" : "");
    case Op::WalkForward:
      return "walk forward";
    case Op::WalkBackward:
      return "walk backward";
  }
  return {};
}

std::string describe(const Answer& a) {
  std::string out = "recno " + std::to_string(a.recno) + (a.eof ? " EOF" : "");
  if (a.bof.value_or(false)) out += " BOF";
  if (a.found) out += *a.found ? " found" : " not found";
  return out;
}

// An error's text on one line: a server's message comes with the whole
// statement after it.
std::string briefly(const platform::Error& e) {
  std::string out;
  for (char c : e.description) {
    if (c == '\r' || c == '\n') c = ' ';
    if (c != ' ' || (!out.empty() && out.back() != ' ')) out += c;
  }
  return out.substr(0, 160);
}

// How a walk differs from the one expected, in counts.
std::string walkDifference(const std::vector<long long>& expected, const std::vector<long long>& got) {
  std::map<long long, int> seen;
  for (long long r : got) ++seen[r];
  std::size_t missing = 0, twice = 0;
  for (long long r : expected)
    if (!seen.count(r)) ++missing;
  for (const auto& [r, n] : seen) twice += n > 1 ? n - 1 : 0;
  std::size_t at = 0;
  while (at < expected.size() && at < got.size() && expected[at] == got[at]) ++at;
  std::ostringstream out;
  out << "visited " << got.size() << " of " << expected.size() << " rows (" << missing << " missing, " << twice
      << " again); first difference at row " << at + 1 << ": expected "
      << (at < expected.size() ? std::to_string(expected[at]) : "the end") << ", got "
      << (at < got.size() ? std::to_string(got[at]) : "the end");
  return out.str();
}

// The answers one target gave, the wrong ones kept for the report.
class Tally {
 public:
  explicit Tally(Target target) : target_(target) {}
  void count() { ++steps_; }
  void miss(const std::string& line) {
    ++misses_;
    if (lines_.size() < kReportLines) lines_.push_back("  step " + std::to_string(steps_) + ": " + line);
  }
  std::size_t misses() const { return misses_; }
  std::string report() const {
    std::string out = std::string(targetName(target_)) + ": " + std::to_string(misses_) + " of " +
                      std::to_string(steps_) + " steps answered otherwise than the rows say\n";
    for (const std::string& l : lines_) out += l + "\n";
    if (misses_ > lines_.size()) out += "  ... and " + std::to_string(misses_ - lines_.size()) + " more\n";
    return out;
  }

 private:
  Target target_;
  std::size_t steps_ = 0, misses_ = 0;
  std::vector<std::string> lines_;
};

class NavigationDb : public ::testing::TestWithParam<Target> {
 protected:
  void SetUp() override {
    sql::resetRegistry();
    sql::resetSqlSettings();
    resetAreaSettings();
    sql::resetNamingBlocks();
    SR_WORKAREA::aExclusive.clear();
    if (sqlTarget()) {
      const test::DbKind kind = target() == Target::PostgreSQL ? test::DbKind::PostgreSQL : test::DbKind::MariaDB;
      VOREL_REQUIRE_OWN_DB(db_, kind);
      sql::AddConnectionArgs a;
      a.nType = kind == test::DbKind::PostgreSQL ? 4 : 3;
      const test::DbServer& s = db_.server();
      a.cConnect = "HST=" + s.host + ";PRT=" + std::to_string(s.port) + ";DTB=" + s.database + ";UID=" + s.user +
                   ";PWD=" + s.password;
      a.lNoSetEnv = true;
      connection_ = sql::SR_ADDCONNECTION(a);
      ASSERT_GT(connection_, 0);
      sql::SR_SETACTIVECONNECTION(Value(connection_));
      conn_ = sql::SR_GETCONNECTION(Value(connection_));
      sql::mgmt::SR_SETENVSQLAREA(*conn_);
    }
  }
  void TearDown() override {
    platform::dbCloseAll();
    platform::resetSettings();
    SR_WORKAREA::aExclusive.clear();
    resetAreaSettings();
    sql::resetRegistry();
    sql::resetSqlSettings();
    db_.drop();
  }

  Target target() const { return GetParam(); }
  bool sqlTarget() const { return target() != Target::DbfNtx; }

  void exec(const std::string& statement) {
    conn_->Exec(statement, true);
    conn_->Commit();
  }

  static Value structure() {
    auto field = [](const char* name, const char* type, int len, int dec) {
      return Value::array({Value(name), Value(type), Value(len), Value(dec)});
    };
    return Value::array(
        {field("CODIGO", "C", 8, 0), field("DESCR", "C", 20, 0), field("DATA", "D", 8, 0), field("VALOR", "N", 8, 2)});
  }

  // The rows written through the driver, record n as the n-th append, the
  // orders made after them; the table stays open as NAV.
  void writeRows(const std::vector<NavRow>& rows) {
    if (sqlTarget())
      platform::dbCreate("nav", structure(), "SQLAREA", true, "NAV", {}, connection_, true);
    else {
      platform::dbCreate(cwd_.file("nav.dbf"), structure(), "DBFNTX");
      ASSERT_TRUE(platform::dbUseArea(true, "DBFNTX", cwd_.file("nav.dbf"), "NAV"));
    }
    for (const NavRow& r : rows) {
      ASSERT_TRUE(platform::dbAppend());
      platform::FieldPutByName("CODIGO", Value(r.codigo));
      platform::FieldPutByName("DESCR", Value(r.descr));
      platform::FieldPutByName("DATA", Value(r.data));
      platform::FieldPutByName("VALOR", Value(static_cast<double>(r.cents) / 100.0));
      if (r.deleted) platform::dbDelete();
    }
    platform::dbCommit();
    for (const OrderDef& o : kOrders) {
      if (sqlTarget())
        platform::OrdCreate("nav", o.tag, o.key);
      else
        platform::OrdCreate(cwd_.file(std::string(o.tag) + ".ntx"), o.tag, o.key);
    }
  }

  // Every record read back in record-number order as it was written: what
  // the orders then do is the driver's navigation, not its writing.
  std::string rowsReadBack(const std::vector<NavRow>& rows) {
    platform::setSetting(platform::Set::Deleted, Value(false));
    platform::OrdSetFocus(Value(0));
    std::size_t n = 0, wrong = 0;
    std::string first;
    for (platform::dbGoTop(); !platform::Eof() && n < rows.size() + 5; platform::dbSkip(1), ++n) {
      const long long recno = static_cast<long long>(platform::RecNo());
      if (recno != static_cast<long long>(n) + 1 || recno > static_cast<long long>(rows.size())) {
        ++wrong;
        if (first.empty()) first = "record " + std::to_string(recno) + " in place " + std::to_string(n + 1);
        continue;
      }
      const NavRow& r = rows[n];
      const std::string code = platform::FieldGetByName("CODIGO").asText();
      const platform::Date date = platform::FieldGetByName("DATA").asDate();
      const long long cents = std::llround(platform::FieldGetByName("VALOR").asNumber() * 100);
      if (code != r.codigo || date.julian != r.data.julian || cents != r.cents || platform::Deleted() != r.deleted) {
        ++wrong;
        if (first.empty())
          first = "record " + std::to_string(recno) + ": " + shown(code) + " " + dtosOf(date) + " " +
                  std::to_string(cents) + (platform::Deleted() ? " deleted" : "") + ", written " + shown(r.codigo) +
                  " " + dtosOf(r.data) + " " + std::to_string(r.cents) + (r.deleted ? " deleted" : "");
      }
    }
    if (n != rows.size()) return "read " + std::to_string(n) + " of " + std::to_string(rows.size()) + " records";
    return wrong ? std::to_string(wrong) + " records differ, first " + first : std::string();
  }

  static void applySetting(const Setting& s) {
    platform::setSetting(platform::Set::Deleted, Value(s.deleted));
    platform::OrdSetFocus(Value(kOrders[s.order].tag));
    platform::OrdScope(0, Value(), true);
    platform::OrdScope(1, Value(), true);
    if (s.scope && s.scope->top) platform::OrdScope(0, Value(*s.scope->top));
    if (s.scope && s.scope->bottom) platform::OrdScope(1, Value(*s.scope->bottom));
    platform::dbClearFilter();
    if (s.filter >= 0) {
      const std::string text = kFilters[s.filter].text;
      platform::dbSetFilter(platform::compileBlock("{|| " + text + " }"), text);
    }
  }

  static Answer act(const Step& s, std::size_t rows) {
    Answer a;
    // A walk that does not end is a fault, not a hang.
    const std::size_t cap = rows + 10;
    switch (s.op) {
      case Op::Top:
        platform::dbGoTop();
        break;
      case Op::Bottom:
        platform::dbGoBottom();
        break;
      case Op::Skip:
        platform::dbSkip(s.n);
        break;
      case Op::Seek:
        platform::dbSeek(Value(s.key), Value(s.soft), s.last);
        a.found = platform::Found();
        break;
      case Op::WalkForward:
        for (platform::dbGoTop(); !platform::Eof() && a.walked.size() < cap; platform::dbSkip(1))
          a.walked.push_back(static_cast<long long>(platform::RecNo()));
        break;
      case Op::WalkBackward:
        for (platform::dbGoBottom(); !platform::Bof() && a.walked.size() < cap; platform::dbSkip(-1))
          a.walked.push_back(static_cast<long long>(platform::RecNo()));
        break;
    }
    a.recno = static_cast<long long>(platform::RecNo());
    a.eof = platform::Eof();
    a.bof = platform::Bof();
    return a;
  }

  // What a step on a table made elsewhere must answer: the rows of a walk
  // each once, in the model's order apart from the rows whose key is NULL;
  // a seek on a row with the key expected, whichever of its ties. Where a
  // go-top lands depends on where the server puts NULL: not checked.
  static std::string madeElsewhereMismatch(const Model& m, const Step& s, const Answer& want, const Answer& got) {
    if (s.op == Op::Top || s.op == Op::Bottom || s.op == Op::Skip) return {};
    if (s.op == Op::WalkForward || s.op == Op::WalkBackward) {
      std::vector<long long> a = want.walked, b = got.walked;
      std::sort(a.begin(), a.end());
      std::sort(b.begin(), b.end());
      if (a != b) return walkDifference(want.walked, got.walked);
      std::vector<long long> keyed;
      for (long long r : got.walked)
        if (!m.keyIsNull(r)) keyed.push_back(r);
      std::vector<long long> order;
      for (long long r : want.walked)
        if (!m.keyIsNull(r)) order.push_back(r);
      return keyed == order ? std::string() : "rows with keys out of order: " + walkDifference(order, keyed);
    }
    auto sameKey = [&](long long x, long long y) {
      if (x == m.phantom() || y == m.phantom()) return x == y;
      const Key kx = m.keyOf(x), ky = m.keyOf(y);
      return comparePrefix(kx, ky) == 0 && comparePrefix(ky, kx) == 0;
    };
    if (want.eof != got.eof || want.found != got.found || (want.bof && want.bof != got.bof) ||
        !sameKey(want.recno, got.recno))
      return "expected " + describe(want) + ", got " + describe(got);
    return {};
  }

  // Runs the script on the open table NAV and tallies the answers.
  void run(const std::vector<NavRow>& rows, const std::vector<Phase>& phases, Tally& tally,
           bool madeElsewhere = false) {
    Model model(rows, target(), madeElsewhere);
    for (const Phase& r : phases) {
      std::vector<Step> steps{top()};
      steps.insert(steps.end(), r.steps.begin(), r.steps.end());
      model.configure(r.setting);
      bool configured = true;
      try {
        applySetting(r.setting);
      } catch (const platform::Error& e) {
        tally.count();
        tally.miss(describe(r.setting) + ": setting it raised " + briefly(e));
        configured = false;
      }
      for (const Step& s : steps) {
        if (!configured) break;
        tally.count();
        const Answer want = model.apply(s);
        Answer got;
        try {
          got = act(s, rows.size());
        } catch (const platform::Error& e) {
          tally.miss(describe(r.setting) + " | " + describe(s) + ": raised " + briefly(e));
          try {
            platform::dbGoTop();
            model.apply(top());
          } catch (const platform::Error&) {
            break;
          }
          continue;
        }
        std::string wrong;
        if (madeElsewhere) {
          wrong = madeElsewhereMismatch(model, s, want, got);
        } else if (s.op == Op::WalkForward || s.op == Op::WalkBackward) {
          if (got.walked != want.walked) wrong = walkDifference(want.walked, got.walked);
        } else if (want.recno != got.recno || want.eof != got.eof || (want.bof && want.bof != got.bof) ||
                   (want.found && want.found != got.found)) {
          wrong = "expected " + describe(want) + ", got " + describe(got);
        }
        if (wrong.empty()) continue;
        tally.miss(describe(r.setting) + " | " + describe(s) + ": " + wrong);
        // Go on from where the driver stands, so that the steps after a
        // wrong one are judged on their own.
        if (!model.follow(got.recno, got.bof.value_or(false), got.eof)) {
          platform::dbGoTop();
          model.apply(top());
        }
      }
    }
  }

  vorel::test::TempCwd cwd_{"vorel_nav"};
  vorel::test::TempDatabase db_;
  int connection_ = 0;
  sql::SR_CONNECTION* conn_ = nullptr;
};

TEST_P(NavigationDb, EveryStepAnswersAsTheRowsSay) {
  const std::vector<NavRow> rows = navigationRows(kRowCount);
  writeRows(rows);
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_EQ(rowsReadBack(rows), "");
  std::vector<Phase> phases = directedPhases();
  for (Phase& p : randomPhases(rows, kRandomPhases)) phases.push_back(std::move(p));
  Tally tally(target());
  run(rows, phases, tally);
  EXPECT_EQ(tally.misses(), 0u) << tally.report();

  // The reference table, read by an independent reader: as many records,
  // deleted ones, accented codes and empty dates as written.
  if (target() != Target::DbfNtx) return;
  platform::dbCloseAll();
  vorel::test::writeBytes(cwd_.file("count.py"),
                          "import dbf, sys\nt = dbf.Table(sys.argv[1], codepage='cp1252')\nt.open(dbf.READ_ONLY)\n"
                          "print(len(t), sum(1 for r in t if dbf.is_deleted(r)), sum(1 for r in t if r.codigo.rstrip() "
                          "== 'JOS\\xc9'), sum(1 for r in t if r.data is None))\n");
  const vorel::test::Outcome read =
      vorel::test::shell("/usr/bin/python3 " + cwd_.file("count.py") + " " + cwd_.file("nav.dbf") + " 2>&1");
  std::size_t deleted = 0, accented = 0, undated = 0;
  for (const NavRow& r : rows) {
    deleted += r.deleted;
    accented += r.codigo == padded("JOS\xC9", 8);
    undated += r.data.julian == 0;
  }
  EXPECT_EQ(read.out, std::to_string(rows.size()) + " " + std::to_string(deleted) + " " + std::to_string(accented) +
                          " " + std::to_string(undated) + "\n");
}

// A table as another writer leaves it: NULL, '' and a blank in the code,
// NULL and 0 in the amount, NULL dates, and the first "ABC" rows deleted, so
// that a case-blind server hands a deleted row back first.
class NullTablesDb : public NavigationDb {
 protected:
  std::vector<NavRow> writeByHand() {
    const char* const codes[] = {nullptr, "", " ", "AB", "ABC", "abc", "B", "ZZ", "ABC X"};
    const char* const amounts[] = {nullptr, "0", "-5.5", "3", "-100.25", "12", "0.01"};
    const char* const dates[] = {nullptr, "2024-03-01", "1999-12-31", "2024-12-31"};
    const bool pg = target() == Target::PostgreSQL;
    const std::string number = pg ? "NUMERIC" : "DECIMAL";
    exec("CREATE TABLE navnull (CODIGO CHAR(8) NULL, DATA DATE NULL, VALOR " + number + "(8,2) NULL, SR_RECNO " +
         number + "(15,0) NOT NULL, SR_DELETED CHAR(1) NOT NULL)");
    exec("CREATE UNIQUE INDEX navnull_sr ON navnull (SR_RECNO)");
    std::vector<NavRow> rows;
    for (int i = 0; i < 45; ++i) {
      const char* code = codes[i % 9];
      const char* amount = amounts[(i * 3) % 7];
      const char* date = dates[(i / 3) % 4];
      NavRow r;
      r.codigo = padded(code ? code : "", 8);
      r.codigoNull = !code;
      r.cents = amount ? std::llround(std::strtod(amount, nullptr) * 100) : 0;
      r.valorNull = !amount;
      if (date) r.data = platform::makeDate(std::atoi(date), std::atoi(date + 5), std::atoi(date + 8));
      r.dataNull = !date;
      r.deleted = i % 7 == 3 || (i % 9 == 4 && i < 20);
      auto literal = [](const char* v) { return v ? "'" + std::string(v) + "'" : std::string("NULL"); };
      exec("INSERT INTO navnull (CODIGO, DATA, VALOR, SR_RECNO, SR_DELETED) VALUES (" + literal(code) + ", " +
           literal(date) + ", " + (amount ? std::string(amount) : "NULL") + ", " + std::to_string(i + 1) + ", '" +
           (r.deleted ? "T" : " ") + "')");
      rows.push_back(std::move(r));
    }
    return rows;
  }
};

TEST_P(NullTablesDb, NullBlankAndZeroKeysWalkAndSeekAsTheValuesTheyStandFor) {
  const std::vector<NavRow> rows = writeByHand();
  ASSERT_TRUE(platform::dbUseArea(true, "SQLAREA", "navnull", "NAV", true, false, "", connection_));
  // The amount's key is as wide as the server describes the column: a
  // MariaDB DECIMAL(8,2) holds six digits before the point and is 10 wide,
  // as wide as the DBF field that holds all its values, a PostgreSQL
  // NUMERIC(8,2) is 8. The DBF twin's STR key has that width, and so have
  // the texts sought and scoped in it.
  const int width = static_cast<int>(platform::dbStruct().at(3).at(3).asNumber());
  auto amount = [width](const std::string& digits) {
    return std::string(static_cast<std::size_t>(width) - digits.size(), ' ') + digits;
  };
  const std::string strKey = "STR(VALOR," + std::to_string(width) + ",2)";
  for (int o = 0; o < 4; ++o) platform::OrdCreate("navnull", kOrders[o].tag, o == 3 ? strKey.c_str() : kOrders[o].key);

  using S = std::optional<std::string>;
  std::vector<Phase> phases;
  for (int o = 0; o < 4; ++o)
    for (bool deleted : {false, true}) phases.push_back({setting(o, deleted), {walkForward(), walkBackward()}});
  const ScopeDef scopes[] = {{0, std::nullopt, S("AB")},
                             {0, S(" "), S(" ")},
                             {3, amount("-10.00"), amount("3.00")},
                             {3, amount("0.00"), amount("0.00")},
                             {2, S("        "), S("        ")},
                             {1, S("        "), S("        2024")}};
  for (const ScopeDef& sc : scopes)
    for (bool deleted : {false, true})
      phases.push_back({setting(sc.order, deleted, sc), {walkForward(), walkBackward()}});
  const std::vector<std::pair<int, std::vector<Step>>> seeks = {
      {0,
       {seek(" "), seek(""), seek("AB"), seek("ABC"), seek("abc"), seek("ABC "), seek("B"), seek("ZZ "),
        seek("AA", true), seek("C", true), seek("AB", false, true), seek(" ", false, true), seek("abc", false, true)}},
      {3,
       {seek(amount("0.00")), seek(amount("0.00"), false, true), seek(amount("-5.50")), seek(amount("3.00"), true),
        seek(amount("-1.00"), true), seek(amount("-1.00"), true, true)}},
      {2, {seek("        "), seek("2024"), seek("1999", false, true), seek("2024", false, true)}},
      {1, {seek("        2024"), seek("ABC     2024"), seek("        ")}},
  };
  for (const auto& [order, steps] : seeks)
    for (bool deleted : {false, true}) phases.push_back({setting(order, deleted), steps});

  Tally tally(target());
  run(rows, phases, tally, true);
  EXPECT_EQ(tally.misses(), 0u) << tally.report();
}

std::string targetParamName(const ::testing::TestParamInfo<Target>& info) { return targetName(info.param); }

INSTANTIATE_TEST_SUITE_P(Targets, NavigationDb, ::testing::Values(Target::PostgreSQL, Target::MariaDB, Target::DbfNtx),
                         targetParamName);
INSTANTIATE_TEST_SUITE_P(Servers, NullTablesDb, ::testing::Values(Target::PostgreSQL, Target::MariaDB),
                         targetParamName);

}  // namespace
}  // namespace vorel::sqlarea
