// The questions to the server's own catalogue, asked before a DROP so that no
// DROP the server would refuse is sent: on both servers, over names written
// as the statements write them (plain, quoted, owner-qualified, with quote
// characters inside), and over what is not there.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "source/sql/literals.hpp"
#include "source/sql/mgmt/catalogue_probe.hpp"
#include "tests/support/mgmt_db_fixture.hpp"

namespace vorel::sql {
namespace {

// Starts from a bare connection without catalogue tables and creates objects whose names contain
// both servers' quote characters, a double quote and a backtick.
class CatalogueProbeDb : public testing::MgmtDb {
 protected:
  void SetUp() override {
    MgmtDb::SetUp();
    if (HasFatalFailure() || IsSkipped()) return;
    c_ = &connectBare();
    // The order counts: the foreign key refers to pr_a (id), which needs its primary key first.
    // The plain literals are wrapped in std::string because a braced list in a range for needs one
    // common element type.
    for (const std::string& sql :
         {std::string("CREATE TABLE pr_a (id INT NOT NULL, code CHAR(4))"),
          "CREATE TABLE " + q("pr\"b`q") + " (id INT NOT NULL, " + q("we\"ird`col") + " INT)",
          std::string("ALTER TABLE pr_a ADD CONSTRAINT pr_a_pk PRIMARY KEY (id)"),
          "ALTER TABLE " + q("pr\"b`q") + " ADD CONSTRAINT " + q("fk\"b`x") + " FOREIGN KEY (id) REFERENCES pr_a (id)",
          std::string("CREATE INDEX pr_a_code ON pr_a (code)")}) {
      // A failed statement stops the set-up with the server's message, since the answers below
      // would mean nothing without these objects.
      ASSERT_EQ(c_->Exec(sql, false), rc::Ok) << sql << ": " << c_->cSQLError;
      c_->Commit();
    }
  }

  std::string q(const std::string& name) const { return SR_DBQUALIFY(name, systemId()); }

  SR_CONNECTION* c_ = nullptr;
};

TEST_P(CatalogueProbeDb, WhatIsThereAndWhatIsNot) {
  const std::string a = q("PR_A"), b = q("pr\"b`q"), missing = q("pr_none");
  // The owner is the schema on PostgreSQL and the database on MariaDB.
  const std::string owner = pg() ? "public." : "`" + dbName_ + "`.";
  struct Case {
    const char* what;
    // Empty is a third outcome, apart from yes and no.
    std::optional<bool> answer;
    bool expected;
  };
  // The questions are asked while this array is filled, before the loop runs. The last two pass
  // true to ask for a primary key: MariaDB names it PRIMARY whatever the ALTER TABLE said, so its
  // given name alone would not find it.
  const Case cases[] = {
      {"a table, quoted", relationExists(*c_, a), true},
      {"a table, plain in another case", relationExists(*c_, "PR_A"), true},
      {"a table with its owner", relationExists(*c_, owner + a), true},
      {"a table with quotes in its name", relationExists(*c_, b), true},
      {"no such table", relationExists(*c_, missing), false},
      {"a column, quoted", columnExists(*c_, a, q("CODE")), true},
      {"a column, plain", columnExists(*c_, a, "code"), true},
      {"a column with quotes in its name", columnExists(*c_, b, q("we\"ird`col")), true},
      {"no such column", columnExists(*c_, a, q("INDKEY_001")), false},
      {"a column of no table", columnExists(*c_, missing, q("CODE")), false},
      {"an index", indexExists(*c_, a, q("PR_A_CODE")), true},
      {"no such index", indexExists(*c_, a, q("PR_A_OTHER")), false},
      {"a foreign key with quotes in its name", constraintExists(*c_, b, q("fk\"b`x")), true},
      {"no such constraint", constraintExists(*c_, b, q("fk_none")), false},
      {"the primary key", constraintExists(*c_, a, q("PR_A_PK"), true), true},
      {"no primary key", constraintExists(*c_, b, q("fk_none"), true), false},
  };
  for (const Case& k : cases) {
    // Checked before the value is read, as an empty optional must not be dereferenced.
    ASSERT_TRUE(k.answer.has_value()) << k.what;
    EXPECT_EQ(*k.answer, k.expected) << k.what;
  }
}

INSTANTIATE_TEST_SUITE_P(Servers, CatalogueProbeDb, ::testing::Values(test::DbKind::PostgreSQL, test::DbKind::MariaDB),
                         testing::paramName);

}  // namespace
}  // namespace vorel::sql
