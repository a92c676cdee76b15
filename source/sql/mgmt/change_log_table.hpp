#pragma once
// Creation of the change-log table SR_MGMNTLOGCHG during the catalogue
// set-up. When the "SQLAREA" table driver is registered the table is created
// through the table engine, as every table of the layer is; without it (tools
// that link only the connection layer) the same table is created here.

#include "source/sql/connection.hpp"

namespace vorel::sql {

// The change-log structure as the table engine takes it:
// {name, type, length, decimals} rows.
platform::Value changeLogStructure();

// Creates SR_MGMNTLOGCHG with deleted flags switched off, dropping an old
// table of that name. Failures of the creating statements raise the
// connection's error.
void createChangeLogTable(SR_CONNECTION& connection);

// The direct path on its own (the engine path is chosen by createChangeLogTable).
void createChangeLogTableDirect(SR_CONNECTION& connection);

}  // namespace vorel::sql
