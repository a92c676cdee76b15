// A table replaced through TableReplacement: the old files stay byte for
// byte until the new copy is committed, the temporaries never outlive a
// failure or a signal, another program's hold on the table is respected,
// and the memo ends up in the letter case of its table.

#include "platform/dbf/table_replacement.hpp"

#include <sys/wait.h>

#include <csignal>
#include <set>

#include "replacement_fixture.hpp"

using namespace dbftest;
using vorel::platform::dbf::TableReplacement;

namespace {

TEST_F(Replacement, TheOldFilesStayUntilCommitAndTheTemporariesGoWithoutIt) {
  makeTable(path("m206.dbf"), 3, "old");
  const std::string oldDbf = readFile(path("m206.dbf")), oldDbt = readFile(path("m206.dbt"));
  {
    TableReplacement r(path("m206.dbf"));
    EXPECT_EQ(r.temporary(), path("~m206.dbf"));
    makeTable(r.temporary(), 5, "new");
    EXPECT_EQ(readFile(path("m206.dbf")), oldDbf);
    EXPECT_EQ(readFile(path("m206.dbt")), oldDbt);
  }  // abandoned: an error on the way
  EXPECT_EQ(files(), (std::set<std::string>{"m206.dbf", "m206.dbt"}));
  EXPECT_EQ(readFile(path("m206.dbf")), oldDbf);
  EXPECT_EQ(readFile(path("m206.dbt")), oldDbt);

  {
    TableReplacement r(path("m206.dbf"));
    makeTable(r.temporary(), 5, "new");
    r.commit();
  }
  EXPECT_EQ(files(), (std::set<std::string>{"m206.dbf", "m206.dbt"}));
  EXPECT_EQ(readBack("m206.dbf"),
            "new1=new memo 1\nnew2=new memo 2\nnew3=new memo 3\nnew4=new memo 4\nnew5=new memo 5\n");
}

TEST_F(Replacement, AHeldTableOrASecondReplacementIsRefusedNamingTheFile) {
  makeTable(path("m206.dbf"), 2, "old");
  const std::string oldDbf = readFile(path("m206.dbf"));
  auto refusal = [&](const std::string& target) -> std::string {
    try {
      TableReplacement r(target);
    } catch (const vorel::platform::Error& e) {
      EXPECT_EQ(e.genCode, vorel::platform::gen::Lock) << e.summary();
      return e.fileName;
    }
    return "no refusal";
  };
  // A station with the table open (shared, as the ERP opens it).
  dbUseArea(true, "DBFNTX", path("m206.dbf"), "STATION", true);
  EXPECT_EQ(refusal(path("m206.dbf")), path("m206.dbf"));
  dbCloseArea();
  {
    TableReplacement first(path("m206.dbf"));
    EXPECT_EQ(refusal(path("m206.dbf")), path("m206.dbf"));
  }
  // No table yet: the temporary's lock keeps a second writer out.
  {
    TableReplacement first(path("m999.dbf"));
    EXPECT_EQ(refusal(path("m999.dbf")), path("m999.dbf"));
    EXPECT_TRUE(fs::exists(first.temporary()));  // the refused one leaves it alone
  }
  EXPECT_EQ(readFile(path("m206.dbf")), oldDbf);
  EXPECT_EQ(files(), (std::set<std::string>{"m206.dbf", "m206.dbt"}));
}

TEST_F(Replacement, TheMemoTakesTheTablesLetterCaseAndEveryOldVariantGoes) {
  const struct {
    std::vector<std::string> before;  // the first is the table, made with a memo
    bool newMemo;
    std::set<std::string> after;
  } cases[] = {
      {{"M206.DBF", "M206.DBT", "m206.dbt", "M206.dbt"}, true, {"M206.DBF", "M206.DBT"}},
      {{"M206.DBF", "M206.DBT"}, false, {"M206.DBF"}},
      {{"m206.dbf", "m206.dbt", "M206.DBT"}, true, {"m206.dbf", "m206.dbt"}},
      {{"M206.dbf", "M206.dbt"}, true, {"M206.dbf", "M206.dbt"}},
      {{}, true, {"m206.dbf", "m206.dbt"}},
  };
  for (const auto& c : cases) {
    for (const auto& e : fs::directory_iterator(dir)) fs::remove(e.path());
    if (!c.before.empty()) makeTable(path(c.before[0]), 1, "old");
    for (std::size_t i = 1; i < c.before.size(); ++i)
      if (!fs::exists(path(c.before[i]))) writeFile(path(c.before[i]), "stale memo");
    {
      TableReplacement r(path("m206.dbf"));
      if (c.newMemo)
        makeTable(r.temporary(), 2, "new");
      else
        dbCreate(r.temporary(), Value::array({row("NOME", "C", 10, 0)}), "DBFNTX");
      r.commit();
    }
    EXPECT_EQ(files(), c.after) << (c.before.empty() ? "none" : c.before[0]);
    if (c.newMemo) {
      const std::string table =
          *c.after.begin() == "M206.DBF" || *c.after.begin() == "M206.dbf" ? *c.after.begin() : "m206.dbf";
      EXPECT_EQ(readBack(table), "new1=new memo 1\nnew2=new memo 2\n") << table;
    }
  }
}

TEST_F(Replacement, ASignalRemovesTheTemporariesAndLeavesTheOldFiles) {
  makeTable(path("m206.dbf"), 2, "old");
  const std::string oldDbf = readFile(path("m206.dbf")), oldDbt = readFile(path("m206.dbt"));
  // Also with the copy being synced from its own thread, the signal sent to
  // the whole process as a user's is: the main thread still takes it.
  for (const bool syncing : {false, true})
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
      const pid_t child = ::fork();
      if (child == 0) {
        TableReplacement r(path("m206.dbf"));
        makeTable(r.temporary(), 50, "new");
        if (syncing) r.startWriteback();
        syncing ? ::kill(::getpid(), sig) : ::raise(sig);
        ::_exit(0);  // not reached: the signal ends the program
      }
      int status = 0;
      ::waitpid(child, &status, 0);
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << sig << " " << syncing;
      EXPECT_EQ(files(), (std::set<std::string>{"m206.dbf", "m206.dbt"})) << sig << " " << syncing;
      EXPECT_EQ(readFile(path("m206.dbf")), oldDbf);
      EXPECT_EQ(readFile(path("m206.dbt")), oldDbt);
    }
}

