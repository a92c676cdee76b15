#include "source/sql/serial_bridge.hpp"

#include "platform/error/error.hpp"

namespace vorel::sql {

// Until the platform's serialisation is linked in, the serial form refuses
// values rather than writing a form that nothing could read back.
std::string serializeValue(const platform::Value&) {
  throw platform::Error(platform::gen::Unsupported, 0, "SQLAREA", "Value serialisation is not available", "SR_SERIALIZE");
}

platform::Value deserializeValue(std::string_view) {
  throw platform::Error(platform::gen::Unsupported, 0, "SQLAREA", "Value serialisation is not available",
                        "SR_DESERIALIZE");
}

}  // namespace vorel::sql
