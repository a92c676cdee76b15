#pragma once
// An in-process driver for the connection layer's unit tests: it records
// every statement and transaction call in a journal shared by the main and
// the transaction connection, and answers statements from a script.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/settings/settings.hpp"
#include "platform/table/driver.hpp"
#include "source/sql/connection.hpp"
#include "source/sql/logs.hpp"
#include "source/sql/messages.hpp"
#include "source/sql/registry.hpp"
#include "source/sql/sql_settings.hpp"
#include "tests/support/temp_folder.hpp"

namespace vorel::sql::test {

using platform::Value;

// A scripted answer to a statement.
struct Answer {
  int code = 0;
  Answer() = default;
  Answer(int c) : code(c) {}
  Answer(int c, Fields f, std::vector<std::vector<Value>> r) : code(c), fields(std::move(f)), rows(std::move(r)) {}
  Fields fields;
  std::vector<std::vector<Value>> rows;
};

struct Journal {
  std::vector<std::string> events;  // "<tag>: <statement>" / "<tag>: COMMIT" ...
  std::function<Answer(const std::string&)> script;
  bool refuseMain = false;
  bool refuseTransact = false;
  int systemId = sysid::MySql;
};

inline Journal& journal() {
  static Journal j;
  return j;
}

class FakeConnection : public SR_CONNECTION {
 public:
  ~FakeConnection() override { FreeStatement(); }
  std::string className() const override { return "SR_FAKE"; }

  std::string tag() const { return opts.lCounter ? "T" : "M"; }
  const std::string& user() const { return cUser; }
  const std::string& password() const { return cPassword; }

  void ConnectRaw(const ConnectArgs& args) override {
    connectText = args.cConnect;
    bool refuse = opts.lCounter ? journal().refuseTransact : journal().refuseMain;
    if (refuse) {
      nRetCode = -1;
      nSystemID = 0;
      SR_MSGLOGFILE({Value("Connection Error")});
      return;
    }
    nSystemID = journal().systemId;
    cSystemName = nSystemID == sysid::PostgreSql ? "PostgreSQL Native" : "MySql Native";
    cSystemVers = "fake 1.0";
    cTargetDB = "FAKE";
    uSid = opts.lCounter ? 202 : 101;
  }
  void End() override {
    journal().events.push_back(tag() + ": END");
    SR_CONNECTION::End();
  }
  std::string LastError() override { return "(" + std::to_string(nRetCode) + ") fake error"; }
  int Commit(bool lNoLog = false) override {
    SR_CONNECTION::Commit(lNoLog);
    journal().events.push_back(tag() + ": COMMIT");
    return nRetCode = 0;
  }
  int RollBack() override {
    SR_CONNECTION::RollBack();
    journal().events.push_back(tag() + ": ROLLBACK");
    return nRetCode = 0;
  }
  // The last answer's columns, with or without a reselect.
  std::optional<Fields> IniFields(const IniFieldsArgs&) override {
    aFields = current.fields;
    nFields = static_cast<int>(aFields.size());
    return aFields;
  }
  int ExecuteRaw(const std::string& command, std::unique_ptr<ResultCursor>& result) override {
    journal().events.push_back(tag() + ": " + command);
    lResultSet = command.rfind("SELECT", 0) == 0 || command.rfind("select", 0) == 0 || command.rfind("show", 0) == 0;
    current = journal().script ? journal().script(command) : Answer{};
    row = -1;
    result = std::make_unique<FakeResult>(*this, current);
    return current.code;
  }

  std::string connectText;
  Answer current;     // the last statement's answer
  int row = -1;       // the row the last fetch reached
  bool open = false;  // some statement's result is open
  int frees = 0;      // results freed
  int conversions = 0;
  // Getline's rule for a line longer than the columns (as SR_PGS when true).
  bool exactFit = false;
  // A fetch without a result raises "FakeFetch - Invalid cursor state" (as
  // SR_MYSQL) instead of answering -2.
  bool raisesWithoutResult = false;

