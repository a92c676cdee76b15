#pragma once
// A clean run-time for each test of the screen helpers and the ERP
// placeholders: console over scripted keys, fresh memvars and settings, the
// application's functions registered and its colours set.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/erp/screen_helpers.hpp"
#include "platform/console/console.hpp"
#include "platform/console/get.hpp"
#include "platform/memvar/memvar.hpp"
#include "platform/settings/settings.hpp"

namespace vorel::app::testing {

namespace con = platform::console;

// Fresh memvars and settings, the application's functions registered and
// its colours set, as the program has them before its first screen.
inline void freshRunTime() {
  platform::resetMemvars();
  platform::resetSettings();
  registerShellFunctions();
  setShellColours();
  platform::setSetting(platform::Set::Escape, Value(true));
}

struct ScreenTest : ::testing::Test {
  con::ConsoleScope scope;

  void SetUp() override { freshRunTime(); }
  void TearDown() override {
    con::clearGets();
    platform::resetMemvars();
    platform::resetSettings();
  }

  con::MemoryBackend& backend() { return scope.backend(); }
  const con::Screen& screen() { return scope.screen(); }
  void keys(std::initializer_list<int> ks) { backend().keys.insert(backend().keys.end(), ks); }
  std::string text(int row, int from, int to) { return screen().rowText(row, from, to); }
  static std::string trimmed(const con::Screen& s, int row) {
    std::string t = s.rowText(row);
    while (!t.empty() && t.back() == ' ') t.pop_back();
    return t;
  }
  // The screen as it stood at each wait for a key.
  std::vector<con::Screen> waits;
  void recordWaits() {
    backend().onWait = [this](const con::Screen& s) { waits.push_back(s); };
  }
};

inline const con::Colour kStatus{15, 3};  // w+/3
inline const con::Colour kNormal{15, 1};  // w+/b
inline const con::Colour kMenu{15, 3};    // w+/3 of "w+/3,w+/n"
inline const con::Colour kShadow{15, 0};  // w+/n

}  // namespace vorel::app::testing
