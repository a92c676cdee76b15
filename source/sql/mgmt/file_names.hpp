#pragma once
// File names as the table engine and the application write them (M001.DBF,
// C:\ERP\M001.DBF, m001.ntx) turned into the names of SQL tables and indexes.

#include <string>
#include <string_view>

namespace vorel::sql {

// The table or index name a file name maps to, in lower case: drive dropped,
// the directory dropped when it is the current one (else kept, its separators
// becoming "_"), ".dbf" -> "_dbf", ".ntx" / ".cdx" removed, remaining dots
// -> "_", at most the last 30 characters. `currentDir` is the current folder
// without drive and without leading separator.
std::string mapFileName(std::string_view name, std::string_view currentDir);
// The same against the process's current folder.
std::string mapFileName(std::string_view name);

// The current folder as the mapping compares it: no drive, no leading separator.
std::string mappingCurrentDir();

// The base name of a path: the text after the last "\", "/" or ":", cut
// before its first ".", blanks trimmed at both ends.
std::string SR_PARSEFILENAME(std::string_view path);

}  // namespace vorel::sql