// A copy synced over and over while it is written, from before its memo
// exists to its last record, commits as one that was not, and is abandoned
// as cleanly.
TEST_F(Replacement, SyncsWhileTheCopyIsWrittenChangeNeitherCommitNorAbandon) {
  makeTable(path("m206.dbf"), 2, "old");
  const std::string oldDbf = readFile(path("m206.dbf")), oldDbt = readFile(path("m206.dbt"));
  std::string expected;
  for (const bool commit : {false, true}) {
    TableReplacement r(path("m206.dbf"));
    r.startWriteback();  // nothing written yet, no memo
    dbCreate(r.temporary(), Value::array({row("NOME", "C", 10, 0), row("OBS", "M", 10, 0)}), "DBFNTX");
    dbUseArea(true, "DBFNTX", r.temporary(), "COPY");
    expected.clear();
    for (int i = 1; i <= 300; ++i) {
      dbAppend();
      FieldPutByName("NOME", Value("new" + std::to_string(i)));
      FieldPutByName("OBS", Value(std::string(i % 7 * 100, 'x') + std::to_string(i)));
      expected += "new" + std::to_string(i) + "=" + std::string(i % 7 * 100, 'x') + std::to_string(i) + "\n";
      if (i % 40 == 0) r.startWriteback();
    }
    dbCloseArea();
    if (commit) r.commit();
  }
  EXPECT_EQ(files(), (std::set<std::string>{"m206.dbf", "m206.dbt"}));
  EXPECT_EQ(readBack("m206.dbf"), expected);
}

TEST_F(Replacement, CreateOverAHeldTableFailsWithoutEmptyingIt) {
  makeTable(path("m206.dbf"), 2, "old");
  const std::string oldDbf = readFile(path("m206.dbf"));
  dbUseArea(true, "DBFNTX", path("m206.dbf"), "STATION", true);
  try {
    dbCreate(path("m206.dbf"), Value::array({row("X", "C", 1, 0)}), "DBFNTX");
    ADD_FAILURE() << "the create went through";
  } catch (const vorel::platform::Error& e) {
    EXPECT_NE(e.description.find("in use"), std::string::npos) << e.summary();
  }
  dbCloseAll();
  EXPECT_EQ(readFile(path("m206.dbf")), oldDbf);
}

