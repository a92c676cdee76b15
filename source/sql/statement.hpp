#pragma once
// Statement: the owner of the result that one ExecuteStatement left open on
// its connection. Move-only; its destructor frees the driver's current
// result, unless another statement has run on the connection since (that
// one's result is not ours to free). Reads go to the connection's current
// result:
//
//   sql::Statement st = oSql->ExecuteStatement(command);
//   while (st.fetch() == sql::rc::Ok) v = st.fieldGet(n, fields, translate);
//
// A Statement must not outlive its connection.

#include <cstdint>

#include "platform/value/value.hpp"
#include "source/sql/column_description.hpp"

namespace vorel::sql {

class SR_CONNECTION;

class Statement {
 public:
  Statement() = default;  // owns nothing
  Statement(SR_CONNECTION& connection, int resultCode, bool sent);
  Statement(Statement&& other) noexcept;
  Statement& operator=(Statement&& other) noexcept;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  ~Statement();

  // The ResultCode of sending the statement.
  int resultCode() const { return resultCode_; }
  // The next row (SR_CONNECTION::Fetch); with a line, the row's values go into it.
  int fetch(platform::ArrayRef* line = nullptr, bool translate = true);
  // Column position (from 1) of the current row.
  platform::Value fieldGet(int position, const Fields& fields, bool translate = true);
  // The current row into line (a new one when none), grown to the columns.
  platform::ArrayRef getline(const Fields& fields, bool translate = true, platform::ArrayRef line = nullptr);

  // Without a connection (a default or moved-from statement) reads answer
  // rc::NoResult and NIL.

  // Frees the result now (once; later calls and the destructor do nothing).
  void free();
  // Leaves the result open for a caller that frees it by hand.
  void release() { owned_ = false; }
  bool owns() const { return owned_; }

 private:
  SR_CONNECTION* connection_ = nullptr;  // none: nothing to read or free
  bool owned_ = false;                   // the result is still this statement's to free
  std::uint64_t serial_ = 0;             // the connection's statement serial when this one ran
  int resultCode_ = 0;
};

}  // namespace vorel::sql
