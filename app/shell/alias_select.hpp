#pragma once
// Selecting a work area by its alias where the routine cannot go on without
// it: an alias not in use raises the run-time's missing-alias error, as a
// SELECT of it would.

#include <string_view>

#include "platform/error/error.hpp"
#include "platform/table/db_functions.hpp"
#include "platform/value/text.hpp"

namespace vorel::app {

inline void selectAlias(std::string_view alias) {
  if (platform::dbSelectArea(alias)) return;
  platform::Error e(platform::gen::NoAlias, 1002, "BASE", "Alias does not exist", platform::upper(alias));
  e.canRetry = true;
  throw e;
}

}  // namespace vorel::app
