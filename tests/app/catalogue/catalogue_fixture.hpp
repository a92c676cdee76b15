#pragma once
// The catalogue's tests run in a scratch folder (the DBF storage's tables
// and index files, error.log) with the shared variables the program sets
// for the catalogue, the DBF storage with one index file per index chosen.

#include <string>

#include "platform/dbf/dbfntx_driver.hpp"
#include "platform/memvar/memvar.hpp"
#include "platform/table/db_functions.hpp"
#include "platform/value/text.hpp"
#include "tests/app/erp/program_exit.hpp"
#include "tests/app/erp/screen_fixture.hpp"

namespace vorel::app::testing {

// The shared variables the program sets for the catalogue; sqlStorage
// chooses VLINUXBD (else the DBF storage with one index file per index).
inline void declareCatalogueVariables(bool sqlStorage) {
  platform::declarePublic("V_USAR_ARQ_IMP_EXP_DE_OUTRA_DATABASE") = Value("N");
  platform::declarePublic("V_RET_DADOS_INDICES_DA_TABELA") = Value("N");
  platform::declarePublic("WPAR_IMET") = Value(1);
  platform::declarePublic("WSEQUE") = Value(0);
  platform::declarePublic("VSQLAREA_DBFCDX") = Value("SQLAREA");
  platform::declarePublic("VLINUXBD") = Value(sqlStorage);
  platform::declarePublic("VRDDCDX") = Value(false);
}

struct CatalogueTest : ScreenTest {
  ProgramExitScope exit;

  void SetUp() override {
    ScreenTest::SetUp();
    platform::registerDbfntxDriver();
    declareCatalogueVariables(false);
  }
  void TearDown() override {
    platform::dbCloseAll();
    ScreenTest::TearDown();
  }

  static double wseque() { return platform::memvarGet("WSEQUE").asNumber(); }
  std::string statusLine() { return platform::alltrim(screen().rowText(kStatusRow)); }
};

}  // namespace vorel::app::testing
