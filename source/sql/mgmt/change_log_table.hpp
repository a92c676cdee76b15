#pragma once
// Creation of the change-log table SR_MGMNTLOGCHG during the catalogue
// set-up. Like every table of the layer it is made by the "SQLAREA" table
// driver, reached through the engine's registry by name: the connection
// layer does not depend on the work-area layer, but the program that sets up
// a catalogue must have registered the driver.

#include <string>

#include "source/sql/connection.hpp"

namespace vorel::sql {

// The change-log structure as the table engine takes it:
// {name, type, length, decimals} rows.
platform::Value changeLogStructure();

bool changeLogDriverRegistered();

// Whether a table name (any letter case) is the change log's.
bool isChangeLogTable(const std::string& table);

// Creates SR_MGMNTLOGCHG on the connection with deleted flags switched off,
// dropping an old table of that name, then opens it exclusive once and
// closes it. The caller has made sure the driver is registered.
void createChangeLogTable(SR_CONNECTION& connection);

}  // namespace vorel::sql
