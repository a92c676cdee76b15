#pragma once
// Orders that the database's own index catalogue offers for a table: the
// indexes made on the server by other tools, which no registry row names.

#include <string>
#include <vector>

#include "source/sqlarea/order_entry.hpp"

namespace vorel::sqlarea {

class SR_WORKAREA;

// One registry row per index of the table on the server that no registry
// row of the table already names by physical name (PHIS_NAME_, any case).
// Each key is the index's columns up to the record-number column, which
// then ends it; an index that starts with the record-number column, or
// holds an expression or a column the table lacks, gives no order.
std::vector<IndexRegistryRow> databaseCatalogueRows(SR_WORKAREA& wa, const std::vector<std::string>& registeredNames);

// The physical index names the registry holds for the table.
std::vector<std::string> registeredPhysicalNames(SR_WORKAREA& wa);

}  // namespace vorel::sqlarea
