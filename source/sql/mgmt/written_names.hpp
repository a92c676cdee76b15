#pragma once
// Names as a statement writes them ("erp.`m001`", "\"we\"\"ird\""), taken
// apart for the catalogue questions that ask for them by their parts.

#include <string>
#include <vector>

namespace vorel::sql {

// One part of a written name: its characters without quotes, and whether
// it was quoted (then it stands as written; a plain one is matched as the
// server matches a plain name).
struct NamePart {
  std::string text;
  bool quoted = false;
};

// "erp.`m001`" -> {erp, plain} {m001, quoted}; dots inside quotes stay, and
// a doubled quote inside quotes is one quote character of the name. Never
// empty: the last part is the name itself.
std::vector<NamePart> splitName(const std::string& written);

// The owner part of a written name as written, with its dot ("" for none).
std::string ownerPartOf(const std::string& written);

}  // namespace vorel::sql
