#pragma once
// The dialogs of the main menu over the connection layer's recording driver:
// what reaches SR_ADDCONNECTION is kept, nothing reaches a server.

#include "source/sql/mgmt/catalogue_ddl.hpp"
#include "source/sql/registry.hpp"
#include "tests/app/shell/dialog_fixture.hpp"
#include "tests/source/sql/fake_driver.hpp"
#include "tests/support/temp_folder.hpp"

namespace vorel::app::testing {

struct RecordingDialogTest : DialogTest {
  test::TempCwd cwd;  // the layer's logs
  void SetUp() override {
    DialogTest::SetUp();
    sql::resetRegistry();
    sql::SR_CONNECTION::lFreezed = false;
    sql::test::journal() = sql::test::Journal{};
    // The recorded server holds a current catalogue: the set-up has nothing
    // to create (its change-log table would need a real table driver).
    sql::test::journal().script = [](const std::string& statement) {
      if (statement.find("SR_MGMNTVERSION") == std::string::npos || statement.rfind("SELECT", 0) != 0)
        return sql::test::Answer{};
      sql::ColumnDescription version;
      version.name = "VERSION_";
      version.type = "C";
      version.length = 20;
      return sql::test::Answer{0, {version}, {{Value(std::string(sql::kMgmntVersion))}}};
    };
    sql::registerConnectionClass("SR_MYSQL", [] { return sql::test::makeFake(); });
    sql::registerConnectionClass("SR_PGS", [] { return sql::test::makeFake(); });
    recordWaits();
  }
  void TearDown() override {
    sql::resetRegistry();
    DialogTest::TearDown();
  }
  static sql::test::FakeConnection& connection(int n) {
    return static_cast<sql::test::FakeConnection&>(*sql::SR_GETCONNECTION(Value(n)));
  }
};

}  // namespace vorel::app::testing
