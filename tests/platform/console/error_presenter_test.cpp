/*
 * Scripts keys into the error box and checks two things: the choice it returns and the screens it
 * drew while waiting. The onWait hook collects the rows of each such screen in a string, so it is
 * set and the keys are loaded before choose() runs. The string keeps growing from wait to wait,
 * which lets one search cover them all.
 */
#include "platform/console/error_presenter.hpp"

#include <gtest/gtest.h>

#include "platform/console/console.hpp"

using namespace vorel::platform;
using namespace vorel::platform::console;

TEST(ConsoleErrorPresenter, OffersWhatTheErrorAllowsAndShowsItsText) {
  ConsoleScope scope;
  ConsoleErrorPresenter presenter;
  Error e(99, 7, "SQLAREA", "Table not found - RollBack executed.", "USE");
  e.canRetry = true;
  std::string shown;
  scope.backend().onWait = [&](const Screen& s) {
    for (int r = 0; r < kRows; ++r) shown += s.rowText(r) + "\n";
  };
  // Quit is highlighted first, so one Right reaches Retry, offered because canRetry is set.
  scope.backend().keys = {key::Right, key::Enter};
  EXPECT_EQ(presenter.choose(e), ErrorChoice::Retry);
  // Wrapped at 58 characters, after the last blank.
  EXPECT_NE(shown.find("Error SQLAREA/99/7  Table not found - RollBack executed.:"), std::string::npos) << shown;
  EXPECT_NE(shown.find(" USE "), std::string::npos);
  EXPECT_NE(shown.find(" Quit "), std::string::npos);
  EXPECT_EQ(shown.find("Default"), std::string::npos);
  scope.backend().keys = {'q'};
  EXPECT_EQ(presenter.choose(e), ErrorChoice::Quit);
  scope.backend().keys = {key::Esc};
  EXPECT_EQ(presenter.choose(e), ErrorChoice::Quit);
}

TEST(ConsoleErrorPresenter, ControlCharactersOfAServerMessageShowAsBlanksAndTheScreenComesBack) {
  ConsoleScope scope;
  scope.console().say(3, 0, "the run's screen");
  const Screen before = scope.screen();
  ConsoleErrorPresenter presenter;
  Error e(99, 1, "SR_PGS", "ERROR:\trelation\r\nLINE 1: SELECT\x1b[2J\x7f", "EXEC");
  std::string shown;
  scope.backend().onWait = [&](const Screen& s) {
    for (int r = 0; r < kRows; ++r) shown += s.rowText(r) + "\n";
  };
  scope.backend().keys = {key::Enter};
  EXPECT_EQ(presenter.choose(e), ErrorChoice::Quit);
  // One blank per control byte: the tab gives one, CR LF two, and the escape and delete bytes one
  // each.
  EXPECT_NE(shown.find("ERROR: relation  LINE 1: SELECT [2J "), std::string::npos) << shown;
  EXPECT_NE(shown.find("the run's screen"), std::string::npos);  // the box stands over it
  for (int r = 0; r < kRows; ++r) EXPECT_EQ(scope.screen().rowText(r), before.rowText(r)) << r;
}
