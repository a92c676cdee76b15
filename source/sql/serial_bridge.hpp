#pragma once
// The platform's value serialisation as the serial form uses it (bytes, not hex).

#include <string>
#include <string_view>

#include "platform/value/value.hpp"

namespace vorel::sql {

std::string serializeValue(const platform::Value& value);
platform::Value deserializeValue(std::string_view bytes);

}  // namespace vorel::sql
