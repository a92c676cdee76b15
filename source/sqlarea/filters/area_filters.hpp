#pragma once
// What filters and order conditions share: the table as the condition
// translator sees it, and the test whether the database takes a condition.

#include <string>

#include "source/sqlarea/filters/condition_translator.hpp"

namespace vorel::sqlarea {

class SR_WORKAREA;

// nullsAsEmpty: nullable columns read as the blank or zero a NULL stands
// for (a filter, which keeps the rows the client would keep); an order's
// condition, kept in the index registry, names the columns as they are.
ConditionTable conditionTable(const SR_WORKAREA& wa, bool nullsAsEmpty = false);

// Runs "SELECT A.* FROM table A WHERE 0 = 1 AND (condition)" on the
// transaction connection without raising, and commits that connection
// whatever the outcome: true when the statement ran.
bool conditionAccepted(SR_WORKAREA& wa, const std::string& condition);

}  // namespace vorel::sqlarea
