#include "app/erp/erp_placeholders.hpp"

#include "app/erp/screen_helpers.hpp"
#include "platform/error/error_handler.hpp"
#include "platform/memvar/memvar.hpp"

namespace vorel::app {

platform::Value erpPlaceholder(std::string_view message) {
  G_ERRO(message);
  // The ERP's own way of stopping here: a read of a variable nobody
  // declares, whose error the default handler shows. The handler's Retry
  // repeats the read, so it can only end in Quit.
  platform::retryLoop([] { platform::memvarSet("WA", platform::memvarGet("WIIIAB1934")); });
  return {};
}

}  // namespace vorel::app
