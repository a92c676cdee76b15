#pragma once
// The two statement helpers of the client-wrapper suites, written once for
// both servers over the wrapper layer's own functions (MYS* or PGS*), given
// as template arguments.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "platform/value/value.hpp"
#include "source/sql/column_description.hpp"

namespace vorel::test {

// Runs a statement that must succeed and frees its result. Status reads the
// statement's ResultCode from the session and the statement's result.
template <auto Exec, auto Status, auto Error, auto Clear, class Session>
void runStatement(Session& s, std::string_view sql) {
  auto r = Exec(s, sql);
  ASSERT_EQ(Status(s, r), 0) << sql << ": " << Error(s);
  Clear(r);
}

// The first column of the first row, read as a memo, as text ("" for NULL
// or no row).
template <auto Exec, auto Status, auto Error, auto Fetch, auto Columns, auto Line, auto Clear, int SystemId,
          class Session>
std::string scalarText(Session& s, std::string_view sql) {
  auto r = Exec(s, sql);
  EXPECT_EQ(Status(s, r), 0) << sql << ": " << Error(s);
  if (Fetch(r) != 0) return "";
  sql::Fields cols = Columns(r);
  cols.resize(1);
  cols[0].type = "M";
  cols[0].sqlType = sql::sqltype::Memo;
  platform::ArrayData line;
  Line(r, 4096, cols, false, SystemId, true, line, nullptr);
  Clear(r);
  return line.at(0).textOr("");
}

}  // namespace vorel::test
