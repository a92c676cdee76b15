#pragma once
// IMPORTAR: copies SQL tables of the connected database into DBF files,
// through the table engine (the source opened with the SQL driver, the target
// created and written with "DBFNTX").
//
// Three modes: the fixed list of the ERP tables a point of sale needs, into
// the folder ecf; every table of the database into the current folder; one
// table named by the user.

#include <functional>
#include <string>
#include <vector>

#include "platform/value/value.hpp"

namespace vorel::app {

using platform::Value;

// The 23 entries of the fixed list, in copy order (m223.dbf twice).
const std::vector<std::string>& importFixedList();

// Where the run reads from: the table driver the source tables open with,
// whether a table exists and which tables there are. The SQL database in the
// program; tests can point it elsewhere.
struct ImportSource {
  std::string driver = "SQLAREA";
  std::function<bool(const std::string& table)> exists;
  std::function<std::vector<std::string>()> listTables;
};

// The SQL database of the active connection (NCNN).
ImportSource sqlImportSource();

// IMPORTAR(WPAR): "T" copies every table; otherwise the fixed list when
// W_IMP_ECF is "S", else one table.
void IMPORTAR(const Value& WPAR);
void IMPORTAR(const Value& WPAR, const ImportSource& source);

// Names of one entry: the SQL table opened and the DBF file written.
struct ImportNames {
  std::string table;    // base + "_DBF"
  std::string dbfFile;  // [ecf\]base.dbf
};
ImportNames importNames(const std::string& entry, bool intoEcf);

// True when the entry would name a file outside the target folder (a
// separator or a parent-folder step in it, or nothing left of its base).
bool unsafeImportName(const std::string& entry);

// Makes IMPORTAR the main loop's import run.
void installImportRun();

}  // namespace vorel::app
