#pragma once
// The fixed filters of a table, as the generator adds them to the WHERE part
// of an UPDATE or DELETE on it.

#include <optional>
#include <string>

#include "platform/value/value.hpp"

namespace vorel::sql {

// Appends to `filters` (an array) each filter text of the TableInfo (slot 2)
// with every "<ALIAS>" replaced by `alias` (default: slot 1 quoted for the
// system), or, with SR_EVALFILTERS on, the result of evaluating that text.
// False, adding nothing, unless the TableInfo has at least 2 slots and a
// text in slot 1. Without a system, the active connection's.
bool SR_SOLVEFILTERS(platform::Value& filters, const platform::Value& tableInfo,
                     const std::optional<std::string>& alias, std::optional<int> systemId);

}  // namespace vorel::sql
