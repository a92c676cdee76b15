#pragma once
// The two small types every part of the work area passes around: a record
// number and a row (one value per aFields column, in aFields order).

#include <cstdint>
#include <vector>

#include "platform/value/value.hpp"

namespace vorel::sqlarea {

using platform::Value;
using RecNo = std::int64_t;
using Row = std::vector<platform::Value>;

}  // namespace vorel::sqlarea
