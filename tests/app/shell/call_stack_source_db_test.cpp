// The call stack that the program's source gives the SQL layer, on both
// servers: the chain of the system's routines, innermost first, in the
// "sqlerror.log" entry of a statement the server refuses and in the
// CALLSTACK_ of the change log.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "app/shell/call_stack_source.hpp"
#include "platform/error/call_levels.hpp"
#include "platform/error/error.hpp"
#include "platform/table/db_functions.hpp"
#include "platform/value/text.hpp"
#include "source/sql/utilities.hpp"
#include "tests/support/mgmt_db_fixture.hpp"
#include "tests/support/temp_folder.hpp"

namespace vorel::app {
namespace {

using platform::Value;

class CallStackSourceDb : public sql::testing::MgmtDb {
 protected:
  void SetUp() override {
    MgmtDb::SetUp();
    if (HasFatalFailure() || IsSkipped()) return;
    installCallStackSource();
    c_ = &connect();
  }
  void TearDown() override {
    platform::dbCloseAll();
    sql::setCallStackProvider(nullptr);
    MgmtDb::TearDown();
  }

  sql::SR_CONNECTION* c_ = nullptr;
};

// A routine of the test's own as a call level: the work area's level comes
// above it. Appends the key twice; the server refuses the second.
int appendTwiceInARoutine() {
  const int line = __LINE__ + 1;
  const platform::CallLevel callLevel("ROTINA_DE_TESTE");
  platform::dbAppend();
  platform::FieldPut(1, Value("A001"));
  platform::dbCommit();
  platform::dbAppend();
  platform::FieldPut(1, Value("A001"));
  EXPECT_THROW(platform::dbCommit(), platform::Error);
  return line;
}

TEST_P(CallStackSourceDb, ARefusedStatementAndTheChangeLogCarryTheChainOfRoutines) {
  test::TempCwd cwd("vorel_stack");
  platform::dbCreate("cs_t.dbf", Value::array({Value::array({Value("CODE"), Value("C"), Value(4), Value(0)})}),
                     "SQLAREA");
  c_->Exec("CREATE UNIQUE INDEX cs_t_code ON cs_t_dbf (code)");
  c_->Commit();
  c_->nLogMode = 100010;  // after each change, with the call stack; the area takes it at open
  ASSERT_TRUE(platform::dbUseArea(true, "SQLAREA", "cs_t.dbf", "CS"));
  const int line = appendTwiceInARoutine();
  c_->nLogMode = 0;
  EXPECT_EQ(platform::activeCallLevels().size(), 0u) << "every level ended with its routine";

  const std::string chain =
      "\r\nSR_WORKAREA:WRITEBUFFER \\(record_writing\\.cpp\\)     Linha : [0-9]+"
      "\r\nROTINA_DE_TESTE \\(call_stack_source_db_test\\.cpp\\)     Linha : " +
      std::to_string(line);
  const std::string log = cwd.read("sqlerror.log");
  EXPECT_TRUE(std::regex_search(log, std::regex("A001[^\t]*\t" + chain + "\t\r\n"))) << log;

  Value rows = Value::array();
  c_->Exec("SELECT CALLSTACK_ FROM sr_mgmntlogchg WHERE QUERY_ LIKE 'INSERT INTO%' ORDER BY TIME_", true, true, &rows);
  ASSERT_GE(rows.len(), 1u) << "the first INSERT is in the change log";
  const std::string stack = rows.at(1).at(1).textOr("");
  EXPECT_TRUE(std::regex_match(platform::rtrim(stack), std::regex(chain))) << stack;
}

INSTANTIATE_TEST_SUITE_P(Servers, CallStackSourceDb, ::testing::Values(test::DbKind::PostgreSQL, test::DbKind::MariaDB),
                         test::paramName);

}  // namespace
}  // namespace vorel::app