TEST_F(Replacement, TheEngineRefusesWhatItCouldNotReadBackUnchanged) {
  // A memo holding its own end mark would be read back cut at it.
  makeTable(path("m206.dbf"), 1, "old");
  dbUseArea(true, "DBFNTX", path("m206.dbf"), "T");
  EXPECT_THROW(FieldPutByName("OBS", Value(std::string("before\x1A"
                                                       "after"))),
               vorel::platform::Error);
  dbCloseArea();
  EXPECT_EQ(readBack("m206.dbf"), "old1=old memo 1\n");
  // Two fields one reader cannot tell apart.
  EXPECT_THROW(dbCreate(path("twice.dbf"), Value::array({row("Nome", "C", 5, 0), row("NOME", "C", 5, 0)}), "DBFNTX"),
               vorel::platform::Error);
  EXPECT_FALSE(fs::exists(path("twice.dbf")));
}

// Whoever may write to the folder may plant a link under any name the
// replacement writes: it is never followed. The file it points to, outside
// the folder, keeps its bytes; a link in the table's own place becomes the
// new table; a stale temporary of a killed run is taken over, and a stale
// or planted file under the names of the old pair's swap goes.
TEST_F(Replacement, NoLinkAtATemporaryOrTheTablesNameIsFollowed) {
  const fs::path outside = dir.string() + "_outside";
  fs::create_directories(outside);
  const std::string victim = (outside / "victim").string();
  const struct {
    const char* planted;  // the name the link (or stale file) takes
    bool table;           // an old table stands first (the link replaces its file)
    bool dangling;        // the link points where nothing is
    bool stale;           // a plain stale file, not a link
  } cases[] = {
      {"~m206.dbf", true, false, false},
      {"~m206.dbt", true, false, false},
      {"~m206.dbf", false, false, false},
      {"~m206.dbt", false, true, false},
      {"m206.dbf", true, false, false},
      {"m206.dbt", true, false, false},
      {"m206.dbf", false, true, false},
      {"~m206.dbf", true, false, true},
      {"~m206.dbt", false, false, true},
      // The names the old pair is kept under during the swap: what stands
      // there before it is a leftover, never the table's.
      {"~m206.dbf.old", true, false, false},
      {"~m206.dbt.old", true, true, false},
      {"~m206.dbf.old", true, false, true},
      {"~m206.dbt.old", true, false, true},
  };
  for (const auto& c : cases) {
    const std::string label = std::string(c.planted) + (c.table ? " over a table" : "") +
                              (c.dangling ? " dangling" : "") + (c.stale ? " stale" : "");
    for (const auto& e : fs::directory_iterator(dir)) fs::remove(e.path());
    fs::remove(victim);
    if (!c.dangling) writeFile(victim, "not a table of ours");
    if (c.table) makeTable(path("m206.dbf"), 1, "old");
    fs::remove(path(c.planted));
    if (c.stale)
      writeFile(path(c.planted), "left by a killed run");
    else
      fs::create_symlink(victim, path(c.planted));
    {
      TableReplacement r(path("m206.dbf"));
      makeTable(r.temporary(), 2, "new");
      r.commit();
    }
    if (c.dangling)
      EXPECT_FALSE(fs::exists(victim)) << label;
    else
      EXPECT_EQ(readFile(victim), "not a table of ours") << label;
    EXPECT_EQ(files(), (std::set<std::string>{"m206.dbf", "m206.dbt"})) << label;
    for (const char* f : {"m206.dbf", "m206.dbt"})
      EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(path(f)))) << label << ": " << f;
    EXPECT_EQ(readBack("m206.dbf"), "new1=new memo 1\nnew2=new memo 2\n") << label;
  }
  // The engine's own create (a table, its memo, an index) takes the link's
  // place as well.
  for (const auto& e : fs::directory_iterator(dir)) fs::remove(e.path());
  writeFile(victim, "not a table of ours");
  for (const char* f : {"m206.dbf", "m206.dbt", "m206.ntx"}) fs::create_symlink(victim, path(f));
  makeTable(path("m206.dbf"), 1, "made");
  dbUseArea(true, "DBFNTX", path("m206.dbf"), "T");
  OrdCreate(path("m206.ntx"), "", "NOME");
  dbCloseArea();
  EXPECT_EQ(readFile(victim), "not a table of ours");
  for (const char* f : {"m206.dbf", "m206.dbt", "m206.ntx"})
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(path(f)))) << f;
  EXPECT_EQ(readBack("m206.dbf"), "made1=made memo 1\n");
  fs::remove_all(outside);
}

}  // namespace
