#pragma once
// EXP_DO_BD_PARA_DBF: copies the rows of an open SQL table into a DBF file.

#include <string>

namespace vorel::app {

// file: the DBF file name with its extension ("M001.DBF"), whose base names
// the SQL table (base + "_DBF"); alias: the area where that table is open;
// folder: where the file is written (folder + "\" + file). A table the
// database does not have is reported on the screen and the file is left as
// it was; otherwise the file is replaced, once every row is in, by a copy of
// the table from its first row to its end. An alias not in use raises the
// engine's error.
void EXP_DO_BD_PARA_DBF(const std::string& file, const std::string& alias, const std::string& folder);

}  // namespace vorel::app
