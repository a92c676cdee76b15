// The index tools away from a server: the key-field test, the key-structure
// comparison, the list filter's button, and a check with the program's own
// ERP functions, which end the run.

#include "app/shell/index_tools.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/erp/erp_functions.hpp"
#include "app/shell/key_checks.hpp"
#include "platform/dbf/dbfntx_driver.hpp"
#include "platform/expr/expr.hpp"
#include "platform/table/db_functions.hpp"
#include "platform/value/text.hpp"
#include "tests/app/erp/program_exit.hpp"
#include "tests/app/erp/screen_fixture.hpp"

namespace vorel::app::testing {
namespace {

Value row(const char* name, const char* type, int len) { return Value::array({name, type, len, 0}); }

struct IndexTools : ScreenTest {
  ProgramExitScope exit;
  ErpFunctionsScope erp;
  std::vector<std::string> errors;  // what G_ERRO showed, in order

  void SetUp() override {
    ScreenTest::SetUp();
    platform::registerDbfntxDriver();
    registerIndexTools();
    backend().onWait = [this](const con::Screen& s) {
      const std::string status = platform::alltrim(s.rowText(kStatusRow));
      if (!status.empty() && (errors.empty() || errors.back() != status)) errors.push_back(status);
    };
  }
  void TearDown() override {
    platform::dbCloseAll();
    ScreenTest::TearDown();
  }
};

TEST_F(IndexTools, AFieldIsFoundOnlyAtItsPositionInTheKey) {
  struct Case {
    const char* field;
    long long position;
    const char* key;
    bool found;
  } cases[] = {
      {"C002", 2, "C004+C002", true},
      {"C002", 1, "C004+C002", false},
      {"c004", 1, "C004+C002", true},          // compared in upper case
      {"C002", 2, "\"C004\"+\"C002\"", true},  // quotes dropped
      {"C002", 3, "C004+C002", false},
      {"C002", 2, "C004+C002+", true},  // an empty last segment does not count, the one before does
      {"", 2, "C004+", false},
      {"C012_FOR", 2, "c042_036 + c012_for", false},  // the blank belongs to the segment
      {"C012", 1, "C012_FOR", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " " + std::to_string(c.position) + " " + c.key);
    EXPECT_EQ(ACHOU_CAMPO_NA_CHAVE(c.field, c.position, c.key), c.found);
  }
}

TEST_F(IndexTools, AKeyCheckCountsTheRowsWhoseLengthDiffers) {
  const Value marked = Value::array({Value::array({"C001", "C", 3, 0, Value(), Value(), Value(), Value(), Value(), 1}),
                                     row("C002", "C", 20), row("C004", "C", 2)});
  const Value same =
      Value::array({Value::array({"C001", "C", 3, 0, 1, 2, 3, 4, 5, 6}), row("C002", "C", 20), row("C004", "C", 2)});
  EXPECT_FALSE(CONFERIR_E_ALTERAR_ESTRUTURA_PARA_CHAVE_UNICA("m001_dbf", marked, Value("C001"), same));
  EXPECT_TRUE(errors.empty());

  const Value shorter = Value::array({row("C001", "C", 3), row("C002", "C", 20)});
  EXPECT_TRUE(CONFERIR_E_ALTERAR_ESTRUTURA_PARA_CHAVE_UNICA("m001_dbf", marked, Value("C001"), shorter));
  // Row 1 has 10 elements against 4; row 3 is missing.
  EXPECT_EQ(errors, (std::vector<std::string>{"diferente"}));
  EXPECT_EQ(backend().tones.size(), 2u);
}

TEST_F(IndexTools, TheItemsTableIsComparedWithItsDbfFile) {
  platform::dbCreate("m206", Value::array({row("C012", "C", 14), row("C014", "C", 40)}));
  const Value marked = Value::array({row("C012", "C", 14), row("C014", "C", 40)});
  // Whatever the current structure passed, m206's file is what counts.
  EXPECT_FALSE(CONFERIR_E_ALTERAR_ESTRUTURA_PARA_CHAVE_UNICA("m206_dbf", marked, Value(), Value::array()));
  EXPECT_EQ(backend().tones.size(), 2u);  // "dados" twice
  EXPECT_EQ(errors, (std::vector<std::string>{"dados"}));
  EXPECT_GT(platform::Select("ooooo"), 0);  // left open
}

TEST_F(IndexTools, TheFilterButtonSwitchesBetweenTheRowsToAdjustAndTheOthers) {
  platform::dbCreate("tmp_arq_ind", Value::array({row("arquivo", "C", 15), row("ajustou", "C", 1)}));
  ASSERT_TRUE(platform::dbUseArea(true, "DBFNTX", "tmp_arq_ind", "tmp_arq_ind"));
  for (const char* a : {"S", "N", "S"}) {
    platform::dbAppend();
    platform::FieldPutByName("ajustou", Value(a));
  }
  platform::declarePrivate("W_FILTROU", Value("S"));
  platform::dbSelectArea(0);  // the button selects the list's area itself
  const platform::CompiledExpr button = platform::compileExpr("indices_filtrar_n_bd()");
  const struct {
    const char* filtrou;
    const char* filter;
    std::vector<double> rows;
  } steps[] = {{"N", "ajustou=\"N\"", {2}}, {"S", "ajustou=\"S\"", {1, 3}}};
  for (const auto& step : steps) {
    button.eval();
    EXPECT_EQ(platform::memvarGet("W_FILTROU").asText(), step.filtrou);
    EXPECT_EQ(platform::Alias(), "tmp_arq_ind");
    EXPECT_EQ(platform::dbFilter(), step.filter);
    std::vector<double> seen;
    for (; !platform::Eof(); platform::dbSkip()) seen.push_back(static_cast<double>(platform::RecNo()));
    EXPECT_EQ(seen, step.rows);
  }
}

TEST_F(IndexTools, WithTheProgramsErpFunctionsACheckEndsTheRun) {
  // Confirmed, the first ERP call is the progress dialog; refused, the
  // reopening of the user's tables.
  const struct {
    int answer;
    const char* message;
  } cases[] = {{'s', "Nao Definido \"ATIVAR_SAIR_MODULO()\""},
               {'n', "Nao Definido \"abre_arq_usuario_inicio_n_files4()\""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    errors.clear();
    keys({c.answer});
    EXPECT_THROW(CONFERIR_E_AJUSTAR_INDICES_N_BD(), ProgramExit);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0], "Confirma conferir todos os Indices de todas as tabelas ? (S/N)");
    EXPECT_EQ(errors[1], c.message);
    EXPECT_NE(exit.errorLog().find("WIIIAB1934"), std::string::npos);
    EXPECT_EQ(platform::errorLevel(), 1);
  }
}

}  // namespace
}  // namespace vorel::app::testing
