#pragma once
// The key constraint that an order is created with: the key's columns as its
// source columns, the lists checked before anything of the order is made,
// and the constraint made after the order, taken back whole when the server
// refuses any part of it.

#include <optional>
#include <string>
#include <vector>

#include "platform/value/value.hpp"

namespace vorel::sqlarea {

class SR_WORKAREA;

struct OrderConstraint {
  std::string name;                        // trimmed, upper case
  std::string targetTable;                 // trimmed, upper case
  std::vector<std::string> sourceColumns;  // the key's columns, in key order
  std::vector<std::string> targetColumns;  // as the caller gave them
};

// The constraint asked for in the extra argument of the order creation
// ({name, target table, target columns, enable}); none when it names none.
// A target list whose first element is a list is that list.
std::optional<OrderConstraint> orderConstraint(const platform::Value& extra, std::vector<std::string> keyColumns);

// Message 29 when the target list is longer than the key's column list.
void checkConstraintLists(SR_WORKAREA& wa, const OrderConstraint& c);

// Creates the constraint over the source list cut to the target list's
// length. When the server refuses any part, what this call made is taken
// back (the constraint, its catalogue rows, the NOT NULL rules a primary key
// set) and the error is raised again.
void createOrderConstraint(SR_WORKAREA& wa, const OrderConstraint& c);

}  // namespace vorel::sqlarea
