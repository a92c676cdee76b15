#pragma once
// Structure changes of a table open in a SQL work area: SR_CHANGESTRUCT and
// the pieces its methods share. Every event goes to "changestruct.log".

#include <string>
#include <vector>

#include "platform/value/value.hpp"
#include "source/sql/column_description.hpp"

namespace vorel::sqlarea {

class SR_WORKAREA;

// Compares the wanted structure {name, type, length, decimals[, nullable]}
// with the current area's table, logs the plan, changes the table and opens
// it again in the same area, on the same order and record. True.
bool SR_CHANGESTRUCT(const std::string& fileName, const platform::Value& structure);

// A column row in the layout of aFields, resized to 11 elements in place
// with its defaults, and the description it stands for.
sql::ColumnDescription completeColumnRow(platform::Value& row);
platform::Value columnRow(const sql::ColumnDescription& column);

bool upperTrimEq(const std::string& a, const std::string& b);

// BACKUP_ holds the only copy of a column whose change stopped half-way while
// it has a value: such a BACKUP_ is not dropped, the area's error is raised
// and logged instead.
void refuseToDropFullBackup(SR_WORKAREA& area);

// The table-info cache entry of the area's table takes the area's columns,
// names and blank row, so a later open of the table sees the change.
void keepShapeInCache(SR_WORKAREA& area);

// One line of "changestruct.log": the table, then the items.
void changeStructLog(const std::string& table, std::vector<platform::Value> items);

}  // namespace vorel::sqlarea
