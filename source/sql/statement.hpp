#pragma once
// Statement: one sent statement and the result its driver handed back.
// Move-only; it owns the result (a ResultCursor) and gives it back to the
// client library in its destructor, so an error thrown between the sending
// and the end of the reading leaks nothing. Reads go to its own result,
// whatever else has been sent on the connection since:
//
//   sql::Statement st = oSql->ExecuteStatement(command);
//   while (st.fetch() == sql::rc::Ok) v = st.fieldGet(n, fields, translate);
//
// A Statement must not outlive its connection's session.

#include <memory>
#include <optional>

#include "platform/value/value.hpp"
#include "source/sql/column_description.hpp"
#include "source/sql/result_cursor.hpp"

namespace vorel::sql {

class SR_CONNECTION;

class Statement {
 public:
  Statement() = default;  // owns nothing
  Statement(SR_CONNECTION& connection, int resultCode, std::unique_ptr<ResultCursor> cursor);
  Statement(Statement&& other) noexcept;
  Statement& operator=(Statement&& other) noexcept;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  ~Statement();

  // The ResultCode of sending the statement.
  int resultCode() const { return resultCode_; }
  // The next row, with the connection's rules (SR_CONNECTION::Fetch): with a
  // line, the row's values go into it.
  int fetch(platform::ArrayRef* line = nullptr, bool translate = true);
  // Column position (from 1) of the current row.
  platform::Value fieldGet(int position, const Fields& fields, bool translate = true);
  // The current row into line (a new one when none), grown to the columns.
  platform::ArrayRef getline(const Fields& fields, bool translate = true, platform::ArrayRef line = nullptr);
  // The current row into a row the caller keeps (a cache slot).
  void getlineInto(const Fields& fields, bool translate, platform::ArrayData& line);
  // Whether the current row holds NULL at result position `position` (from 1).
  bool isNull(int position) { return cursor_ && cursor_->isNull(position); }
  // Per column of fields, whether the current row holds NULL there.
  void nullsInto(const Fields& fields, NullFlags& out) {
    if (cursor_)
      cursor_->nullsInto(fields, out);
    else
      out.assign(fields.size(), 0);
  }
  // What the INSERT this statement sent numbered its row (ResultCursor).
  std::optional<long long> insertedNumber() const;

  // Without a connection (a default or moved-from statement) reads answer
  // rc::NoResult and NIL.

  // Frees the result now (once; later calls and the destructor do nothing).
  void free();
  // True while the statement holds a result to free.
  bool owns() const { return cursor_ != nullptr; }
  ResultCursor* cursor() const { return cursor_.get(); }

 private:
  SR_CONNECTION* connection_ = nullptr;  // none: nothing to read or free
  std::unique_ptr<ResultCursor> cursor_;
  int resultCode_ = 0;
};

}  // namespace vorel::sql
