/*
 * Folds error texts into single lines for display, shortens long ones, and words the refusal of a
 * non-regular file.
 */
#include "app/shell/error_text.hpp"

#include "platform/table/table_error.hpp"

namespace vorel::app {

std::string oneLine(const std::string& text) {
  std::string out;
  bool breaking = false;  // the blanks since the last character hold a line end or a tab
  std::size_t blanks = 0;
  const auto flush = [&] {
    if (!out.empty()) out.append(breaking ? 1 : blanks, ' ');
    blanks = 0;
    breaking = false;
  };
  for (char c : text) {
    if (c == '\r' || c == '\n' || c == '\t') {
      breaking = true;
      ++blanks;
    } else if (c == ' ') {
      ++blanks;
    } else {
      // Blanks wait until a character follows, so trailing ones are dropped; flush drops leading
      // ones because out is still empty.
      if (blanks > 0) flush();
      out += c;
    }
  }
  return out;
}

std::string readableError(const std::string& text, std::size_t keep) {
  std::string line = oneLine(text);
  if (line.size() <= keep) return line;
  // Taken before the cut, so the note gives the uncut length; the note itself comes on top of
  // keep.
  const std::size_t full = line.size();
  line.resize(keep);
  return line + " ... (" + std::to_string(full) + " caracteres)";
}

std::string notRegularFileText(const platform::Error& e) {
  if (e.genCode != platform::gen::Open || e.subCode != platform::tableErr::SubNotRegular) return {};
  return e.fileName + " nao e um arquivo comum";
}

}  // namespace vorel::app
