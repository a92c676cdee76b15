#pragma once
// The two small types every part of the work area passes around: a record
// number and a row (one value per aFields column, in aFields order).

#include <cstdint>
#include <vector>

#include "platform/value/value.hpp"
#include "source/sql/column_description.hpp"

namespace vorel::sqlarea {

using platform::Value;
using RecNo = std::int64_t;
using Row = std::vector<platform::Value>;
// Per column of a row read: whether the table holds NULL there. A NULL reads
// as the column's empty value, which the table may also hold as a value
// ('' or 0 written by another program); the two stand apart in the order.
using NullMarks = sql::NullFlags;

}  // namespace vorel::sqlarea
