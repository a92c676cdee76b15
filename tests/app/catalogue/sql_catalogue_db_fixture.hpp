#pragma once
// The catalogue's tests in the SQL storage: a database of their own on one
// of the servers, with the catalogue tables, the shared variables the
// program sets for the catalogue, a console over scripted keys and a scratch
// folder for error.log.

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

  con::MemoryBackend& backend() { return console_->backend(); }

  std::optional<ProgramExitScope> exit_;
  std::optional<con::ConsoleScope> console_;
};

}  // namespace vorel::app::testing
