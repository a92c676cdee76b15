/*
 * Turns a file path into a lower-case SQL name through text steps whose order matters: the drive
 * and the current folder go first, while the separators still exist, and only then are extensions,
 * separators and dots rewritten. mappingCurrentDir supplies the folder in the form mapFileName
 * compares with. SR_PARSEFILENAME is a separate, simpler cut that keeps the letter case.
 */
#include "source/sql/mgmt/file_names.hpp"

#include "platform/compiler/false_positives.hpp"
#include "platform/os/process.hpp"
#include "platform/value/text.hpp"

namespace vorel::sql {

namespace {

void replaceAll(std::string& s, std::string_view from, std::string_view to) {
  // An empty text is found at every position, so the loop below would not end.
  if (from.empty()) return;
  std::size_t pos = 0;
  while ((pos = s.find(from, pos)) != std::string::npos) {
    VOREL_GCC12_STRING_COPY_RESTRICT_OFF
    s.replace(pos, from.size(), to);
    VOREL_GCC12_WARNING_ON
    pos += to.size();
  }
}

}  // namespace

std::string mappingCurrentDir() {
  std::string dir = platform::currentDir();
  if (dir.size() >= 2 && dir[1] == ':') dir.erase(0, 2);
  while (!dir.empty() && (dir.front() == '/' || dir.front() == '\\')) dir.erase(0, 1);
  return dir;
}

std::string mapFileName(std::string_view nameIn, std::string_view currentDir) {
  std::string name(nameIn);
  if (name.size() >= 2 && name[1] == ':') name.erase(0, 2);

  const std::size_t anySep = name.find_first_of("\\/");
  if (anySep != std::string::npos) {
    const char sep = name.find('/') != std::string::npos ? '/' : '\\';
    const std::size_t last = name.rfind(sep);
    // The folder between the first character and the last separator: a file
    // of the current folder keeps only its own name.
    const std::string folder = last > 1 ? name.substr(1, last - 1) : std::string();
    // With currentDir "ERP", "\ERP\M001.DBF" has its last separator at 4 and folder "ERP", so
    // "M001.DBF" is left and ends as "m001_dbf". Letter case must match, as lowering comes later.
    if (folder == currentDir) name.erase(0, last + 1);
  }

  name = platform::lower(platform::alltrim(name));
  replaceAll(name, ".dbf", "_dbf");
  // Has to precede the dot replacement, or "m001.ntx" would become "m001_ntx".
  replaceAll(name, ".ntx", "");
  replaceAll(name, ".cdx", "");
  replaceAll(name, "\\", "_");
  if (!name.empty() && name.front() == '/') name.erase(0, 1);
  replaceAll(name, "/", "_");
  replaceAll(name, ".", "_");
  name = platform::alltrim(name);
  // The tail is kept: a 35-character name loses its first 5.
  if (name.size() > 30) name.erase(0, name.size() - 30);
  return name;
}

std::string mapFileName(std::string_view name) { return mapFileName(name, mappingCurrentDir()); }

std::string SR_PARSEFILENAME(std::string_view path) {
  const std::size_t sep = path.find_last_of("\\/:");
  std::string_view base = sep == std::string_view::npos ? path : path.substr(sep + 1);
  const std::size_t dot = base.find('.');
  if (dot != std::string_view::npos) base = base.substr(0, dot);
  return platform::alltrim(base);
}

}  // namespace vorel::sql
