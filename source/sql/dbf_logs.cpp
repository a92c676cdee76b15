#include "source/sql/logs.hpp"

namespace vorel::sql {

// The statement tables are written through the table engine's "DBFNTX"
// driver; until the engine is linked into this layer they are not written.
void SR_WRITEDBLOG(const std::string&) {}

void SR_WRITETIMELOG(const std::string&, double) {}

}  // namespace vorel::sql
