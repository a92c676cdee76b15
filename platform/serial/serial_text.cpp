/*
 * Wraps the binary form as hex text behind a marker and a ten-character length, and unwraps it
 * again.
 */
#include "platform/serial/serial_text.hpp"

#include "platform/serial/binary.hpp"
#include "platform/value/number_text.hpp"
#include "platform/value/text.hpp"

namespace vorel::platform {

std::string toSerialText(const Value& v) {
  std::string hex = strToHex(serialize(v));
  std::string out(kSerialMarker);
  appendStr(out, static_cast<double>(hex.size()), 10, 0);
  out += hex;
  return out;
}

bool isSerialText(std::string_view s) { return s.size() >= 20 && s.substr(0, kSerialMarker.size()) == kSerialMarker; }

Value fromSerialText(std::string_view s) {
  std::string_view lengthText = s.size() > 10 ? s.substr(10, 10) : std::string_view();
  double n = val(lengthText).value;
  std::string_view hex = s.size() > 20 ? s.substr(20) : std::string_view();
  // Compared as doubles before the cast, so an oversized length never reaches size_t. Length 12
  // before 20 characters takes 12; zero or less takes none.
  hex = hex.substr(0, n <= 0 ? 0 : (n < static_cast<double>(hex.size()) ? static_cast<std::size_t>(n) : hex.size()));
  return deserialize(hexToStr(hex));
}

}  // namespace vorel::platform
