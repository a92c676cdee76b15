#include "source/sql/column_description.hpp"

namespace vorel::sql {

void upperAscii(std::string& s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
}

}  // namespace vorel::sql
