// The expression of a synthetic key for a database that computes such a key
// in a virtual column of its own.

#include "source/sqlarea/core/sr_workarea.hpp"

namespace vorel::sqlarea {

// The systems this driver speaks to keep a synthetic key as a stored column,
// filled by the order's creation and by every write (the key is evaluated
// here, with the table engine's functions, not by the server): there is no
// server-side expression to give.
std::string SR_WORKAREA::GetSyntheticVirtualExpr(const Value&, const std::string&) { return {}; }

}  // namespace vorel::sqlarea
