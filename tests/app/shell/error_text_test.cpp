// The layers' error texts as the runs show them: one line, a statement of
// any length cut to a readable part with its full length said.
#include "app/shell/error_text.hpp"

#include <gtest/gtest.h>

namespace vorel::app {
namespace {

TEST(ErrorText, FoldsLineEndsKeepsOtherBlanksAndCutsWithTheFullLength) {
  const struct {
    std::string text;
    std::string shown;
  } cases[] = {
      {"DBFNTX/41/1022  File in use", "DBFNTX/41/1022  File in use"},
      {"SQLExecDirect Error\r\n(-1) refused\r\nCommand : \r\nINSERT\t x",
       "SQLExecDirect Error (-1) refused Command : INSERT x"},
      {"\r\n  a \r\n", "a"},
      {std::string(400, 'x'), std::string(400, 'x')},
      {"error\r\n" + std::string(300000, 'm'), "error " + std::string(394, 'm') + " ... (300006 caracteres)"},
  };
  for (const auto& c : cases) EXPECT_EQ(readableError(c.text), c.shown) << c.text.substr(0, 60);
}

}  // namespace
}  // namespace vorel::app
