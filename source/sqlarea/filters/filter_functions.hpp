#pragma once
// The SQL filter of the current area for callers that write SQL themselves:
// set it directly, show extra records through it, switch the restrictions
// off. Each acts only on an area of this driver.

#include "platform/value/value.hpp"

namespace vorel::sqlarea {

// Returns the previous SQL filter (NIL on another area). A text that is not
// a single condition raises "Invalid parameter: " + text and changes
// nothing; an empty text removes the filter without a refresh; another text
// becomes the filter and the area is refreshed; a non-text changes nothing.
platform::Value SR_SETFILTER(const platform::Value& condition);
// While a SQL filter is set, the record is shown even when the filter
// rejects it.
void SR_ADDTOFILTER(const platform::Value& recno);
// Drops the records added to the filter; the condition stays.
void SR_CLEARFILTER();
// With a logical: the restrictions are applied when it is true; answers
// whether they are switched off (false on another area).
bool SR_FILTERSTATUS(const platform::Value& apply = {});

}  // namespace vorel::sqlarea
