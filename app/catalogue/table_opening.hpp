#pragma once
// Opening an ERP table by its catalogue entry, with its indexes, and the
// progress and missing-table reports of the opening.
//
// Three kinds of storage, chosen by the shared variables: SQL tables
// (VLINUXBD true), DBF files with one compound bag per table (VLINUXBD
// false, VRDDCDX true) and DBF files with one NTX file per index (both
// false). The one-bag kind needs a compound-bag driver that the platform
// does not have: it raises a clear error.
//
// In the SQL storage the table mNNN_dbf gets its orders as tags "01" ...
// "10" of the bag mNNN_dbf_x: attached when the table's indexes are
// registered already, created from the entry's list otherwise.

#include <string>
#include <string_view>
#include <vector>

#include "app/catalogue/erp_catalogue.hpp"
#include "platform/value/value.hpp"

namespace vorel::app {

// The arguments of ABRIR_FILE, named after its parameters. Flags are texts
// ("S"/"N") or NIL where the caller passes none. The two positions that the
// catalogue fills with numbers are never read and are left out.
struct TableOpenRequest {
  platform::Value attachOnly;  // WG_ABRE: "S" attaches what is prepared (no index creation, no close, no message)
  std::string tableBase;       // WARQ: "m001"
  std::string alias;           // WALIAS
  platform::Value close;       // WFECHAR: "S" hands the table to A1_CLOS_
  platform::Value index;       // WINDEXAR: "S" (re)creates the indexes
  std::vector<CatalogueIndex> indexes;  // WARRAY
  platform::Value showMessages;         // W_SHOW_MENS: "N" suppresses the progress messages
  platform::Value exclusive;            // W_NAO_SHARED: "S" opens without sharing
  platform::Value otherDatabase;        // W_OUTRA_DATABASE: "S" may read from the other database
};

// Opens the table in a new work area under its alias and gives it its
// indexes; the opened table is left current. In the index-list mode
// (V_RET_DADOS_INDICES_DA_TABELA "S") it only stores the {bag, key} rows in
// W_ARRAY_COM_OS_INDICES and opens nothing.
void ABRIR_FILE(TableOpenRequest request);

// The NTX storage: opens the DBF table in the next free area and creates or
// attaches one index file per index; W_OUTRO_DIRETORIO prefixes the files.
void CRIAR_INDICES_NTX(const TableOpenRequest& request, std::string_view W_OUTRO_DIRETORIO);

// A progress message: kind 1 the opening of a table, any other kind the
// creation of an index. Counts WSEQUE up.
void M_ABREAR(int kind);

// Reports a missing table and stops the program (through G_FIM).
void FIM(std::string_view table);

// Whether the table is to be read from the other database: only when the
// run allows it (V_USAR_ARQ_IMP_EXP_DE_OUTRA_DATABASE "S"), the entry may
// (flag "S") and a group switch that is on lists the alias.
bool readsOtherDatabase(std::string_view alias, const platform::Value& flag);

// The {bag, key} rows of an index list, as the index-list mode hands them
// out; positions whose key the catalogue does not hold are left out.
platform::Value indexRows(const std::vector<CatalogueIndex>& indexes);

}  // namespace vorel::app
