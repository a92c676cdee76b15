#pragma once
// Values as the literals of generated statements, and the date texts of the
// renderings for other systems.

#include <string>

#include "platform/value/value.hpp"

namespace vorel::sql {

// The value as an SQL literal of the system. Without the not-null flag an
// empty value (EMPTY(): "", 0, .F., the empty date, {}, NIL) is NULL; with it
// an empty text is a quoted blank and the rest render as they are.
std::string SR_SQLQUOTEDSTRING(const platform::Value& value, int systemId, bool notNull = false);

std::string SR_DTOSDOT(platform::Date d);  // "YYYY-MM-DD"
std::string SR_DTODOT(platform::Date d);   // "YYYY.MM.DD"
std::string SR_DTOUS(platform::Date d);    // "MMDDYYYY"

}  // namespace vorel::sql