 protected:
  Fields describeResult(ResultCursor*, const IniFieldsArgs&) override {
    nFields = static_cast<int>(current.fields.size());
    return current.fields;
  }
  int fetchWithoutResult() override {
    if (raisesWithoutResult) raiseInvalidCursor("FakeFetch");
    return rc::NoResult;
  }

 private:
  // One statement's answer, read row by row and converted whole, as the
  // real drivers do.
  class FakeResult : public ResultCursor {
   public:
    FakeResult(FakeConnection& c, Answer a) : ResultCursor(true), c_(c), answer_(std::move(a)) {
      ++c_.openResults_;
      c_.open = true;
    }
    ~FakeResult() override {
      ++c_.frees;
      c_.open = --c_.openResults_ > 0;
    }

   protected:
    int fetchRow() override {
      c_.row = ++row_;
      return row_ < static_cast<int>(answer_.rows.size()) ? 0 : 100;
    }
    // Column i of the row goes to element i, whether or not the caller
    // described the columns.
    void convertRow(const Fields& fields, bool, platform::ArrayData& line) override {
      ++c_.conversions;
      const bool onRow = row_ >= 0 && row_ < static_cast<int>(answer_.rows.size());
      const auto* r = onRow ? &answer_.rows[static_cast<std::size_t>(row_)] : nullptr;
      if (r && line.size() < r->size()) line.resize(r->size());
      for (std::size_t i = 0; i < std::max(fields.size(), r ? r->size() : 0); ++i)
        line[i] = r && i < r->size() ? (*r)[i] : Value();
    }
    bool lineFitsColumnsExactly() const override { return c_.exactFit; }

   private:
    FakeConnection& c_;
    Answer answer_;
    int row_ = -1;
  };
  int openResults_ = 0;
};

inline std::shared_ptr<FakeConnection> makeFake() { return std::make_shared<FakeConnection>(); }

// The catalogue set-up makes its change-log table through the "SQLAREA"
// table driver, which belongs to the layer above: here a driver of that name
// accepts the create and the open, so the set-up of a fake connection ends.
class StandInTableDriver : public platform::Driver {
  class Area : public platform::WorkArea {
   public:
    using platform::WorkArea::WorkArea;
    bool create(const platform::OpenInfo&) override { return true; }
  };

 public:
  std::string name() const override { return "SQLAREA"; }
  std::unique_ptr<platform::WorkArea> newWorkArea() override { return std::make_unique<Area>(*this); }
};

// Every test runs in its own empty folder (the layer writes its logs to the
// current folder) with the layer's state at its start-up values.
class SqlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    cwd_.emplace("vorel_sql");
    resetRegistry();
    resetSqlSettings();
    platform::resetSettings();
    platform::setSetting(platform::Set::DateFormat, Value("dd/mm/yyyy"));
    SR_INIT2();
    SR_CONNECTION::lFreezed = false;
    journal() = Journal{};
    registerConnectionClass("SR_MYSQL", [] { return makeFake(); });
    registerConnectionClass("SR_PGS", [] { return makeFake(); });
    platform::registerDriver(std::make_unique<StandInTableDriver>());
  }
  void TearDown() override {
    resetRegistry();
    cwd_.reset();
  }

  // A connected main connection (with its transaction connection) of system sys.
  FakeConnection& connect(int sys = sysid::MySql, const std::string& cs = "HST=h;DTB=d;UID=u;PWD=secret") {
    journal().systemId = sys;
    int n = SR_ADDCONNECTION(sys == sysid::PostgreSql ? 4 : 3, cs);
    EXPECT_GT(n, 0);
    journal().events.clear();
    return static_cast<FakeConnection&>(*SR_GETCONNECTION(n));
  }

  static std::string readFile(const std::string& name) { return ::vorel::test::readBytes(name); }
  static std::vector<std::string>& events() { return journal().events; }

 private:
  std::optional<::vorel::test::TempCwd> cwd_;
};

}  // namespace vorel::sql::test
