#pragma once
// Reads of the index catalogues: the orders that the database's own
// catalogue offers for a table (the indexes made on the server by other
// tools, which no registry row names), and the SELECT of catalogue rows.

#include <string>
#include <vector>

#include "source/sql/connection.hpp"
#include "source/sqlarea/core/order_entry.hpp"

namespace vorel::sqlarea {

class SR_WORKAREA;

// A SELECT whose refusal is no error (a database without the catalogue
// tables): the rows go into `rows`, and the session's open transaction
// survives a refusal. True when the statement ran.
bool quietSelect(sql::SR_CONNECTION& connection, const std::string& statement, platform::Value& rows);

// One registry row per index of the table on the server that no registry
// row of the table already names by physical name (PHIS_NAME_, any case).
// Each key is the index's columns up to the record-number column, which
// then ends it; an index that starts with the record-number column, or
// holds an expression or a column the table lacks, gives no order.
std::vector<IndexRegistryRow> databaseCatalogueRows(SR_WORKAREA& wa, const std::vector<std::string>& registeredNames);

// The physical index names the registry holds for the table.
std::vector<std::string> registeredPhysicalNames(SR_WORKAREA& wa);

}  // namespace vorel::sqlarea
