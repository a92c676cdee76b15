#pragma once
// What the two transfer runs share: the progress bar of their box and the
// connection number they work on.

#include <string_view>

#include "app/erp/screen_helpers.hpp"
#include "platform/memvar/memvar.hpp"

namespace vorel::app {

// The run's progress bar at row 17, column 20: a medium shade block in the
// console's code page as the fill.
inline void transferGauge(std::size_t position, std::size_t count) {
  G_GAUGE(17, 20, "\xB1", platform::memvarGet("VCOR_PADRAO").textOr(""), "R+/N+*", static_cast<double>(position),
          static_cast<double>(count));
}

// NCNN, the connection the runs use; 0 when there is none.
inline int transferConnection() {
  const platform::Value n = platform::memvarGet("NCNN");
  return n.isNumber() ? static_cast<int>(n.asNumber()) : 0;
}

}  // namespace vorel::app
