#pragma once
// A clean run-time for each shell test: the screen helpers' run-time plus
// fresh service hooks.

#include "app/shell/shell_services.hpp"
#include "tests/app/erp/screen_fixture.hpp"

namespace vorel::app::testing {

struct ShellTest : ScreenTest {
  void SetUp() override {
    ScreenTest::SetUp();
    resetShellServices();
  }
  void TearDown() override {
    ScreenTest::TearDown();
    resetShellServices();
  }
};

}  // namespace vorel::app::testing
