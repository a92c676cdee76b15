#pragma once
// The main loop with its menu shown, as MAIN leaves the shared variables,
// for the dialogs that the menu opens.

#include <memory>
#include <string>

#include "app/shell/main_loop.hpp"
#include "platform/value/text.hpp"
#include "tests/app/shell/shell_fixture.hpp"

namespace vorel::app::testing {

struct DialogTest : ShellTest {
  std::unique_ptr<platform::PrivateFrame> frame;
  void SetUp() override {
    ShellTest::SetUp();
    const std::string blanks40(40, ' ');
    platform::declarePublic("V_VERSAO") = Value("9835");
    platform::declarePublic("V_MYSQL_POSTRGRES") = Value(" ");
    platform::declarePublic("V_IP_LOCALHOST") = Value(blanks40);
    platform::declarePublic("V_DATABASE") = Value(blanks40);
    platform::declarePublic("V_USUARIO") = Value(blanks40);
    platform::declarePublic("V_SENHA") = Value(blanks40);
    platform::declarePublic("V_TIPO_BANCO_DADOS") = Value(" ");
    frame = std::make_unique<platform::PrivateFrame>();
    platform::declarePrivate("W_IMP_ECF", Value("N"));
    platform::declarePrivate("W_EXP_DBF", Value("N"));
    platform::declarePrivate("NCNN", Value(0));
    platform::declarePrivate("WARQUI1", Value(platform::padr("localhost", 33)));
    platform::declarePrivate("WBASED1", Value(platform::padr("vorel", 33)));
    platform::declarePrivate("WUSUAR1", Value(platform::padr("root", 33)));
    shellServices().closeAll = [] {};
  }
  void TearDown() override {
    frame.reset();
    ShellTest::TearDown();
  }
  void run() { UPLOAD(Value(""), Value(""), Value("DBFNTX")); }
  // The first screen that waited for a key with `text` at row, col.
  const con::Screen* waitShowing(int row, int col, const std::string& text) const {
    for (const auto& s : waits)
      if (s.rowText(row, col, col + static_cast<int>(text.size()) - 1) == text) return &s;
    return nullptr;
  }
  // The first screen that waited for a key with `text` on the status line.
  const con::Screen* waitWithStatus(const std::string& text) const {
    for (const auto& s : waits)
      if (s.rowText(24).find(text) != std::string::npos) return &s;
    return nullptr;
  }
  // No cell of any screen the user saw holds `secret`.
  void expectNeverShown(const std::string& secret) const {
    for (std::size_t i = 0; i < waits.size(); ++i)
      for (int r = 0; r < con::kRows; ++r)
        ASSERT_EQ(waits[i].rowText(r).find(secret), std::string::npos) << "screen " << i << " row " << r;
  }
};

}  // namespace vorel::app::testing
