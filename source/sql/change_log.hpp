#pragma once
// The change log's rules that the statement run needs: the six-digit log mode
// and which statements it logs. The writing itself is SR_CONNECTION::LogQuery
// (change_log.cpp).

#include <string>
#include <string_view>

namespace vorel::sql {

// Digit k (1 = leftmost) of the six-digit change-log mode.
int logDigit(int mode, int k);

// Whether a statement goes to the change log at digit 5 (after it ran) or 6
// (before): a positive mode with that digit 1, not a transaction control,
// and not a query unless its type is "03" (the work area's row-lock SELECTs).
bool logsStatement(std::string_view command, const std::string& type, int logMode, int digit);

}  // namespace vorel::sql
