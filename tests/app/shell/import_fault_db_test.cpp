// The import run when a table cannot be copied, on both servers: a value the
// DBF field cannot hold, names no DBF can carry, record numbers that are
// missing or repeated, a session killed half-way, a signal, a full disk, a
// second import and a station holding the file. Each keeps the previous
// file of the table byte for byte, names the table, and ends with 1.

#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <regex>
#include <set>
#include <string>
#include <thread>

#include "platform/error/error_handler.hpp"
#include "platform/os/signal_line.hpp"
#include "platform/value/text.hpp"
#include "tests/app/shell/import_db_fixture.hpp"
#include "tests/support/quit_presenter.hpp"
#include "tests/support/temp_folder.hpp"

namespace {

using namespace vorel::app::dbtesting;
using vorel::test::readBytes;
namespace platform = vorel::platform;

const std::string kProgram = std::string(VOREL_BINARY_DIR) + "/sqlvorel";
constexpr int kBigRows = 50000;

struct ExitCalled {
  int code;
};

class ImportFaults : public ImportOnServer {
 protected:
  std::vector<con::Screen> waitScreens;
  std::string oldDbf, oldDbt;

  void SetUp() override {
    ImportOnServer::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    screen_->backend().onWait = [this](const con::Screen& s) { waitScreens.push_back(s); };
    platform::setExitHook([](int code) { throw ExitCalled{code}; });
    // A good copy first: the file that every fault must leave as it is.
    importOnce();
    ASSERT_EQ(platform::errorLevel(), 0);
    oldDbf = readBytes("ecf/m206.dbf");
    oldDbt = readBytes("ecf/m206.dbt");
    ASSERT_FALSE(oldDbf.empty());
    forgetRun();
  }
  void TearDown() override {
    platform::setExitHook(nullptr);
    platform::setErrorPresenter(nullptr);
    ImportOnServer::TearDown();
  }
  // One run; its sessions end with it, as they hold the tables they read.
  void importOnce() {
    platform::setErrorLevel(0);
    keys("S", 40);
    vorel::app::MAIN({});
    vorel::sql::SR_END();
  }
  // What the next run must write again, and what it must say anew.
  void forgetRun() {
    fs::remove("ecf/m223.dbf");
    fs::remove("sqlerror.log");
    fs::remove("error.log");
    waitScreens.clear();
  }
  bool shown(int row, const std::string& text) const {
    for (const con::Screen& s : waitScreens)
      if (s.rowText(row).find(text) != std::string::npos) return true;
    return false;
  }
  // The report rows and the status line of every wait that showed one.
  std::string reports() const {
    std::string out;
    for (const con::Screen& s : waitScreens)
      if (s.rowText(11).find("Nao importada") != std::string::npos)
        out += s.rowText(11) + "\n" + s.rowText(12) + "\n" + s.rowText(13) + "\n" + s.rowText(24) + "\n";
    return out.empty() ? "no report; the log: " + readBytes("sqlerror.log") : out;
  }
  void expectOldKept(const std::string& why) {
    EXPECT_EQ(readBytes("ecf/m206.dbf"), oldDbf) << why;
    EXPECT_EQ(readBytes("ecf/m206.dbt"), oldDbt) << why;
    for (const auto& e : fs::directory_iterator("ecf"))
      EXPECT_NE(e.path().filename().string()[0], '~') << why << ": " << e.path();
  }
  // One table of FAULTS in place of m206_dbf, imported: refused with its
  // place and reason, the old file kept, or copied whole; the good table
  // after it copied either way.
  struct FaultCase {
    std::string name;
    bool refused;
    std::string where;   // row 12 of the report
    std::string reason;  // row 13
    std::string column;  // in sqlerror.log
    std::string record;
    std::string copied;  // the first field's values of a whole copy
    std::string encoding = "latin1";
    std::string logged = {};  // further text sqlerror.log must hold
  };
  void expectFaultCase(const FaultCase& c) {
    const std::string made = python("fault", c.name);
    if (made == "none") return;  // the server cannot hold the case
    ASSERT_EQ(made, "ok") << c.name;
    importOnce();
    EXPECT_EQ(python("compare", "ecf m223_dbf"), "ok") << c.name;
    EXPECT_EQ(readBytes("sqlerror.log").find("m223_DBF"), std::string::npos) << c.name;
    if (!c.refused) {
      EXPECT_EQ(platform::errorLevel(), 0) << c.name << "\n" << reports();
      EXPECT_EQ(run("/usr/bin/python3 " + kScript + " values ecf/m206.dbf " + c.encoding), c.copied) << c.name;
      // The next case starts from the same old file.
      vorel::platform::writeFile("ecf/m206.dbf", oldDbf);
      vorel::platform::writeFile("ecf/m206.dbt", oldDbt);
      forgetRun();
      return;
    }
    EXPECT_EQ(platform::errorLevel(), 1) << c.name << "\n" << reports();
    expectOldKept(c.name);
    EXPECT_TRUE(shown(11, "Nao importada: m206_DBF -> ecf\\m206.dbf")) << c.name;
    if (!c.where.empty()) {
      EXPECT_TRUE(shown(12, c.where)) << c.name << "\n" << reports();
    }
    EXPECT_TRUE(shown(13, c.reason)) << c.name << "\n" << reports();
    EXPECT_TRUE(shown(24, "Tabela m206_DBF nao importada")) << c.name;
    const std::string log = readBytes("sqlerror.log");
    EXPECT_NE(log.find("IMPORTAR: table m206_DBF not imported into ecf\\m206.dbf\tcolumn: " + c.column +
                       "\trecord: " + c.record + "\t"),
              std::string::npos)
        << c.name << "\n"
        << log;
    EXPECT_NE(log.find(c.logged), std::string::npos) << c.name << "\n" << log;
    forgetRun();
  }
  std::string records(const std::string& file) {
    return run("/usr/bin/python3 " + kScript + " records " + shellQuoted(file));
  }
  // Waits until the copy of m206 has put more than `bytes` into its
  // temporary, i.e. it is well under way and far from done.
  static bool copyUnderWay(const std::string& folder, std::uintmax_t bytes) {
    for (int i = 0; i < 6000; ++i) {
      std::error_code ec;
      if (fs::file_size(folder + "/ecf/~m206.dbf", ec) > bytes && !ec) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }
};

TEST_P(ImportFaults, WhatTheDbfCannotHoldUnchangedKeepsTheOldFileAndTheNextTableIsCopied) {
  const bool pg = GetParam() == DbKind::PostgreSQL;
  // Each case refused with its place and reason, or (where the server's
  // description gives a field that holds it) copied whole: the table's four
  // rows, nothing lost, doubled or changed.
  const struct {
    const char* name;
    bool refusedPg, refusedMy;
    const char* where;   // row 12 of the report
    const char* reason;  // row 13
    const char* column;  // in sqlerror.log
    const char* record;
    const char* copied;  // the first field's values of a whole copy
  } cases[] = {
      {"numeric_12_2", true, false, "coluna VALOR, registro 3", "o valor 9999999999.99 nao cabe no campo N 12,2",
       "VALOR", "3", "1.5,2.0,3.0,9999999999.99"},
      {"numeric_5_0", true, false, "coluna VALOR, registro 3", "o valor -99999 nao cabe no campo N 5,0", "VALOR", "3",
       "-99999,1,2,3"},
      {"double_wide", true, true, "coluna VALOR, registro 3", "o valor 1000000000000.000000 nao cabe no campo N 18,6",
       "VALOR", "3", ""},
      // A BIGINT at its limit fits the N 20,0 it becomes, to the last digit.
      {"big_int", false, false, "", "", "-", "-", "1,2,3,9223372036854775807"},
      // What the driver would read changed is refused at its row; what it
      // cannot describe, before a record is written.
      {"not_finite", true, true, "coluna VALOR, registro 3", "Column VALOR holds NaN, which is not a finite number",
       "VALOR", "3", ""},
      {"time_day", true, true, "coluna VALOR, registro 3", "Column VALOR holds 838:59:59, a time outside one day",
       "VALOR", "3", ""},
      {"uuid", true, true, "", "Server type uuid of column VALOR of table \"m206_dbf\"", "-", "-", ""},
      {"year", true, true, "", "Server type YEAR of column VALOR of table `m206_dbf`", "-", "-", ""},
      {"double_free", false, false, "", "", "-", "-", "-3.125,1.5,2.25,4.0"},
      {"memo_1a", true, true, "coluna OBS, registro 3", "o memo contem o byte 0x1A", "OBS", "3", ""},
      {"long_name", true, true, "coluna DESCRICAO_LONGA", "nome de coluna com mais de 10 caracteres", "DESCRICAO_LONGA",
       "-", ""},
      {"folded_names", true, true, "coluna NOME", "nome de coluna repetido", "NOME", "-", ""},
      // On PostgreSQL the row without a record number sorts last and the
      // keyset pages around it come back more than once: the count says so.
      {"null_recno", true, false, "", "copiados 7 registros, a tabela tem 4 registros vivos", "-", "-", "a,b,c,d"},
      // Read page by page after the last number read, such rows would be
      // copied twice or not at all, and the count could still agree.
      {"repeated_recno", true, true, "", "numero de registro repetido: SR_RECNO 1 em 2 linhas", "-", "-", ""},
      // A unique index spares the look for repeated numbers only where it
      // keeps the number alone unique over every row.
      {"repeated_recno_wide_unique", true, true, "", "numero de registro repetido: SR_RECNO 1 em 2 linhas", "-", "-",
       ""},
      {"repeated_recno_partial_unique", true, true, "", "numero de registro repetido: SR_RECNO 1 em 2 linhas", "-", "-",
       ""},
  };
  for (const auto& c : cases)
    expectFaultCase({c.name, pg ? c.refusedPg : c.refusedMy, c.where, c.reason, c.column, c.record, c.copied});
}

TEST_P(ImportFaults, TextTheCodePageLacksIsRefusedAndWhatItHoldsIsCopiedUnchanged) {
  // A Unicode column of either server may hold what the DBF's single-byte
  // code page (cp1252, as the ERP stores its texts) has no byte for. Both
  // sessions read UTF-8 and the driver gives every cp1252 character its
  // byte (the euro sign 0x80); a character the page lacks stops the table
  // at its column and record.
  const struct {
    const char* name;
    bool refused;
    const char* where;
    const char* reason;
    const char* column;
    const char* copied;  // sorted values of the first field, read as cp1252
  } cases[] = {
      {"text_euro", false, "", "", "-", "a,b,d,\xe2\x82\xac 10"},
      {"text_cp1252", false, "", "", "-", "a,b,d,\xc5\x93uvre \xc5\xa0 \xe2\x80\x9cx\xe2\x80\x9d"},
      {"text_accents", false, "", "", "-", "a,a\xc3\xa7\xc3\xa3o \xc3\x89,b,d"},
      {"text_emoji", true, "coluna NOME, registro 3", "Column NOME holds U+1F600, a character", "NOME", ""},
      {"text_latin_extended", true, "coluna NOME, registro 3", "Column NOME holds U+0101, a character", "NOME", ""},
      {"memo_emoji", true, "coluna OBS, registro 3", "Column OBS holds U+1F600, a character", "OBS", ""},
  };
  for (const auto& c : cases)
    expectFaultCase(
        {c.name, c.refused, c.where, c.reason, c.column, c.refused ? "3" : "-", c.copied, "cp1252", c.reason});
}

TEST_P(ImportFaults, UpperCaseOldFilesAreReplacedUnderTheirNamesWithoutAStaleMemo) {
  fs::rename("ecf/m206.dbf", "ecf/M206.DBF");
  fs::rename("ecf/m206.dbt", "ecf/M206.DBT");
  vorel::platform::writeFile("ecf/m206.dbt", "stale");
  importOnce();
  EXPECT_EQ(platform::errorLevel(), 0);
  std::set<std::string> m206;
  for (const auto& e : fs::directory_iterator("ecf"))
    if (platform::lower(e.path().stem().string()) == "m206") m206.insert(e.path().filename().string());
  EXPECT_EQ(m206, (std::set<std::string>{"M206.DBF", "M206.DBT"}));
  EXPECT_EQ(records("ecf/M206.DBF"), "3");
  EXPECT_EQ(readBytes("ecf/M206.DBF").size(), oldDbf.size());
}

// The files the stations share keep who may write them, whoever runs the
// import; the old indexes of a replaced table, whose keys are the old
// file's, go with it.
TEST_P(ImportFaults, ReplacedFilesKeepOwnerGroupAndModeAndTheTablesOldIndexesGo) {
  const bool root = ::geteuid() == 0;
  struct stat before {};
  ASSERT_EQ(::stat("ecf/m206.dbf", &before), 0);
  const uid_t owner = root ? 4321 : before.st_uid;
  const gid_t group = root ? 4322 : before.st_gid, memoGroup = root ? 4323 : before.st_gid;
  ASSERT_EQ(::chmod("ecf/m206.dbf", 0666), 0);
  ASSERT_EQ(::chmod("ecf/m206.dbt", 0640), 0);
  if (root) {
    ASSERT_EQ(::chown("ecf/m206.dbf", owner, group), 0);
    ASSERT_EQ(::chown("ecf/m206.dbt", owner, memoGroup), 0);
  }
  // The table's own name and its catalogue bags in any letter case go; the
  // others stay.
  for (const char* f : {"ecf/m206.ntx", "ecf/M206B.NTX", "ecf/m216a.ntx", "ecf/m2061.ntx", "ecf/x206a.ntx"})
    vorel::platform::writeFile(f, "old keys");
  const mode_t mask = ::umask(022);
  importOnce();
  ::umask(mask);
  EXPECT_EQ(platform::errorLevel(), 0) << reports();
  EXPECT_EQ(compare("ecf"), "ok");
  const struct {
    const char* file;
    mode_t mode;
    gid_t group;
  } kept[] = {{"ecf/m206.dbf", 0666, group}, {"ecf/m206.dbt", 0640, memoGroup}};
  for (const auto& k : kept) {
    struct stat now {};
    ASSERT_EQ(::stat(k.file, &now), 0) << k.file;
    EXPECT_EQ(now.st_mode & 07777, k.mode) << k.file;
    EXPECT_EQ(now.st_uid, owner) << k.file;
    EXPECT_EQ(now.st_gid, k.group) << k.file;
  }
  std::set<std::string> indexes;
  for (const auto& e : fs::directory_iterator("ecf"))
    if (platform::lower(e.path().extension().string()) == ".ntx") indexes.insert(e.path().filename().string());
  EXPECT_EQ(indexes, (std::set<std::string>{"m2061.ntx", "x206a.ntx"}));
}

TEST_P(ImportFaults, AStationHoldingTheFileWithTheEnginesLockIsNamedAndTheRunGoesOn) {
  int toParent[2], toChild[2];
  ASSERT_EQ(::pipe(toParent), 0);
  ASSERT_EQ(::pipe(toChild), 0);
  const pid_t station = ::fork();
  if (station == 0) {
    // Another station: the table open as the ERP opens it, until told.
    platform::dbSelectArea(1);
    platform::dbUseArea(false, "DBFNTX", "ecf/m206.dbf", "ET", true);
    char c = 'r';
    (void)!::write(toParent[1], &c, 1);
    (void)!::read(toChild[0], &c, 1);
    ::_exit(0);
  }
  char ready = 0;
  ASSERT_EQ(::read(toParent[0], &ready, 1), 1);
  importOnce();
  char done = 'd';
  (void)!::write(toChild[1], &done, 1);
  ::waitpid(station, nullptr, 0);
  for (int fd : {toParent[0], toParent[1], toChild[0], toChild[1]}) ::close(fd);
  EXPECT_EQ(platform::errorLevel(), 1);
  expectOldKept("station");
  EXPECT_EQ(python("compare", "ecf m223_dbf"), "ok");
  EXPECT_TRUE(shown(13, "File in use by another program"));
  EXPECT_NE(readBytes("sqlerror.log").find("DBFNTX/41/1022  File in use by another program: REPLACE (ecf/m206.dbf)"),
            std::string::npos);
}

TEST_P(ImportFaults, ASessionKilledMidCopyEndsTheRunWithOneAndTheTopLevelCannotRetry) {
  ASSERT_EQ(python("big", std::to_string(kBigRows)), "ok");
  struct Box : platform::ErrorPresenter {
    const con::Screen* screen = nullptr;
    std::string under;
    bool retry = true;
    int shown = 0;
    platform::ErrorChoice choose(const platform::Error& e) override {
      ++shown;
      under = screen->rowText(7);
      retry = e.canRetry;
      return platform::ErrorChoice::Retry;  // as a user would try
    }
  } box;
  box.screen = &screen_->screen();
  platform::setErrorPresenter(&box);
  std::atomic<bool> killed{false};
  const std::string folder = fs::current_path().string();
  std::thread killer([&] {
    if (!copyUnderWay(folder, 1 << 20)) return;
    killed = python("kill") != "0";
  });
  platform::setErrorLevel(0);
  keys("S", 40);
  EXPECT_THROW(vorel::app::MAIN({}), ExitCalled);
  killer.join();
  ASSERT_TRUE(killed) << "the copy was never seen under way";
  EXPECT_EQ(box.shown, 1);
  EXPECT_FALSE(box.retry);
  EXPECT_NE(box.under.find("Importando Arquivo..: m206.dbf"), std::string::npos) << box.under;
  EXPECT_EQ(platform::errorLevel(), 1);
  expectOldKept("killed");
  EXPECT_FALSE(fs::exists("ecf/m223.dbf"));  // the run ended there
  EXPECT_TRUE(fs::exists("error.log"));
  EXPECT_NE(readBytes("sqlerror.log").find("IMPORTAR: table m206_DBF not imported"), std::string::npos);
}

// A busy table: another session commits rows while it is copied. The copy
// is the table as it was when its read began, and its count agrees.
TEST_P(ImportFaults, RowsCommittedDuringTheCopyNeitherFailItNorEnterIt) {
  ASSERT_EQ(python("big", std::to_string(kBigRows)), "ok");
  const std::string folder = fs::current_path().string();
  std::string inserted;
  std::thread writer([&] {
    if (!copyUnderWay(folder, 1 << 20)) return;
    inserted = python("exec", shellQuoted("INSERT INTO m206_dbf (codigo, descricao, preco, obs) VALUES "
                                          "('novo1', 'durante a copia', 1, ''), ('novo2', 'durante a copia', 2, '')"));
  });
  importOnce();
  writer.join();
  ASSERT_EQ(inserted, "ok") << "the copy was never seen under way";
  EXPECT_EQ(platform::errorLevel(), 0) << reports();
  EXPECT_EQ(records("ecf/m206.dbf"), std::to_string(kBigRows));
  EXPECT_EQ(python("compare", "ecf m223_dbf"), "ok");
  // The next run takes them.
  forgetRun();
  importOnce();
  EXPECT_EQ(platform::errorLevel(), 0) << reports();
  EXPECT_EQ(records("ecf/m206.dbf"), std::to_string(kBigRows + 2));
}

// Between two tables: the existence probe of the next one fails. That is no
// missing table: the run ends as a loss inside a copy does.
TEST_P(ImportFaults, ASessionKilledBetweenTwoTablesEndsTheRunInsteadOfMissingEveryLaterTable) {
  vorel::test::QuitPresenter box;
  platform::setErrorPresenter(&box);
  // m206 is copied; m246, the next entry, is not in the database: its wait
  // is where the sessions are ended.
  std::string killed;
  screen_->backend().onWait = [&](const con::Screen& s) {
    waitScreens.push_back(s);
    if (killed.empty() && s.rowText(16).find("Nao Achou o arquivo no banco de dados m246_DBF") != std::string::npos)
      killed = python("kill");
  };
  platform::setErrorLevel(0);
  keys("S", 40);
  EXPECT_THROW(vorel::app::MAIN({}), ExitCalled);
  ASSERT_FALSE(killed.empty());
  ASSERT_NE(killed, "0");
  EXPECT_EQ(platform::errorLevel(), 1);
  EXPECT_EQ(box.shown, 1);
  EXPECT_NE(box.description.find("a consulta da tabela no banco de dados falhou"), std::string::npos)
      << box.description;
  EXPECT_TRUE(fs::exists("error.log"));
  EXPECT_TRUE(shown(11, "Nao importada: m247_DBF -> ecf\\m247.dbf")) << reports();
  EXPECT_FALSE(shown(16, "Nao Achou o arquivo no banco de dados m247_DBF"));
  EXPECT_NE(readBytes("sqlerror.log").find("IMPORTAR: table m247_DBF not imported into ecf\\m247.dbf"),
            std::string::npos);
  // The table copied before the loss is whole; the run wrote nothing after it.
  EXPECT_EQ(readBytes("ecf/m206.dbf"), oldDbf);
  EXPECT_EQ(readBytes("ecf/m206.dbt"), oldDbt);
  EXPECT_FALSE(fs::exists("ecf/m223.dbf"));
}

// A probe the server refuses for another reason than a missing table names
// that table's failure with the server's text; the run goes on.
TEST_P(ImportFaults, AProbeRefusedForAnotherReasonIsThatTablesNamedFailure) {
  const bool pg = GetParam() == DbKind::PostgreSQL;
  const std::string refusal =
      pg ? python("exec", shellQuoted("REVOKE ALL ON m223_dbf FROM CURRENT_USER"))
         : python("exec", shellQuoted("DROP TABLE m223_dbf") + " " + shellQuoted("CREATE TABLE gone_t (a INT)") + " " +
                              shellQuoted("CREATE VIEW m223_dbf AS SELECT a FROM gone_t") + " " +
                              shellQuoted("DROP TABLE gone_t"));
  ASSERT_EQ(refusal, "ok");
  importOnce();
  EXPECT_EQ(platform::errorLevel(), 1);
  EXPECT_TRUE(shown(11, "Nao importada: m223_DBF -> ecf\\m223.dbf")) << reports();
  const std::string log = readBytes("sqlerror.log");
  const std::size_t entry = log.find("IMPORTAR: table m223_DBF not imported");
  ASSERT_NE(entry, std::string::npos) << log;
  EXPECT_NE(log.substr(entry, log.find("\r\n", entry) - entry).find(pg ? "permission denied" : "references invalid"),
            std::string::npos)
      << log;
  EXPECT_FALSE(shown(16, "Nao Achou o arquivo no banco de dados m223_DBF"));
  EXPECT_FALSE(fs::exists("ecf/m223.dbf"));
  EXPECT_FALSE(fs::exists("error.log"));
  // The tables after it are copied.
  EXPECT_EQ(python("compare", "ecf m206_dbf m216_dbf"), "ok");
}

// Whoever may write to ecf/ may plant a link under any name the import
// writes, pointing anywhere: the run follows none. What it points to keeps
// its bytes, and the table's file is a file of its own, the whole copy.
TEST_P(ImportFaults, ALinkAtATemporaryOrTheTablesNameIsNeverFollowed) {
  const fs::path outside = fs::current_path().string() + "_outside";
  fs::create_directories(outside);
  const std::string victim = (outside / "victim").string();
  for (const char* planted : {"ecf/~m206.dbf", "ecf/~m206.dbt", "ecf/m206.dbf", "ecf/m206.dbt", "sqlerror.log"}) {
    SCOPED_TRACE(planted);
    vorel::platform::writeFile(victim, "someone else's bytes");
    fs::remove(planted);
    fs::create_symlink(victim, planted);
    importOnce();
    EXPECT_EQ(platform::errorLevel(), 0) << reports();
    EXPECT_EQ(readBytes(victim), "someone else's bytes");
    for (const char* f : {"ecf/m206.dbf", "ecf/m206.dbt"}) EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(f))) << f;
    for (const auto& e : fs::directory_iterator("ecf")) EXPECT_NE(e.path().filename().string()[0], '~') << e.path();
    EXPECT_EQ(compare("ecf"), "ok");
    forgetRun();
  }
  fs::remove_all(outside);
}

