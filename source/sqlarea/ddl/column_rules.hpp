#pragma once
// NOT NULL rules and key constraints on the table of the current work area.
// Each acts only when the current area is driven by "SQLAREA" or "SQLAREAX";
// otherwise the logical ones answer false and SR_DROPCONSTRAINT NIL.

#include <string>

#include "platform/value/value.hpp"

namespace vorel::sqlarea {

bool SR_ADDRULENOTNULL(const std::string& column);
bool SR_DROPRULENOTNULL(const std::string& column);
void SR_CREATECONSTRAINT(const platform::Value& sourceColumns, const std::string& targetTable,
                         const platform::Value& targetColumns, const std::string& constraintName);
platform::Value SR_DROPCONSTRAINT(const std::string& constraintName, bool cascade = true);

}  // namespace vorel::sqlarea
