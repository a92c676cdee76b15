#pragma once
// The catalogue's tests on a server: a fresh database with the driver's
// catalogue tables, the SQL storage chosen, the program's run-time on the
// in-memory screen, and an exit hook for the routines that end the program.

#include <optional>

#include "catalogue_fixture.hpp"
#include "tests/source/sqlarea/area_db_fixture.hpp"

namespace vorel::app::testing {

class SqlCatalogueDb : public sqlarea::dbtest::AreaDb {
 protected:
  bool withCatalogue() const override { return true; }
  void SetUp() override {
    AreaDb::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    exit_.emplace();
    console_.emplace();
    freshRunTime();
    declareCatalogueVariables(true);
    // As the program runs: a table opens without its registered orders, so
    // only the opening's own attach gives them.
    platform::setSetting(platform::Set::AutOpen, Value(false));
  }
  void TearDown() override {
    platform::dbCloseAll();
    console_.reset();
    exit_.reset();
    AreaDb::TearDown();
  }

  std::optional<ProgramExitScope> exit_;
  std::optional<con::ConsoleScope> console_;
};

}  // namespace vorel::app::testing
