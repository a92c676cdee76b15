#include "source/sql/driver_classes.hpp"

namespace vorel::sql {

// Each driver adds one line here, e.g.
//   table["SR_MYSQL"] = [] { return std::make_shared<SR_MYSQL>(); };
// The table is referenced by the registry, so the drivers' object files are
// always linked (self-registration from a static library would be dropped).
void installDriverClasses(ConnectionClassTable&) {}

}  // namespace vorel::sql
