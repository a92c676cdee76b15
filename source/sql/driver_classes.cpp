#include "source/sql/driver_classes.hpp"

#include "source/sql/mysql/sr_mysql.hpp"
#include "source/sql/pgsql/sr_pgs.hpp"

namespace vorel::sql {

// The table is referenced by the registry, so the drivers' object files are
// always linked (self-registration from a static library would be dropped).
void installDriverClasses(ConnectionClassTable& table) {
  table["SR_MYSQL"] = [] { return std::make_shared<SR_MYSQL>(); };
  table["SR_PGS"] = [] { return std::make_shared<SR_PGS>(); };
}

}  // namespace vorel::sql
