#pragma once
// IMPORTAR: copies SQL tables of the connected database into DBF files,
// through the table engine (the source opened with the SQL driver, the target
// created and written with "DBFNTX").
//
// Three modes: the fixed list of the ERP tables a point of sale needs, into
// the folder ecf; every table of the database into the current folder; one
// table named by the user.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/dbf/table_swap.hpp"
#include "platform/table/work_area.hpp"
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
  // The rows of the open source table that the copy must write, counted
  // before it starts.
  std::function<long long(platform::WorkArea& table)> countLive;
  // False once the connection the tables come from is gone: the run then
  // ends instead of failing on every table left.
  std::function<bool()> connectionAlive;
  // Raises, naming the fault, for an open source table whose rows the copy
  // could not place one to one (record numbers that repeat).
  std::function<void(platform::WorkArea& table)> checkRows;
  // Begins reading one table in one snapshot, so that the count and the
  // rows agree whatever other sessions commit meanwhile; the snapshot ends
  // with the holder it answers.
  std::function<std::shared_ptr<void>()> holdSnapshot;
  // Bounds, for the life of the holder it answers, how long a read of the
  // run waits for a table another session holds locked.
  std::function<std::shared_ptr<void>()> boundLockWaits;
  // How the renames and removals that swap a table's files change a name
  // (tests make one fail, or end the program there); empty: the file
  // system's own.
  platform::dbf::NameStep nameStep;
};

// The SQL database of the active connection (NCNN).
ImportSource sqlImportSource();

// IMPORTAR(WPAR): "T" copies every table; otherwise the fixed list when
// W_IMP_ECF is "S", else one table. A table that cannot be copied is named
// on the screen and in sqlerror.log, keeps its previous file, and the run
// goes on with the next; the error level is then 1. A lost connection ends
// the run with the error box (Quit). A table whose record numbers repeat is
// refused before anything is written.
void IMPORTAR(const Value& WPAR);
void IMPORTAR(const Value& WPAR, const ImportSource& source);

// Names of one entry: the SQL table opened and the DBF file written.
struct ImportNames {
  std::string table;    // base + "_DBF"
  std::string dbfFile;  // [ecf\]base.dbf
};
ImportNames importNames(const std::string& entry, bool intoEcf);
// The names of a table of the all-tables listing: the table as listed, the
// file in the current folder in lower case.
ImportNames allTablesNames(const std::string& listed);

// True when the entry would name a file outside the target folder (a
// separator or a parent-folder step in it, or nothing left of its base), or
// a name that is not a file name on every station of a shared folder (a
// reserved device name, a control character, one of < > : " | ? *, a
// trailing point or blank).
bool unsafeImportName(const std::string& entry);

// Makes IMPORTAR the main loop's import run.
void installImportRun();

}  // namespace vorel::app
