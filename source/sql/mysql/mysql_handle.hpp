#pragma once
// Owners of the client library's two handles: the session (MYSQL) and a
// stored result (MYSQL_RES). Only the wrapper functions in mys_session.cpp
// reach the raw pointers; everything above them sees the session record.

#include <mysql.h>

#include <utility>

namespace vorel::sql {

class MysqlHandle {
 public:
  MysqlHandle() = default;
  explicit MysqlHandle(MYSQL* h) : h_(h) {}
  MysqlHandle(MysqlHandle&& o) noexcept : h_(std::exchange(o.h_, nullptr)) {}
  MysqlHandle& operator=(MysqlHandle&& o) noexcept {
    if (this != &o) {
      reset();
      h_ = std::exchange(o.h_, nullptr);
    }
    return *this;
  }
  MysqlHandle(const MysqlHandle&) = delete;
  MysqlHandle& operator=(const MysqlHandle&) = delete;
  ~MysqlHandle() { reset(); }

  void reset() {
    if (h_) mysql_close(std::exchange(h_, nullptr));
  }
  MYSQL* get() const { return h_; }
  explicit operator bool() const { return h_ != nullptr; }

 private:
  MYSQL* h_ = nullptr;
};

class MysqlResult {
 public:
  MysqlResult() = default;
  explicit MysqlResult(MYSQL_RES* r) : r_(r) {}
  MysqlResult(MysqlResult&& o) noexcept : r_(std::exchange(o.r_, nullptr)) {}
  MysqlResult& operator=(MysqlResult&& o) noexcept {
    if (this != &o) {
      reset();
      r_ = std::exchange(o.r_, nullptr);
    }
    return *this;
  }
  MysqlResult(const MysqlResult&) = delete;
  MysqlResult& operator=(const MysqlResult&) = delete;
  ~MysqlResult() { reset(); }

  void reset() {
    if (r_) mysql_free_result(std::exchange(r_, nullptr));
  }
  MYSQL_RES* get() const { return r_; }
  explicit operator bool() const { return r_ != nullptr; }

 private:
  MYSQL_RES* r_ = nullptr;
};

}  // namespace vorel::sql