// Nothing but a regular file is a table's old file: a FIFO (whose open for
// reading would wait for a writer) or a folder under its name is named, left
// as it stands, and the run goes on with the next table.
TEST_P(ImportFaults, AFifoOrAFolderUnderTheTablesNameIsNamedAndLeftAsItStands) {
  const struct {
    const char* what;
    int (*make)(const char*);
    bool (*stands)(const fs::path&);
  } cases[] = {
      {"FIFO", [](const char* p) { return ::mkfifo(p, 0644); }, [](const fs::path& p) { return fs::is_fifo(p); }},
      {"folder", [](const char* p) { return ::mkdir(p, 0755); }, [](const fs::path& p) { return fs::is_directory(p); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove("ecf/m206.dbf");
    ASSERT_EQ(c.make("ecf/m206.dbf"), 0);
    importOnce();
    EXPECT_EQ(platform::errorLevel(), 1) << reports();
    EXPECT_TRUE(c.stands("ecf/m206.dbf"));
    EXPECT_EQ(readBytes("ecf/m206.dbt"), oldDbt);
    EXPECT_EQ(python("compare", "ecf m223_dbf"), "ok");
    EXPECT_TRUE(shown(13, "ecf/m206.dbf nao e um arquivo comum")) << reports();
    EXPECT_NE(readBytes("sqlerror.log")
                  .find("IMPORTAR: table m206_DBF not imported into ecf\\m206.dbf\tcolumn: -\trecord: -\t"
                        "ecf/m206.dbf nao e um arquivo comum"),
              std::string::npos)
        << readBytes("sqlerror.log");
    for (const auto& e : fs::directory_iterator("ecf")) EXPECT_NE(e.path().filename().string()[0], '~') << e.path();
    fs::remove("ecf/m206.dbf");
    vorel::platform::writeFile("ecf/m206.dbf", oldDbf);
    forgetRun();
  }
}

// A table another session holds locked for longer than the run waits (the
// connection's LOCKWAIT, short here): the run says it waits, on the screen
// and on plain output, then names that table's failure, keeps its old file
// and copies the tables after it.
TEST_P(ImportFaults, ATableLockedByAnotherSessionIsWaitedForThenThatTablesNamedFailure) {
  const bool pg = GetParam() == DbKind::PostgreSQL;
  const std::string host = server_.host + ";PRT=" + std::to_string(server_.port) + ";PWD=" + server_.password;
  vorel::test::writeVorelIni(
      std::string(vorel::app::kVorelIniMarker) +
      vorel::test::iniRecord(pg ? "P" : "M", server_.user, "", server_.database, host + ";LOCKWAIT=2"));
  const std::string release = (fs::current_path() / "release").string();
  const std::string holdCommand = "/usr/bin/python3 " + kScript + " hold " + (pg ? "pg " : "my ") + server_.host + " " +
                                  std::to_string(server_.port) + " " + shellQuoted(server_.user) + " " +
                                  shellQuoted(server_.password) + " " + shellQuoted(server_.database) + " m206_dbf " +
                                  shellQuoted(release) + " 120";
  FILE* holder = ::popen(holdCommand.c_str(), "r");
  ASSERT_NE(holder, nullptr);
  char line[64] = {};
  ASSERT_NE(std::fgets(line, sizeof line, holder), nullptr);
  ASSERT_EQ(std::string(line), "locked\n");
  importOnce();
  vorel::platform::writeFile(release, "");
  ASSERT_NE(std::fgets(line, sizeof line, holder), nullptr);
  EXPECT_EQ(std::string(line), "released\n") << "the lock ended before the run's wait did";
  ::pclose(holder);

  EXPECT_EQ(platform::errorLevel(), 1);
  expectOldKept("locked table");
  const std::string waiting = "m206_DBF bloqueada por outra sessao; esperando ate 2 segundos";
  const auto& plain = screen_->backend().textLines;
  EXPECT_NE(std::find(plain.begin(), plain.end(), waiting), plain.end());
  EXPECT_TRUE(shown(15, waiting));
  EXPECT_TRUE(shown(11, "Nao importada: m206_DBF -> ecf\\m206.dbf")) << reports();
  EXPECT_TRUE(shown(13, "tabela bloqueada por outra sessao por mais de 2 segundos")) << reports();
  const std::string log = readBytes("sqlerror.log");
  EXPECT_NE(log.find("IMPORTAR: table m206_DBF not imported into ecf\\m206.dbf\tcolumn: -\trecord: -\t"),
            std::string::npos)
      << log;
  EXPECT_FALSE(fs::exists("error.log"));
  EXPECT_EQ(python("compare", "ecf m223_dbf m216_dbf"), "ok");
}

// The real program, its standard input the answers of the run.
pid_t startProgram(const std::string& folder, const std::string& output) {
  int in[2];
  if (::pipe(in) != 0) return -1;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(in[0], 0);
    const int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(out, 1);
    ::dup2(out, 2);
    ::close(in[1]);
    if (::chdir(folder.c_str()) != 0) ::_exit(126);
    ::execl(kProgram.c_str(), kProgram.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(in[0]);
  const std::string answers = "S" + std::string(60, ' ');
  (void)!::write(in[1], answers.data(), answers.size());
  ::close(in[1]);
  return pid;
}

int waitExit(pid_t pid, int* signal = nullptr) {
  int st = 0;
  ::waitpid(pid, &st, 0);
  if (signal) *signal = WIFSIGNALED(st) ? WTERMSIG(st) : 0;
  return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

TEST_P(ImportFaults, SigtermInTheMiddleRemovesTheTemporariesAndKeepsTheOldFile) {
  ASSERT_EQ(python("big", std::to_string(kBigRows)), "ok");
  const std::string folder = fs::current_path().string();
  const pid_t pid = startProgram(folder, folder + "/screen.txt");
  ASSERT_GT(pid, 0);
  const bool underWay = copyUnderWay(folder, 1 << 20);
  ::kill(pid, SIGTERM);
  int signal = 0;
  waitExit(pid, &signal);
  ASSERT_TRUE(underWay);
  EXPECT_EQ(signal, SIGTERM);
  expectOldKept("SIGTERM");
  EXPECT_FALSE(fs::exists("ecf/m223.dbf"));
  // The plain output's last line says how far the copy came, of the
  // screen's total.
  const std::string screen = readBytes(folder + "/screen.txt");
  const std::size_t start = screen.rfind('\n', screen.size() >= 2 ? screen.size() - 2 : 0);
  const std::string last = screen.substr(start == std::string::npos ? 0 : start + 1);
  std::smatch m;
  const std::regex line(R"(Importando ecf\\m206\.dbf: (\d+) de (\d+) registros \((\d+) %\)\n)");
  ASSERT_TRUE(std::regex_match(last, m, line)) << last;
  const long long done = std::stoll(m[1]);
  EXPECT_GT(done, 0);
  EXPECT_LT(done, kBigRows);
  EXPECT_EQ(m[2], std::to_string(kBigRows));
  EXPECT_EQ(std::stoll(m[3]), vorel::platform::gaugePercent(done, kBigRows));
}

TEST_P(ImportFaults, TwoImportsInOneFolderLeaveOneCompleteFileAndTheSecondEndsWithOne) {
  ASSERT_EQ(python("big", std::to_string(kBigRows)), "ok");
  const std::string folder = fs::current_path().string();
  const pid_t first = startProgram(folder, folder + "/first.txt");
  ASSERT_TRUE(copyUnderWay(folder, 1 << 20));
  // The first stands still while the second runs, so that on a loaded
  // machine it cannot finish its copy before the second reaches the file.
  ::kill(first, SIGSTOP);
  const pid_t second = startProgram(folder, folder + "/second.txt");
  const int secondExit = waitExit(second);
  ::kill(first, SIGCONT);
  const int firstExit = waitExit(first);
  EXPECT_EQ(secondExit, 1) << readBytes(folder + "/second.txt").substr(0, 2000);
  EXPECT_TRUE(firstExit == 0 || firstExit == 1) << firstExit;
  EXPECT_EQ(records("ecf/m206.dbf"), std::to_string(kBigRows));
  EXPECT_EQ(python("compare", "ecf m223_dbf"), "ok");
  EXPECT_NE(readBytes("sqlerror.log").find("File in use by another program: REPLACE (ecf/m206.dbf)"),
            std::string::npos);
  for (const auto& e : fs::directory_iterator("ecf")) EXPECT_NE(e.path().filename().string()[0], '~') << e.path();
}

TEST_P(ImportFaults, ADiskTooSmallKeepsTheOldFileAndTheNextTableIsCopied) {
  if (::geteuid() != 0) GTEST_SKIP() << "a small disk needs a tmpfs mount (root)";
  ASSERT_EQ(python("big", std::to_string(kBigRows)), "ok");
  const fs::path small = fs::current_path() / "small";
  fs::create_directory(small);
  // 3 MB: the old files and m223 fit, the 50,000 rows of m206 (7 MB) do not.
  if (::mount("tmpfs", small.c_str(), "tmpfs", 0, "size=3m") != 0) {
    if (vorel::test::ciMode()) FAIL() << "tmpfs mount refused: " << std::strerror(errno);
    GTEST_SKIP() << "tmpfs mount refused: " << std::strerror(errno);
  }
  struct Unmount {
    fs::path p;
    ~Unmount() { ::umount2(p.c_str(), MNT_DETACH); }
  } unmount{small};
  fs::create_directory(small / "ecf");
  fs::copy_file("ecf/m206.dbf", small / "ecf/m206.dbf");
  fs::copy_file("ecf/m206.dbt", small / "ecf/m206.dbt");
  fs::copy_file("vorel.ini", small / "vorel.ini");
  fs::current_path(small);
  importOnce();
  EXPECT_EQ(platform::errorLevel(), 1);
  expectOldKept("disk full");
  EXPECT_EQ(python("compare", "ecf m223_dbf"), "ok");
  EXPECT_TRUE(shown(13, "No space left on device"));
  EXPECT_NE(readBytes("sqlerror.log").find("IMPORTAR: table m206_DBF not imported"), std::string::npos);
  fs::current_path(small.parent_path());
}

INSTANTIATE_TEST_SUITE_P(BothServers, ImportFaults, ::testing::Values(DbKind::PostgreSQL, DbKind::MariaDB),
                         [](const auto& info) { return info.param == DbKind::PostgreSQL ? "PostgreSQL" : "MariaDB"; });

}  // namespace
