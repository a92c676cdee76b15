#pragma once
// What filters and order conditions share: the table as the condition
// translator sees it, and the test whether the database takes a condition.

#include <string>

#include "source/sqlarea/filters/condition_translator.hpp"

namespace vorel::sqlarea {

class SR_WORKAREA;

ConditionTable conditionTable(const SR_WORKAREA& wa);

// Runs "SELECT A.* FROM table A WHERE 0 = 1 AND (condition)" on the
// transaction connection without raising, and commits that connection
// whatever the outcome: true when the statement ran.
bool conditionAccepted(SR_WORKAREA& wa, const std::string& condition);

}  // namespace vorel::sqlarea
